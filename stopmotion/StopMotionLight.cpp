/*
 * Fills up to three full-screen windows with a colour to light or darken the set around a shot.
 * The setters only store a choice and emit a signal; showLights turns the stored choices into
 * style sheets, opens the windows and waits, and hideLights closes them afterwards. Black capture
 * overrides both the per-screen switches and the colours. The two calls share m_lightsShown, so
 * hideLights does nothing unless the last showLights opened a window.
 */
#include "stopmotion/StopMotionLight.h"

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>

StopMotionLight::StopMotionLight()
    : m_screenCount(int(QGuiApplication::screens().size())) {
    for (int i = 0; i < int(m_screens.size()); ++i) {
        Screen& screen = m_screens[std::size_t(i)];
        // Screen 3 starts black; the others have no colour until the session
        // sets its options.
        if (i == 2)
            screen.color = QColor(0, 0, 0);
        // Index 0 gets a window even when Qt reports no screen. With two screens, 0 and 1 get one
        // and 2 keeps a null pointer, which is why the loops below test the window before using
        // it.
        if (i > 0 && i >= m_screenCount)
            continue;
        screen.window = std::make_unique<QDialog>();
        screen.window->setModal(false);
        screen.window->setStyleSheet(QStringLiteral("background-color:black;"));
        auto* layout = new QHBoxLayout(screen.window.get());
        layout->setSpacing(0);
        screen.label = new QLabel(screen.window.get());
        layout->addWidget(screen.label);
    }
}

// Defaulted here because the header only forward-declares QDialog, and unique_ptr needs the
// complete type to delete it.
StopMotionLight::~StopMotionLight() = default;

void StopMotionLight::setBlackCapture(bool on) {
    m_blackCapture = on;
    emit blackCaptureSignal(on);
}

void StopMotionLight::setScreenColor(int screen, const QColor& color) {
    if (screen < 0 || screen >= int(m_screens.size()))
        return;
    // A window already open keeps its old colour until the next showLights.
    m_screens[std::size_t(screen)].color = color;
    emit screenColorChanged(screen, color);
}

void StopMotionLight::setScreenOverlay(int screen, bool on) {
    if (screen < 0 || screen >= int(m_screens.size()))
        return;
    m_screens[std::size_t(screen)].on = on;
    emit screenOverlayChanged(screen, on);
}

QColor StopMotionLight::screenColor(int screen) const {
    return screen >= 0 && screen < int(m_screens.size()) ? m_screens[std::size_t(screen)].color
                                                         : QColor();
}

bool StopMotionLight::screenOverlay(int screen) const {
    return screen >= 0 && screen < int(m_screens.size()) && m_screens[std::size_t(screen)].on;
}

bool StopMotionLight::anyLightOn() const {
    return m_blackCapture || std::any_of(m_screens.begin(), m_screens.end(),
                                         [](const Screen& screen) { return screen.on; });
}

QDialog* StopMotionLight::window(int screen) const {
    return screen >= 0 && screen < int(m_screens.size())
               ? m_screens[std::size_t(screen)].window.get()
               : nullptr;
}

// The index is not checked here, so callers must stay within 0 to 2.
bool StopMotionLight::lights(int screen) const {
    return m_blackCapture || m_screens[std::size_t(screen)].on;
}

void StopMotionLight::showLights(bool intervalMode) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < int(m_screens.size()); ++i) {
        Screen& screen = m_screens[std::size_t(i)];
        if (!screen.window)
            continue;
        // A colour that was never set is an invalid QColor whose components read 0, so that screen
        // is painted black.
        const QColor color = m_blackCapture ? QColor(0, 0, 0) : screen.color;
        screen.window->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3);")
                                         .arg(color.red())
                                         .arg(color.green())
                                         .arg(color.blue()));
    }
    // Cleared before the interval-mode return, so that a time-lapse shot leaves hideLights nothing
    // to close.
    m_lightsShown = false;
    if (intervalMode)
        return;
    for (int i = 0; i < int(m_screens.size()); ++i) {
        Screen& screen = m_screens[std::size_t(i)];
        if (!screen.window || !lights(i))
            continue;
        screen.label->clear();
        screen.window->showFullScreen();
        if (i < screens.size())
            screen.window->setGeometry(screens[i]->geometry());
        m_lightsShown = true;
    }
    if (!m_lightsShown)
        return;
    // The screens must be lit before the camera fires.
    QEventLoop settle;
    // The nested loop blocks the caller but keeps handling events, so the windows can paint; other
    // slots may therefore run before showLights returns.
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
}

void StopMotionLight::hideLights() {
    if (!m_lightsShown)
        return;
    for (int i = 0; i < int(m_screens.size()); ++i) {
        Screen& screen = m_screens[std::size_t(i)];
        if (screen.window && lights(i))
            screen.window->close();
    }
}
