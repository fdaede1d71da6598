// The C header must stand on its own inside a C linkage block and keep the
// layouts C callers were compiled against.
#include <cstddef>

extern "C" {
#include "quorvanite/quorvanite.h"
}

#include <gtest/gtest.h>

namespace {

// Stops the build when a field moves and names it in the message: for month in rp_date the text
// reads "rp_date.month moved". The test binary need not run for this.
#define EXPECT_FIELD_AT(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "." #field " moved")

// Nine pointers of eight bytes fill 0 to 71, so these offsets hold for 64-bit targets.
EXPECT_FIELD_AT(rp_release_view, title, 0);
EXPECT_FIELD_AT(rp_release_view, episode_title, 8);
EXPECT_FIELD_AT(rp_release_view, franchise_prefix, 16);
EXPECT_FIELD_AT(rp_release_view, platform, 24);
EXPECT_FIELD_AT(rp_release_view, audio_codec, 32);
EXPECT_FIELD_AT(rp_release_view, audio_channels, 40);
EXPECT_FIELD_AT(rp_release_view, audio_profile, 48);
EXPECT_FIELD_AT(rp_release_view, hdr, 56);
EXPECT_FIELD_AT(rp_release_view, container, 64);
// From here to real_count the numbers lie four bytes apart, and 112 + 4 = 116 is where the
// one-byte fields begin.
EXPECT_FIELD_AT(rp_release_view, year, 72);
EXPECT_FIELD_AT(rp_release_view, season, 76);
EXPECT_FIELD_AT(rp_release_view, season_end, 80);
EXPECT_FIELD_AT(rp_release_view, episode, 84);
EXPECT_FIELD_AT(rp_release_view, episode_end, 88);
EXPECT_FIELD_AT(rp_release_view, absolute_episode, 92);
EXPECT_FIELD_AT(rp_release_view, absolute_episode_end, 96);
EXPECT_FIELD_AT(rp_release_view, episode_count, 100);
EXPECT_FIELD_AT(rp_release_view, token_count, 104);
EXPECT_FIELD_AT(rp_release_view, revision, 108);
EXPECT_FIELD_AT(rp_release_view, real_count, 112);
EXPECT_FIELD_AT(rp_release_view, screen_size, 116);
EXPECT_FIELD_AT(rp_release_view, source, 117);
EXPECT_FIELD_AT(rp_release_view, video_codec, 118);
EXPECT_FIELD_AT(rp_release_view, medium, 119);
EXPECT_FIELD_AT(rp_release_view, content_kind, 120);
EXPECT_FIELD_AT(rp_release_view, numbering_kind, 121);
EXPECT_FIELD_AT(rp_release_view, special_kind, 122);
EXPECT_FIELD_AT(rp_release_view, adult_kind, 123);
EXPECT_FIELD_AT(rp_release_view, pack_scope, 124);
EXPECT_FIELD_AT(rp_release_view, subtitle_format, 125);
EXPECT_FIELD_AT(rp_release_view, has_title, 126);
EXPECT_FIELD_AT(rp_release_view, pack, 127);
EXPECT_FIELD_AT(rp_release_view, special, 128);
EXPECT_FIELD_AT(rp_release_view, fallback, 129);
// Needs an even offset, and 130 is one, so the date follows fallback without a gap.
EXPECT_FIELD_AT(rp_release_view, air_date, 130);
// The date ends at 134, but a float needs a multiple of four, so two bytes of padding come before
// 136.
EXPECT_FIELD_AT(rp_release_view, content_confidence, 136);
EXPECT_FIELD_AT(rp_release_view, adult_confidence, 140);
EXPECT_FIELD_AT(rp_release_view, numbering_confidence, 144);
EXPECT_FIELD_AT(rp_release_view, pack_confidence, 148);
EXPECT_FIELD_AT(rp_release_view, special_confidence, 152);
EXPECT_FIELD_AT(rp_release_view, anime_confidence, 156);
EXPECT_FIELD_AT(rp_release_view, edition_count, 160);
EXPECT_FIELD_AT(rp_release_view, release_group_count, 164);
EXPECT_FIELD_AT(rp_release_view, language_count, 168);
EXPECT_FIELD_AT(rp_release_view, subtitle_language_count, 172);
EXPECT_FIELD_AT(rp_release_view, alternative_title_count, 176);
EXPECT_FIELD_AT(rp_release_view, origin_count, 180);
EXPECT_FIELD_AT(rp_release_view, flags, 184);
EXPECT_FIELD_AT(rp_release_view, hdr_formats, 188);
EXPECT_FIELD_AT(rp_release_view, present, 192);
// The last field ends at 192 + 4 = 196, and rounding up to the alignment of 8 gives 200. Callers
// provide this struct themselves, so a larger one would make rp_view write past what they
// reserved.
static_assert(sizeof(rp_release_view) == 200 && alignof(rp_release_view) == 8);

EXPECT_FIELD_AT(rp_date, year, 0);
EXPECT_FIELD_AT(rp_date, month, 2);
EXPECT_FIELD_AT(rp_date, day, 3);
// The alignment of 2 is what lets the date sit at offset 130 in the view.
static_assert(sizeof(rp_date) == 4 && alignof(rp_date) == 2);

EXPECT_FIELD_AT(rp_origin, field, 0);
EXPECT_FIELD_AT(rp_origin, value, 8);
EXPECT_FIELD_AT(rp_origin, text, 16);
EXPECT_FIELD_AT(rp_origin, begin, 24);
EXPECT_FIELD_AT(rp_origin, end, 28);
EXPECT_FIELD_AT(rp_origin, confidence, 32);
EXPECT_FIELD_AT(rp_origin, unresolved, 36);
// The size is also the step between elements of the array that rp_origins_fill writes, so it must
// match the caller's.
static_assert(sizeof(rp_origin) == 40 && alignof(rp_origin) == 8);

// These numbers are compiled into callers. Renumbering would change their meaning there without an
// error.
static_assert(RP_OK == 0 && RP_ERROR_ARGUMENT == 1 && RP_ERROR_MODEL_FILES == 2 && RP_ERROR_MODEL_LOAD == 3 &&
              RP_ERROR_OUT_OF_MEMORY == 4 && RP_ERROR_INTERNAL == 5);
// Pinning a high number in each group catches a value inserted before it, which would shift those
// that follow. For flags the number is also the bit position in the view.
static_assert(RP_STR_AUDIO_PROFILE == 13 && RP_INT_ABSOLUTE_EPISODE_END == 8 && RP_FLAG_ANIME == 16 &&
              RP_VERDICT_ANIME == 5);

TEST(CHeader, AbiVersionIsFour) {
    EXPECT_EQ(rp_abi_version(), 4);
}

}  // namespace
