// The distance files of the endgame databases (db5.dtc), one per size
// beside the index and block files; docs/distance.md describes the format.
// Their blocks are of the block files' size and go through the same cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/positionindex.h"

namespace vorn {

constexpr char DISTANCEMAGIC[8] = {'V', 'O', 'R', 'N', 'D', 'T', 'C', '1'};
constexpr uint32_t DISTANCEVERSION = 1;
constexpr size_t DISTANCEHEADSIZE = 64;  // of the first block, the rest of which is 0
// Block 0 of a file is its head; the data blocks follow.
constexpr int64_t DISTANCEFIRSTDATABLOCK = 1;

// One slice of a distance file: either one distance for all its won and
// lost positions (single >= 0, NODISTANCE when it has none), or its code from
// data block `startblock`, byte `startoffset` on, with the first index of
// each of its blocks in `starts` (from 0, rising).
struct distanceslice {
    int32_t slicenumber = -1;
    int32_t single = -1;
    uint32_t startblock = 0;
    uint32_t startoffset = 0;
    std::vector<uint32_t> starts;
};

// What a distance file's head and directory say.
struct distancedirectory {
    int pieces = 0;
    uint32_t datablocks = 0;
    std::vector<distanceslice> slices;
    std::vector<uint32_t> blocksums;  // the checksum of each data block
};

// The checksum of a data block.
uint32_t distanceblocksum(const uint8_t* block, size_t size);

// Reads the head (the first DISTANCEHEADSIZE bytes) and the directory of a
// file of filebytes bytes: false, with the reason, unless both are whole,
// their checksums match, the directory describes slices of n pieces within
// the index's ranges whose blocks lie in the data blocks, and the file is
// as long as they say.
bool parsedistancehead(const uint8_t* head, size_t size, uint64_t filebytes, uint64_t& directoryoffset,
                       uint64_t& directorybytes, std::string& problem);
bool parsedistancedirectory(const uint8_t* head, const uint8_t* directory, size_t size, int n,
                            distancedirectory& out, std::string& problem);

// The head and directory of a file on disk.
bool readdistancedirectory(const std::string& path, int n, distancedirectory& out, uint64_t& filebytes,
                           std::string& problem);

}  // namespace vorn
