// Long jobs killed and started again: vorn dbgen (directly and through its
// job graph run by make) and vorn book build are killed with SIGKILL, with
// every process they started, at seeded random moments of their progress
// (as the files they leave show it, never after a fixed delay, which a
// loaded or an idle machine would outrun), then started again until they
// complete. After every kill each file under its final name must
// be whole (for the databases: the very file of an uninterrupted run), and
// the completed run must end with the files of an uninterrupted one. A full
// disk (a small tmpfs, when run as root) must give an error naming the file,
// leave no damaged file, and the run must complete once there is room. The
// slow versions do the same with five pieces and a book of 500 positions.
// vorn annotate at a fixed depth must end with the file of an uninterrupted
// run too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runprogram.h"
#include "tests/testfiles.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using clock = std::chrono::steady_clock;

// Kills per job before it is let run to the end.
constexpr int MAXKILLS = 4;
// How often a running job's files are looked at, and how long a run may
// go on with no end and no kill before the test gives up on it.
constexpr auto POLLINTERVAL = std::chrono::milliseconds(2);
constexpr auto RUNLIMIT = std::chrono::minutes(10);
// Names a job writes a file under before it renames it.
constexpr const char* TEMPORARYSUFFIXES[] = {".tmp", ".part"};

fs::path freshfolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

using testing::readfile;

bool temporaryname(const fs::path& p) {
    const std::string name = p.filename().string();
    for (const char* suffix : TEMPORARYSUFFIXES) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) return true;
    }
    return false;
}

// The files of a folder by their path within it; those under temporary
// names go to temporaries when asked for.
std::map<std::string, std::string> finalfiles(const fs::path& folder, std::vector<std::string>* temporaries = nullptr) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), folder).string();
        if (temporaryname(entry.path())) {
            if (temporaries) temporaries->push_back(name);
            continue;
        }
        files[name] = readfile(entry.path());
    }
    return files;
}

