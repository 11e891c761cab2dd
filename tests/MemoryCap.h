#pragma once

#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs `work` in a forked child whose address space may grow by at most
// `bytes` beyond what it holds when it starts: an allocation past the cap
// fails there as it would on a machine without the memory. True when `work`
// returned true; false when it returned false, died (an allocation that
// could not be served) or ran past `seconds`. The child shares no thread
// with the test: work that starts threads of a pool the test already used
// must not run here.
inline bool runsWithinMemory(qint64 bytes, const std::function<bool()>& work, int seconds = 120) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator is not made safe across fork: a child forked
    // while another thread (the display connection's reader) holds its lock
    // waits for it forever. The sanitized pass runs the work here, uncapped;
    // the release pass holds the cap.
    Q_UNUSED(bytes);
    Q_UNUSED(seconds);
    return work();
#endif
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // Each thread's own malloc arena would reserve 64 MiB of the cap, and
        // Qt's image pool, failing to start its threads, waits for them
        // forever: the threads share one arena instead.
        mallopt(M_ARENA_MAX, 1);
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(bytes);
        if (pages <= 0 || setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(3);
        _exit(work() ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
