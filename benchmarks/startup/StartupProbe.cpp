// Starts a program, times its first shown window of a given title and reads
// its resident memory a while later, for startup.sh.
//
//   vexlora_startup_probe <window title> <settle ms> <program> [arguments...]
//
// Prints "shown_ms=<ms> rss_kb=<kB> anon_kb=<kB>" and kills the program.
// Times count from the start of the program's process to the X server's
// notice that the window is mapped; the display needs no window manager.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long windowPid(Display* display, Window window) {
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data) {
        if (count == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

bool isWanted(Display* display, Window window, const char* title, long pid) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same && windowPid(display, window) == pid;
}

// A status line of /proc/<pid>/status in kB, 0 when absent.
long statusKb(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return 0;
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <window title> <settle ms> <program> [arguments...]\n",
                     argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const int settleMs = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    // Top-level windows are the root's children when no window manager runs:
    // their maps reach the root as substructure events.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 2;
    }
    const Clock::time_point deadline = start + std::chrono::seconds(60);
    long shownMs = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (shownMs < 0 && Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before showing \"%s\"\n", argv[3], title);
            return 1;
        }
        if (!XPending(display))
            poll(&connection, 1, 5);
        while (shownMs < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && isWanted(display, event.xmap.window, title, pid))
                shownMs =
                    long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                             .count());
        }
    }
    if (shownMs < 0) {
        std::fprintf(stderr, "no window \"%s\" within 60 s\n", title);
        stop(pid);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = statusKb(pid, "VmRSS");
    const long anon = statusKb(pid, "RssAnon");
    stop(pid);
    XCloseDisplay(display);
    std::printf("shown_ms=%ld rss_kb=%ld anon_kb=%ld\n", shownMs, rss, anon);
    return rss > 0 ? 0 : 1;
}
