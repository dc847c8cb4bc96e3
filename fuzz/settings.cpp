// The settings file, as the store reads it: a file that exists reads as
// existing or damaged, never failed; what it gives back is written and read
// back the same; the engine's loading of it keeps every value within its
// row and leaves the file as it was; a change leaves a readable file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/kit/fuzzkit.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/settings.h"
#include "interface/settingtable.h"
#include "interface/state.h"
#include "platform/platform.h"
#include "platform/settingsfile.h"

namespace {

using namespace vorn;

std::string settingsfile;

// Every line blank, a comment or name=value, and no larger than the store
// reads: a file the store writes over without keeping a damaged copy.
bool wellformed(const std::string& text) {
    if (text.size() > 65536) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) return false;
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) return false;
    }
    return true;
}

std::string readfile(const std::string& path) {
    std::string content;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "(missing)";
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<size_t>(n));
    close(fd);
    return content;
}

void writefile(const std::string& content) {
    const int fd = open(settingsfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) vorn::fuzz::fail("cannot write %s", settingsfile.c_str());
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) vorn::fuzz::fail("cannot write %s", settingsfile.c_str());
        done += static_cast<size_t>(n);
    }
    close(fd);
}

// Every row of the settings table, then the version.
std::vector<platform::storedvalue> storedvalues() {
    std::vector<platform::storedvalue> values;
    for (const settingrow& row : settingrows()) {
        platform::storedvalue v;
        v.name = row.storekey;
        v.istext = row.kind == settingkind::text;
        values.push_back(v);
    }
    platform::storedvalue version;
    version.name = SETTING_VERSION;
    version.istext = true;
    values.push_back(version);
    return values;
}

// The last well-formed "Hashsize=N" line of the text, when there is one.
bool hashsizeline(const std::string& text, int32_t& value) {
    bool found = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Hashsize=", 0) == 0) {
            const std::string digits = line.substr(9);
            if (!digits.empty() && digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string::npos) {
                value = std::stoi(digits);
                found = true;
            } else {
                found = false;
            }
        }
        start = end + 1;
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& home = vorn::fuzz::isolate();
    const std::string folder = home + "/config/Quellwright/Vorn";
    std::filesystem::create_directories(folder);
    settingsfile = folder + "/settings";
    if (platform::settingslocation() != settingsfile) {
        vorn::fuzz::fail("the store is at %s, not %s", platform::settingslocation().c_str(), settingsfile.c_str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 70000) return -1;
    const std::string content = vorn::fuzz::inputtext(data, size);

    // The store alone.
    unlink((settingsfile + ".damaged").c_str());
    writefile(content);
    std::vector<platform::storedvalue> values = storedvalues();
    std::vector<std::string> notes;
    const platform::storestate state = platform::readsettings(values, notes);
    FUZZCHECK(state == platform::storestate::existed || state == platform::storestate::damaged,
              "a settings file that exists reads as state %d", static_cast<int>(state));
    if (state == platform::storestate::existed) {
        std::string problem;
        FUZZCHECK(platform::writesettings(values, problem), "the values read cannot be written: %s", problem.c_str());
        std::vector<platform::storedvalue> again = storedvalues();
        FUZZCHECK(platform::readsettings(again, notes) == platform::storestate::existed,
                  "the file written back is damaged");
        for (size_t i = 0; i < values.size(); ++i) {
            // An absent value was written as its record's default.
            if (!values[i].present) continue;
            FUZZCHECK(again[i].present && again[i].number == values[i].number && again[i].text == values[i].text,
                      "%s does not read back as it was written", values[i].name.c_str());
        }
    }

    // The engine's loading of it: every value within its row, and the file
    // as it was.
    writefile(content);
    unlink((settingsfile + ".damaged").c_str());
    resetinterfacestate();
    loadsettings();
    const settings& s = interfaceglobals.values;
    for (const settingrow& row : settingrows()) {
        if (row.kind == settingkind::text) {
            FUZZCHECK((s.*row.text).size() <= static_cast<size_t>(row.high), "a %s of %zu characters was loaded",
                      row.storekey, (s.*row.text).size());
        } else {
            const int32_t value = s.*row.number;
            FUZZCHECK(value >= row.low && value <= settinghigh(row), "%s %d was loaded", row.storekey, value);
        }
    }
    FUZZCHECK(interfaceglobals.pendinglog.size() <= MAXPENDINGLOG, "%zu log lines wait", interfaceglobals.pendinglog.size());
    FUZZCHECK(readfile(settingsfile) == content, "reading the settings changed the file");
    FUZZCHECK(readfile(settingsfile + ".damaged") == "(missing)", "reading the settings wrote a damaged copy");
    int32_t hashsize = 0;
    // One damaged line costs only itself: a well-formed Hashsize line is read
    // whatever else the file holds, and clamped into its row.
    if (hashsizeline(content, hashsize) && content.find('\0') == std::string::npos &&
        content.size() <= platform::SETTINGSFILEMAX) {
        const int32_t expected = std::clamp<int32_t>(hashsize, HASHSIZEMIN, HASHSIZEMAX);
        FUZZCHECK(s.hashsize == expected, "the Hashsize line says %d, the engine loaded %d", hashsize, s.hashsize);
    }

    // A change writes the file again; a damaged one is kept as it was first.
    char reply[REPLYSIZE];
    enginecommandtext("set allscores 1", reply);
    if (!wellformed(content)) {
        FUZZCHECK(readfile(settingsfile + ".damaged") == content, "the damaged file was not kept as it was");
    }
    std::vector<platform::storedvalue> after = storedvalues();
    FUZZCHECK(platform::readsettings(after, notes) == platform::storestate::existed,
              "a change left a damaged file behind");
    FUZZCHECK(after.back().present && after.back().text == VERSIONSTRING, "the version is not stored with a change");
    return 0;
}
