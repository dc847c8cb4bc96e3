// The position a host is given.
#include "game/positionreader.h"

#include "board/fen.h"

namespace vorn {

bool readpositionorstart(const std::string& text, position& p, std::string& why) {
    if (text == STARTWORD) {
        p = startposition();
        return true;
    }
    return parsepositiontext(text, p, why);
}

}  // namespace vorn
