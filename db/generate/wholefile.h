// A generated file written whole or not at all: under a temporary name,
// flushed, then renamed into place, so an interrupted run never leaves a
// part of a file under its final name.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace vorn {

// Writes the parts in order as the file name. False, with the reason in
// problem, when any step fails; the temporary file is then removed.
bool writewholefile(const std::string& name, std::initializer_list<std::span<const uint8_t>> parts,
                    std::string& problem);

}  // namespace vorn
