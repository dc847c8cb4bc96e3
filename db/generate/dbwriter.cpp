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
}

// The positions one code byte stands for.
uint32_t bytelength(uint8_t c) {
    return c < FIRSTRUNBYTE ? 4 : RUNLENGTHS[static_cast<size_t>((c - FIRSTRUNBYTE) % 58)];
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
    // The loops give 1 + 2 + 3 + 4 + 5 = 15 splits, from db8_4040 to db8_0404; bk = 2 with wk = 1
    // gives db8_2231. The order must stay that of the lookup's file slots.
    for (int bk = 0; bk <= 4; ++bk) {
        for (int wk = 0; wk <= bk; ++wk) {
            const material m{4 - bk, bk, 4 - wk, wk};
            files.push_back(databasefile{"db8_" + materialname(m), {m}});
        }
    }
    return files;
}

namespace {

// A database file being written: its index text, and its block file open
// under the temporary name with the bytes written so far.
struct fileunderway {
    std::string text;
    FILE* blocks = nullptr;
    uint64_t written = 0;
    bool good = true;
    int error = 0;  // the reason of the first write that failed
};

void appendbytes(fileunderway& out, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    if (out.good && std::fwrite(bytes, 1, count, out.blocks) != count) {
        out.good = false;
        out.error = errno;
    }
    out.written += count;
}

// One slice's line of the index file, and its code into the block file.
void appendslice(fileunderway& out, const encodedslice& e, databasefigures& figures) {
    static constexpr char SINGLE[] = {'+', '-', '=', '='};
    const slicekey& k = e.key;
    char head[64];
    std::snprintf(head, sizeof head, "BASE%d,%d,%d,%d,%d,%d,%c:", k.bm, k.bk, k.wm, k.wk, k.bmrank, k.wmrank,
                  k.side == 0 ? 'b' : 'w');
    out.text += head;
    figures.positions += e.figures.positions;
    figures.wins += e.figures.wins;
    figures.losses += e.figures.losses;
    figures.draws += e.figures.draws;
    figures.freepositions += e.figures.freepositions;
    ++figures.slices;
    if (e.single >= 0) {
        out.text += SINGLE[e.single];
        out.text += '\n';
        ++figures.singlevalueslices;
        return;
    }
    const uint64_t start = out.written;
    out.text += std::to_string(start / BLOCKSIZE) + "/" + std::to_string(start % BLOCKSIZE);
    int starts = 0;
    uint32_t index = 0;
    for (size_t i = 0; i < e.code.size(); ++i) {
        if (i > 0 && (start + i) % BLOCKSIZE == 0) {
            out.text += (starts % 16 == 15) ? '\n' : ' ';
            out.text += std::to_string(index);
            ++starts;
        }
        index += bytelength(e.code[i]);
    }
    out.text += '\n';
    if (starts > figures.longestline) {
        figures.longestline = starts;
        figures.longestslice = head;
    }
    appendbytes(out, e.code.data(), e.code.size());
}

// The slices of one material, coded by the threads (the large slices
// first, so that they finish together) and appended in slice order.
void appendmaterial(const valuestore& store, const material& m, int threads, fileunderway& out,
                    databasefigures& figures) {
    std::vector<encodedslice> slices;
    for (const slicekey& k : storedslices(m)) {
        slices.emplace_back();
        slices.back().key = k;
    }
    std::vector<size_t> order(slices.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return slicesize(slices[a].key) > slicesize(slices[b].key); });
    parallelchunks(threads, order.size(), 1, [&](uint64_t begin, uint64_t end, int) {
        for (uint64_t i = begin; i < end; ++i) encodeslice(store, slices[order[i]]);
    });
    for (const encodedslice& e : slices) appendslice(out, e, figures);
}

// The values of a material: those in the store, else its value file, read
// for the time its slices are coded (then loaded is set).
bool materialat(valuestore& store, const material& m, const std::string& folder, bool& loaded,
                std::string& problem) {
    loaded = false;
    if (findmaterial(store, m) != nullptr) return true;
    std::string why;
    if (!loadmaterial(store, m, folder, why)) {
        problem = "material " + materialname(m) + " is not solved (" + why + ")";
        return false;
    }
    loaded = true;
    return true;
}

bool writeonefile(valuestore& store, const databasefile& file, const std::string& folder, int threads,
                  databasefigures& figures, std::string& problem) {
    const std::string idx = platform::joinpath(folder, file.name + ".idx");
    const std::string cpr = platform::joinpath(folder, file.name + ".cpr");
    const std::string idxtemporary = idx + ".tmp", cprtemporary = cpr + ".tmp";
    fileunderway out;
    out.blocks = std::fopen(cprtemporary.c_str(), "wb");
    if (out.blocks == nullptr) {
        problem = "cannot write " + cpr + ": " + std::strerror(errno);
        return false;
    }
    bool solved = true;
    for (const material& m : file.materials) {
        bool loaded = false;
        if (!materialat(store, m, folder, loaded, problem)) {
            solved = false;
            break;
        }
        appendmaterial(store, m, threads, out, figures);
        if (loaded) dropmaterial(store, m);
    }
    // The last block is filled up with zeros.
    const std::vector<uint8_t> fill((BLOCKSIZE - out.written % BLOCKSIZE) % BLOCKSIZE, 0);
    appendbytes(out, fill.data(), fill.size());
    figures.blocks += out.written / BLOCKSIZE;
    if (std::fclose(out.blocks) != 0 && out.good) {
        out.good = false;
        out.error = errno;
    }
    int error = out.error;
    const std::string* failed = nullptr;
    if (!solved) {
        failed = &cpr;
    } else if (!out.good) {
        failed = &cpr;
    } else if (!writefile(idxtemporary, out.text, {}, error)) {
        failed = &idx;
    } else if (std::string renaming; !platform::renamedurably(cprtemporary, cpr, renaming)) {
        error = errno;
        failed = &cpr;
    } else if (!platform::renamedurably(idxtemporary, idx, renaming)) {
        error = errno;
        failed = &idx;
    }
    if (failed != nullptr) {
        std::remove(cprtemporary.c_str());
        std::remove(idxtemporary.c_str());
        if (solved) problem = "cannot write " + *failed + ": " + std::strerror(error);
        return false;
    }
    return true;
}

}  // namespace

bool writedatabase(valuestore& store, int n, int perside, const std::string& folder, int threads,
                   databasefigures& figures, std::string& problem) {
    figures = databasefigures{};
    for (const databasefile& file : databasefiles(n, perside)) {
        if (!writeonefile(store, file, folder, threads, figures, problem)) return false;
    }
    return true;
}

}  // namespace vorn::dbgen