// A job in a process group of its own, so that a kill takes every process
// it started, as a power cut would.
class job {
  public:
    job(const std::vector<std::string>& argv, const fs::path& log) : argv_(argv) {
        for (std::string& a : argv_) pointers_.push_back(a.data());
        pointers_.push_back(nullptr);
        const std::string logname = log.string();
        pid_ = fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork, up to the exec.
            setpgid(0, 0);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(logname.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (in >= 0) dup2(in, 0);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execv(pointers_[0], pointers_.data());
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);
    }
    job(const job&) = delete;
    job& operator=(const job&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits up to the time given; true, with the exit status (-1 when it
    // did not exit normally), when the job ended by then.
    bool waitfor(std::chrono::milliseconds limit, int& status) {
        const auto deadline = clock::now() + limit;
        for (;;) {
            int raw = 0;
            const pid_t done = waitpid(pid_, &raw, WNOHANG);
            if (done == pid_) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                pid_ = -1;
                return true;
            }
            if (clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // SIGKILL to the whole group, then waits until none of it is left.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        int raw = 0;
        waitpid(pid_, &raw, 0);
        // Its processes may take seconds to go (the plan's jobs took two
        // after make was killed).
        const auto deadline = clock::now() + std::chrono::seconds(60);
        while (::kill(-pid_, 0) == 0 && clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_NE(::kill(-pid_, 0), 0) << "a killed job's processes outlived it by a minute";
        pid_ = -1;
    }

    ~job() { kill(); }

  private:
    std::vector<std::string> argv_;
    std::vector<char*> pointers_;
    pid_t pid_ = -1;
};

struct runresult {
    int status = -1;
    double seconds = 0;
};

runresult runtoend(const std::vector<std::string>& argv, const fs::path& log) {
    runresult r;
    const auto start = clock::now();
    job j(argv, log);
    if (j.started()) j.waitfor(std::chrono::minutes(10), r.status);
    r.seconds = std::chrono::duration<double>(clock::now() - start).count();
    return r;
}

// How a job fared through its kills.
struct killrecord {
    int kills = 0;
    int whilewriting = 0;  // kills that came while a file stood under a temporary name
    int runs = 0;
    int status = -1;  // of the run that completed
};

// How far a job has come, read from the files it leaves: the units of work
// done (files completed, records written) out of those of a whole run; a
// total of 0 when the files show no share of the whole, only that work goes
// on (the lines of a progress bar).
struct progressmeter {
    std::function<int()> done;
    int total = 0;
};

// The names of the files in a folder a job is writing to: files come and
// go (renamed, removed) while it is looked at, and nothing is read.
std::vector<std::string> livenames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code gone;
        if (it->is_regular_file(gone)) names.push_back(it->path().lexically_relative(folder).string());
    }
    return names;
}

bool writingafile(const fs::path& folder) {
    for (const std::string& name : livenames(folder)) {
        if (temporaryname(name)) return true;
    }
    return false;
}

// When a run is killed: once its files show `units` done, and when
// whilewriting is set, not before a file of the next unit is being written
// (or that unit is done as well).
struct killmoment {
    int units = 0;
    bool whilewriting = false;
};

// A moment seeded at random among those a run can show: at least one unit
// more than it started with and at most half of what it has left, so that
// a run is always killed well before its end, however fast or slow the
// machine runs it.
killmoment drawkillmoment(int before, int total, std::mt19937& rng) {
    if (total <= 0) return {before + 1, false};
    const int left = total - before;
    const int latest = before + std::max(1, left / 2);
    killmoment k;
    k.units = std::uniform_int_distribution<int>(before + 1, latest)(rng);
    k.whilewriting = std::uniform_int_distribution<int>(0, 1)(rng) == 1 && k.units + 1 < total;
    return k;
}

// Whether the job reached the moment, looked at once.
bool reached(const killmoment& k, const progressmeter& progress, const fs::path& folder) {
    const int done = progress.done();
    if (done < k.units) return false;
    return !k.whilewriting || done > k.units || writingafile(folder);
}

// Runs the job, killing it at seeded random moments of its progress (as
// its files show it) up to MAXKILLS times, then lets it complete. After
// each kill check looks at what it left in the folder.
template <typename checkafterkill>
killrecord killuntilcomplete(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& log,
                             const progressmeter& progress, std::mt19937& rng, const checkafterkill& check) {
    killrecord r;
    for (;;) {
        ++r.runs;
        const bool last = r.kills >= MAXKILLS;
        const killmoment moment = drawkillmoment(progress.done(), progress.total, rng);
        job j(argv, log);
        if (!j.started()) return r;
        const auto deadline = clock::now() + RUNLIMIT;
        int status = -1;
        bool ended = false;
        while (!(ended = j.waitfor(POLLINTERVAL, status))) {
            if (!last && reached(moment, progress, folder)) break;
            if (clock::now() >= deadline) {
                ADD_FAILURE() << "run " << r.runs << " neither ended nor reached " << moment.units << " of "
                              << progress.total << " units in " << RUNLIMIT.count() << " minutes";
                return r;
            }
        }
        if (ended) {
            r.status = status;
            return r;
        }
        const bool writing = writingafile(folder);
        j.kill();
        ++r.kills;
        r.whilewriting += writing ? 1 : 0;
        check(r.kills);
    }
}

// Each file under a final name is one of the reference run, byte for byte.
void expectwholefiles(const fs::path& folder, const std::map<std::string, std::string>& reference,
                      const std::set<std::string>& others, int kill) {
    for (const auto& [name, bytes] : finalfiles(folder)) {
        if (others.count(name)) continue;
        const auto found = reference.find(name);
        if (found == reference.end()) {
            ADD_FAILURE() << "after kill " << kill << ": " << name << " is no file of an uninterrupted run";
            continue;
        }
        EXPECT_TRUE(bytes == found->second)
            << "after kill " << kill << ": " << name << " stands under its final name "
            << "with " << bytes.size() << " bytes, not the " << found->second.size() << " of the complete file";
    }
}

// The folder ends as the reference run left it: the same files, byte for
// byte, and nothing left under a temporary name.
void expectsamefiles(const fs::path& folder, const std::map<std::string, std::string>& reference,
                     const std::set<std::string>& others) {
    std::vector<std::string> temporaries;
    std::map<std::string, std::string> files = finalfiles(folder, &temporaries);
    for (const std::string& o : others) files.erase(o);
    EXPECT_TRUE(temporaries.empty()) << temporaries.size() << " temporary files left, " << temporaries.front();
    std::set<std::string> names, expected;
    for (const auto& f : files) names.insert(f.first);
    for (const auto& f : reference) expected.insert(f.first);
    EXPECT_EQ(names, expected);
    for (const auto& [name, bytes] : reference) {
        const auto found = files.find(name);
        if (found != files.end()) {
            EXPECT_TRUE(found->second == bytes) << name << " differs";
        }
    }
}

// A database job's progress: how many of the files of an uninterrupted run
// stand under their final names (the others left out).
progressmeter filesdone(const fs::path& folder, const std::map<std::string, std::string>& reference,
                        const std::set<std::string>& others) {
    std::set<std::string> names;
    for (const auto& file : reference) {
        if (!others.count(file.first)) names.insert(file.first);
    }
    const int total = static_cast<int>(names.size());
    return {[folder, names] {
                int done = 0;
                for (const std::string& name : livenames(folder)) done += names.count(name) ? 1 : 0;
                return done;
            },
            total};
}

std::vector<std::string> dbgenarguments(const fs::path& folder, const char* pieces = "4") {
    return {VORN_CLI_PATH, "dbgen", "--pieces", pieces, "--threads", "2", "--no-progress", "--out", folder.string()};
}

void dbgenkilledandresumed(const char* pieces) {
    const fs::path reference = freshfolder("vorn-kill-dbgen-reference");
    const fs::path work = freshfolder("vorn-kill-dbgen");
    const runresult whole =
        runtoend(dbgenarguments(reference, pieces), reference.parent_path() / "dbgen-reference.log");
    ASSERT_EQ(whole.status, 0);
    const std::map<std::string, std::string> files = finalfiles(reference);
    ASSERT_GE(files.size(), 6u);

    std::mt19937 rng(20261231);
    const killrecord r = killuntilcomplete(dbgenarguments(work, pieces), work, work.parent_path() / "dbgen-kill.log",
                                           filesdone(work, files, {}), rng,
                                           [&](int kill) { expectwholefiles(work, files, {}, kill); });
    ASSERT_EQ(r.status, 0) << "the run after " << r.kills << " kills did not complete";
    EXPECT_GE(r.kills, 1);
    expectsamefiles(work, files, {});
    std::printf("vorn dbgen --pieces %s: %d kills survived (%d while writing), %d runs; an uninterrupted run takes "
                "%.1f s\n",
                pieces, r.kills, r.whilewriting, r.runs, whole.seconds);
}

TEST(KillResume, DbgenKilledAtRandomMomentsEndsWithTheFilesOfAnUninterruptedRun) { dbgenkilledandresumed("4"); }

TEST(KillResumeSlow, DbgenOfFivePiecesKilledAtRandomMomentsEndsWithTheSameFiles) { dbgenkilledandresumed("5"); }

TEST(KillResume, TheDistancePassKilledAtRandomMomentsEndsWithTheSameFiles) {
    const fs::path reference = freshfolder("vorn-kill-distance-reference");
    const fs::path work = freshfolder("vorn-kill-distance");
    ASSERT_EQ(runtoend(dbgenarguments(reference, "4"), reference.parent_path() / "distance-reference.log").status, 0);
    const std::map<std::string, std::string> files = finalfiles(reference);
    // The values as a finished run left them; the distance pass runs alone.
    for (const auto& [name, bytes] : files) {
        if (name.find(".dst") != std::string::npos || name.find(".dtc") != std::string::npos) continue;
        fs::create_directories((work / name).parent_path());
        std::ofstream(work / name, std::ios::binary) << bytes;
    }
    const std::vector<std::string> pass = {VORN_CLI_PATH, "dbgen", "--distances", "4", "--threads", "2",
                                           "--no-progress", "--out", work.string()};
    const fs::path scratch = freshfolder("vorn-kill-distance-timing");
    for (const auto& [name, bytes] : files) {
        if (name.find(".dst") != std::string::npos || name.find(".dtc") != std::string::npos) continue;
        fs::create_directories((scratch / name).parent_path());
        std::ofstream(scratch / name, std::ios::binary) << bytes;
    }
    const std::vector<std::string> timed = {VORN_CLI_PATH, "dbgen", "--distances", "4", "--threads", "2",
                                            "--no-progress", "--out", scratch.string()};
    const runresult whole = runtoend(timed, scratch.parent_path() / "distance-timing.log");
    ASSERT_EQ(whole.status, 0);
    std::mt19937 rng(20270104);
    const killrecord r = killuntilcomplete(pass, work, work.parent_path() / "distance-kill.log",
                                           filesdone(work, files, {}), rng,
                                           [&](int kill) { expectwholefiles(work, files, {}, kill); });
    ASSERT_EQ(r.status, 0) << "the run after " << r.kills << " kills did not complete";
    EXPECT_GE(r.kills, 1);
    expectsamefiles(work, files, {});
}

TEST(KillResume, TheJobGraphKilledAtRandomMomentsEndsWithTheSameFiles) {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
    const fs::path reference = freshfolder("vorn-kill-plan-reference");
    const fs::path work = freshfolder("vorn-kill-plan");
    ASSERT_EQ(runtoend(dbgenarguments(reference), reference.parent_path() / "plan-reference.log").status, 0);
    const std::map<std::string, std::string> files = finalfiles(reference);
    ASSERT_EQ(testing::runvorn("dbgen --plan 4 --out " + work.string()).status, 0);
    const std::set<std::string> planfiles = {"plan.mk", "plan.jobs"};
    const std::vector<std::string> make = {"/usr/bin/env", "make", "-s", "-j2", "-f", (work / "plan.mk").string()};
    const runresult whole = runtoend(make, work.parent_path() / "plan-whole.log");
    ASSERT_EQ(whole.status, 0);
    // Again from nothing, with kills.
    for (const auto& [name, bytes] : files) fs::remove(work / name);

    std::mt19937 rng(1231);
    const killrecord r = killuntilcomplete(make, work, work.parent_path() / "plan-kill.log",
                                           filesdone(work, files, planfiles), rng,
                                           [&](int kill) { expectwholefiles(work, files, planfiles, kill); });
    ASSERT_EQ(r.status, 0) << "the run after " << r.kills << " kills did not complete";
    EXPECT_GE(r.kills, 1);
    expectsamefiles(work, files, planfiles);
    std::printf("the job graph of 4 pieces under make -j2: %d kills survived (%d while writing), %d runs; "
                "uninterrupted %.1f s\n",
                r.kills, r.whilewriting, r.runs, whole.seconds);
}

// ---- the book ----

constexpr const char* BOOKSECONDS = "0.01";

std::vector<std::string> bookarguments(const fs::path& folder, const std::string& positions) {
    return {VORN_CLI_PATH, "book",    "build",  "--out",      (folder / "book.bin").string(),
            "--positions", positions, "--time", BOOKSECONDS,  "--othertime",
            BOOKSECONDS,   "--jobs",  "2",      "--openings", std::string(VORN_SOURCE_DIR) + "/data/openings.txt"};
}

// The state file's records: its lines that are not comments.
std::vector<std::string> staterecords(const std::string& text) {
    std::vector<std::string> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') records.push_back(line);
    }
    return records;
}

// The lines of a job's progress bar in its log (which every run appends to).
progressmeter progresslines(const fs::path& log, const std::string& bar) {
    return {[log, bar] {
                std::ifstream in(log, std::ios::binary);
                int lines = 0;
                for (std::string line; std::getline(in, line);) lines += line.rfind(bar, 0) == 0 ? 1 : 0;
                return lines;
            },
            0};
}

// A book file reads whole: vorn book show loads it.
bool bookreads(const fs::path& book) { return testing::runvorn("book show start --book " + book.string()).status == 0; }

// What the book build left after a kill: no state file, or one whose every
// line is whole, and no book file, or one that reads.
void expectwholebook(const fs::path& folder, int kill) {
    const fs::path state = folder / "book.state", book = folder / "book.bin";
    if (fs::exists(state)) {
        const std::string text = readfile(state);
        EXPECT_TRUE(text.empty() || text.back() == '\n') << "after kill " << kill << ": the state file ends mid-line";
    }
    if (fs::exists(book)) {
        EXPECT_TRUE(bookreads(book)) << "after kill " << kill << ": the book file does not read";
    }
}

// Which records two state files share, word for word and by their first
// words (the position and what it was given), for the report.
void comparestates(const std::string& a, const std::string& b, const char* what) {
    const std::vector<std::string> ra = staterecords(a), rb = staterecords(b);
    const std::set<std::string> sa(ra.begin(), ra.end()), sb(rb.begin(), rb.end());
    auto head = [](const std::string& line, int words) {
        std::istringstream in(line);
        std::string w, out;
        for (int i = 0; i < words && in >> w; ++i) out += w + " ";
        return out;
    };
    std::set<std::string> ha, hb, pa, pb;
    for (const std::string& l : ra) {
        ha.insert(head(l, 7));
        pa.insert(head(l, 6));
    }
    for (const std::string& l : rb) {
        hb.insert(head(l, 7));
        pb.insert(head(l, 6));
    }
    auto common = [](const std::set<std::string>& x, const std::set<std::string>& y) {
        size_t n = 0;
        for (const std::string& s : x) n += y.count(s);
        return n;
    };
    std::printf(
        "book state, %s: %zu and %zu records; %zu the same positions, %zu of them with the same budget, %zu "
        "records the same word for word; the files %s\n",
        what, ra.size(), rb.size(), common(pa, pb), common(ha, hb), common(sa, sb),
        a == b ? "are byte-identical" : "differ");
}

void bookkilledandresumed(size_t positions) {
    const std::string count = std::to_string(positions);
    const fs::path reference = freshfolder("vorn-kill-book-reference");
    const fs::path again = freshfolder("vorn-kill-book-again");
    const fs::path work = freshfolder("vorn-kill-book");
    const runresult whole = runtoend(bookarguments(reference, count), reference.parent_path() / "book-reference.log");
    ASSERT_EQ(whole.status, 0);
    ASSERT_EQ(runtoend(bookarguments(again, count), again.parent_path() / "book-again.log").status, 0);
    const std::string state = readfile(reference / "book.state");
    ASSERT_EQ(staterecords(state).size(), positions);

    std::mt19937 rng(static_cast<unsigned>(positions));
    // The build writes its state once a minute and at its end, so a run of
    // a few seconds shows its progress in its log alone: each run is killed
    // once it reports a searched position, with the search going on.
    const fs::path killlog = work.parent_path() / "book-kill.log";
    const killrecord r = killuntilcomplete(bookarguments(work, count), work, killlog,
                                           progresslines(killlog, "book build ["), rng,
                                           [&](int kill) { expectwholebook(work, kill); });
    ASSERT_EQ(r.status, 0) << "the run after " << r.kills << " kills did not complete";
    EXPECT_GE(r.kills, 2);
    const std::string resumed = readfile(work / "book.state");
    EXPECT_EQ(staterecords(resumed).size(), positions);
    EXPECT_TRUE(bookreads(work / "book.bin"));
    std::vector<std::string> temporaries;
    finalfiles(work, &temporaries);
    EXPECT_TRUE(temporaries.empty()) << temporaries.size() << " temporary files left, " << temporaries.front();
    std::printf("vorn book build --positions %zu: %d kills survived, %d runs; an uninterrupted run takes %.1f s\n",
                positions, r.kills, r.runs, whole.seconds);
    comparestates(state, readfile(again / "book.state"), "two uninterrupted runs");
    comparestates(state, resumed, "an uninterrupted run and the killed one");
}

TEST(KillResume, TheBookBuildKilledAtRandomMomentsEndsWithAWholeBook) { bookkilledandresumed(50); }

TEST(KillResumeSlow, AFiveHundredPositionBookBuildKilledAtRandomMomentsEndsWhole) { bookkilledandresumed(500); }

// ---- a full disk ----

// A tmpfs of its own, mounted while the test runs.
class smalldisk {
  public:
    smalldisk(const fs::path& folder, const char* size) : folder_(folder) {
        const std::string options = std::string("size=") + size;
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    bool mounted() const { return mounted_; }
    bool grow(const char* size) {
        const std::string options = std::string("size=") + size;
        return mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }
    ~smalldisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    smalldisk(const smalldisk&) = delete;
    smalldisk& operator=(const smalldisk&) = delete;

  private:
    fs::path folder_;
    bool mounted_ = false;
};

TEST(KillResume, DbgenOnAFullDiskNamesTheFileAndCompletesOnceThereIsRoom) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path reference = freshfolder("vorn-full-reference");
    ASSERT_EQ(runtoend(dbgenarguments(reference), reference.parent_path() / "full-reference.log").status, 0);
    const std::map<std::string, std::string> files = finalfiles(reference);

