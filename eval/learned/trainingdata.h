// Training positions of the learned evaluation as the games write them: a
// quiet position, the game's result for its side to move and the
// hand-tuned value, in fixed records of RECORDSIZE bytes (little-endian).
// Labelled files (vorn label) begin with LABELLEDMAGIC and add to each
// record the value of a deep search, in records of LABELLEDSIZE bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

namespace vorn::learned {

// The label of a record that has none (a game's position only).
constexpr int16_t NOLABEL = -32768;

struct trainingrecord {
    position p;
    int8_t result;     // for p's side to move: 1 won, 0 drawn, -1 lost
    int16_t handvalue; // the hand-tuned evaluation for p's side to move
    int16_t label = NOLABEL;  // a deep search's value for p's side to move
};

constexpr size_t RECORDSIZE = 20;     // four piece sets, colour, result, value
constexpr size_t LABELLEDSIZE = 22;   // the same and the deep value
constexpr char LABELLEDMAGIC[9] = "VORNLBL1";
constexpr size_t LABELLEDHEADER = 8;

// The bytes of one labelled record appended to out.
void appendlabelledrecord(std::vector<uint8_t>& out, const trainingrecord& r);

// Reads the records of a file's bytes (either kind), appending them to
// records; false, with why (naming the file as `name`), for bytes that hold
// no whole number of records or a record that holds no position.
bool readtrainingbytes(const std::vector<uint8_t>& bytes, const std::string& name,
                       std::vector<trainingrecord>& records, std::string& why);

// Writes labelled records to path (replacing it); false when it cannot.
bool writelabelledfile(const std::string& path, const std::vector<trainingrecord>& records);

// The bytes of one record appended to out.
void appendrecord(std::vector<uint8_t>& out, const trainingrecord& r);

// Reads the records of a file of either kind, appending them to records.
// False, with why, for a file that cannot be read or whose size is no whole
// number of records, or a record that holds no position.
bool readtrainingfile(const std::string& path, std::vector<trainingrecord>& records, std::string& why);

// Writes records to path (replacing it); false when it cannot be written.
bool writetrainingfile(const std::string& path, const std::vector<trainingrecord>& records);

}  // namespace vorn::learned
