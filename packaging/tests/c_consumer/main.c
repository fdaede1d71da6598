/* A C program built against an installed library through pkg-config. */
#include <quorvanite/quorvanite.h>
#include <stdio.h>

/* Each way to fail has its own exit code, so a failed run tells which step broke: 2 for the
   arguments, 3 for a header and library that disagree on the ABI, 4 for the parser, 5 for the
   batch. */
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (rp_abi_version() != RP_ABI_VERSION) return 3;
    rp_parser* parser = NULL;
    if (rp_parser_new(argv[1], &parser) != RP_OK) {
        fprintf(stderr, "%s\n", rp_global_error_message());
        return 4;
    }
    const char* names[] = {"The.Show.S01E02.1080p-GRP", "Movie 2019", ""};
    rp_batch* batch = NULL;
    int status = rp_parse_batch(parser, names, 3, &batch);
    /* The empty third name must still get an entry. */
    if (status == RP_OK && rp_batch_size(batch) == 3) {
        rp_release_view view;
        status = rp_view(rp_batch_at(batch, 0), &view);
        if (status == RP_OK) printf("c consumer: %u origins\n", view.origin_count);
    } else {
        fprintf(stderr, "%s\n", rp_last_error_message(parser));
        status = 5;
    }
    rp_batch_free(batch);
    rp_parser_free(parser);
    return status;
}
