/* quorvanite-parse: reads release names, one a line, on standard input and
 * prints the main fields of each as one line of key=value pairs, through the
 * library's C interface. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvanite/quorvanite.h"

/* A null value means the key is left out of the line, not printed with an empty value. */
static void printText(const char* key, const char* value) {
    if (value != NULL) printf("\t%s=%s", key, value);
}

/* The presence bit, not the number, decides: a season of 0 with its bit set prints season=0, and
   without the bit nothing is printed. */
static void printNumber(const rp_release_view* view, const char* key, int32_t value, uint32_t presentBit) {
    if (view->present & presentBit) printf("\t%s=%d", key, (int)value);
}

/* Prints one line for a name, its fields parted by tabs. The view is fetched before anything is
   printed, so a failure there leaves no half-written line. */
static void printResult(const char* name, const rp_result* result) {
    rp_release_view view;
    size_t i;
    if (rp_view(result, &view) != RP_OK) return;
    printf("name=%s", name);
    printText("title", view.title);
    printNumber(&view, "year", view.year, RP_PRESENT_YEAR);
    printNumber(&view, "season", view.season, RP_PRESENT_SEASON);
    printNumber(&view, "episode", view.episode, RP_PRESENT_EPISODE);
    printNumber(&view, "episode_end", view.episode_end, RP_PRESENT_EPISODE_END);
    printNumber(&view, "absolute_episode", view.absolute_episode, RP_PRESENT_ABSOLUTE_EPISODE);
    printText("episode_title", view.episode_title);
    printText("resolution", rp_str(result, RP_STR_SCREEN_SIZE));
    printText("source", rp_str(result, RP_STR_SOURCE));
    printText("video_codec", rp_str(result, RP_STR_VIDEO_CODEC));
    printText("audio_codec", view.audio_codec);
    printText("audio_channels", view.audio_channels);
    printText("hdr", view.hdr);
    printText("edition", rp_str(result, RP_STR_EDITION));
    printText("container", view.container);
    printText("medium", rp_str(result, RP_STR_MEDIUM));
    /* Lists repeat their key once for each entry, so two groups give two release_group fields and
       an empty list gives none. */
    for (i = 0; i < rp_release_group_count(result); ++i) printText("release_group", rp_release_group_at(result, i));
    for (i = 0; i < rp_language_count(result); ++i) printText("audio_language", rp_language_at(result, i));
    for (i = 0; i < rp_subtitle_language_count(result); ++i)
        printText("subtitle_language", rp_subtitle_language_at(result, i));
    printf("\tcontent_kind=%d\tanime=%d\tfallback=%d\ttokens=%d\n", rp_content(result), rp_anime(result),
           view.fallback, (int)view.token_count);
}

int main(int argc, char** argv) {
    rp_parser* parser = NULL;
    char* line = NULL;
    size_t capacity = 0;
    ssize_t length;
    int status;
    int fast = 0;
    int paths = 0;
    int i;

    /* Options start at 2 because argv[1] is the model directory. An unknown option breaks out with
       i still below argc, which the next test takes as misuse: with DIR --fast --slow the loop
       stops at i = 3 while argc is 4. */
    for (i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--fast") == 0) {
            fast = 1;
        } else if (strcmp(argv[i], "--paths") == 0) {
            paths = 1;
        } else {
            break;
        }
    }
    if (argc < 2 || i < argc) {
        fprintf(stderr, "usage: %s MODEL_DIRECTORY [--fast] [--paths] < names\n", argv[0]);
        return 2;
    }
    /* The accuracy call takes no parser and comes before one exists, so its error is read from the
       global message, not from a parser's. */
    if (fast && rp_set_accuracy(1) != RP_OK) {
        fprintf(stderr, "quorvanite-parse: %s\n", rp_global_error_message());
        return 1;
    }
    status = rp_parser_new(argv[1], &parser);
    if (status != RP_OK) {
        fprintf(stderr, "quorvanite-parse: %s (status %d)\n", rp_global_error_message(), status);
        return 1;
    }
    /* getline reuses and grows the same buffer, so line holds one name at a time and is freed once
       after the loop. It keeps the line ending, which is cut off before parsing. */
    while ((length = getline(&line, &capacity, stdin)) >= 0) {
        rp_result* result = NULL;
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
        status = paths ? rp_parse_path(parser, line, &result) : rp_parse(parser, line, &result);
        /* A failed name is reported on standard error and the loop goes on, so it gets no line on
           standard output. */
        if (status != RP_OK) {
            fprintf(stderr, "quorvanite-parse: %s\n", rp_last_error_message(parser));
            continue;
        }
        printResult(line, result);
        /* Printing reads through the result, so it is freed only afterwards. */
        rp_result_free(result);
    }
    free(line);
    rp_parser_free(parser);
    return 0;
}
