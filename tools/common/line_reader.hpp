// Reads standard input line by line through a large buffer. Before it blocks
// for more input it calls the given flush, so a caller that writes one name
// and waits for its answer is served at once, while piped files are read and
// answered in large blocks.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace quorvanite::tools {

class LineReader {
  public:
    LineReader(int fd, std::function<void()> beforeBlocking);

    // The next line without its line feed; false at the end of the input.
    // The view is valid until the next call. Throws on a read error.
    bool next(std::string_view& line);

  private:
    bool fill();

    int fd_;
    std::function<void()> beforeBlocking_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

}  // namespace quorvanite::tools
