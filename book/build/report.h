// The book builder's summary: how far the best lines reach and what the
// search cost.
#pragma once

#include <string>

#include "book/build/candidates.h"
#include "book/build/tree.h"

namespace vorn {

// The summary line, newline included; empty for a tree with no searched
// position or a plan with no opening. backup() must have run.
std::string buildreport(booktree& tree, const buildplan& plan);

}  // namespace vorn
