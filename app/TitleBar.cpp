/*
 * Puts a widget of its own in place of a window's title bar, holding the logo, menu bar, title, a
 * cluster of widgets and the caption buttons. installWindowsTitleBar secures a
 * FramelessWindowAgent for the window, removes an earlier bar, builds the new one and calls
 * install(), which registers its parts with the agent. Removal undoes this and hands the cluster
 * back to the window. One agent and one bar are remembered for the whole program. The bar follows
 * its window's state, title and icon through an event filter.
 */
#include "app/TitleBar.h"

#include "app/FramelessWindowAgent.h"
#include "widgets/DeferredIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointingDevice>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The static is created on first use. QPointer turns null when the agent is destroyed with its
// parent window, so a dead agent is never handed out.
QPointer<FramelessWindowAgent>& windowAgent() {
    static QPointer<FramelessWindowAgent> agent;
    return agent;
}

QPointer<WinTitleBarTabHost>& titleBar() {
    static QPointer<WinTitleBarTabHost> bar;
    return bar;
}

constexpr int titleBarHeight = 30;
constexpr int pillHeight = 22;

} // namespace

// ---- Caption buttons ---------------------------------------------------------------------------

CaptionButton::CaptionButton(CaptionButtonKind kind, QWidget* parent)
    : QToolButton(parent), m_kind(kind) {
    setFixedWidth(46);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Otherwise a click could take the keyboard focus from the widget being worked in.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoRaise(true);
    // Makes Qt repaint the button as the pointer enters and leaves; paintEvent reads the hover
    // state and would otherwise show a stale background.
    setAttribute(Qt::WA_Hover, true);
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Off, so that the straight one-pixel lines of the glyphs stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool hovered = underMouse();
    if (hovered)
        painter.fillRect(rect(), m_kind == CaptionButtonKind::Close ? QColor(232, 17, 35, 255)
                                                                    : QColor(255, 255, 255, 28));
    QPen pen(Qt::white, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The glyph box is 10 by 10 around the middle pixel: a button of 46 by 30 has its centre at
    // 22, 14 and its box starting at 17, 9.
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    const QRectF box(centre.x() - 5, centre.y() - 5, 10, 10);
    switch (m_kind) {
    case CaptionButtonKind::Minimize:
        painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        break;
    case CaptionButtonKind::Maximize:
        if (!maximized) {
            painter.drawRect(box.adjusted(0.5, 0.5, -1.5, -1.5));
        } else {
            // Restore is drawn as two 7 by 7 windows, 2 pixels apart each way. The front one is
            // filled before it is outlined, to cover the lines of the back one. On hover the fill
            // is a dark grey, close to the 28, 28, 28 that the white overlay makes of the black
            // bar.
            const QRectF back(box.left() + 2, box.top(), 7, 7);
            const QRectF front(box.left(), box.top() + 2, 7, 7);
            painter.drawRect(back.adjusted(0, 0, -1, -1));
            painter.fillRect(front, hovered ? QColor(32, 32, 32, 255) : QColor(0, 0, 0, 255));
            painter.drawRect(front.adjusted(0, 0, -1, -1));
        }
        break;
    case CaptionButtonKind::Close: {
        const QRectF cross = box.adjusted(1, 1, -1, -1);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        break;
    }
    }
}

// Sends the leave events a button misses when it moves away from under a resting pointer, as when
// the window is maximized. Nothing is sent while the pointer is still over it. The events are
// posted, so they arrive through the event loop and Qt takes ownership of them.
void CaptionButton::syncHoverWithCursor(QWidget* button) {
    if (!button || !button->screen())
        return;
    const QPoint cursor = QCursor::pos(button->screen());
    if (QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(cursor))
        return;
    QCoreApplication::postEvent(button, new QEvent(QEvent::Leave));
    if (button->testAttribute(Qt::WA_Hover)) {
        // QHoverEvent takes a window-relative position before the global one, hence the mapping
        // through window() and not through the button.
        const QPointF local = button->window()->mapFromGlobal(cursor);
        QCoreApplication::postEvent(
            button, new QHoverEvent(QEvent::HoverLeave, local, QPointF(cursor), QPointF(0, 0),
                                    QApplication::keyboardModifiers(),
                                    QPointingDevice::primaryPointingDevice()));
    }
}

// ---- Export pill --------------------------------------------------------------------------------

TitleBarPillButton::TitleBarPillButton(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("TitleBarExportButton"));
    setText(QCoreApplication::translate("MainWindow", "Export"));
    setToolTip(QCoreApplication::translate("MainWindow", "Export Animation (Alt+V)"));
    setAccessibleName(QCoreApplication::translate("MainWindow", "Export Animation"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_StyledBackground, false);
    // With no background filled in, the bar's colour shows around the pill's rounded ends.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFixedHeight(pillHeight);
}

QSize TitleBarPillButton::sizeHint() const {
    // The extra 28 leaves 14 pixels on either side of the centred text.
    return {fontMetrics().horizontalAdvance(text()) + 28, pillHeight};
}

QSize TitleBarPillButton::minimumSizeHint() const {
    return sizeHint();
}

void TitleBarPillButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // paintEvent picks its fill by underMouse(), so entering and leaving both have to ask for a
    // repaint.
    update();
}

void TitleBarPillButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void TitleBarPillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill(123, 44, 191);
    // Pressed is tested before hovered, because the pointer is normally over a pressed button and
    // the hover colour would win.
    if (isDown())
        fill = QColor(106, 36, 168);
    else if (underMouse())
        fill = QColor(143, 65, 211);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Half the height rounds the ends fully: a height of 22 gives 11.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Right cluster ------------------------------------------------------------------------------

TitleBarRightCluster::TitleBarRightCluster(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TitleBarRightCluster"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_StyledBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Stays hidden until a title bar takes it in and shows it.
    hide();
}

void TitleBarRightCluster::addClusterWidget(QWidget* widget, int index) {
    // The cast relies on the layout set in the constructor, which must stay a QHBoxLayout. A
    // negative index appends the widget at the end.
    static_cast<QHBoxLayout*>(layout())->insertWidget(index, widget, 0, Qt::AlignVCenter);
}

// ---- Title bar ----------------------------------------------------------------------------------

WinTitleBarTabHost::WinTitleBarTabHost(QMainWindow* window, QWidget* rightCluster,
                                       QMenuBar* menuBar, FramelessWindowAgent* agent)
    : QWidget(window)
    , m_window(window)
    , m_windowObject(window)
    , m_rightCluster(rightCluster)
    , m_menuBar(menuBar)
    , m_agent(agent) {
    // The style sheet below selects by this name and by the cluster's, so a renamed object loses
    // its styling.
    setObjectName(QStringLiteral("WinTitleBarTabHost"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(titleBarHeight);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::All, QPalette::Window, QColor(0, 0, 0, 255));
    setPalette(black);
    setStyleSheet(QStringLiteral(
        "QWidget#WinTitleBarTabHost { background-color: #000000; border: none; margin: 0; "
        "padding: 0; }QWidget#WinTitleBarTabHost QLabel {  color: #f0f0f0; background: "
        "transparent;}QWidget#TitleBarRightCluster {  background: none; background-color: none; "
        "border: none;}"));

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 0, 0, 0);
    m_layout->setSpacing(6);

    m_logo = new QLabel(this);
    m_logo->setFixedSize(16, 16);
    m_logo->setScaledContents(true);
    m_layout->addWidget(m_logo, 0, Qt::AlignVCenter);

    if (m_menuBar) {
        // The menu bar is only borrowed: uninstall() takes it out again, so that it is not
        // destroyed with the title bar.
        m_menuBar->setParent(this);
        // Keeps the menus inside the window on platforms that would move them to a global menu
        // bar.
        m_menuBar->setNativeMenuBar(false);
        m_menuBar->setStyleSheet(QStringLiteral(
            "QMenuBar { background: transparent; border: none; color: #f0f0f0; }QMenuBar::item { "
            "background: transparent; border: none; padding: 2px 6px; margin: 0; "
            "}QMenuBar::item:selected { background: rgba(255,255,255,0.10); "
            "}QMenuBar::item:pressed { background: #7b2cbf; color: #ffffff; }"));
        m_menuBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        m_layout->addWidget(m_menuBar, 0, Qt::AlignVCenter);
        // Changing the parent hides a widget, so it has to be shown again.
        m_menuBar->show();
    }
    // Pushes the cluster and the caption buttons to the right. The title label is not part of the
    // layout; layoutTitleLabel places it over this space.
    m_layout->addStretch(1);

    if (m_rightCluster) {
        m_rightCluster->setParent(this);
        m_rightCluster->setAutoFillBackground(false);
        m_rightCluster->setAttribute(Qt::WA_StyledBackground, false);
        m_rightCluster->setAttribute(Qt::WA_NoSystemBackground, true);
        // Polished first, so that the size hint reflects the final font and style. The height is
        // then held between 20 and 24: a hint of 18 gives 20, one of 40 gives 24.
        // removeWindowsTitleBar lifts this fixed size again.
        m_rightCluster->ensurePolished();
        m_rightCluster->resize(m_rightCluster->sizeHint());
        const QSize hint =
            m_rightCluster->sizeHint().expandedTo(m_rightCluster->minimumSizeHint());
        m_rightCluster->setFixedSize(hint.width(), std::min(std::max(hint.height(), 20), 24));
        m_layout->addWidget(m_rightCluster, 0, Qt::AlignVCenter);
        m_rightCluster->show();
    }

    m_minimize = new CaptionButton(CaptionButtonKind::Minimize, this);
    m_maximize = new CaptionButton(CaptionButtonKind::Maximize, this);
    m_close = new CaptionButton(CaptionButtonKind::Close, this);
    const std::pair<CaptionButton*, const char*> captions[] = {
        {m_minimize, "Minimize"}, {m_maximize, "Maximize"}, {m_close, "Close"}};
    for (const auto& [button, text] : captions) {
        const QString translated = QCoreApplication::translate("QWidget", text);
        button->setToolTip(translated);
        button->setAccessibleName(translated);
        m_layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    connect(m_minimize, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });
    connect(m_maximize, &QAbstractButton::clicked, this, [this] {
        if (!m_window)
            return;
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
        // Waits for the event loop, because the button moves with the window's new size and the
        // pointer may then no longer be over it. As the timer's context object is the button, the
        // call is dropped if the button is gone by then.
        QTimer::singleShot(0, m_maximize, [button = QPointer<QWidget>(m_maximize)] {
            CaptionButton::syncHoverWithCursor(button);
        });
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_window)
            m_window->close();
    });

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("WinTitleBarFileName"));
    m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // Mouse events fall through to the bar beneath, so the text does not get in the way of the
    // bar's own handling.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(
        QStringLiteral("QLabel#WinTitleBarFileName { color: #c8c8c8; background: transparent; }"));

    if (m_window) {
        updateIconAndTitle();
        updateMaximizeButton();
        m_window->installEventFilter(this);
    }
}

