// The job graph of a database set, for make on one machine or a cluster
// scheduler: one job per material, needing the jobs of the materials its
// captures and crownings lead to, then one job per database size that
// assembles its index and block files; then the distance pass the same way
// (a job per material, "d2111", needing its values and the distances of the
// materials it leads to, and a job per size up to seven, "dtc5", writing
// its distance file). Every job writes its files under
// temporary names and renames them when complete, and does nothing when its
// value file is already there, so that any job can be run again.
#pragma once

#include <string>
#include <vector>

namespace vorn::dbgen {

struct planjob {
    std::string name;                      // "m2111", "db5", "d2111" or "dtc5"
    std::vector<std::string> dependencies; // names of jobs
    std::string command;                   // one shell line
    std::string output;                    // the file the job finishes with
};

// The jobs for 2..n pieces in an order where every job comes after the
// jobs it needs. program and folder are absolute paths.
std::vector<planjob> planjobs(int n, const std::string& program, const std::string& folder, int threads);

// Writes folder/plan.mk (for make -j -f folder/plan.mk) and folder/plan.jobs
// (one line per job: name, dependencies joined with commas or "-", command,
// separated by tabs). False, with the reason, when a path cannot be used in
// a Makefile or a file cannot be written.
bool writeplan(int n, const std::string& program, const std::string& folder, int threads, std::string& problem);

}  // namespace vorn::dbgen
