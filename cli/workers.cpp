// The worker processes.
#include "cli/workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vorn::cli {

bool startworker(worker& w, const workerbody& body) {
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        for (const int fd : {down[0], down[1], up[0], up[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        close(down[1]);
        close(up[0]);
        _exit(body(down[0], up[1]));
    }
    close(down[0]);
    close(up[1]);
    w.pid = pid;
    w.request = down[1];
    w.reply = up[0];
    w.busy = false;
    w.pending.clear();
    return true;
}

bool sendline(worker& w, const std::string& line) {
    if (w.pid <= 0 || write(w.request, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    w.busy = true;
    return true;
}

size_t busyworkers(const workerpool& pool) {
    size_t n = 0;
    for (const worker& w : pool) n += w.pid > 0 && w.busy;
    return n;
}

namespace {

// Reads what a worker sent once; its whole lines, or its end, become events.
void readanswers(worker& w, size_t index, std::vector<workerevent>& events) {
    char buffer[4096];
    const ssize_t got = read(w.reply, buffer, sizeof buffer);
    if (got <= 0) {
        events.push_back(workerevent{index, true, ""});
        return;
    }
    w.pending.append(buffer, static_cast<size_t>(got));
    for (size_t end = w.pending.find('\n'); end != std::string::npos; end = w.pending.find('\n')) {
        events.push_back(workerevent{index, false, w.pending.substr(0, end)});
        w.pending.erase(0, end + 1);
    }
}

}  // namespace

bool waitanswers(workerpool& pool, int milliseconds, std::vector<workerevent>& events) {
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    for (size_t k = 0; k < pool.size(); ++k) {
        if (pool[k].pid > 0 && pool[k].busy) {
            fds.push_back(pollfd{pool[k].reply, POLLIN, 0});
            owners.push_back(k);
        }
    }
    const int ready = poll(fds.data(), fds.size(), milliseconds);
    if (ready < 0) return errno == EINTR;
    for (size_t k = 0; k < fds.size() && ready > 0; ++k) {
        if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) readanswers(pool[owners[k]], owners[k], events);
    }
    return true;
}

int reapworker(worker& w) {
    int status = 0;
    if (w.pid <= 0) return status;
    close(w.reply);
    close(w.request);
    waitpid(w.pid, &status, 0);
    w.pid = -1;
    w.busy = false;
    return status;
}

int stopworker(worker& w) {
    int status = 0;
    if (w.pid <= 0) return status;
    close(w.request);
    kill(w.pid, SIGTERM);
    waitpid(w.pid, &status, 0);
    close(w.reply);
    w.pid = -1;
    w.busy = false;
    return status;
}

void stopworkers(workerpool& pool) {
    for (worker& w : pool) stopworker(w);
}

}  // namespace vorn::cli
