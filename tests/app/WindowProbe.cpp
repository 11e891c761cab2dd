/*
 * Acts as the user of the running program and notes what goes wrong. A timer and settle() both
 * look for an open menu or a window not met before; menus go to answerMenu(), which follows a plan
 * or lists the entries, and windows to handleWindow(), which checks, answers and waits for them to
 * close. Waiting runs the event loop, so a window opened by another is handled inside the handling
 * of the first, and the list of open windows keeps either from being met twice. beginOpener() has
 * to precede each use, as it records what was already visible. Faults are collected under the
 * current opener and do not stop the run.
 */
#include "WindowProbe.h"

#include "core/Commands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace {

// Tool tips come and go with the pointer and would stack above the window met.
class NoToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so returning true drops the event before any widget sees it.
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::ToolTip;
    }
};

// Input the main window receives from the X server, and each key or button
// release any window of the program receives, to know that what was sent
// has arrived.
class InputWatch : public QObject {
public:
    // The references lead to members of the probe, which is also the parent, so the watch does not
    // outlive its use.
    InputWatch(QWidget* main, bool& clicked, bool& keyed, int& releases, QObject* parent)
        : QObject(parent)
        , m_main(main)
        , m_clicked(clicked)
        , m_keyed(keyed)
        , m_releases(releases) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Events the program sends itself with sendEvent() are not spontaneous and prove nothing
        // about input getting through.
        if (!event->spontaneous())
            return false;
        // One release reaches the QWindow first and then one or more widgets; counting it at the
        // QWindow alone gives one count for each release.
        if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) &&
            qobject_cast<QWindow*>(watched))
            ++m_releases;
        // A click soon after the last one at that spot arrives as a double click.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
            type == QEvent::KeyPress) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_main)
                (type == QEvent::KeyPress ? m_keyed : m_clicked) = true;
        }
        // The watch only looks: returning true would keep the input from its receiver.
        return false;
    }

private:
    QWidget* m_main;
    bool& m_clicked;
    bool& m_keyed;
    int& m_releases;
};

// Takes out the mnemonic marker, so "Save &As" becomes "Save As" and can be compared with a plan
// written without it.
QString plainText(QString text) {
    return text.remove(QLatin1Char('&'));
}

} // namespace

WindowProbe::WindowProbe(QWidget* mainWindow, const QString& pickedFile,
                         const QString& pickedFolder, const QString& saveFolder)
    : m_main(mainWindow)
    , m_pickedFile(pickedFile)
    , m_pickedFolder(pickedFolder)
    , m_saveFolder(saveFolder) {
    // Both filters are children of the probe; deleting them with it also takes them off the
    // application.
    qApp->installEventFilter(new NoToolTips(this));
    qApp->installEventFilter(
        new InputWatch(mainWindow, m_mainClicked, m_mainKeyed, m_releases, this));
    // Only the commands that exist now are watched; one added later could act unnoticed.
    for (QAction* action : Commands::instance()->allActions()) {
        m_commandWatch.append(connect(action, &QAction::triggered, this, [this, action] {
            for (const QPointer<QWidget>& open : m_openWindows) {
                // The kept popup is left out because its buttons are there to run commands.
                if (open && open->isVisible() && open != m_kept) {
                    fault(QStringLiteral("\"%1\" acted while %2 was open")
                              .arg(action->objectName(), describe(open)));
                    // One fault for each trigger is enough, even with several windows open.
                    return;
                }
            }
        }));
    }
    QTimer::singleShot(20, this, &WindowProbe::tick);
}

WindowProbe::~WindowProbe() {
    // Left to the QObject base, these connections would last until after the members the handlers
    // read are gone.
    for (const QMetaObject::Connection& connection : m_commandWatch)
        disconnect(connection);
}

void WindowProbe::beginOpener(const QString& opener) {
    m_opener = opener;
    // Where a hung run stopped shows in its log.
    std::fprintf(stderr, "crawl: %s\n", qPrintable(opener));
    m_plan.clear();
    m_entries.clear();
    m_known.clear();
    // What is visible before the use is not its result; newWindow() passes over these windows, the
    // main window among them.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            m_known.insert(window);
    }
}

void WindowProbe::fault(const QString& text) {
    m_faults.append(m_opener + QStringLiteral(": ") + text);
    std::fprintf(stderr, "fault: %s\n", qPrintable(m_faults.last()));
}