WinTitleBarTabHost::~WinTitleBarTabHost() {
    if (m_windowObject)
        m_windowObject->removeEventFilter(this);
}

// Puts the bar in the window's menu slot and registers its parts with the agent. Returns false,
// with nothing changed, when the window or the agent is missing.
bool WinTitleBarTabHost::install() {
    if (!m_window || !m_agent)
        return false;
    // The side margins go to 0 so that the bar reaches both window edges. The old margins are
    // saved first, and m_installed tells uninstall() that there is something to restore.
    m_savedMargins = m_window->contentsMargins();
    m_window->setContentsMargins(0, m_savedMargins.top(), 0, m_savedMargins.bottom());
    m_installed = true;
    m_window->setMenuWidget(this);
    show();

    m_agent->setTitleBar(this);
    m_agent->setSystemButton(FramelessWindowAgent::WindowIcon, m_logo);
    m_agent->setSystemButton(FramelessWindowAgent::Minimize, m_minimize);
    m_agent->setSystemButton(FramelessWindowAgent::Maximize, m_maximize);
    m_agent->setSystemButton(FramelessWindowAgent::Close, m_close);
    m_agent->setHitTestVisible(m_rightCluster, true);
    m_agent->setHitTestVisible(m_menuBar, true);
    m_agent->setWindowAttribute(QStringLiteral("dark-mode"), true);
    m_agent->setWindowAttribute(QStringLiteral("dwm-border-color"), QColor(0, 0, 0, 255));

    updateMaximizeButton();
    // The constructor only reads the title; placing it needs the geometry the bar has inside the
    // window.
    layoutTitleLabel();
    return true;
}

