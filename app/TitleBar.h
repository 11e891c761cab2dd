#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenuBar;
class FramelessWindowAgent;

// 0 minimize, 1 maximize (or restore), 2 close.
enum class CaptionButtonKind { Minimize, Maximize, Close };

// A caption button of the title bar, painted flat: a faint fill on hover,
// red for close.
class CaptionButton : public QToolButton {
public:
    CaptionButton(CaptionButtonKind kind, QWidget* parent);

    CaptionButtonKind kind() const { return m_kind; }
    // The maximize button shows the restore glyph while the window is maximized.
    bool maximized = false;

    // After maximize or restore the window may have moved away from the
    // cursor: the button drops its hover look then.
    static void syncHoverWithCursor(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CaptionButtonKind m_kind;
};

// The rounded purple "Export" button of the title bar.
class TitleBarPillButton : public QAbstractButton {
public:
    explicit TitleBarPillButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The transparent holder of the workspace switch and the Export pill, at the
// right of the title bar (or atop the central area without one).
class TitleBarRightCluster : public QWidget {
public:
    explicit TitleBarRightCluster(QWidget* parent = nullptr);
    // Inserted at the index (appended for -1), vertically centred.
    void addClusterWidget(QWidget* widget, int index = -1);

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The black title strip of the frameless main window: logo, lent menu bar,
// centred title, right cluster and the caption buttons.
class WinTitleBarTabHost : public QWidget {
public:
    WinTitleBarTabHost(QMainWindow* window, QWidget* rightCluster, QMenuBar* menuBar,
                       FramelessWindowAgent* agent);
    ~WinTitleBarTabHost() override;

    bool install();
    void uninstall();
    void updateMaximizeButton();
    void updateIconAndTitle();
    void layoutTitleLabel();

    QLabel* titleLabel() const { return m_titleLabel; }
    CaptionButton* maximizeButton() const { return m_maximize; }
    CaptionButton* minimizeButton() const { return m_minimize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QMainWindow> m_window;
    // The same window seen as a plain object: the filter still hears from it
    // while it is destroyed, when it is no longer a QMainWindow to cast to.
    QPointer<QObject> m_windowObject;
    QPointer<QWidget> m_rightCluster;
    QPointer<QMenuBar> m_menuBar;
    QPointer<FramelessWindowAgent> m_agent;
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_titleLabel = nullptr;
    CaptionButton* m_minimize = nullptr;
    CaptionButton* m_maximize = nullptr;
    CaptionButton* m_close = nullptr;
    QString m_title;
    bool m_installed = false;
    QMargins m_savedMargins;
};

// The window agent of the frameless main window; at most one per window.
void ensureWindowAgent(QMainWindow* window);
// The process-wide title bar; null when none is installed.
WinTitleBarTabHost* currentTitleBar();
// Puts a new title bar on the window; false when the window has no agent or
// the bar could not take its place.
bool installWindowsTitleBar(QMainWindow* window, QWidget* rightCluster, QMenuBar* menuBar);
// Takes the title bar off; the cluster goes back to the window, hidden and
// without size limits.
void removeWindowsTitleBar(QMainWindow* window, QWidget* rightCluster);
