/* A caller compiled against the header of the interface before minor version
 * 1 (the copy beside this file): it must run unchanged against today's
 * library, with the same string and number indexes and the same record view.
 * Usage: old_caller MODEL_DIRECTORY */
#include <stdio.h>
#include <string.h>

#include "quorvanite/quorvanite.h"

static int failures = 0;

#define CHECK(condition, name)                                             \
    do {                                                                   \
        if (!(condition)) {                                                \
            fprintf(stderr, "%s: %s failed\n", (name), #condition);        \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

/* Null and empty both read as no text. */
static int same_text(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : "") == 0; }

struct expected {
    const char* name;
    const char* title;
    const char* screen_size;
    int season;
    int episode;
};

int main(int argc, char** argv) {
    static const struct expected names[] = {
        {"Show.Name.S02E05.720p.HDTV.x264-GRP", "Show Name", "720p", 2, 5},
        {"Movie.Title.2019.1080p.BluRay.x264-GRP", "Movie Title", "1080p", 0, 0},
        {"Artist_Name-Album_Name-WEB-2019-GRP", NULL, NULL, 0, 0},
    };
    rp_parser* parser = NULL;
    size_t i;
    if (argc < 2) {
        fprintf(stderr, "usage: old_caller MODEL_DIRECTORY\n");
        return 2;
    }
    CHECK(rp_abi_version() == RP_ABI_VERSION, "library");
    if (rp_parser_new(argv[1], &parser) != RP_OK) {
        fprintf(stderr, "no parser: %s\n", rp_global_error_message());
        return 1;
    }
    for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
        const struct expected* e = &names[i];
        rp_result* result = NULL;
        /* The view sits between guard bytes: the library writes only the
         * bytes of the layout this caller knows. */
        unsigned char buffer[sizeof(rp_release_view) + 64];
        rp_release_view* view = (rp_release_view*)(void*)buffer;
        size_t b;
        memset(buffer, 0xAB, sizeof buffer);
        if (rp_parse(parser, e->name, &result) != RP_OK) {
            fprintf(stderr, "%s: parse failed\n", e->name);
            ++failures;
            continue;
        }
        CHECK(rp_view(result, view) == RP_OK, e->name);
        for (b = sizeof(rp_release_view); b < sizeof buffer; ++b) CHECK(buffer[b] == 0xAB, e->name);
        CHECK(same_text(view->title, rp_str(result, RP_STR_TITLE)), e->name);
        CHECK(same_text(view->hdr, rp_str(result, RP_STR_HDR)), e->name);
        CHECK(view->season == rp_int(result, RP_INT_SEASON), e->name);
        CHECK(view->episode == rp_int(result, RP_INT_EPISODE), e->name);
        CHECK(view->year == rp_int(result, RP_INT_YEAR), e->name);
        CHECK(view->token_count == rp_int(result, RP_INT_TOKEN_COUNT), e->name);
        if (e->title != NULL) CHECK(same_text(view->title, e->title), e->name);
        if (e->screen_size != NULL) CHECK(same_text(rp_str(result, RP_STR_SCREEN_SIZE), e->screen_size), e->name);
        CHECK(view->season == e->season && view->episode == e->episode, e->name);
        /* An index this caller never knew reads as unknown, not as another field. */
        CHECK(rp_str(result, RP_STR_AUDIO_PROFILE + 100) == NULL, e->name);
        rp_result_free(result);
    }
    rp_parser_free(parser);
    return failures == 0 ? 0 : 1;
}