    const fs::path disk = freshfolder("vorn-full-disk");
    smalldisk small(disk, "640k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs on " << disk << " (a container without the right?)";
    const testing::programoutput full =
        testing::runvorn("dbgen --pieces 4 --threads 2 --no-progress --out " + disk.string());
    EXPECT_NE(full.status, 0) << full.out;
    EXPECT_NE(full.out.find("cannot write " + disk.string()), std::string::npos) << full.out;
    EXPECT_NE(full.out.find("No space left on device"), std::string::npos) << full.out;
    expectwholefiles(disk, files, {}, 0);
    std::vector<std::string> temporaries;
    finalfiles(disk, &temporaries);
    EXPECT_TRUE(temporaries.empty()) << "a temporary file left on the full disk: " << temporaries.front();
    const size_t before = finalfiles(disk).size();
    EXPECT_LT(before, files.size());

    ASSERT_TRUE(small.grow("16m"));
    const testing::programoutput roomy =
        testing::runvorn("dbgen --pieces 4 --threads 2 --no-progress --out " + disk.string());
    EXPECT_EQ(roomy.status, 0) << roomy.out;
    expectsamefiles(disk, files, {});
    const size_t lastline = full.out.find_last_of('\n', full.out.size() - 2);
    std::printf("a full disk of 640 KB: %zu of %zu files written; the error: %s", before, files.size(),
                full.out.substr(lastline == std::string::npos ? 0 : lastline + 1).c_str());
}

// ---- vorn annotate ----

// Two games of a match between two builds of the engine; at a fixed depth on
// one thread every run annotates them the same way, so a killed run must end
// with the very file of an uninterrupted one.
constexpr char ANNOTATEGAMES[] =
    "[Event \"one\"]\n[Result \"*\"]\n\n"
    "1. 9-13 21-17 2. 5-9 25-21 3. 9-14 22-18 4. 13x22 18x9 5. 6x13 26x17 6. 13x22\n"
    "30-26 7. 10-15 26x17 8. 11-16 24-19 9. 15x24 28x19 10. 7-11 29-25 11. 2-6 25-22\n"
    "12. 11-15 19x10 13. 6x15 17-14 14. 15-19 23-18 15. 19-23 22-17 16. 8-11 14-10 *\n\n"
    "[Event \"two\"]\n[Result \"*\"]\n\n"
    "1. 11-15 23-19 2. 8-11 22-17 3. 9-13 17-14 4. 10x17 21x14 *\n";
constexpr const char* ANNOTATEDEPTH = "11";
// The moves of the two games: the state file holds its header line, then a
// record for every position annotated, one at least for each move.
constexpr int ANNOTATEMOVES = 40;

std::vector<std::string> annotatearguments(const fs::path& folder) {
    return {VORN_CLI_PATH, "annotate", (folder / "games.pdn").string(), "--depth", ANNOTATEDEPTH,
            "--threads",   "1",        "--out",  (folder / "annotated.pdn").string()};
}

// A job's progress by the whole records (lines that are no comment) of the
// state file it appends to as it goes.
progressmeter recordsdone(const fs::path& state, int total) {
    return {[state] {
                std::ifstream in(state, std::ios::binary);
                int done = 0;
                std::string line;
                while (std::getline(in, line)) done += !in.eof() && !line.empty() && line[0] != '#' ? 1 : 0;
                return done;
            },
            total};
}

fs::path annotatefolder(const std::string& name) {
    const fs::path folder = freshfolder(name);
    std::ofstream(folder / "games.pdn", std::ios::binary) << ANNOTATEGAMES;
    return folder;
}

TEST(KillResume, AnnotateKilledAtRandomMomentsEndsWithTheFileOfAnUninterruptedRun) {
    const fs::path reference = annotatefolder("vorn-kill-annotate-reference");
    const fs::path work = annotatefolder("vorn-kill-annotate");
    const fs::path log = reference.parent_path() / "annotate-reference.log";
    const runresult whole = runtoend(annotatearguments(reference), log);
    ASSERT_EQ(whole.status, 0) << readfile(log);
    const std::map<std::string, std::string> files = finalfiles(reference);
    ASSERT_EQ(files.count("annotated.pdn"), 1u);
    // The resume state is the run's own file, whole or not; the annotated file
    // must never stand under its name before it is complete.
    const std::set<std::string> others = {"annotated.pdn.state"};

    std::mt19937 rng(7);
    const killrecord r = killuntilcomplete(annotatearguments(work), work, work.parent_path() / "annotate-kill.log",
                                           recordsdone(work / "annotated.pdn.state", 1 + ANNOTATEMOVES), rng,
                                           [&](int kill) { expectwholefiles(work, files, others, kill); });
    ASSERT_EQ(r.status, 0) << "the run after " << r.kills << " kills did not complete";
    EXPECT_GE(r.kills, 2);
    expectsamefiles(work, files, others);
    EXPECT_FALSE(fs::exists(work / "annotated.pdn.state")) << "the state outlived a complete run";
    std::printf("vorn annotate --depth %s: %d kills survived, %d runs; an uninterrupted run takes %.1f s\n",
                ANNOTATEDEPTH, r.kills, r.runs, whole.seconds);
}

}  // namespace
}  // namespace vorn
