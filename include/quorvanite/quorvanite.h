/* The library's C interface: parser and result handles, status codes with
 * messages, indexed and list accessors, origin records and a flat view of a
 * parsed release record. No function lets a failure escape as anything but a
 * status code. */
#ifndef QUORVANITE_H
#define QUORVANITE_H

#include <stddef.h>
#include <stdint.h>

#include "quorvanite/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Version of this interface. */
#define RP_ABI_VERSION 4
/* Additions within version 4 that keep every earlier caller working. Minor
 * version 1 added the non-video fields (RP_STR_ARTIST to RP_STR_ARCHITECTURE,
 * RP_INT_VOLUME to RP_INT_CHAPTER, rp_int_present), the certainty
 * (rp_certainty, rp_needs_review) and the record as JSON (rp_record_json,
 * rp_parse_json, rp_batch_records_json). */
#define RP_ABI_MINOR_VERSION 1

typedef struct rp_parser rp_parser;
typedef struct rp_result rp_result;

/* Status codes. */
enum {
    RP_OK = 0,
    RP_ERROR_ARGUMENT = 1,       /* a required pointer was null or a value out of range */
    RP_ERROR_MODEL_FILES = 2,    /* the model directory lacks one of the model files */
    RP_ERROR_MODEL_LOAD = 3,     /* building the parser failed; the message is the failure's */
    RP_ERROR_OUT_OF_MEMORY = 4,  /* "out of memory" */
    RP_ERROR_INTERNAL = 5        /* any other failure */
};

/* String indexes of rp_str. */
enum {
    RP_STR_TITLE = 0,
    RP_STR_SCREEN_SIZE = 1,
    RP_STR_SOURCE = 2,
    RP_STR_PLATFORM = 3,
    RP_STR_VIDEO_CODEC = 4,
    RP_STR_AUDIO_CODEC = 5,
    RP_STR_HDR = 6,
    RP_STR_EDITION = 7,
    RP_STR_RELEASE_GROUP = 8,
    RP_STR_CONTAINER = 9,
    RP_STR_MEDIUM = 10,
    RP_STR_SUBTITLE_FORMAT = 11,
    RP_STR_AUDIO_CHANNELS = 12,
    RP_STR_AUDIO_PROFILE = 13,
    /* Minor version 1. */
    RP_STR_ARTIST = 14,
    RP_STR_ALBUM = 15,
    RP_STR_AUTHOR = 16,
    RP_STR_VERSION = 17,
    RP_STR_ARCHITECTURE = 18
};

/* Integer indexes of rp_int. */
enum {
    RP_INT_YEAR = 0,
    RP_INT_SEASON = 1,
    RP_INT_SEASON_END = 2,
    RP_INT_EPISODE = 3,
    RP_INT_EPISODE_END = 4,
    RP_INT_ABSOLUTE_EPISODE = 5,
    RP_INT_EPISODE_COUNT = 6,
    RP_INT_TOKEN_COUNT = 7,
    RP_INT_ABSOLUTE_EPISODE_END = 8,
    /* Minor version 1. */
    RP_INT_VOLUME = 9,
    RP_INT_ISSUE = 10,
    RP_INT_CHAPTER = 11
};

/* Flag indexes of rp_flag; also the bit numbers of rp_release_view.flags. */
enum {
    RP_FLAG_HAS_TITLE = 0,
    RP_FLAG_PACK = 1,
    RP_FLAG_SPECIAL = 2,
    RP_FLAG_COMPLETE = 3,
    RP_FLAG_REMUX = 4,
    RP_FLAG_PROPER = 5,
    RP_FLAG_REPACK = 6,
    RP_FLAG_TEN_BIT = 7,
    RP_FLAG_DUAL_AUDIO = 8,
    RP_FLAG_MULTI_AUDIO = 9,
    RP_FLAG_MULTI_SUBS = 10,
    RP_FLAG_HARD_SUBS = 11,
    RP_FLAG_ENGLISH_DUB = 12,
    RP_FLAG_LIGHT_ENCODE = 13,
    RP_FLAG_AI_UPSCALE = 14,
    RP_FLAG_FALLBACK = 15,
    RP_FLAG_ANIME = 16
};

/* Verdict indexes of rp_verdict_confidence. */
enum {
    RP_VERDICT_CONTENT = 0,
    RP_VERDICT_ADULT = 1,
    RP_VERDICT_NUMBERING = 2,
    RP_VERDICT_PACK = 3,
    RP_VERDICT_SPECIAL = 4,
    RP_VERDICT_ANIME = 5
};

/* Bits of rp_hdr_formats and rp_release_view.hdr_formats. */
enum { RP_HDR_HDR10 = 1, RP_HDR_DOLBY_VISION = 2, RP_HDR_HDR10_PLUS = 4, RP_HDR_HLG = 8 };

