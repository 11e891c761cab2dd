#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace {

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

// Finds a viewable window of process `pid` with the given title; other tests
// may show windows of the same title on the same display.
Window findWindow(Display* display, Window root, const char* title, long pid) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name) {
            if (qstrcmp(name, title) == 0 && windowPid(display, children[i]) == pid &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findWindow(display, children[i], title, pid);
    }
    if (children)
        XFree(children);
    return found;
}

// What a window manager sends when the user clicks the close button.
void requestClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

struct StartCase {
    const char* name;
    bool emptyMediaRegistry;
};

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

// A machine without GStreamer's plugins (or with a broken registry) still
// starts the program; it just plays no sound.
void pointGStreamerAtEmptyFolder(QProcessEnvironment& env, const QString& folder) {
    const QString registry = folder + QStringLiteral("/registry.bin");
    for (const char* name : {"GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0",
                             "GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0"})
        env.insert(QString::fromLatin1(name), folder);
    for (const char* name : {"GST_REGISTRY", "GST_REGISTRY_1_0"})
        env.insert(QString::fromLatin1(name), registry);
}

TEST_P(ProgramStart, ShowsVexloraWindowAndExitsCleanlyWhenClosed) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs an X display (run under xvfb-run)";

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    if (GetParam().emptyMediaRegistry)
        pointGStreamerAtEmptyFolder(env, emptyFolder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), testHomeFolder());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), testHomeFolder() + QStringLiteral("/config"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VEXLORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    Window window = 0;
    QDeadlineTimer deadline(30000);
    while (!window && !deadline.hasExpired() && program.state() == QProcess::Running) {
        window = findWindow(display, DefaultRootWindow(display), "Vexlora - Untitled",
                            program.processId());
        if (!window)
            QThread::msleep(100);
    }
    ASSERT_NE(window, Window(0)) << "no window titled \"Vexlora - Untitled\" appeared";

    // The settings file was written during construction.
    EXPECT_TRUE(QFile::exists(testHomeFolder() + QStringLiteral("/config/Vexlora/Vexlora.ini")));

    // The start-up dialog comes up over the window; closing it chooses nothing.
    Window startup = 0;
    while (!startup && !deadline.hasExpired() && program.state() == QProcess::Running) {
        startup = findWindow(display, DefaultRootWindow(display), "Vexlora", program.processId());
        if (!startup)
            QThread::msleep(100);
    }
    ASSERT_NE(startup, Window(0)) << "no start-up dialog appeared";
    requestClose(display, startup);

    // The window ignores a close while the dialog still blocks it.
    QDeadlineTimer closing(20000);
    while (program.state() == QProcess::Running && !closing.hasExpired()) {
        requestClose(display, window);
        program.waitForFinished(500);
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Start, ProgramStart,
                         ::testing::Values(StartCase{"WithMediaBackend", false},
                                           StartCase{"WithEmptyMediaRegistry", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
