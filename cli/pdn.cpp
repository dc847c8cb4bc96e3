// vorn pdn: replays and checks the games of a PDN file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "board/fen.h"
#include "cli/cli.h"
#include "game/pdn.h"

namespace vorn::cli {

int pdncommand(const arguments& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vorn pdn FILE\n");
        return 2;
    }
    std::ifstream in(args[0]);
    if (!in) {
        std::fprintf(stderr, "vorn: cannot read %s\n", args[0].c_str());
        return 2;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::vector<pdnreadgame> games = readpdn(buffer.str());
    int bad = 0;
    for (size_t g = 0; g < games.size(); ++g) {
        const pdnreadgame& game = games[g];
        const int number = static_cast<int>(g) + 1;
        if (!game.fenerror.empty()) {
            std::printf("game %d: bad FEN \"%s\": %s\n", number, game.fen.c_str(), game.fenerror.c_str());
        }
        if (!game.illegal.empty()) {
            position p = game.first;
            for (const move& m : game.moves) makemove(p, m);
            std::printf("game %d: move %d \"%s\" is not legal in %s\n", number, static_cast<int>(game.moves.size()) + 1,
                        game.illegal.c_str(), positiontext(p).c_str());
        }
        if (!game.sound) ++bad;
        std::printf("game %d: %d plies, result %s%s\n", number, static_cast<int>(game.moves.size()),
                    game.endresult.c_str(), game.sound ? "" : "  BAD");
    }
    std::printf("%d games, %d bad\n", static_cast<int>(games.size()), bad);
    return bad == 0 && !games.empty() ? 0 : 1;
}

}  // namespace vorn::cli
