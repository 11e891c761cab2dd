#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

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

// Lets this process's address space grow by at most `bytes` from here on.
inline bool capAddressSpace(qint64 bytes) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    rlimit cap{};
    cap.rlim_cur = cap.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(bytes);
    return pages > 0 && setrlimit(RLIMIT_AS, &cap) == 0;
}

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
        // Each thread's own malloc arena would reserve 64 MiB of the cap, and
        // Qt's image pool, failing to start its threads, waits for them
        // forever: the threads share one arena instead.
        mallopt(M_ARENA_MAX, 1);
        if (!capAddressSpace(bytes))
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

// The same for work that scales or paints images: Qt spreads those over its
// thread pool, and a forked child of a test that has used the pool waits
// for pool threads it does not have. The test executable runs again for the
// calling test alone, and there the work runs capped in a process of its
// own. One call per test: the test's code before it runs again in that
// process, the code after it does not.
inline bool runsAloneWithinMemory(qint64 bytes, const std::function<bool()>& work,
                                  int seconds = 120) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                     QLatin1String(test->name()));
    static const char* const kVariable = "VEXLORA_CAPPED_TEST";
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves far more address space than any cap.
    Q_UNUSED(bytes);
    Q_UNUSED(seconds);
    Q_UNUSED(kVariable);
    return work();
#endif
    if (qEnvironmentVariable(kVariable) == name) {
        if (!capAddressSpace(bytes))
            _exit(3);
        std::fflush(nullptr);
        _exit(work() ? 0 : 1);
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kVariable), name);
    // Each pool thread would reserve a malloc arena of 64 MB of address
    // space: counted against the cap, though never used.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    // The child ends without tearing its fixture down: what it makes in the
    // temporary folder goes with this one.
    const QTemporaryDir scratch;
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name});
    if (!child.waitForFinished(seconds * 1000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