QString WindowProbe::describe(const QWidget* window) const {
    // A null window is allowed, so in a fault text "popup: a window" can also mean that there was
    // none.
    if (!window)
        return QStringLiteral("a window");
    const QString title = window->windowTitle();
    if (auto* box = qobject_cast<const QMessageBox*>(window))
        return QStringLiteral("QMessageBox \"%1: %2\"").arg(title, box->text());
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(window->metaObject()->className()),
             title.isEmpty() ? window->objectName() : title);
}

void WindowProbe::tick() {
    // Each tick is a timer of its own: a window that opens inside the
    // handling of another (a warning from a key typed there) runs in an event
    // loop where the running timer would not fire again.
    QTimer::singleShot(20, this, &WindowProbe::tick);
    // The entry is highlighted but its key has not been sent. Answering the same menu again would
    // take the next step of the plan, or list and close the menu.
    if (m_choicePending)
        return;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        answerMenu(menu);
    else if (QWidget* window = newWindow())
        handleWindow(window);
}

// Returns a visible window that was not there at beginOpener() and is not being handled, or null.
// The argument besides lets a window under way look for others than itself; menus are left to
// answerMenu().
QWidget* WindowProbe::newWindow(const QWidget* besides) const {
    // The active modal or popup window first: it is what takes the input.
    QList<QWidget*> candidates{QApplication::activeModalWidget(),
                               QApplication::activePopupWidget()};
    candidates += QApplication::topLevelWidgets();
    for (QWidget* window : candidates) {
        if (!window || window == besides || !window->isVisible() || m_known.contains(window) ||
            qobject_cast<QMenu*>(window) || window->windowType() == Qt::ToolTip ||
            window->windowType() == Qt::Desktop)
            continue;
        bool open = false;
        for (const QPointer<QWidget>& seen : m_openWindows)
            open = open || seen == window;
        if (!open)
            return window;
    }
    return nullptr;
}

void WindowProbe::answerMenu(QMenu* menu) {
    // No plan left means this menu is to be read: its visible entries are recorded and nothing is
    // chosen.
    if (m_plan.isEmpty()) {
        m_entries.clear();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            m_entries.append({plainText(action->text()), action->objectName(), action->isEnabled(),
                              action->menu() != nullptr});
        }
        // Closes the submenu and then the menus that led to it; the loop ends at a popup that is
        // not a menu, so a kept popup stays open.
        while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            open->close();
        return;
    }
    // One step for each call. With {Export, Export Current Frame} the first call opens the
    // submenu, and a later one finds it as the active popup and chooses the second entry.
    const QString text = m_plan.takeFirst();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        // If two entries have the same text, the last one is chosen.
        if (!action->isSeparator() && plainText(action->text()) == text)
            chosen = action;
    }
    if (!chosen || !chosen->isEnabled()) {
        fault(QStringLiteral("the menu entry \"%1\" is gone or off").arg(text));
        // The remaining steps belong to a submenu that will not open, and must not be applied to
        // another menu.
        m_plan.clear();
        while (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            open->close();
        return;
    }
    menu->setActiveAction(chosen);
    // Choosing may run a dialog's own event loop, and a timer does not fire
    // again inside its own handler: the key goes from a timer of its own, so
    // that the probe answers the dialog meanwhile.
    m_choicePending = true;
    // Right opens the submenu of the entry, Return triggers an entry without one.
    const Qt::Key key = chosen->menu() ? Qt::Key_Right : Qt::Key_Return;
    QTimer::singleShot(0, menu, [this, menu, key] {
        // Cleared before the key is sent, because keyClick() may not return until a dialog it
        // opened has closed, and ticks must answer that dialog meanwhile.
        m_choicePending = false;
        QTest::keyClick(menu, key);
    });
}

bool WindowProbe::isOnTop(QWidget* window) {
    std::vector<unsigned long> others;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        // Only windows actually shown on the screen are compared. The handle is tested first,
        // since winId() would otherwise create a native window for a widget without one.
        if (other != window && other->isVisible() && other->windowType() != Qt::ToolTip &&
            other->windowHandle() && other->windowHandle()->isExposed())
            others.push_back(other->winId());
    }
    return m_x.isAbove(window->winId(), others);
}

