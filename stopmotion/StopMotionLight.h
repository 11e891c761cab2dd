#pragma once

#include <QColor>
#include <QObject>

#include <array>
#include <memory>

class QDialog;
class QLabel;

// The screens as a light for the set: before a shot the chosen screens fill
// with their colour (or every screen goes black, so that no glow reaches the
// photograph); after the shot they close again. One window per screen, at
// most three.
class StopMotionLight : public QObject {
    Q_OBJECT

public:
    StopMotionLight();
    ~StopMotionLight() override;

    void setBlackCapture(bool on);
    void setScreenColor(int screen, const QColor& color);
    void setScreenOverlay(int screen, bool on);
    bool blackCapture() const { return m_blackCapture; }
    QColor screenColor(int screen) const;
    bool screenOverlay(int screen) const;
    int screenCount() const { return m_screenCount; }
    bool lightsShown() const { return m_lightsShown; }
    // Whether a shot lights (or darkens) any screen.
    bool anyLightOn() const;

    // Lights the screens and waits up to 1500 ms for them to settle; nothing
    // while time-lapse capture runs (interval mode) or nothing is on.
    void showLights(bool intervalMode);
    void hideLights();
    // The window of a screen (0 to 2); null where the screen is missing.
    QDialog* window(int screen) const;

signals:
    void blackCaptureSignal(bool on);
    void screenColorChanged(int screen, QColor color);
    void screenOverlayChanged(int screen, bool on);

private:
    bool lights(int screen) const;

    struct Screen {
        std::unique_ptr<QDialog> window;
        QLabel* label = nullptr;
        bool on = false;
        QColor color;
    };
    std::array<Screen, 3> m_screens;
    bool m_blackCapture = false;
    bool m_lightsShown = false;
    int m_screenCount = 0;
};