// Undoes install() and may also follow one that failed, since each step checks that its object is
// there. The cluster stays a child of the bar here; removeWindowsTitleBar moves it.
void WinTitleBarTabHost::uninstall() {
    if (m_window && m_agent) {
        if (m_agent->titleBar() == this)
            m_agent->setTitleBar(nullptr);
        for (auto button : {FramelessWindowAgent::WindowIcon, FramelessWindowAgent::Minimize,
                            FramelessWindowAgent::Maximize, FramelessWindowAgent::Close})
            m_agent->setSystemButton(button, nullptr);
        m_agent->setHitTestVisible(m_rightCluster, false);
        m_agent->setHitTestVisible(m_menuBar, false);
    }
    if (m_menuBar) {
        m_layout->removeWidget(m_menuBar);
        // Without a parent the menu bar outlives this widget, and it has no owner until it is
        // given a new one.
        m_menuBar->setParent(nullptr);
    }
    if (m_window && m_installed) {
        m_window->setContentsMargins(m_savedMargins);
        m_installed = false;
    }
    // A menu widget that someone else has set in the meantime is left in place.
    if (m_window && m_window->menuWidget() == this)
        m_window->setMenuWidget(nullptr);
}

// Only observes: whatever the event, it goes on to the base class.
bool WinTitleBarTabHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_windowObject.data()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            updateMaximizeButton();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
            updateIconAndTitle();
            // A new title has another width, and a new icon can show or hide the logo, which may
            // move the title's left limit.
            layoutTitleLabel();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WinTitleBarTabHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTitleLabel();
}

// Brings the middle caption button in line with the window. paintEvent chooses the glyph by the
// maximized field, so a change of it needs a repaint; the tip names what a click would do, hence
// Restore while maximized.
void WinTitleBarTabHost::updateMaximizeButton() {
    if (!m_window || !m_maximize)
        return;
    const bool maximized = m_window->isMaximized();
    if (maximized != m_maximize->maximized) {
        m_maximize->maximized = maximized;
        m_maximize->update();
    }
    const QString tip = QCoreApplication::translate("QWidget", maximized ? "Restore" : "Maximize");
    m_maximize->setToolTip(tip);
    m_maximize->setAccessibleName(tip);
}

void WinTitleBarTabHost::updateIconAndTitle() {
    if (!m_window)
        return;
    if (m_logo) {
        const QString logoPath = QStringLiteral(":/Resources/logo.png");
        // Three sources are tried in turn: the window's icon, the bundled logo if there is none,
        // and that logo scaled directly if the icon yields no pixmap. If all fail, the label is
        // hidden.
        QIcon icon = m_window->windowIcon();
        if (icon.isNull())
            icon = deferredIcon(logoPath);
        QPixmap pixmap = icon.pixmap(QSize(16, 16), m_logo->devicePixelRatioF());
        if (pixmap.isNull())
            pixmap = QPixmap(logoPath).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_logo->setVisible(!pixmap.isNull());
        if (!pixmap.isNull())
            m_logo->setPixmap(pixmap);
    }
    // Kept in full, because the label holds an elided text from which a wider bar could not
    // recover the title.
    m_title = m_window->windowTitle();
}

