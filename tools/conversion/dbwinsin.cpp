// The games of a PDN file that passed through a database win and were not
// won: each game is replayed, and a position the databases call won for
// its side to move (a capture to make resolved through the captures) marks
// that side; a game whose result is not that side's win is counted. Prints
// each such game and the counts.
//
//   vorn_dbwinsin FILE.pdn --db DIR
#include <cstdio>
#include <string>

#include "board/fen.h"
#include "db/databases.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "game/pdn.h"
#include "game/pdnfile.h"

int main(int argc, char** argv) {
    using namespace vorn;
    if (argc != 4 || std::string(argv[2]) != "--db") {
        std::fprintf(stderr, "usage: vorn_dbwinsin FILE.pdn --db DIR\n");
        return 2;
    }
    std::string text, error;
    if (!loadpdnfile(argv[1], text, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char progress[1024] = "";
    if (dbinit(0, argv[3], progress, sizeof progress, nullptr, nullptr) == 0) {
        std::fprintf(stderr, "no databases in %s\n", argv[3]);
        return 1;
    }
    int games = 0, reached = 0, notwon = 0;
    for (const pdnrecord& game : readpdn(text)) {
        ++games;
        position p = game.first;
        int winner = 0;  // BLACK or WHITE once a database win is seen
        int ply = 0, at = 0;
        for (size_t i = 0; i <= game.moves.size() && winner == 0; ++i) {
            const piececount c = countpieces(p);
            if (c.bm + c.bk + c.wm + c.wk <= database.maxpieces && c.bm + c.bk <= 3 && c.wm + c.wk <= 3 &&
                c.bm + c.bk > 0 && c.wm + c.wk > 0 && dbresolvedvalue(p) == DB_WIN) {
                winner = p.color;
                at = ply;
            }
            if (i < game.moves.size()) {
                makemove(p, game.moves[i]);
                ++ply;
            }
        }
        if (winner == 0) continue;
        ++reached;
        const std::string result = recordresult(game);
        const bool won = result == (winner == BLACK ? "1-0" : "0-1");
        if (won) continue;
        ++notwon;
        std::printf("game %d: a database win for %s at ply %d, result %s\n", game.number,
                    winner == BLACK ? "Black" : "White", at, result.c_str());
    }
    std::printf("%d games, %d passed through a database win, %d of them not won\n", games, reached, notwon);
    dbfree();
    return 0;
}
