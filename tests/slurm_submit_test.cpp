// tools/slurm-submit.sh, which submits a job graph to Slurm: its reading of
// the plan, the submission order and dependencies, and the waiting, against
// stand-ins for sbatch and squeue (the real cluster test is tools/slurm-test.sh).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runprogram.h"

namespace {

namespace fs = std::filesystem;
using vorn::testing::programoutput;
using vorn::testing::runprogram;

const std::string script = std::string(VORN_SOURCE_DIR) + "/tools/slurm-submit.sh";

// sbatch records its arguments, one a line after a line "--", and prints the
// next job id; squeue names every job COMPLETED unless its id is listed in
// the file "fails" (then FAILED) or "cancels" (then CANCELLED); while the
// file "running" is there, its first call names them all RUNNING and removes
// it, then it fails as many times as the file "down" says.
constexpr const char* fakesbatch = R"(#!/bin/sh
dir=$(dirname "$0")
n=$(($(cat "$dir/count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$dir/count"
echo -- >>"$dir/calls"
for a in "$@"; do printf '%s\n' "$a" >>"$dir/calls"; done
echo "$n"
)";
constexpr const char* fakesqueue = R"(#!/bin/sh
dir=$(dirname "$0")
state=""
down=$(cat "$dir/down" 2>/dev/null || echo 0)
if [ -f "$dir/running" ]; then
    rm "$dir/running"
    state=RUNNING
elif [ "$down" -gt 0 ]; then
    echo $((down - 1)) >"$dir/down"
    echo "Unable to contact slurm controller" >&2
    exit 1
fi
ids=""
while [ $# -gt 0 ]; do
    case "$1" in -j) ids=$2; shift ;; esac
    shift
done
for id in $(echo "$ids" | tr , ' '); do
    if [ -n "$state" ]; then echo "$id|$state"
    elif grep -qx "$id" "$dir/fails" 2>/dev/null; then echo "$id|FAILED"
    elif grep -qx "$id" "$dir/cancels" 2>/dev/null; then echo "$id|CANCELLED"
    else echo "$id|COMPLETED"; fi
done
)";

class SlurmSubmit : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorn-submit-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directories(dir / "bin");
        writefile(dir / "bin" / "sbatch", fakesbatch);
        writefile(dir / "bin" / "squeue", fakesqueue);
        for (const char* p : {"sbatch", "squeue"})
            fs::permissions(dir / "bin" / p, fs::perms::owner_all, fs::perm_options::add);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void writefile(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // Runs the script with the stand-ins first on PATH.
    programoutput runscript(const std::string& arguments) const {
        std::string program = "PATH='";
        program += (dir / "bin").string();
        program += "':\"$PATH\" bash '";
        program += script;
        program += '\'';
        return runprogram(program, arguments);
    }

    // Runs the script on the plan text, written to plan.jobs.
    programoutput submit(const std::string& plan, const std::string& options) {
        writefile(dir / "plan.jobs", plan);
        std::string arguments = "'";
        arguments += (dir / "plan.jobs").string();
        arguments += "' ";
        arguments += options;
        return runscript(arguments);
    }

    // The sbatch calls in order, each its list of arguments.
    std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> out;
        std::ifstream in(dir / "bin" / "calls");
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                out.emplace_back();
            else if (!out.empty())
                out.back().push_back(line);
        }
        return out;
    }

    static std::string option(const std::vector<std::string>& args, const std::string& name) {
        for (const std::string& a : args)
            if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
        return "";
    }

    fs::path dir;
};

// Random graphs, each job needing some of the jobs made before it, listed in a
// shuffled order: every job is submitted once, after the jobs it needs, and
// names exactly their ids.
TEST_F(SlurmSubmit, JobsComeAfterWhatTheyNeedAndNameTheirIds) {
    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round) {
        fs::remove(dir / "bin" / "calls");
        fs::remove(dir / "bin" / "count");
        const int jobs = 25;
        std::vector<std::vector<int>> needs(jobs);
        for (int j = 1; j < jobs; ++j)
            for (int k = 0; k < j; ++k)
                if (random() % 4 == 0) needs[j].push_back(k);
        std::vector<int> listed(jobs);
        for (int j = 0; j < jobs; ++j) listed[j] = j;
        std::shuffle(listed.begin(), listed.end(), random);
        std::string plan;
        for (int j : listed) {
            std::string list;
            for (int k : needs[j]) {
                if (!list.empty()) list += ',';
                list += 'm';
                list += std::to_string(k);
            }
            plan += 'm';
            plan += std::to_string(j);
            plan += '\t';
            plan += list.empty() ? "-" : list;
            plan += "\techo ";
            plan += std::to_string(j);
            plan += '\n';
        }
        const programoutput r = submit(plan, "");
        ASSERT_EQ(r.status, 0) << r.out;
        std::map<std::string, std::string> idof;
        int id = 0;
        for (const std::vector<std::string>& args : calls()) {
            const std::string name = option(args, "--job-name");
            ASSERT_FALSE(name.empty());
            ASSERT_EQ(idof.count(name), 0u) << name << " submitted twice";
            const int j = std::stoi(name.substr(1));
            std::string expected;
            for (int k : needs[j]) {
                const std::string need = 'm' + std::to_string(k);
                ASSERT_EQ(idof.count(need), 1u) << name << " submitted before " << need;
                expected += ":" + idof[need];
            }
            EXPECT_EQ(option(args, "--dependency"), expected.empty() ? "" : "afterok" + expected) << name;
            EXPECT_EQ(option(args, "--wrap"), "echo " + std::to_string(j));
            idof[name] = std::to_string(++id);
        }
        EXPECT_EQ(idof.size(), static_cast<size_t>(jobs));
    }
}

