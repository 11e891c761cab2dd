/*
 * Asks the X server over a connection of its own how windows are stacked and which is active, and
 * injects keys and clicks through the XTest extension. Stacking is compared between top-level
 * frames, since a window manager may wrap a window in one. If no display opens, queries answer 0
 * or false and input does nothing.
 */
#include "XServerView.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

unsigned long windowProperty(Display* display, Window window, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // Asks for a single item of type WINDOW; a missing property or another type leaves the value
    // 0. Xlib returns format 32 data as unsigned longs, even where those have 64 bits, hence the
    // cast below.
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    // Freed outside the check, as the server may return a buffer that fails it.
    if (data)
        XFree(data);
    return value;
}

KeySym keySymOf(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Shift:
        return XK_Shift_L;
    default:
        break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    // Lower case symbols, so no Shift is needed: Key_C gives XK_a + 2, which is XK_c.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    return NoSymbol;
}

} // namespace

XServerView::XServerView()
    : m_display(XOpenDisplay(nullptr)) {}

XServerView::~XServerView() {
    if (m_display)
        XCloseDisplay(m_display);
}

bool XServerView::windowManagerRuns() {
    if (!m_display)
        return false;
    const Window check =
        windowProperty(m_display, DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK");
    // The root's property alone is not enough: the window it names must name itself in turn.
    return check != 0 && windowProperty(m_display, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

unsigned long XServerView::activeWindow() {
    if (!m_display)
        return 0;
    return windowProperty(m_display, DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW");
}

// Climbs to the ancestor directly below the root, which is the window itself when nothing wraps
// it. Gives 0 when a query fails. The display must be open, which isAbove checks first.
unsigned long XServerView::frameOf(unsigned long window) {
    const Window root = DefaultRootWindow(m_display);
    Window current = window;
    for (;;) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, current, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
}

bool XServerView::isAbove(unsigned long window, const std::vector<unsigned long>& others) {
    if (!m_display || !window)
        return false;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &rootReturn, &parent, &children,
                    &count))
        return false;
    // Bottom to top.
    const auto place = [children, count](Window frame) {
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == frame)
                return int(i);
        }
        return -1;
    };
    // With root children A, F, B and the window framed by F, own is 1: A at 0 is below, B at 2 is
    // above and makes the answer false. Another window not found gives -1 and counts as below; the
    // window itself not found is never above.
    const int own = place(frameOf(window));
    bool above = own >= 0;
    for (unsigned long other : others)
        above = above && place(frameOf(other)) < own;
    if (children)
        XFree(children);
    return above;
}

void XServerView::typeKey(Qt::Key key) {
    if (!m_display)
        return;
    const KeyCode code = XKeysymToKeycode(m_display, keySymOf(key));
    if (!code)
        return;
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    // Sends the buffered events off but does not wait for them to arrive.
    XFlush(m_display);
}

void XServerView::click(const QPoint& global) {
    if (!m_display)
        return;
    // Screen -1 is the one the pointer is on. The move comes first, as a button press lands
    // wherever the pointer is.
    XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}
