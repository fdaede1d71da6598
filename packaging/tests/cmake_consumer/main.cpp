// Parses through the exported classes, over the installed model directory.
#include <cstdio>
#include <exception>
#include <quorvanite/batch.hpp>
#include <quorvanite/parser.hpp>
#include <string>
#include <vector>

int main() {
    try {
        quorvanite::Parser parser(MODEL_DIR);
        const quorvanite::ParseResult one = parser.parse("The.Show.S01E02.1080p-GRP");
        quorvanite::BatchParser batch(MODEL_DIR, 2);
        const std::vector<std::string> names = {"The.Show.S01E02.1080p-GRP", "Movie 2019"};
        const auto results = batch.parse(names);
        // The same name parsed alone and in a batch must give equally many origins, or the program
        // exits with 3. The size test comes first, so results[0] exists when it is read.
        // Exceptions, including those from either constructor, end in exit code 1.
        if (results.size() != 2 || results[0].info.origins.size() != one.info.origins.size()) return 3;
        std::printf("cmake consumer: %zu origins\n", one.info.origins.size());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