bool WindowProbe::onTopWithFocus(QWidget* window) {
    // The wait runs the event loop, in which the window may close and be deleted.
    const QPointer<QWidget> guarded(window);
    return QTest::qWaitFor(
        [this, guarded] {
            if (!guarded || !guarded->isVisible())
                return false;
            QWindow* handle = guarded->windowHandle();
            if (!handle || !handle->isExposed() || !isOnTop(guarded))
                return false;
            // A popup grabs the keyboard; the window manager activates the rest.
            if (guarded->windowType() == Qt::Popup)
                return QApplication::activePopupWidget() == guarded;
            return QGuiApplication::focusWindow() == handle &&
                   m_x.activeWindow() == guarded->winId();
        },
        5000);
}

void WindowProbe::handleWindow(QWidget* window) {
    const QPointer<QWidget> guarded(window);
    // Entered before any waiting, so a tick that runs meanwhile does not meet the window a second
    // time, and a command that acts from now on is noted.
    m_openWindows.append(guarded);
    // Taken now, as the window may be gone when a later fault needs its name.
    const QString name = describe(window);
    m_reached.append({m_opener, name});
    // A QDialog counts even when it is not modal, so it is answered with keys; other windows that
    // are not modal are just closed.
    const bool modal = window->isModal() || window->windowType() == Qt::Popup ||
                       qobject_cast<QDialog*>(window);
    if (!modal) {
        // A panel of its own: shown, and closed again as its opener left it.
        if (!QTest::qWaitForWindowExposed(window, 5000))
            fault(name + QStringLiteral(" never showed"));
        forceClose(window);
        m_openWindows.removeAll(guarded);
        return;
    }
    // A fault here does not end the handling: the window is still answered, so that the crawl can
    // go on.
    if (!onTopWithFocus(window)) {
        const QWindow* focus = QGuiApplication::focusWindow();
        fault(QStringLiteral("%1 is not on top with the keyboard focus (focus: %2; on top: %3; "
                             "active: %4)")
                  .arg(name, focus ? focus->title() : QStringLiteral("none"),
                       guarded && isOnTop(guarded) ? QStringLiteral("yes")
                                                                  : QStringLiteral("no"),
                       guarded && m_x.activeWindow() == guarded->winId()
                           ? QStringLiteral("yes")
                           : QStringLiteral("no")));
    }
    // Only the first popup is kept. It stays in the list of open windows, so it is not met again,
    // until closeKeptWindow() takes it out.
    if (m_keepFirst && !m_kept && guarded && guarded->windowType() == Qt::Popup) {
        m_kept = window;
        return;
    }
    answer(window);
    const bool closed = QTest::qWaitFor(
        [this, guarded] {
            if (!guarded || !guarded->isVisible())
                return true;
            // A window opened by the answer, such as a question whether to overwrite, has to be
            // handled before this one can close.
            if (QWidget* other = newWindow(guarded))
                handleWindow(other);
            return false;
        },
        5000);
    if (!closed) {
        fault(name + QStringLiteral(" took no key typed"));
        forceClose(guarded);
    }
    m_openWindows.removeAll(guarded);
}

void WindowProbe::answer(QWidget* window) {
    // True from the test's own function means the window is dealt with; false falls through to the
    // usual answers.
    if (m_customAnswer && m_customAnswer(window))
        return;
    if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        QString path = m_pickedFile;
        if (dialog->fileMode() == QFileDialog::Directory)
            path = m_pickedFolder;
        else if (dialog->acceptMode() == QFileDialog::AcceptSave) {
            // Named for the kind the dialog's filter offers first.
            const QRegularExpressionMatch suffix =
                QRegularExpression(QStringLiteral("\\*(\\.\\w+)"))
                    .match(dialog->selectedNameFilter());
            // A filter such as "PNG (*.png)" gives ".png", and so the first save is "saved-1.png";
            // without a match there is no suffix. The counter keeps later saves from meeting a
            // file written before.
            path = m_saveFolder + QStringLiteral("/saved-%1").arg(++m_saves) +
                   (suffix.hasMatch() ? suffix.captured(1) : QString());
        }
        // The field of Qt's own file dialog. The path is set directly, and only the Return that
        // accepts it comes as real input.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        typeKey(Qt::Key_Return);
        return;
    }
    // Return presses the default button of a message box, while Escape dismisses other dialogs and
    // popups without applying them.
    typeKey(qobject_cast<QMessageBox*>(window) ? Qt::Key_Return : Qt::Key_Escape);
}

