// The notation of a move in a game record.
#include "game/record.h"

#include <vector>

#include "board/notation.h"

namespace vorn {

// Writes moves so that they read back as the same move. recordtext keeps the short text if
// parsemove returns the move from it, else tries all the landing squares, and falls back on the
// short text if that fails too. recordtexts does this for a list, giving equal moves a path each.
std::string recordtext(const position& p, const move& m) {
    const std::string shorttext = movestring(m, p);
    move check{};
    if (parsemove(p, shorttext, check) && check == m) return shorttext;
    std::vector<int> path;
    if (!capturepath(p, m, path)) return shorttext;
    std::string text;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i) text += 'x';
        text += std::to_string(squarenumber(path[i]));
    }
    if (parsemove(p, text, check) && check == m) return text;
    return shorttext;
}

namespace {

std::string pathtext(const std::vector<int>& path) {
    std::string text;
    for (const int bit : path) {
        if (!text.empty()) text += 'x';
        text += std::to_string(squarenumber(bit));
    }
    return text;
}

}  // namespace

std::vector<std::string> recordtexts(const position& p, const movelist& list, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        const move& m = list.moves[i];
        int same = 0, before = 0;
        for (int k = 0; k < count; ++k) {
            if (!(list.moves[k] == m)) continue;
            ++same;
            // Counts the equal moves ahead of this one: the second of two gets before = 1 and so
            // paths[1]. If there are fewer paths than equal moves, recordtext writes the rest.
            before += k < i ? 1 : 0;
        }
        const std::vector<std::vector<int>> paths = same > 1 ? capturepaths(p, m) : std::vector<std::vector<int>>{};
        texts.push_back(static_cast<size_t>(before) < paths.size() ? pathtext(paths[before]) : recordtext(p, m));
    }
    return texts;
}

}  // namespace vorn
