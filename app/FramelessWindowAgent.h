#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

// Window behaviour for a frameless main window: dragging by the title bar,
// resizing at the borders and double-click maximise. The title bar declares
// itself, its system buttons and the widgets in it that take the mouse.
class FramelessWindowAgent : public QObject {
public:
    enum SystemButton { WindowIcon = 1, Minimize = 3, Maximize = 4, Close = 5 };

    explicit FramelessWindowAgent(QMainWindow* window);

    // Makes the window frameless and starts watching it; false without a window.
    bool setup(QMainWindow* window);
    QWidget* titleBar() const { return m_titleBar; }
    void setTitleBar(QWidget* titleBar);
    void setSystemButton(SystemButton button, QWidget* widget);
    QWidget* systemButton(SystemButton button) const;
    // A widget in the title bar that takes clicks itself instead of dragging.
    void setHitTestVisible(QWidget* widget, bool visible);
    // The window attributes of a desktop compositor ("dark-mode",
    // "dwm-border-color") mean nothing on this platform.
    bool setWindowAttribute(const QString&, const QVariant&) { return false; }

    // The resize edges under a window position; none inside the border.
    Qt::Edges edgesAt(const QPoint& windowPos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a press at this title-bar position drags the window.
    bool isDragArea(const QPoint& titleBarPos) const;

    QPointer<QMainWindow> m_window;
    QPointer<QWidget> m_titleBar;
    QPointer<QWidget> m_buttons[6];
    QList<QPointer<QWidget>> m_hitTestVisible;
};