// What a plan may hold beside job lines, and what reaches sbatch unchanged.
TEST_F(SlurmSubmit, PlanLinesAreReadTolerantlyAndCommandsPassIntact) {
    const std::string plan =
        "# the plan\r\n"
        "\n"
        "a\t-\techo 'one  two' \"$HOME\"\t|\tcat > /dev/null\r\n"
        "b\t\ttrue\n"
        "c\ta, b\ttrue\n"
        "d\tc\ttrue";  // the last line without its newline
    const programoutput r = submit(plan, "--logs '" + (dir / "logs").string() + "' -- --mem=2G -p big");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto c = calls();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(option(c[0], "--wrap"), "echo 'one  two' \"$HOME\"\t|\tcat > /dev/null");
    EXPECT_EQ(option(c[0], "--output"), (dir / "logs" / "a.out").string());
    EXPECT_EQ(option(c[1], "--dependency"), "");
    EXPECT_EQ(option(c[2], "--dependency"), "afterok:1:2");
    EXPECT_EQ(option(c[3], "--dependency"), "afterok:3");
    for (const auto& args : c) {
        EXPECT_EQ(option(args, "--mem"), "2G");
        EXPECT_NE(std::find(args.begin(), args.end(), "big"), args.end());
    }
    // The record of the submission, for a later --wait-only.
    std::ifstream record(dir / "logs" / "jobs.tsv");
    std::stringstream text;
    text << record.rdbuf();
    EXPECT_EQ(text.str(), "a\t1\nb\t2\nc\t3\nd\t4\n");
}

TEST_F(SlurmSubmit, FaultyPlansAreRefusedBeforeAnythingIsSubmitted) {
    struct badplan {
        const char* plan;
        const char* message;
    };
    const badplan cases[] = {
        {"a\tb\tx\nb\tc\tx\nc\ta\tx\n", "cycle"},
        {"a\tb\tx\n", "job a needs b, which the plan does not name"},
        {"a\t-\tx\na\t-\ty\n", "line 2: job a is named again"},
        {"a b\t-\tx\n", "job name 'a b'"},
        {"../a\t-\tx\n", "job name '../a'"},
        {"a -\tx\n", "line 1: not NAME<TAB>DEPENDENCIES<TAB>COMMAND"},
        {"a\ta\tx\n", "job a needs itself"},
        {"\n# nothing\n", "no jobs"},
        {"a\t-\t  \n", "job a has no command"},
    };
    for (const badplan& c : cases) {
        const programoutput r = submit(c.plan, "--wait");
        EXPECT_NE(r.status, 0) << c.plan;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.plan << " gave: " << r.out;
        EXPECT_FALSE(fs::exists(dir / "bin" / "calls")) << c.plan;
    }
}

TEST_F(SlurmSubmit, WaitingReportsEveryJobThatDidNotComplete) {
    const std::string plan = "a\t-\ttrue\nb\ta\tfalse\nc\tb\ttrue\nd\t-\ttrue\n";
    const programoutput good = submit(plan, "--wait --poll 0");
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_NE(good.out.find("all 4 jobs completed"), std::string::npos) << good.out;

    fs::remove(dir / "bin" / "count");
    writefile(dir / "bin" / "fails", "2\n");
    writefile(dir / "bin" / "cancels", "3\n");
    const programoutput bad = submit(plan, "--wait --poll 0");
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_NE(bad.out.find("2 of 4 jobs did not complete"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("b (job 2): FAILED"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("c (job 3): CANCELLED"), std::string::npos) << bad.out;
    EXPECT_EQ(bad.out.find("a (job 1)"), std::string::npos) << bad.out;

    // Waiting again on the recorded submission gives the same answer.
    const programoutput again = runscript("--wait-only --poll 0 '" + (dir / "plan.jobs").string() + "'");
    EXPECT_EQ(again.status, 1) << again.out;
    EXPECT_NE(again.out.find("b (job 2): FAILED"), std::string::npos) << again.out;
}

// A controller that cannot be reached for a while (a restart) while the jobs
// run fails no job.
TEST_F(SlurmSubmit, WaitingOutlastsAControllerThatIsAwayForAWhile) {
    writefile(dir / "bin" / "running", "");
    writefile(dir / "bin" / "down", "3\n");
    const programoutput r = submit("a\t-\ttrue\nb\ta\ttrue\n", "--wait --poll 0");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("squeue failed, trying again"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("all 2 jobs completed"), std::string::npos) << r.out;
}

TEST_F(SlurmSubmit, BadOptionsAreRefused) {
    for (const char* options : {"--poll x", "--frobnicate", "--logs"}) {
        const programoutput r = submit("a\t-\ttrue\n", options);
        EXPECT_NE(r.status, 0) << options;
    }
    const programoutput missing = runscript((dir / "none.jobs").string());
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("no plan file"), std::string::npos) << missing.out;
}

}  // namespace
