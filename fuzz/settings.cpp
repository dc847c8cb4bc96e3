// The settings file, as the store reads it: a file that exists reads as
// existing or damaged, never failed; what it gives back is written and read
// back the same; and the engine's loading of it keeps every value within
// its bounds and leaves a readable file behind.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/kit/fuzzkit.h"
#include "interface/settings.h"
#include "interface/state.h"
#include "platform/platform.h"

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

std::vector<platform::storedvalue> storedvalues() {
    std::vector<platform::storedvalue> values(6);
    const char* names[] = {SETTING_HASHSIZE, SETTING_DBCACHESIZE, SETTING_USEBOOK, SETTING_ALLSCORES,
                           SETTING_DBPATH,   SETTING_VERSION};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].name = names[i];
        values[i].istext = i >= 4;
    }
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

    // The engine's loading of it.
    writefile(content);
    resetinterfacestate();
    loadsettings();
    const settings& s = interfaceglobals.values;
    FUZZCHECK(s.dbpath.size() <= DBPATHMAX, "a database path of %zu characters was loaded", s.dbpath.size());
    FUZZCHECK(interfaceglobals.pendinglog.size() <= MAXPENDINGLOG, "%zu log lines wait", interfaceglobals.pendinglog.size());
    std::vector<platform::storedvalue> after = storedvalues();
    FUZZCHECK(platform::readsettings(after, notes) == platform::storestate::existed,
              "loading the settings left a damaged file behind");
    FUZZCHECK(after[5].present && after[5].text == VERSIONSTRING, "the version is not stored after loading");
    int32_t hashsize = 0;
    // One damaged line costs only itself: a well-formed Hashsize line is read
    // whatever else the file holds.
    if (hashsizeline(content, hashsize) && content.find('\0') == std::string::npos) {
        FUZZCHECK(s.hashsize == hashsize, "the Hashsize line says %d, the engine loaded %d", hashsize, s.hashsize);
    }
    // A damaged file is kept as it was before it is written over.
    if (!wellformed(content)) {
        FUZZCHECK(readfile(settingsfile + ".damaged") == content, "the damaged file was not kept as it was");
    }
    return 0;
}
