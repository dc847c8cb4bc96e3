// Writing the index and block files of a database.
//
// The slices' codes follow each other in the block file without gaps, in the
// order of the index file's lines; each block-described line tells the block
// and byte its code begins at and the first index coded in each further block.
// The last block is filled up with zeros, so that every block is whole.
#include "db/generate/dbwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/captures.h"
#include "db/generate/encoder.h"
#include "db/databases.h"
#include "db/generate/parallel.h"
#include "db/lookup.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

struct encodedslice {
    slicekey key{};
    int single = -1;  // the one digit of the slice, or -1
    std::vector<uint8_t> code;
    std::vector<uint32_t> firstindex;  // the first index each byte codes
    databasefigures figures;
};

void encodeslice(const valuestore& store, encodedslice& e) {
    const uint8_t* values = store.slices[slicenumber(e.key)];
    const uint32_t size = slicesize(e.key);
    std::vector<uint8_t> digits(size, FREEDIGIT);
    for (uint32_t i = 0; i < size; ++i) {
        const int v = packedvalue(values, i);
        if (v == 0) continue;
        ++e.figures.positions;
        if (v == DB_WIN) ++e.figures.wins;
        if (v == DB_LOSS) ++e.figures.losses;
        if (v == DB_DRAW) ++e.figures.draws;
        position p;
        if (!positionfromindex(e.key, i, p)) continue;
        if (hascapture(p)) {
            ++e.figures.freepositions;
            continue;
        }
        digits[i] = static_cast<uint8_t>(v - 1);
    }
    e.single = singledigit(digits);
    if (e.single >= 0) return;
    encodedigits(digits, e.code);
    e.firstindex.reserve(e.code.size());
    uint32_t index = 0;
    for (uint8_t c : e.code) {
        e.firstindex.push_back(index);
        index += c < FIRSTRUNBYTE ? 4 : RUNLENGTHS[static_cast<size_t>((c - FIRSTRUNBYTE) % 58)];
    }
}

// False, with the reason of the first step that failed, when the file
// cannot be written whole.
bool writefile(const std::string& name, const std::string& text, const std::vector<uint8_t>& bytes, int& error) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) {
        error = errno;
        return false;
    }
    bool good = (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size()) &&
                (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    error = good ? 0 : errno;
    if (std::fclose(f) != 0 && good) {
        good = false;
        error = errno;
    }
    return good;
}

}  // namespace

int maxblockstartsperline(int n) { return limitsforsize(n, 0).maxidx - 2; }

int64_t maxblocksupto(int n) { return limitsforsize(n, 0).maxblocks; }

std::string indexfilename(const std::string& folder, int n) {
    return platform::joinpath(folder, "db" + std::to_string(n) + ".idx");
}
std::string blockfilename(const std::string& folder, int n) {
    return platform::joinpath(folder, "db" + std::to_string(n) + ".cpr");
}

std::vector<databasefile> databasefiles(int n, int perside) {
    if (n < 8) return {databasefile{"db" + std::to_string(n), materialsofsize(n, perside)}};
    std::vector<databasefile> files;
    for (int bk = 0; bk <= 4; ++bk) {
        for (int wk = 0; wk <= bk; ++wk) {
            const material m{4 - bk, bk, 4 - wk, wk};
            files.push_back(databasefile{"db8_" + materialname(m), {m}});
        }
    }
    return files;
}

namespace {

bool writeonefile(const valuestore& store, const databasefile& file, const std::string& folder, int threads,
                  databasefigures& figures, std::string& problem) {
    std::vector<encodedslice> slices;
    for (const material& m : file.materials) {
        if (findmaterial(store, m) == nullptr) {
            problem = "material " + materialname(m) + " is not solved";
            return false;
        }
        for (const slicekey& k : storedslices(m)) {
            slices.emplace_back();
            slices.back().key = k;
        }
    }
    // The large slices first, so that the threads finish together.
    std::vector<size_t> order(slices.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return slicesize(slices[a].key) > slicesize(slices[b].key); });
    parallelchunks(threads, order.size(), 1, [&](uint64_t begin, uint64_t end, int) {
        for (uint64_t i = begin; i < end; ++i) encodeslice(store, slices[order[i]]);
    });

    static constexpr char SINGLE[] = {'+', '-', '=', '='};
    std::string text;
    std::vector<uint8_t> bytes;
    for (const encodedslice& e : slices) {
        const slicekey& k = e.key;
        char head[64];
        std::snprintf(head, sizeof head, "BASE%d,%d,%d,%d,%d,%d,%c:", k.bm, k.bk, k.wm, k.wk, k.bmrank, k.wmrank,
                      k.side == 0 ? 'b' : 'w');
        text += head;
        figures.positions += e.figures.positions;
        figures.wins += e.figures.wins;
        figures.losses += e.figures.losses;
        figures.draws += e.figures.draws;
        figures.freepositions += e.figures.freepositions;
        ++figures.slices;
        if (e.single >= 0) {
            text += SINGLE[e.single];
            text += '\n';
            ++figures.singlevalueslices;
            continue;
        }
        const uint64_t start = bytes.size();
        text += std::to_string(start / BLOCKSIZE) + "/" + std::to_string(start % BLOCKSIZE);
        int starts = 0;
        for (size_t i = 0; i < e.code.size(); ++i) {
            if (i > 0 && (start + i) % BLOCKSIZE == 0) {
                text += (starts % 16 == 15) ? '\n' : ' ';
                text += std::to_string(e.firstindex[i]);
                ++starts;
            }
        }
        text += '\n';
        if (starts > figures.longestline) {
            figures.longestline = starts;
            figures.longestslice = head;
        }
        bytes.insert(bytes.end(), e.code.begin(), e.code.end());
    }
    bytes.resize((bytes.size() + BLOCKSIZE - 1) / BLOCKSIZE * BLOCKSIZE, 0);
    figures.blocks += bytes.size() / BLOCKSIZE;

    const std::string idx = platform::joinpath(folder, file.name + ".idx");
    const std::string cpr = platform::joinpath(folder, file.name + ".cpr");
    const std::string idxtemporary = idx + ".tmp", cprtemporary = cpr + ".tmp";
    int error = 0;
    const std::string* failed = nullptr;
    if (!writefile(cprtemporary, "", bytes, error)) {
        failed = &cpr;
    } else if (!writefile(idxtemporary, text, {}, error)) {
        failed = &idx;
    } else if (std::rename(cprtemporary.c_str(), cpr.c_str()) != 0) {
        error = errno;
        failed = &cpr;
    } else if (std::rename(idxtemporary.c_str(), idx.c_str()) != 0) {
        error = errno;
        failed = &idx;
    }
    if (failed != nullptr) {
        std::remove(cprtemporary.c_str());
        std::remove(idxtemporary.c_str());
        problem = "cannot write " + *failed + ": " + std::strerror(error);
        return false;
    }
    return true;
}

}  // namespace

bool writedatabase(const valuestore& store, int n, int perside, const std::string& folder, int threads,
                   databasefigures& figures, std::string& problem) {
    figures = databasefigures{};
    for (const databasefile& file : databasefiles(n, perside)) {
        if (!writeonefile(store, file, folder, threads, figures, problem)) return false;
    }
    return true;
}

}  // namespace vorn::dbgen
