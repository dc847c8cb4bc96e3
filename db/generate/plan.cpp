// The job graph of a database set.
#include "db/generate/plan.h"

#include <algorithm>
#include <cstdio>

#include "db/generate/dbwriter.h"
#include "db/generate/distancepass.h"
#include "db/generate/distancestore.h"
#include "db/generate/materials.h"
#include "db/generate/valuestore.h"
#include "platform/platform.h"

namespace vorn::dbgen {
namespace {

// The kind letter keeps the two jobs of one material apart, "m2111" for its values and "d2111" for
// its distances; dependencies are matched by these exact names.
std::string jobname(const material& m, char kind = 'm') {
    std::string name = materialname(m);
    name.insert(name.begin(), kind);
    return name;
}

// Paths go into Makefile rules and shell lines as they are: only plain
// characters.
bool plainpath(const std::string& path) {
    for (char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '.' || c == '_' || c == '-' || c == '+' || c == ',';
        if (!plain) return false;
    }
    // An empty path is refused too, so writeplan has a first character to test.
    return !path.empty();
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier file under
// that name as it was.
bool writetext(const std::string& name, const std::string& text) {
    const std::string temporary = name + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return false;
    bool good = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only when they are flushed here.
    good = std::fclose(f) == 0 && good;
    // After a failed write the rename is not tried; either failure removes the temporary file.
    if (std::string renaming; !good || !platform::renamedurably(temporary, name, renaming)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::vector<planjob> planjobs(int n, const std::string& program, const std::string& folder, int threads) {
    // Derived once from the largest size and passed to every command, so jobs for smaller sizes
    // work with the same limit per side as the rest of the plan.
    const int perside = persidefor(n);
    const std::string common = " --out " + folder + " --threads " + std::to_string(threads) + " --per-side " +
                               std::to_string(perside);
    std::vector<planjob> jobs;
    for (const material& m : materialsupto(n, perside)) {
        planjob job;
        job.name = jobname(m);
        for (const material& d : dependencies(m)) job.dependencies.push_back(jobname(d));
        job.command = program + " dbgen --material " + materialname(m) + common;
        job.output = valuefilename(folder, m);
        jobs.push_back(job);
    }
    for (int size = MINPIECES; size <= n; ++size) {
        planjob job;
        job.name = "db" + std::to_string(size);
        for (const material& m : materialsofsize(size, perside)) job.dependencies.push_back(jobname(m));
        job.command = program + " dbgen --assemble " + std::to_string(size) + common;
        // A size can have several database files, but a job has one output: the index of the last
        // file stands for the whole size.
        job.output = platform::joinpath(folder, databasefiles(size, perside).back().name + ".idx");
        jobs.push_back(job);
    }
    // The distance pass: a material needs its own values and the distances
    // of the materials its moves lead to.
    for (const material& m : materialsupto(n, perside)) {
        planjob job;
        job.name = jobname(m, 'd');
        job.dependencies.push_back(jobname(m));
        for (const material& d : dependencies(m)) job.dependencies.push_back(jobname(d, 'd'));
        job.command = program + " dbgen --distance-material " + materialname(m) + common;
        job.output = distancefilename(folder, m);
        jobs.push_back(job);
    }
    // With n = 8 the db jobs run up to db8 but the dtc jobs stop at dtc7.
    for (int size = MINPIECES; size <= std::min(n, 7); ++size) {
        planjob job;
        job.name = "dtc" + std::to_string(size);
        for (const material& m : materialsofsize(size, perside)) job.dependencies.push_back(jobname(m, 'd'));
        job.command = program + " dbgen --assemble-distances " + std::to_string(size) + common;
        job.output = distancefilepath(folder, size);
        jobs.push_back(job);
    }
    return jobs;
}

// Both texts are built in memory from one job list before anything is written, so the Makefile and
// the list describe the same jobs.
bool writeplan(int n, const std::string& program, const std::string& folder, int threads, std::string& problem) {
    if (!plainpath(program) || !plainpath(folder) || program[0] != '/' || folder[0] != '/') {
        problem = "the plan needs absolute paths of plain characters (letters, digits, / . _ - + ,): " + program +
                  ", " + folder;
        return false;
    }
    const std::vector<planjob> jobs = planjobs(n, program, folder, threads);
    std::string make = "# The job graph of the endgame databases of 2 to " + std::to_string(n) +
                       " pieces: make -j -f " + platform::joinpath(folder, "plan.mk") + "\n\n";
    std::string list;
    make += "all:";
    for (const planjob& job : jobs) {
        // rfind with position 0 tests for a prefix. "d2111" matches neither "db" nor "dtc", so the
        // goals are the assembled files, and make reaches the material jobs through their
        // prerequisites.
        if (job.name.rfind("db", 0) == 0 || job.name.rfind("dtc", 0) == 0) make += " " + job.output;
    }
    make += "\n.PHONY: all\n\n";
    for (const planjob& job : jobs) {
        // The target is the output file and not the job name, so make can tell from the files what
        // is already done.
        make += job.output + ":";
        std::string needs;
        for (const std::string& d : job.dependencies) {
            // Dependencies are kept as job names, while a rule needs files, so each name is looked
            // up for its output; plan.jobs keeps the names.
            for (const planjob& other : jobs) {
                if (other.name == d) make += " " + other.output;
            }
            needs += (needs.empty() ? "" : ",") + d;
        }
        // Make requires the tab in front of a recipe line.
        make += "\n\t" + job.command + "\n\n";
        // The "-" keeps the second field from being empty, so a job without dependencies still has
        // three fields.
        list += job.name + "\t" + (needs.empty() ? "-" : needs) + "\t" + job.command + "\n";
    }
    // plan.jobs is written only after plan.mk succeeded; if it then fails, the new plan.mk stays.
    if (!writetext(platform::joinpath(folder, "plan.mk"), make) ||
        !writetext(platform::joinpath(folder, "plan.jobs"), list)) {
        problem = "cannot write the plan into " + folder;
        return false;
    }
    return true;
}

}  // namespace vorn::dbgen