/* Bits of rp_release_view.present: which numbers are known. */
enum {
    RP_PRESENT_YEAR = 1,
    RP_PRESENT_SEASON = 2,
    RP_PRESENT_SEASON_END = 4,
    RP_PRESENT_EPISODE = 8,
    RP_PRESENT_EPISODE_END = 16,
    RP_PRESENT_ABSOLUTE_EPISODE = 32,
    RP_PRESENT_ABSOLUTE_EPISODE_END = 64,
    RP_PRESENT_EPISODE_COUNT = 128
};

/* A date read from the name; year 0 means none. */
typedef struct rp_date {
    int16_t year;
    uint8_t month;
    uint8_t day;
} rp_date;

/* Every field of a result at once. String pointers are null for empty text
 * and point into the result otherwise; absent numbers read 0 (see present). */
typedef struct rp_release_view {
    const char* title;
    const char* episode_title;
    const char* franchise_prefix;
    const char* platform;
    const char* audio_codec;
    const char* audio_channels;
    const char* audio_profile;
    const char* hdr;
    const char* container;
    int32_t year;
    int32_t season;
    int32_t season_end;
    int32_t episode;
    int32_t episode_end;
    int32_t absolute_episode;
    int32_t absolute_episode_end;
    int32_t episode_count;
    int32_t token_count;
    int32_t revision;
    int32_t real_count;
    uint8_t screen_size;
    uint8_t source;
    uint8_t video_codec;
    uint8_t medium;
    uint8_t content_kind;
    uint8_t numbering_kind;
    uint8_t special_kind;
    uint8_t adult_kind;
    uint8_t pack_scope;
    uint8_t subtitle_format;
    uint8_t has_title;
    uint8_t pack;
    uint8_t special;
    uint8_t fallback;
    rp_date air_date;
    float content_confidence;
    float adult_confidence;
    float numbering_confidence;
    float pack_confidence;
    float special_confidence;
    float anime_confidence;
    uint32_t edition_count;
    uint32_t release_group_count;
    uint32_t language_count;
    uint32_t subtitle_language_count;
    uint32_t alternative_title_count;
    uint32_t origin_count;
    uint32_t flags;
    uint32_t hdr_formats;
    uint32_t present;
} rp_release_view;

/* Where one recorded value came from. Verdict origins have empty text and
 * begin = end = -1. The strings are never null. */
typedef struct rp_origin {
    uint32_t field;
    const char* value;
    const char* text;
    int32_t begin;
    int32_t end;
    float confidence;
    uint32_t unresolved;
} rp_origin;

#if defined(__cplusplus)
#define RP_LAYOUT_ASSERT(condition, message) static_assert(condition, message)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define RP_LAYOUT_ASSERT(condition, message) _Static_assert(condition, message)
#endif
#ifdef RP_LAYOUT_ASSERT
RP_LAYOUT_ASSERT(sizeof(rp_date) == 4, "rp_date is 4 bytes");
RP_LAYOUT_ASSERT(sizeof(rp_release_view) == 200, "rp_release_view is 200 bytes");
RP_LAYOUT_ASSERT(offsetof(rp_release_view, air_date) == 130, "air_date sits at byte 130");
RP_LAYOUT_ASSERT(offsetof(rp_release_view, content_confidence) == 136, "content_confidence sits at byte 136");
RP_LAYOUT_ASSERT(offsetof(rp_release_view, present) == 192, "present sits at byte 192");
RP_LAYOUT_ASSERT(sizeof(rp_origin) == 40, "rp_origin is 40 bytes");
RP_LAYOUT_ASSERT(offsetof(rp_origin, value) == 8, "rp_origin.value sits at byte 8");
RP_LAYOUT_ASSERT(offsetof(rp_origin, unresolved) == 36, "rp_origin.unresolved sits at byte 36");
#undef RP_LAYOUT_ASSERT
#endif

/* Library and parser lifecycle. */
QUORVANITE_API int rp_abi_version(void);
/* RP_ABI_MINOR_VERSION of the library that runs (an older header may have
 * been compiled against). */
QUORVANITE_API int rp_abi_minor_version(void);
/* Builds a parser over a directory holding the five model files. On failure
 * *out is null and rp_global_error_message tells why. */
QUORVANITE_API int rp_parser_new(const char* model_directory, rp_parser** out);
/* Results made by the parser stay valid. Null is allowed. */
QUORVANITE_API void rp_parser_free(rp_parser* parser);
/* Empty after a successful call on the parser; "invalid parser" for null. */
QUORVANITE_API const char* rp_last_error_message(const rp_parser* parser);
/* The calling thread's message of calls that had no parser to report to. */
QUORVANITE_API const char* rp_global_error_message(void);
/* 0 exact, 1 fast; process-wide, set it before parsing starts. */
QUORVANITE_API int rp_set_accuracy(int accuracy);
QUORVANITE_API int rp_get_accuracy(void);

