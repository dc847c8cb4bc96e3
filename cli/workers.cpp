// The worker processes and their line protocol.
#include "cli/workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/writeall.h"

namespace vorn::cli {
namespace {

void closepipe(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// Forks one worker; in the child the body runs and the process ends with
// what it returns.
bool startworker(worker& w, size_t index, const workerbody& body) {
    // Element 0 of each pair is the read end and element 1 the write end. Each failure below
    // closes the ends opened so far and leaves w untouched.
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
        closepipe(down);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        closepipe(down);
        closepipe(up);
        return false;
    }
    if (pid == 0) {
        // If the child kept its copy of the job pipe's write end, its own reads could never come
        // to the end of the jobs.
        close(down[1]);
        close(up[0]);
        // _exit runs no exit handlers and flushes no stdio buffers inherited from the parent; a
        // body that prints through stdio must flush it itself.
        _exit(body(index, down[0], up[1]));
    }
    // The parent must drop its copy of the answer pipe's write end, or read would not report the
    // end when the worker exits.
    close(down[0]);
    close(up[1]);
    w = worker{pid, down[1], up[0], 0, 0, {}};
    return true;
}

// Reads what a worker sent once; its whole lines, or its end, become events.
void readanswers(worker& w, size_t index, std::vector<workerevent>& events) {
    char buffer[4096];
    const ssize_t got = read(w.reply, buffer, sizeof buffer);
    // An end and a read error are treated alike. Bytes of an unfinished line stay in pending and
    // give no event.
    if (got <= 0) {
        w.awaited = 0;
        collectworker(w);
        events.push_back(workerevent{index, true, ""});
        return;
    }
    w.pending.append(buffer, static_cast<size_t>(got));
    // One read may bring several lines or part of one: from "a\nb" comes the event "a", while "b"
    // waits for the next read.
    for (size_t end = w.pending.find('\n'); end != std::string::npos; end = w.pending.find('\n')) {
        events.push_back(workerevent{index, false, w.pending.substr(0, end)});
        w.pending.erase(0, end + 1);
        // The count is unsigned: without the test, a line nobody awaited would wrap it round to a
        // huge number.
        if (w.awaited > 0) --w.awaited;
    }
}

}  // namespace

size_t startworkers(workerpool& pool, size_t count, const workerbody& body, size_t answers) {
    pool.assign(count, worker{});
    std::fflush(stdout);
    std::fflush(stderr);
    size_t started = 0;
    for (; started < count; ++started) {
        // Stopping at the first failure keeps the started workers in the first places of the pool.
        if (!startworker(pool[started], started, body)) break;
        pool[started].awaited = answers;
    }
    return started;
}

bool sendjob(worker& w, const std::string& line) {
    if (w.pid <= 0 || !platform::writeall(w.request, line + "\n")) return false;
    ++w.awaited;
    return true;
}

bool idle(const worker& w) { return w.pid > 0 && w.awaited == 0; }

size_t busyworkers(const workerpool& pool) {
    size_t n = 0;
    for (const worker& w : pool) n += w.pid > 0 && w.awaited > 0;
    return n;
}

bool waitanswers(workerpool& pool, int milliseconds, std::vector<workerevent>& events) {
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    for (size_t k = 0; k < pool.size(); ++k) {
        if (pool[k].pid > 0 && pool[k].awaited > 0) {
            fds.push_back(pollfd{pool[k].reply, POLLIN, 0});
            // Skipped workers shift the places: with three workers and the middle one idle, fds 0
            // and 1 belong to workers 0 and 2.
            owners.push_back(k);
        }
    }
    // With no answer awaited fds is empty and poll merely sleeps, so a call with -1 needs
    // busyworkers to be above 0.
    const int ready = poll(fds.data(), fds.size(), milliseconds);
    if (ready < 0) return errno == EINTR;
    for (size_t k = 0; k < fds.size() && ready > 0; ++k) {
        // A closed pipe may show POLLHUP without POLLIN; the read then returns 0 and becomes the
        // end event.
        if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) readanswers(pool[owners[k]], owners[k], events);
    }
    return true;
}

void collectworker(worker& w) {
    if (w.pid <= 0) return;
    close(w.reply);
    close(w.request);
    waitpid(w.pid, &w.status, 0);
    // Clearing the pid makes a second collect or stop do nothing, so neither the descriptors nor
    // the process are released twice.
    w.pid = -1;
}

void stopworker(worker& w) {
    if (w.pid <= 0) return;
    close(w.request);
    kill(w.pid, SIGTERM);
    waitpid(w.pid, &w.status, 0);
    close(w.reply);
    w.pid = -1;
    w.awaited = 0;
}

void stopworkers(workerpool& pool) {
    for (worker& w : pool) stopworker(w);
}

void answerjobs(int in, int out, const std::function<std::string(const std::string& job)>& answer) {
    std::FILE* jobs = fdopen(in, "r");
    if (jobs == nullptr) return;
    char* line = nullptr;
    size_t capacity = 0;
    // getline reuses and grows one buffer, freed after the loop. A blank line has length 1 and is
    // answered as an empty job, which keeps one answer per job.
    for (ssize_t length; (length = getline(&line, &capacity, jobs)) > 0;) {
        std::string job(line, static_cast<size_t>(length));
        if (job.back() == '\n') job.pop_back();
        if (!platform::writeall(out, answer(job) + "\n")) break;
    }
    std::free(line);
}

}  // namespace vorn::cli
