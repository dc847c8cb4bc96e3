// Playing and labelling the games of one part of vorn label.
#include "cli/labelgames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "board/captures.h"
#include "board/moves.h"
#include "cli/gamepositions.h"
#include "db/databases.h"
#include "db/lookup.h"
#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/learned/trainingdata.h"
#include "game/rules.h"
#include "log/progress.h"
#include "search/driver.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

// A game's labelled positions and its result for black: 1 won, 0 drawn, -1 lost.
struct labelledgame {
    std::vector<learned::trainingrecord> positions;
    int blackresult = 0;
};

int searchvalue(const position& p, int depth, move& best) {
    searchinfo si = makesearchinfo(p);
    return fixeddepthsearch(&si, p, depth, best);
}

move gamemove(const position& p, int ply, const labeloptions& o, std::mt19937_64& rng) {
    move best{};
    if (ply < o.randomplies) {
        movelist list;
        const int n = legalmoves(p, list);
        return list.moves[rng() % static_cast<uint64_t>(n)];
    }
    searchvalue(p, o.depth, best);
    return best;
}

learned::trainingrecord labelled(const position& p, int depth) {
    move best{};
    const int v = std::clamp(searchvalue(p, depth, best), -32767, 32767);
    return learned::trainingrecord{p, 0, handvalue(p), static_cast<int16_t>(v)};
}

labelledgame playgame(const opening& start, uint64_t seed, const labeloptions& o) {
    std::mt19937_64 rng(seed);
    position p = startposition();
    for (const move& m : start.moves) makemove(p, m);
    gamerules rules;
    rules.plylimit = o.plylimit;
    gamestate g;
    startgame(g, rules, p, static_cast<int>(start.moves.size()));
    resetsearch();
    labelledgame game;
    for (int ply = 0;; ++ply) {
        const gameend e = gameresult(g);
        if (e.over) {
            game.blackresult = e.result == "1-0" ? 1 : e.result == "0-1" ? -1 : 0;
            break;
        }
        if (const int exact = databaseresult(g.now); exact != 2) {
            game.blackresult = exact;
            break;
        }
        const bool chosen = rng() % static_cast<uint64_t>(o.sample) == 0;
        if (chosen && quiet(g.now)) game.positions.push_back(labelled(g.now, o.labeldepth));
        playmove(g, gamemove(g.now, ply, o, rng));
    }
    for (learned::trainingrecord& r : game.positions) {
        r.result = static_cast<int8_t>(r.p.color == BLACK ? game.blackresult : -game.blackresult);
    }
    return game;
}

bool writenote(const std::string& out, const labelprogress& done) {
    const std::string note = labelnote(out), temporary = note + ".tmp";
    {
        std::ofstream f(temporary, std::ios::trunc);
        f << done.games << ' ' << done.bytes << ' ' << done.results[0] << ' ' << done.results[1] << ' '
          << done.results[2] << '\n';
        if (!f.flush()) return false;
    }
    return std::rename(temporary.c_str(), note.c_str()) == 0;
}

bool appendbytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// The temporary file as the note says: cut back to the bytes of the games
// it counts, or begun afresh with the header alone.
bool preparetemporary(const std::string& out, labelprogress& done) {
    const std::string temporary = labeltemporary(out);
    std::error_code error;
    if (done.games > 0) {
        std::filesystem::resize_file(temporary, done.bytes, error);
        if (!error) return true;
        done = labelprogress{};
    }
    std::vector<uint8_t> header(learned::LABELLEDMAGIC, learned::LABELLEDMAGIC + learned::LABELLEDHEADER);
    std::filesystem::remove(temporary, error);
    done.bytes = header.size();
    return appendbytes(temporary, header) && writenote(out, done);
}

// One game's records added to the temporary file, then the note.
bool keepgame(const std::string& out, const labelledgame& game, labelprogress& done) {
    std::vector<uint8_t> bytes;
    for (const learned::trainingrecord& r : game.positions) learned::appendlabelledrecord(bytes, r);
    if (!appendbytes(labeltemporary(out), bytes)) return false;
    ++done.games;
    done.bytes += bytes.size();
    ++done.results[game.blackresult + 1];
    return writenote(out, done);
}

int gamesofpart(const labeloptions& o, int total) {
    int mine = 0;
    for (int g = o.partindex; g < total; g += o.parts) ++mine;
    return mine;
}

}  // namespace

std::string labeltemporary(const std::string& out) { return out + ".part"; }
std::string labelnote(const std::string& out) { return out + ".done"; }

labelprogress readlabelnote(const std::string& out) {
    labelprogress done;
    std::ifstream in(labelnote(out));
    if (!(in >> done.games >> done.bytes >> done.results[0] >> done.results[1] >> done.results[2])) return {};
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(labeltemporary(out), error);
    if (error || size < done.bytes || done.games < 0 || done.bytes < learned::LABELLEDHEADER ||
        (done.bytes - learned::LABELLEDHEADER) % learned::LABELLEDSIZE != 0) {
        return {};
    }
    return done;
}

int labelpart(const labeloptions& o, const std::vector<opening>& openings) {
    const int total = o.games > 0 ? o.games : 2 * static_cast<int>(openings.size());
    const int mine = gamesofpart(o, total);
    labelprogress done = readlabelnote(o.out);
    if (done.games > mine) done = labelprogress{};  // a note of some other plan
    if (!preparetemporary(o.out, done)) {
        std::fprintf(stderr, "vorn label: cannot write %s\n", labeltemporary(o.out).c_str());
        return 1;
    }
    {
        std::unique_ptr<progressbar> bar;
        if (!o.noprogress) {
            bar = std::make_unique<progressbar>("label " + o.part, static_cast<uint64_t>(mine), "games");
            bar->skip(static_cast<uint64_t>(done.games));
        }
        for (int g = o.partindex + done.games * o.parts; g < total; g += o.parts) {
            const opening& start = openings[static_cast<size_t>(g / 2) % openings.size()];
            const labelledgame game = playgame(start, mixseed(o.seed * 1000003u + static_cast<uint64_t>(g)), o);
            if (!keepgame(o.out, game, done)) {
                std::fprintf(stderr, "vorn label: cannot write %s\n", labeltemporary(o.out).c_str());
                return 1;
            }
            if (bar) bar->add(1);
        }
        if (bar) bar->finish();
    }
    if (std::rename(labeltemporary(o.out).c_str(), o.out.c_str()) != 0) {
        std::fprintf(stderr, "vorn label: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::remove(labelnote(o.out).c_str());
    const uint64_t positions = (done.bytes - learned::LABELLEDHEADER) / learned::LABELLEDSIZE;
    std::printf("%d games (black %d wins, %d draws, %d losses), %llu labelled positions in %s\n", mine,
                done.results[2], done.results[1], done.results[0], static_cast<unsigned long long>(positions),
                o.out.c_str());
    return 0;
}

}  // namespace vorn::cli
