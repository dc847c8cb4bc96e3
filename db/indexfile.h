// Index files of the endgame databases: text that cuts a database into
// slices, each either a single value for all its positions or the place of
// its compressed values in the block file.
//
//   BASE1,0,1,0,2,3,b:+             every position a win for black to move
//   BASE2,1,1,1,5,4,w:17/1000 212   data from block 17, byte 1000; positions
//                                   from index 212 on in block 18
//
// The files come from other programs, so every number is checked before it
// is kept: a line that could make a lookup read outside a table or a block
// is dropped with a note saying why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/positionindex.h"

namespace vorn {

// One slice of the slice table. A single-value slice has singlevalue 1 (win),
// 2 (loss) or 3 (draw) and no block starts; a slice with data has
// singlevalue 0 and nblockstarts >= 1 block starts in the pool from
// firststart on: the first position index of each of its blocks, strictly
// increasing from 0.
struct dbslice {
    int32_t inuse;
    int32_t nblockstarts;
    int64_t filebase;    // global number of block 0 of the slice's block file
    int32_t startblock;  // block of the block file in which the data begins
    int32_t startoffset; // byte of that block at which it begins, 0..1023
    int32_t singlevalue;
    uint32_t firststart; // the slice's block starts in the pool
    int32_t filenumber;
};

struct slicetable {
    std::vector<dbslice> slices = std::vector<dbslice>(SLICECOUNT);
    std::vector<uint32_t> blockstarts;  // the pool of every slice's block starts
};

// Clears every slice and the pool.
void clearslices(slicetable& table);

constexpr int32_t DBBLOCKSIZE = 1024;

// Parser results besides a block count of 0 or more.
constexpr int32_t INDEXNOFILE = -1;       // the file cannot be opened
constexpr int32_t INDEXFORMATERROR = -2;  // a broken head, a missing F/S pair or too many block starts

// What a parse tells besides its result: notes on the lines it dropped (at
// most MAXINDEXNOTES of them, then a count) and the block-start memory.
constexpr int MAXINDEXNOTES = 8;
struct indexnotes {
    std::vector<std::string> lines;
    int dropped = 0;
    int64_t startbytes = 0;
    // The blocks the slices kept occupy, also after a format error (their
    // slices stay in the table).
    int64_t blocks = 0;
    bool stoppedatbody = false;  // a body neither a value nor a block description ended the parse
};

// Reads the text of an index file into the table. filebase and filenumber go
// into every slice; a line may list at most linelimit(key, maxidx) - 2 block
// starts. Returns
// the number of blocks the file's slices occupy (the largest end block of
// any slice), INDEXFORMATERROR, or 0 when the character after a head's colon
// is not a value or a digit (the slices read before stay in either case).
// A head outside the key's ranges or with more than eight pieces, a start
// offset beyond the block, block starts that do not rise strictly or reach
// beyond the slice, and an incomplete F/S pair drop their line with a note.
int32_t parseindextext(std::string_view text, int64_t filebase, int32_t filenumber, int32_t maxidx, slicetable& table,
                       indexnotes& notes);

// The bound of a slice's block-start list: maxidx, or, for a slice whose
// positions can fill more blocks than that, one for every 4096 positions and
// two more (a list of more block starts cannot describe the slice).
int64_t linelimit(const slicekey& key, int32_t maxidx);

// The same for a file; INDEXNOFILE when it cannot be read.
int32_t parseindexfile(const std::string& path, int64_t filebase, int32_t filenumber, int32_t maxidx,
                       slicetable& table, indexnotes& notes);

// The block starts of a slice with data.
inline const uint32_t* blockstartsof(const slicetable& table, const dbslice& s) {
    return table.blockstarts.data() + s.firststart;
}

}  // namespace vorn