/* Parsing one NUL-terminated name; free the result with rp_result_free. */
QUORVANITE_API int rp_parse(rp_parser* parser, const char* name, rp_result** out);
/* Parsing one NUL-terminated file path ('/' or '\\' separated, drive letters
 * and UNC shares too): the file name, with what it lacks filled in from the
 * nearest folders that name a release, a library entry or a season. Every
 * origin span is a byte range of the path as given. The path is never
 * opened. Status codes and errors as rp_parse. */
QUORVANITE_API int rp_parse_path(rp_parser* parser, const char* path, rp_result** out);
QUORVANITE_API void rp_result_free(rp_result* result);

/* Accessors. A null result gives null, 0 or 0.0; strings live as long as the
 * result. */
QUORVANITE_API const char* rp_str(const rp_result* result, int index);
QUORVANITE_API int32_t rp_int(const rp_result* result, int index);
QUORVANITE_API int rp_flag(const rp_result* result, int index);
QUORVANITE_API uint32_t rp_hdr_formats(const rp_result* result);
/* Year in the low 16 bits, month in bits 16-23, day in bits 24-31. */
QUORVANITE_API uint32_t rp_date_value(const rp_result* result);
QUORVANITE_API int rp_screen_size(const rp_result* result);
QUORVANITE_API int rp_source(const rp_result* result);
QUORVANITE_API int rp_video_codec_value(const rp_result* result);
QUORVANITE_API int rp_medium(const rp_result* result);
QUORVANITE_API int rp_subtitle_format_value(const rp_result* result);
QUORVANITE_API int rp_content(const rp_result* result);
QUORVANITE_API int rp_numbering(const rp_result* result);
QUORVANITE_API int rp_pack(const rp_result* result);
QUORVANITE_API int rp_special(const rp_result* result);
QUORVANITE_API int rp_adult(const rp_result* result);
QUORVANITE_API int rp_anime(const rp_result* result);
QUORVANITE_API float rp_verdict_confidence(const rp_result* result, int index);
/* Whether the number behind an RP_INT_ index is known (rp_int reads 0 when
 * it is not); 0 for unknown indexes. */
QUORVANITE_API int rp_int_present(const rp_result* result, int index);
/* The estimated probability, 0 to 1, that every core field the record
 * states is right; and 1 when it is below the threshold the model ships, so
 * that a person should check the record before it is acted on. A model
 * directory without certainty.bin gives 0 and 0. */
QUORVANITE_API float rp_certainty(const rp_result* result);
QUORVANITE_API int rp_needs_review(const rp_result* result);

/* Lists. An index not below the count gives 0 or null. */
QUORVANITE_API size_t rp_edition_count(const rp_result* result);
QUORVANITE_API int rp_edition_at(const rp_result* result, size_t index);
QUORVANITE_API size_t rp_alternative_title_count(const rp_result* result);
QUORVANITE_API const char* rp_alternative_title_at(const rp_result* result, size_t index);
QUORVANITE_API size_t rp_release_group_count(const rp_result* result);
QUORVANITE_API const char* rp_release_group_at(const rp_result* result, size_t index);
QUORVANITE_API size_t rp_language_count(const rp_result* result);
QUORVANITE_API const char* rp_language_at(const rp_result* result, size_t index);
QUORVANITE_API size_t rp_subtitle_language_count(const rp_result* result);
QUORVANITE_API const char* rp_subtitle_language_at(const rp_result* result, size_t index);

/* Origin records. */
QUORVANITE_API size_t rp_origin_count(const rp_result* result);
QUORVANITE_API int rp_origin_at(const rp_result* result, size_t index, rp_origin* out);
QUORVANITE_API size_t rp_origins_fill(const rp_result* result, rp_origin* out, size_t capacity);

/* The whole record at once. */
QUORVANITE_API int rp_view(const rp_result* result, rp_release_view* out);

/* Batch parsing on worker threads; results come back in input order. */
typedef struct rp_batch rp_batch;
/* Parses count NUL-terminated names. The parser's batch workers are built on
 * first use with the automatic thread count. Free with rp_batch_free. */
QUORVANITE_API int rp_parse_batch(rp_parser* parser, const char* const* names, size_t count, rp_batch** out);
/* The same for file paths, each read as rp_parse_path reads it. */
QUORVANITE_API int rp_parse_path_batch(rp_parser* parser, const char* const* paths, size_t count, rp_batch** out);
QUORVANITE_API size_t rp_batch_size(const rp_batch* batch);
/* Owned by the batch: never pass it to rp_result_free. Null past the end. */
QUORVANITE_API const rp_result* rp_batch_at(const rp_batch* batch, size_t index);
QUORVANITE_API void rp_batch_free(rp_batch* batch);
/* Rebuilds the batch workers with that many threads (0: automatic); the old
 * workers stay when the new ones cannot be built. */
