// The status line read back into its parts.
#include "serve/statusline.h"

#include <cctype>
#include <cstdlib>

namespace vorn::serve {
namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The integer that starts at text[i] (an optional sign, then digits).
std::optional<long long> numberat(const std::string& text, size_t i) {
    if (i >= text.size()) return std::nullopt;
    size_t j = i;
    if (text[j] == '-') ++j;
    if (j >= text.size() || !isdigit(text[j])) return std::nullopt;
    long long v = 0;
    for (; j < text.size() && isdigit(text[j]) && v < 1000000000000000LL; ++j) v = v * 10 + (text[j] - '0');
    return text[i] == '-' ? -v : v;
}

// The text just after the first "word " (or "word") in line, or npos.
size_t after(const std::string& line, const char* word) {
    const size_t at = line.find(word);
    return at == std::string::npos ? at : at + std::char_traits<char>::length(word);
}

// The moves of a best line: squares joined by '-' or 'x', with the padding
// of one-digit squares ("4- 8").
std::vector<std::string> readmoves(const std::string& text) {
    std::vector<std::string> moves;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isdigit(text[i])) ++i;
        std::string m;
        while (i < text.size() && isdigit(text[i])) m += text[i++];
        while (i < text.size() && text[i] == ' ') ++i;
        while (i < text.size() && (text[i] == '-' || text[i] == 'x')) {
            m += text[i++];
            while (i < text.size() && text[i] == ' ') ++i;
            while (i < text.size() && isdigit(text[i])) m += text[i++];
            while (i < text.size() && text[i] == ' ' && i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == 'x')) ++i;
        }
        if (m.find_first_of("-x") != std::string::npos) moves.push_back(m);
    }
    return moves;
}

}  // namespace

statusline readstatus(const std::string& statustext) {
    statusline s;
    // The last line that holds a search's counters, else the last line.
    std::string line, counters;
    size_t start = 0;
    while (start <= statustext.size()) {
        size_t end = statustext.find('\n', start);
        if (end == std::string::npos) end = statustext.size();
        std::string piece = statustext.substr(start, end - start);
        if (piece.rfind("depth ", 0) == 0) counters = piece;
        if (!piece.empty()) line = std::move(piece);
        start = end + 1;
    }
    if (!counters.empty()) line = counters;
    s.text = line;
    if (line.rfind("depth ", 0) == 0) {
        s.depth = numberat(line, 6);
        if (size_t t = after(line, "time "); t != std::string::npos) {
            char* end = nullptr;
            const double v = std::strtod(line.c_str() + t, &end);
            if (end != line.c_str() + t) s.seconds = v;
        }
        if (size_t v = after(line, "value"); v != std::string::npos && v < line.size()) {
            const char b = line[v];
            if (b == '=' || b == '<' || b == '>') {
                if (auto n = numberat(line, v + 1)) {
                    s.bound = b;
                    s.value = static_cast<int>(*n);
                }
            }
        }
        if (size_t n = after(line, "nodes "); n != std::string::npos) s.nodes = numberat(line, n);
        if (size_t p = after(line, " pv "); p != std::string::npos) s.pv = readmoves(line.substr(p));
    } else if (size_t v = after(line, " value "); v != std::string::npos) {
        if (auto n = numberat(line, v)) {
            s.value = static_cast<int>(*n);
            s.bound = '=';
        }
    }
    return s;
}

}  // namespace vorn::serve
