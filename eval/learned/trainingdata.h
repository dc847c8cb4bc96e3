// Training positions of the learned evaluation as the games write them: a
// quiet position, the game's result for its side to move and the
// hand-tuned value, in fixed records of RECORDSIZE bytes (little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

namespace vorn::learned {

struct trainingrecord {
    position p;
    int8_t result;     // for p's side to move: 1 won, 0 drawn, -1 lost
    int16_t handvalue; // the hand-tuned evaluation for p's side to move
};

constexpr size_t RECORDSIZE = 20;  // four piece sets, colour, result, value

// The bytes of one record appended to out.
void appendrecord(std::vector<uint8_t>& out, const trainingrecord& r);

// Reads the records of a file, appending them to records. False, with why,
// for a file that cannot be read or whose size is no whole number of
// records, or a record that holds no position.
bool readtrainingfile(const std::string& path, std::vector<trainingrecord>& records, std::string& why);

// Writes records to path (replacing it); false when it cannot be written.
bool writetrainingfile(const std::string& path, const std::vector<trainingrecord>& records);

}  // namespace vorn::learned