// Fits the title between the menu bar, or else the logo, and the cluster, or else the minimize
// button, with 12 pixels free on both sides. It is hidden when empty or when fewer than 24 pixels
// remain. Needs current positions, so it runs again after each resize.
void WinTitleBarTabHost::layoutTitleLabel() {
    if (!m_titleLabel)
        return;
    if (m_title.isEmpty()) {
        m_titleLabel->hide();
        return;
    }
    // Gives the last pixel inside the widget: a logo at x 8 and 16 wide ends at 23, and adding 13
    // starts the title at 36, after 12 free pixels.
    const auto rightEdge = [](const QWidget* widget) { return widget->x() + widget->width() - 1; };
    int left = 12;
    if (m_menuBar && m_menuBar->isVisible())
        left = rightEdge(m_menuBar) + 13;
    else if (m_logo && m_logo->isVisible())
        left = rightEdge(m_logo) + 13;
    int right = m_rightCluster && m_rightCluster->isVisible()
                    ? m_rightCluster->x()
                    : (m_minimize ? m_minimize->x() : width());
    right -= 12;
    if (right - left < 24) {
        m_titleLabel->hide();
        return;
    }
    const QFontMetrics metrics(m_titleLabel->font());
    const QString shown = metrics.elidedText(m_title, Qt::ElideMiddle, right - left);
    m_titleLabel->setText(shown);
    const int w = metrics.horizontalAdvance(shown);
    const int h = metrics.height();
    // Centred in the whole bar where possible. With a width of 1000, limits 300 and 700 and a text
    // of 200, the centred x of 400 is used. With a right limit of 550, x becomes 350 and the text
    // ends at the limit. The left limit is applied last and so takes precedence.
    const int x = std::max(left, std::min((width() - w) / 2, right - w));
    m_titleLabel->setGeometry(x, (height() - h) / 2, w, h);
    m_titleLabel->show();
    m_titleLabel->raise();
}

// ---- Install and removal ------------------------------------------------------------------------

void ensureWindowAgent(QMainWindow* window) {
    // Keeps the agent if it already belongs to this window. An agent of another window is only
    // replaced in the stored pointer, since its own window owns it. When setup fails the pointer
    // ends up null, which installWindowsTitleBar takes as failure.
    QPointer<FramelessWindowAgent>& agent = windowAgent();
    if (!window || (agent && agent->parent() == window))
        return;
    window->setAttribute(Qt::WA_DontCreateNativeAncestors);
    agent = new FramelessWindowAgent(window);
    if (!agent->setup(window)) {
        delete agent;
        agent = nullptr;
    }
}

WinTitleBarTabHost* currentTitleBar() {
    return titleBar();
}

bool installWindowsTitleBar(QMainWindow* window, QWidget* rightCluster, QMenuBar* menuBar) {
    if (!window || !rightCluster)
        return false;
    ensureWindowAgent(window);
    FramelessWindowAgent* agent = windowAgent();
    if (!agent)
        return false;
    // An earlier bar has to go first: it gives back the window's margins and menu slot, and the
    // cluster, which the new bar then adopts. The agent is kept for the new bar.
    removeWindowsTitleBar(window, rightCluster);
    titleBar() = new WinTitleBarTabHost(window, rightCluster, menuBar, agent);
    if (titleBar()->install())
        return true;
    // Takes the failed bar out again and leaves the cluster hidden under the window.
    removeWindowsTitleBar(window, rightCluster);
    return false;
}

void removeWindowsTitleBar(QMainWindow* window, QWidget* rightCluster) {
    QPointer<WinTitleBarTabHost>& bar = titleBar();
    if (bar) {
        bar->uninstall();
        if (rightCluster) {
            // Moved out before the bar is deleted, which would destroy the cluster along with its
            // other children. The size limits below undo the fixed size set by the bar's
            // constructor.
            rightCluster->setParent(window);
            rightCluster->setMinimumSize(0, 0);
            rightCluster->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            rightCluster->hide();
        }
        // Later: the close button's own click may be what removes the bar.
        bar->hide();
        bar->deleteLater();
        // Cleared now and not at the deferred deletion, so currentTitleBar() answers null at once
        // and a new bar can be stored.
        bar = nullptr;
    } else if (rightCluster) {
        rightCluster->setParent(window);
        rightCluster->hide();
    }
}
