// Database files written by the tests themselves: the values of a few slices
// in the byte code (four-position bytes and runs), laid out in 1024-byte
// blocks with an index file that tells where each slice begins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/blockcode.h"
#include "db/indexfile.h"
#include "db/positionindex.h"

namespace vorn::testing {

// A slice to write: every position has the value digit(index) (0 win, 1 loss,
// 2 draw), or, with single set, all have the value single (1, 2 or 3).
struct testslice {
    slicekey key;
    std::function<int(uint32_t)> digit;
    int single = 0;
    bool runs = true;  // use run bytes where five or more equal digits follow
};

// The byte code of digits: runs of the longest listed length that fits,
// else the next four digits (past the end counted as wins).
inline std::vector<uint8_t> encodedigits(const std::vector<uint8_t>& digits, bool runs) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < digits.size()) {
        size_t same = 1;
        while (runs && i + same < digits.size() && digits[i + same] == digits[i] && same < 10000) ++same;
        int best = -1;
        for (int n = 0; n < 58; ++n) {
            if (static_cast<size_t>(RUNLENGTHS[n]) <= same) best = n;
        }
        if (runs && best >= 0) {
            bytes.push_back(static_cast<uint8_t>(81 + 58 * digits[i] + best));
            i += RUNLENGTHS[best];
            continue;
        }
        int byte = 0;
        for (int k = 3; k >= 0; --k) byte = byte * 3 + (i + k < digits.size() ? digits[i + k] : 0);
        bytes.push_back(static_cast<uint8_t>(byte));
        i += 4;
    }
    return bytes;
}

struct testdatabase {
    std::string index;           // the index file's text
    std::vector<uint8_t> blocks; // the block file
};

// Lays the slices out one after the other from byte `lead` of block 0 (the
// bytes before are no code), a block holding the end of one slice and the
// beginning of the next.
inline testdatabase buildtestdatabase(const std::vector<testslice>& slices, size_t lead = 0) {
    testdatabase db;
    db.blocks.assign(lead, NOCODE);
    for (const testslice& s : slices) {
        const slicekey& k = s.key;
        db.index += "BASE" + std::to_string(k.bm) + "," + std::to_string(k.bk) + "," + std::to_string(k.wm) + "," +
                    std::to_string(k.wk) + "," + std::to_string(k.bmrank) + "," + std::to_string(k.wmrank) + "," +
                    (k.side == 0 ? "b" : "w") + ":";
        if (s.single != 0) {
            db.index += s.single == 1 ? "+\n" : s.single == 2 ? "-\n" : "=\n";
            continue;
        }
        std::vector<uint8_t> digits(slicesize(k));
        for (uint32_t i = 0; i < digits.size(); ++i) digits[i] = static_cast<uint8_t>(s.digit(i));
        const std::vector<uint8_t> bytes = encodedigits(digits, s.runs);
        const size_t start = db.blocks.size();
        db.index += std::to_string(start / DBBLOCKSIZE) + "/" + std::to_string(start % DBBLOCKSIZE);
        uint64_t first = 0;
        int perline = 0;
        for (size_t b = 0; b < bytes.size(); ++b) {
            if (b > 0 && (start + b) % DBBLOCKSIZE == 0) {
                db.index += ++perline % 8 == 0 ? '\n' : ' ';
                db.index += std::to_string(first);
            }
            first += static_cast<uint64_t>(BYTELENGTH[bytes[b]]);
            db.blocks.push_back(bytes[b]);
        }
        db.index += "\n";
    }
    return db;
}

inline void writedbfile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline void writedbfile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Writes name.idx and name.cpr into the folder.
inline void writetestdatabase(const std::filesystem::path& folder, const std::string& name, const testdatabase& db) {
    std::filesystem::create_directories(folder);
    writedbfile(folder / (name + ".idx"), db.index);
    writedbfile(folder / (name + ".cpr"), db.blocks);
}

// A digit that changes often (four-position bytes) in some stretches and
// stays the same for long runs in others.
inline int mixeddigit(uint32_t index) {
    const uint32_t h = index * 2654435761u;
    if ((index / 700) % 2 == 0) return static_cast<int>((index / 233) % 3);
    return static_cast<int>((h >> 13) % 3);
}

}  // namespace vorn::testing
