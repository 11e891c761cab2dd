#include "app/MainWindow.h"

#include "app/InkRouter.h"
#include "app/KeyRouting.h"
#include "app/TabletThrottleFilter.h"
#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "devices/DslrCamera.h"
#include "motion/MotionKeys.h"
#include "motion/MotionService.h"
#include "panels/Toolbar.h"
#include "stopmotion/StopMotionSession.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <chrono>

namespace {

constexpr Qt::KeyboardModifiers heldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isReturnKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

template <typename T> T* nearest(QObject* object) {
    for (; object; object = object->parent()) {
        if (auto* found = qobject_cast<T*>(object))
            return found;
    }
    return nullptr;
}

// An enabled button that has the keyboard: Space and Return press it.
QAbstractButton* focusedButton(QObject* receiver) {
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    return button && button->isEnabled() && button->hasFocus() ? button : nullptr;
}

// The workspace's own keys (the stop-motion keypad, the focus check's arrows)
// act only while the main window has the keyboard: in a dialog, or a popup
// over the window, a key is that window's.
bool holdsTheKeyboard(const QWidget* window) {
    return QApplication::activeWindow() == window && !QApplication::activePopupWidget();
}

// Triggers a command the stop-motion keypad names; a missing or disabled
// command leaves the key to the usual handling.
bool activateCommand(const char* id) {
    QAction* action = Commands::instance()->find(QString::fromLatin1(id));
    if (!action || !action->isEnabled())
        return false;
    action->activate(QAction::Trigger);
    return true;
}

} // namespace

bool insideKeySequenceEdit(QObject* object) {
    return nearest<QKeySequenceEdit>(object) != nullptr;
}

qint64 MainWindow::steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MainWindow::installInputFilters() {
    Viewer* canvas = m_viewer;
    auto* router =
        new InkRouter(canvas,
                      {[canvas](const PenSample& sample, Qt::KeyboardModifiers modifiers) {
                           canvas->handlePenSample(sample, modifiers);
                       },
                       [canvas] { canvas->nativePenLeft(); }},
                      this);
    // The eyedropper reads the canvas's own picture, not the screen's.
    glColorSampler() = [](QWidget* widget, const QPoint& local) {
        auto* viewer = qobject_cast<Viewer*>(widget);
        return viewer ? viewer->renderer.pickColorAt(local) : QColor();
    };
    PenInputBackend* backend = createPenInputBackend(router);
    if (backend && backend->start()) {
        router->setBackend(backend);
    } else {
        delete backend;
        // The canvas reads the tablet events; the throttle keeps their moves in step.
        qApp->installEventFilter(new TabletThrottleFilter(
            m_viewer, [this] { return m_clock(); }, this));
    }
    // The filter installed last runs first: the window notes a pen press
    // before the pen's backend takes it.
    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Most events are neither input nor state changes: one switch on the type
    // decides before any widget is looked at.
    bool consumed = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
        noteTemporaryToolUsed();
        break;
    case QEvent::MouseButtonRelease:
        if (m_temporaryPanReleasePending && QApplication::mouseButtons() == Qt::NoButton)
            endTemporaryPan();
        returnFocusAfterClick(watched);
        break;
    case QEvent::ApplicationStateChange:
        // Switching to another application never leaves the pan tool stuck.
        if (m_temporaryPanActive &&
            static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                Qt::ApplicationActive) {
            if (temporaryPanHeldLong())
                m_temporaryPanUsed = true;
            endTemporaryPan();
        }
        break;
    case QEvent::KeyPress:
        consumed = routeKeyPress(watched, static_cast<QKeyEvent*>(event));
        break;
    case QEvent::ShortcutOverride:
        consumed = routeShortcutOverride(watched, static_cast<QKeyEvent*>(event));
        break;
    case QEvent::KeyRelease:
        consumed = routeKeyRelease(watched, static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    if (consumed) {
        event->accept();
        return true;
    }
    return DirectorWindow::eventFilter(watched, event);
}

bool MainWindow::routeKeyPress(QObject* watched, QKeyEvent* key) {
    if (tryHandleMotionKey(key) || tryMoveFocusCheck(key) || tryHandleStopMotionKey(key))
        return true;
    if (!QApplication::activePopupWidget() && !isTextInputFocused(watched) &&
        !insideKeySequenceEdit(watched) && isPanToolKey(key->key(), key->modifiers())) {
        // Held down, the pan key pans; repeats change nothing.
        if (!key->isAutoRepeat()) {
            m_temporaryPanKey = key->key();
            if (!m_temporaryPanActive)
                beginTemporaryPan(key->key());
        }
        return true;
    }
    if (isReturnKey(key->key()) && !key->isAutoRepeat()) {
        if (QAbstractButton* button = focusedButton(watched)) {
            button->click();
            return true;
        }
    }
    return false;
}

bool MainWindow::routeShortcutOverride(QObject* watched, QKeyEvent* key) {
    if (tryHandleMotionKey(key) || tryMoveFocusCheck(key) || tryHandleStopMotionKey(key))
        return true;
    // The pan key never reaches the pan tool's own shortcut.
    if (!QApplication::activePopupWidget() && !isTextInputFocused(watched) &&
        !insideKeySequenceEdit(watched) && isPanToolKey(key->key(), key->modifiers()))
        return true;

    // Consuming the override hands the key to the focused widget as a plain
    // key press instead of firing an application shortcut.
    const int code = key->key();
    if (isReturnKey(code) && isTextInputFocused(watched))
        return true;
    if (isNavigationKey(code)) {
        QComboBox* combo = nearest<QComboBox>(watched);
        if (combo && combo->isEnabled() && (combo->hasFocus() || combo->view()->isVisible()))
            return true;
        QAbstractItemView* view = nearest<QAbstractItemView>(watched);
        if (view && view->isEnabled() && view->isVisible())
            return true;
    }
    if (focusedButton(watched) && (code == Qt::Key_Space || isReturnKey(code)))
        return true;
    auto* slider = qobject_cast<QAbstractSlider*>(watched);
    return slider && slider->isEnabled() && slider->hasFocus() && isNavigationKey(code);
}

bool MainWindow::routeKeyRelease(QObject* watched, QKeyEvent* key) {
    if (tryHandleMotionKey(key))
        return true;
    if (key->isAutoRepeat() || isTextInputFocused(watched))
        return false;
    if (isPanToolKey(key->key(), key->modifiers()) ||
        (m_temporaryPanActive && key->key() == m_temporaryPanKey)) {
        endTemporaryPan();
        return true;
    }
    return false;
}

bool MainWindow::tryHandleMotionKey(QKeyEvent* event) {
    if (!event)
        return false;
    const bool release = event->type() == QEvent::KeyRelease;
    if (!release && (isTextInputFocused(nullptr) || (event->modifiers() & heldModifiers)))
        return false;
    MotionService& motion = Hub::instance()->motion();
    const int key = event->key();
    // A held key always gets its release, whatever got in the way meanwhile.
    if (!motion.isMotionKey(key) && !(release && MotionKeys::instance().isHeld(key)))
        return false;
    if (event->type() == QEvent::ShortcutOverride || event->isAutoRepeat())
        return true;
    motion.setMotionKeyHeld(key, !release);
    return true;
}

bool MainWindow::tryMoveFocusCheck(QKeyEvent* key) {
    if (m_workspaceMode != 1 || !holdsTheKeyboard(this) || isTextInputFocused(nullptr))
        return false;
    int dx = 0;
    int dy = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        dx = -10;
        break;
    case Qt::Key_Right:
        dx = 10;
        break;
    case Qt::Key_Up:
        dy = -10;
        break;
    case Qt::Key_Down:
        dy = 10;
        break;
    default:
        return false;
    }
    DslrCamera* camera = StopMotionSession::instance()->dslrCamera();
    if (!camera->isSessionOpen() ||
        !(camera->isPickingFocusPoint() || camera->isZoomedForFocusCheck()))
        return false;
    if (key->type() == QEvent::KeyPress)
        camera->moveFocusCheckLocation(dx, dy);
    return true;
}

