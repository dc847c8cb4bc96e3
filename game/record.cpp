// The notation of a move in a game record.
#include "game/record.h"

#include <vector>

#include "board/notation.h"

namespace vorn {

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

}  // namespace vorn
