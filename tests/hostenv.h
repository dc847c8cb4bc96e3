// Test helpers of the host interface: a private home for each test, and
// child processes that run a piece of the engine while the test watches.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "interface/init.h"
#include "interface/state.h"

namespace vorn::testing {

// Points HOME, the XDG folders and TMPDIR at fresh folders below one
// temporary root, resets the interface to a freshly loaded library and
// restores everything afterwards.
class hostenvironment {
public:
    hostenvironment() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-host-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        for (const auto& [variable, folder] : FOLDERS) {
            const char* old = std::getenv(variable);
            saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            std::filesystem::create_directories(root_ / folder);
            setenv(variable, (root_ / folder).c_str(), 1);
        }
        resetinterfacestate();
        hooks = {};
    }
    ~hostenvironment() {
        resetinterfacestate();
        hooks = {};
        for (size_t i = 0; i < std::size(FOLDERS); ++i) {
            if (saved_[i]) setenv(FOLDERS[i].first, saved_[i]->c_str(), 1);
            else unsetenv(FOLDERS[i].first);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    hostenvironment(const hostenvironment&) = delete;
    hostenvironment& operator=(const hostenvironment&) = delete;

    std::filesystem::path root() const { return root_; }
    std::filesystem::path folder(const char* variable) const { return std::getenv(variable); }
    std::filesystem::path settingsfile() const { return root_ / "config/Quellwright/Vorn/settings"; }

private:
    static constexpr std::pair<const char*, const char*> FOLDERS[] = {
        {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "run"},
        {"XDG_DOCUMENTS_DIR", "documents"}, {"TMPDIR", "tmp"}};
    std::filesystem::path root_;
    std::vector<std::optional<std::string>> saved_;
};

inline std::string readfile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writefile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A forked child process. It runs the body as a fresh engine (the
// interface state reset), sends the text the body returns to the test, and
// then stays alive until the test releases or kills it.
class childprocess {
public:
    explicit childprocess(const std::function<std::string()>& body) {
        int up[2];
        int down[2];
        if (pipe(up) != 0 || pipe(down) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);
            // The pipes of the other children stay with the test alone, so
            // that each child sees the end of its own pipe.
            for (const int fd : parentends()) close(fd);
            resetinterfacestate();
            const std::string text = body() + "\n";
            if (write(up[1], text.data(), text.size()) < 0) _exit(2);
            char c;
            while (read(down[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        fromchild_ = up[0];
        tochild_ = down[1];
        parentends().push_back(fromchild_);
        parentends().push_back(tochild_);
    }
    ~childprocess() { release(); }
    childprocess(const childprocess&) = delete;
    childprocess& operator=(const childprocess&) = delete;

    // The body's text; waits until the child has sent it.
    std::string answer() {
        while (answer_.empty() || answer_.back() != '\n') {
            char buffer[256];
            const ssize_t n = read(fromchild_, buffer, sizeof buffer);
            if (n <= 0) return "(child failed)";
            answer_.append(buffer, static_cast<size_t>(n));
        }
        return answer_.substr(0, answer_.size() - 1);
    }

    // Lets the child end and waits for it.
    void release() {
        if (pid_ <= 0) return;
        std::erase(parentends(), fromchild_);
        std::erase(parentends(), tochild_);
        close(tochild_);
        close(fromchild_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Ends the child the hard way and waits for it.
    void killhard() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        release();
    }

private:
    static std::vector<int>& parentends() {
        static std::vector<int> ends;
        return ends;
    }

    pid_t pid_ = -1;
    int fromchild_ = -1;
    int tochild_ = -1;
    std::string answer_;
};

}  // namespace vorn::testing