bool MainWindow::tryHandleStopMotionKey(QKeyEvent* event) {
    if (m_workspaceMode != 1 || !holdsTheKeyboard(this) || event->isAutoRepeat() ||
        isTextInputFocused(nullptr) || (event->modifiers() & heldModifiers))
        return false;
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // The full stop belongs to the keypad; typed on the main keys it keeps
    // its ordinary meaning.
    if (key == Qt::Key_Period && !keypad)
        return false;
    const bool buttonFocused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());

    double opacityStep = 0.0;
    const char* command = nullptr;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        opacityStep = 0.05;
        break;
    case Qt::Key_Minus:
        opacityStep = -0.05;
        break;
    case Qt::Key_Period:
        command = "stopmotion_high_quality";
        break;
    case Qt::Key_Slash:
        command = "mute";
        break;
    case Qt::Key_0:
        command = "play";
        break;
    case Qt::Key_1:
        command = "prev_frame";
        break;
    case Qt::Key_2:
        command = "next_frame";
        break;
    case Qt::Key_3:
        command = "stopmotion_go_live";
        break;
    case Qt::Key_6:
        command = "short_play";
        break;
    case Qt::Key_7:
        command = "stopmotion_delete_last_capture";
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button keeps Return for its own click.
        if (buttonFocused)
            return false;
        command = "stopmotion_capture";
        break;
    default:
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    if (!command) {
        StopMotionSession::instance()->nudgeLineUpOpacity(opacityStep);
        return true;
    }
    return activateCommand(command);
}

void MainWindow::returnFocusAfterClick(QObject* receiver) {
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (!button || !button->isEnabled() || nearest<Toolbar>(button) || button->window() != this ||
        !isAncestorOf(button))
        return;
    // Deferred, so the button finishes its release (and may open a popup) first.
    QTimer::singleShot(0, this, [this, guarded = QPointer<QAbstractButton>(button)] {
        if (!guarded || guarded->isDown() || QApplication::activePopupWidget())
            return;
        if (m_viewer && m_viewer->isVisible() && m_viewer->isEnabled())
            m_viewer->setFocus(Qt::MouseFocusReason);
        else
            setFocus(Qt::MouseFocusReason);
    });
}