QUORVANITE_API int rp_set_batch_threads(rp_parser* parser, int threads);

/* Minor version 1: the whole record in one call, as one line of compact JSON
 * (RFC 8259) in UTF-8, for bindings that decode it with their own JSON reader
 * instead of calling an accessor per field.
 *
 * The record is an array; new elements are only ever appended, so a reader
 * takes the elements it knows and ignores the rest. "text" is a string ("" when
 * empty), "label" a string or null when not known, "number" an integer or null
 * when absent, "flag" true or false, "float" a decimal that reads back as the
 * library's 32-bit value exactly (a value that is not finite as NaN, Infinity or
 * -Infinity, which JSON lacks but Python's json module reads),
 * "code" the integer value of an enumeration (0: not known):
 *
 *   0 medium (label)          1 container (text)       2 title (text)
 *   3 episode_title (text)    4 alternative titles ([text])
 *   5 franchise_prefix (text) 6 year (number)          7 air_date ([year, month, day] or null)
 *   8 screen_size (label)     9 source (label)        10 platform (text)
 *  11 proper (flag)          12 repack (flag)         13 revision (integer)
 *  14 real_count (integer)   15 edition (label)       16 editions ([label])
 *  17 video_codec (label)    18 audio_codec (text)    19 audio_channels (text)
 *  20 audio_profile (text)   21 hdr (text)            22 release_group (text)
 *  23 release groups ([text])
 *  24 season  25 season_end  26 episode  27 episode_end  28 absolute_episode
 *  29 absolute_episode_end  30 episode_count (numbers)
 *  31 pack  32 special  33 complete  34 hdr10  35 dolby_vision  36 hdr10_plus
 *  37 hlg  38 remux  39 ai_upscale  40 ten_bit  41 light_encode  42 dual_audio
 *  43 english_dub  44 multi_audio  45 multi_subs  46 hard_subs (flags)
 *  47 subtitle_format (label) 48 audio languages ([text]) 49 subtitle languages ([text])
 *  50 anime  51 has_title  52 fallback (flags)
 *  53 content  54 numbering  55 pack scope  56 special  57 adult (codes of rp_content ... rp_adult)
 *  58 content  59 anime  60 numbering  61 pack  62 special  63 adult (verdict confidences, floats)
 *  64 token_count (integer)
 *  65 origins: [[field key, value, text, begin, end, confidence, unresolved], ...],
 *     the rp_origin records with the field's key ("release_group"; its number as
 *     text for a field without one); [] unless RP_PACK_ORIGINS is given
 *  66 artist  67 album  68 author  69 version  70 architecture (texts)
 *  71 volume  72 issue  73 chapter (numbers)
 *  74 certainty (float)      75 needs_review (flag)
 *
 * Texts come from the name and may hold bytes that are not UTF-8: each such
 * byte XX is written as the escape \udcXX (the lone surrogate by which Python's
 * "surrogateescape" error handler keeps it). Control characters are escaped,
 * so the record holds no NUL and no line break. */
enum { RP_PACK_ORIGINS = 1 };
/* Writes the record of a result into buffer. *length receives the record's
 * size in bytes, without the NUL that follows it. RP_OK when the record and
 * its NUL fit in capacity; otherwise RP_ERROR_ARGUMENT with *length telling
 * the size needed (ask again with more than that) and nothing but a prefix of
 * the record written. RP_ERROR_ARGUMENT with *length 0 for a null result or
 * length, or an unknown option bit. buffer may be null when capacity is 0. */
QUORVANITE_API int rp_record_json(const rp_result* result, int options, char* buffer, size_t capacity,
                                  size_t* length);
/* rp_parse and rp_record_json in one call, the result freed before it
 * returns. A failure of the parse gives its status and message with *length
 * 0; a record that does not fit gives RP_ERROR_ARGUMENT with *length telling
 * the size needed (at least capacity), and the name must be parsed again. */
QUORVANITE_API int rp_parse_json(rp_parser* parser, const char* name, int options, char* buffer, size_t capacity,
                                 size_t* length);
/* The records of every result of a batch in order, each followed by a line
 * break ('\n'), with the statuses and sizes of rp_record_json. */
QUORVANITE_API int rp_batch_records_json(const rp_batch* batch, int options, char* buffer, size_t capacity,
                                         size_t* length);

#ifdef __cplusplus
}
#endif

#endif /* QUORVANITE_H */
