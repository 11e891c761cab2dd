/*
 * Finds, raises and closes the X windows of a child process by polling the server's window tree,
 * without listening for events. waitFor repeats the search in find until a window matches by
 * title, process id and visibility, and the id it returns is what the raising and closing methods
 * take. They all work over the one display connection that the constructor opens and the
 * destructor closes. startProgram needs no display: it sets up the environment and launches the
 * program.
 */
#include "ProgramWindows.h"

#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

ProgramWindows::ProgramWindows()
    : m_display(XOpenDisplay(nullptr)) {}

ProgramWindows::~ProgramWindows() {
    if (m_display)
        XCloseDisplay(m_display);
}

long ProgramWindows::windowPid(unsigned long window) {
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    long pid = -1;
    // Success is also returned for a window without the property; count is then 0 and pid stays
    // -1. Xlib hands out items of format 32 as longs, even where a long has 64 bits, hence the
    // cast.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), 0, 1,
                           False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data) {
        if (count == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// Depth first, as a window manager may put a program's window inside a frame of its own, below the
// root's direct children. The first match ends the search.
unsigned long ProgramWindows::find(unsigned long root, const char* title, long pid) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(m_display, children[i], &name) && name) {
            if (qstrcmp(name, title) == 0 && windowPid(children[i]) == pid &&
                XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = find(children[i], title, pid);
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long ProgramWindows::waitFor(const QProcess& program, const char* title, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    unsigned long window = 0;
    // A program that is still Starting gives 0 without one search, so wait for its start before
    // calling this.
    while (!window && !deadline.hasExpired() && program.state() == QProcess::Running) {
        window = find(DefaultRootWindow(m_display), title, program.processId());
        if (!window)
            QThread::msleep(100);
    }
    return window;
}

void ProgramWindows::raise(unsigned long window) {
    XRaiseWindow(m_display, window);
    XSync(m_display, False);
}

void ProgramWindows::requestClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

bool ProgramWindows::closeUntilFinished(QProcess& program, unsigned long window, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (program.state() == QProcess::Running && !deadline.hasExpired()) {
        requestClose(window);
        // The wait spaces the requests out and lets QProcess notice the exit, which is what
        // changes state(). The last round can overrun the deadline by up to 500 ms.
        program.waitForFinished(500);
    }
    return program.state() == QProcess::NotRunning;
}

void startProgram(QProcess& program, const QStringList& arguments, QProcessEnvironment environment,
                  const QString& platform) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), testHomeFolder());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), testHomeFolder() + QStringLiteral("/config"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEXLORA_PROGRAM), arguments);
}