void WindowProbe::forceClose(QWidget* window) {
    if (!window)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
    // A window can refuse to close or be rejected; hiding it keeps it from blocking what follows.
    // One that deletes itself on close does so later, from the event loop, so it can still be
    // asked here.
    if (window->isVisible())
        window->hide();
}

void WindowProbe::settle() {
    // Each pass lets the ticks answer what is open, and what a choice opens.
    const bool settled = QTest::qWaitFor(
        [this] {
            // qWaitFor() asks once before it runs any events, so without this a window still on
            // its way would be missed and the use taken as settled.
            QCoreApplication::processEvents();
            if (m_choicePending)
                return false;
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                answerMenu(menu);
                return false;
            }
            if (QWidget* window = newWindow()) {
                handleWindow(window);
                return false;
            }
            // Nothing is pending, open or new. A kept popup does not hold this up, since it is in
            // the list of open windows.
            return true;
        },
        30000);
    if (!settled)
        fault(QStringLiteral("what it opened was still open after 30 s"));
}

void WindowProbe::closeKeptWindow() {
    const QPointer<QWidget> kept = m_kept.data();
    // Cleared even if the popup has already closed, because handleWindow() keeps a new one only
    // while this is null.
    m_kept = nullptr;
    // Met again when it opens again, however it closed.
    m_openWindows.removeAll(kept);
    if (!kept || !kept->isVisible())
        return;
    typeKey(Qt::Key_Escape);
    if (!QTest::qWaitFor([kept] { return !kept || !kept->isVisible(); }, 5000)) {
        fault(describe(kept) + QStringLiteral(" took no Escape"));
        forceClose(kept);
    }
}

void WindowProbe::checkMainWindowTakesInput(QWidget* quietSpot) {
    // Both flags are set by the InputWatch when a press reaches the main window, so earlier input
    // has to be cleared first.
    m_mainClicked = false;
    m_mainKeyed = false;
    m_x.click(quietSpot->mapToGlobal(quietSpot->rect().center()));
    if (!QTest::qWaitFor([this] { return m_mainClicked; }, 1000)) {
        const QPoint at = quietSpot->mapToGlobal(quietSpot->rect().center());
        // Gathered only for the fault text: what lies under the pointer, and which popup or modal
        // window may still hold the input.
        QWidget* under = QApplication::widgetAt(at);
        fault(QStringLiteral("afterwards the main window took no click within a second "
                             "at %1,%2 on %3 (under the pointer: %4; popup: %5; modal: %6)")
                  .arg(at.x())
                  .arg(at.y())
                  .arg(QString::fromLatin1(quietSpot->metaObject()->className()),
                       under ? describe(under->window()) : QStringLiteral("nothing"),
                       describe(QApplication::activePopupWidget()),
                       describe(QApplication::activeModalWidget())) +
              QStringLiteral(" main %1,%2 %3x%4 visible %5 exposed %6 active %7")
                  .arg(m_main->x())
                  .arg(m_main->y())
                  .arg(m_main->width())
                  .arg(m_main->height())
                  .arg(m_main->isVisible())
                  .arg(m_main->windowHandle() && m_main->windowHandle()->isExposed())
                  .arg(m_x.activeWindow() == m_main->winId()));
    }
    // Shift alone types no text and normally triggers no shortcut, so the check changes nothing in
    // the window. It is made even if the click failed.
    m_x.typeKey(Qt::Key_Shift);
    if (!QTest::qWaitFor([this] { return m_mainKeyed; }, 1000))
        fault(QStringLiteral("afterwards the main window took no key within a second"));
}

void WindowProbe::click(const QPoint& global) {
    // Read before the input is sent, so that a release arriving early still counts as new.
    const int before = m_releases;
    m_x.click(global);
    awaitDelivery(before);
}

void WindowProbe::typeKey(Qt::Key key) {
    const int before = m_releases;
    m_x.typeKey(key);
    awaitDelivery(before);
}

void WindowProbe::awaitDelivery(int releasesBefore) {
    // A window that input is blocked from never gets it: the wait is short.
    // What the input opens meanwhile, before its delivery ends, is met here.
    (void)QTest::qWaitFor(
        [this, releasesBefore] {
            if (QWidget* window = newWindow())
                handleWindow(window);
            // More than before, not exactly one more: a window handled in this wait is sent input
            // too, and its releases raise the same count.
            return m_releases > releasesBefore;
        },
        2000);
}
