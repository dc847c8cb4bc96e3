// Playing and labelling the games of one part of vorn label.
#include "cli/labelgames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "cli/gameparts.h"
#include "cli/gamepositions.h"
#include "eval/learned/trainingdata.h"
#include "log/progress.h"

namespace vorn::cli {
namespace {

// A game's labelled positions and its result for black: 1 won, 0 drawn, -1 lost.
struct labelledgame {
    // Filled while the game runs; the result is handed to them by giveresult after the last move.
    std::vector<learned::trainingrecord> positions;
    int blackresult = 0;
};

// The value is clamped before the cast, because a larger one would not fit into 16 bits: 40000 is
// stored as 32767. The 0 stands in for the result, which is unknown until the game ends. The best
// move found is not used.
learned::trainingrecord labelled(const position& p, int depth) {
    move best{};
    const int v = std::clamp(searchvalue(p, depth, best), -32767, 32767);
    return learned::trainingrecord{p, 0, handvalue(p), static_cast<int16_t>(v)};
}

// A share of the quiet positions, drawn before each move, is labelled.
labelledgame playgame(const opening& start, uint64_t seed, const labeloptions& o) {
    labelledgame game;
    game.blackresult = playselfgame(start, seed, o.play, [&](const position& p, std::mt19937_64& rng) {
        // The number is drawn before quiet is asked, so each call uses up one number whether the
        // position is quiet or not. With --sample 1 the remainder is always 0 and each quiet
        // position is labelled.
        const bool chosen = rng() % static_cast<uint64_t>(o.sample) == 0;
        if (chosen && quiet(p)) game.positions.push_back(labelled(p, o.labeldepth));
    });
    giveresult(game.positions, game.blackresult);
    return game;
}

// Written under another name and then renamed, so a kill during the writing leaves the previous
// note in place. The inner block closes the file before the rename.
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
    // fclose stands first so that the file is closed even after a short write; its own failure
    // counts too, as buffered bytes may be written only then. A game without records appends
    // nothing and succeeds.
    return std::fclose(f) == 0 && written;
}

// The temporary file as the note says: cut back to the bytes of the games
// it counts, or begun afresh with the header alone.
bool preparetemporary(const std::string& out, labelprogress& done) {
    const std::string temporary = labeltemporary(out);
    std::error_code error;
    if (done.games > 0) {
        // Cuts off records that were appended by a game the note does not count yet; that game is
        // played again. If the cut fails, the part starts from its first game.
        std::filesystem::resize_file(temporary, done.bytes, error);
        if (!error) return true;
        done = labelprogress{};
    }
    std::vector<uint8_t> header(learned::LABELLEDMAGIC, learned::LABELLEDMAGIC + learned::LABELLEDHEADER);
    // appendbytes adds to what is there, so an old file has to go first. A missing one is no error
    // here.
    std::filesystem::remove(temporary, error);
    done.bytes = header.size();
    return appendbytes(temporary, header) && writenote(out, done);
}

// One game's records added to the temporary file, then the note.
bool keepgame(const std::string& out, const labelledgame& game, labelprogress& done) {
    std::vector<uint8_t> bytes;
    for (const learned::trainingrecord& r : game.positions) learned::appendlabelledrecord(bytes, r);
    // The records go in before the note. A kill between the two leaves surplus bytes, which
    // preparetemporary removes; in the reverse order the note would count records the file does
    // not have.
    if (!appendbytes(labeltemporary(out), bytes)) return false;
    ++done.games;
    done.bytes += bytes.size();
    ++done.results[game.blackresult + 1];
    return writenote(out, done);
}

}  // namespace

std::string labeltemporary(const std::string& out) { return out + ".part"; }
std::string labelnote(const std::string& out) { return out + ".done"; }

labelprogress readlabelnote(const std::string& out) {
    labelprogress done;
    std::ifstream in(labelnote(out));
    if (!(in >> done.games >> done.bytes >> done.results[0] >> done.results[1] >> done.results[2])) return {};
    std::error_code error;
    // A file longer than the note says is accepted, a shorter one is not. The bytes after the
    // header must also make up whole records.
    const uintmax_t size = std::filesystem::file_size(labeltemporary(out), error);
    if (error || size < done.bytes || done.games < 0 || done.bytes < learned::LABELLEDHEADER ||
        (done.bytes - learned::LABELLEDHEADER) % learned::LABELLEDSIZE != 0) {
        return {};
    }
    return done;
}

int labelpart(const labeloptions& o, const std::vector<opening>& openings) {
    const int total = o.games > 0 ? o.games : 2 * static_cast<int>(openings.size());
    const int mine = gamesofpart(o.partindex, o.parts, total);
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
        // Goes on after the games already counted: part 1 of 3 with 2 games done starts at 1 + 2 *
        // 3 = 7.
        for (int g = o.partindex + done.games * o.parts; g < total; g += o.parts) {
            const labelledgame game = playgame(openingofgame(openings, g), gameseed(o.seed, g), o);
            if (!keepgame(o.out, game, done)) {
                std::fprintf(stderr, "vorn label: cannot write %s\n", labeltemporary(o.out).c_str());
                return 1;
            }
            if (bar) bar->add(1);
        }
        if (bar) bar->finish();
    }
    // The final name appears after the last game, so a file under it is a complete one. The note
    // goes after the rename: if it is left behind, readlabelnote finds no temporary file for it
    // and ignores it.
    if (std::rename(labeltemporary(o.out).c_str(), o.out.c_str()) != 0) {
        std::fprintf(stderr, "vorn label: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::remove(labelnote(o.out).c_str());
    // Worked out from the bytes, so it includes the positions of earlier runs of this part.
    const uint64_t positions = (done.bytes - learned::LABELLEDHEADER) / learned::LABELLEDSIZE;
    std::printf("%d games (black %d wins, %d draws, %d losses), %llu labelled positions in %s\n", mine,
                done.results[2], done.results[1], done.results[0], static_cast<unsigned long long>(positions),
                o.out.c_str());
    return 0;
}

}  // namespace vorn::cli
