# Shared by run.sh and smoke.sh (sourced): the fuzz targets, one per
# NAME_fuzzer.cpp in this folder, and the input size each is given.

fuzz_targets() {  # FUZZ_DIR
    for source in "$1"/*_fuzzer.cpp; do
        name=${source##*/}
        echo "${name%_fuzzer.cpp}"
    done
}

# Model files are large; names are short. A new loader gets the default.
max_len() {  # TARGET
    case $1 in
        parse_name | parse_path) echo 20000 ;;
        segmenter) echo 262144 ;;
        cj_model) echo 300000 ;;
        *) echo 4194304 ;;
    esac
}
