// Every test process runs with HOME, the XDG folders and TMPDIR in a private
// temporary folder, so that no test (nor a program a test starts) reads or
// writes the user's own settings, logs or lock files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class privatefolders {
public:
    privatefolders() : owner_(getpid()) {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vorn-tests-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) pattern = "/tmp/vorn-tests-fallback";
        root_ = pattern;
        const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                               {"XDG_CONFIG_HOME", "config"},
                                                               {"XDG_RUNTIME_DIR", "run"},
                                                               {"XDG_DOCUMENTS_DIR", "documents"},
                                                               {"TMPDIR", "tmp"}};
        for (const auto& [variable, folder] : folders) {
            std::filesystem::create_directories(root_ / folder, error);
            setenv(variable, (root_ / folder).c_str(), 1);
        }
    }
    ~privatefolders() {
        if (getpid() != owner_) return;  // a forked child leaves the folders to the test
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    privatefolders(const privatefolders&) = delete;
    privatefolders& operator=(const privatefolders&) = delete;

private:
    pid_t owner_;
    std::filesystem::path root_;
};

const privatefolders folders;

}  // namespace
