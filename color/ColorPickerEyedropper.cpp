// The picker's eyedropper (a colour from anywhere in the program) and the
// inline editing of a palette swatch.
#include "color/ColorPickerPopup.h"

#include "color/ColorEditWidgets.h"
#include "color/ColorPaletteStore.h"
#include "color/PalettePanelWidget.h"
#include "color/ScreenColorPick.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

namespace {

// The picker whose pick runs; empty once that picker is gone.
QPointer<ColorPickerPopup>& activeEyedropperPicker() {
    static QPointer<ColorPickerPopup> picker;
    return picker;
}

// The events a running pick keeps from the rest of the program, so that buttons under the cursor
// neither press nor light up. Painting, timers and the like are not listed and go on as usual.
bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

// grab() renders the widget instead of reading the screen, so windows lying over it do not show in
// the result. The colour is invalid when nothing could be grabbed or the pixel is nearly
// transparent.
QColor grabPixel(QWidget* widget, const QPoint& local) {
    const QPixmap pixel = widget->grab(QRect(local, QSize(1, 1)));
    if (pixel.isNull())
        return QColor();
    return ColorPickerPopup::normalizedSample(pixel.toImage().pixelColor(0, 0));
}

// Tries three sources in turn: the registered sampler, a grab of the widget and the framebuffer.
// An invalid colour means that none gave one, or that the point lies outside the visible widget.
QColor sampleGl(QWidget* widget, const QPoint& global) {
    const QPoint local = widget->mapFromGlobal(global);
    if (!widget->isVisible() || !widget->rect().contains(local))
        return QColor();
    if (const GlColorSampler& sampler = glColorSampler()) {
        const QColor picked = sampler(widget, local);
        // A valid pick ends the search here, even when normalizedSample then turns it down as too
        // transparent.
        if (picked.isValid())
            return ColorPickerPopup::normalizedSample(picked);
    }
    const QColor grabbed = grabPixel(widget, local);
    if (grabbed.isValid())
        return grabbed;
    auto* gl = qobject_cast<QOpenGLWidget*>(widget);
    if (!gl)
        return QColor();
    const QImage frame = gl->grabFramebuffer();
    if (frame.isNull())
        return QColor();
    // The framebuffer is in device pixels, the position in logical ones: an 800 wide widget with a
    // 1600 wide frame gives scale 2, so x = 100 reads column 200. The clamps keep rounding inside
    // the image.
    const double scale = std::max(1.0, double(frame.width()) / std::max(1, widget->width()));
    const int x = std::clamp(int(std::lround(local.x() * scale)), 0, frame.width() - 1);
    const int y = std::clamp(int(std::lround(local.y() * scale)), 0, frame.height() - 1);
    return ColorPickerPopup::normalizedSample(frame.pixelColor(x, y));
}

QColor sampleWidget(QWidget* widget, const QPoint& global) {
    const QPoint local = widget->mapFromGlobal(global);
    if (!widget->isVisible() || !widget->rect().contains(local))
        return QColor();
    if (qobject_cast<QOpenGLWidget*>(widget))
        return sampleGl(widget, global);
    // Starts at the deepest child under the point and climbs towards the widget, looking for an
    // OpenGL view, which is sampled in its own way.
    for (QWidget* at = widget->childAt(local); at && at != widget; at = at->parentWidget()) {
        if (qobject_cast<QOpenGLWidget*>(at)) {
            const QColor picked = sampleGl(at, global);
            if (picked.isValid())
                return picked;
            // Only the nearest OpenGL view is tried; if it gives nothing, the grab of the whole
            // widget below decides.
            break;
        }
    }
    return grabPixel(widget, local);
}

} // namespace

// Hands out a reference to the one function shared by the process; assigning through it installs a
// sampler. While it is empty, sampleGl goes straight to grabbing.
GlColorSampler& glColorSampler() {
    static GlColorSampler sampler;
    return sampler;
}

// The result is either invalid or fully opaque, so callers need to test only isValid(). Alpha of 8
// or less counts as nothing there, which lets them try another source.
QColor ColorPickerPopup::normalizedSample(const QColor& pixel) {
    if (!pixel.isValid() || pixel.alpha() <= 8)
        return QColor();
    QColor color = pixel;
    if (pixel.alpha() < 255) {
        // Divides the channels by alpha and caps them at 1: red 0.25 at alpha 0.5 becomes 0.5.
        const double alpha = pixel.alphaF();
        if (alpha > 0.00001)
            color.setRgbF(std::min(1.0f, float(pixel.redF() / alpha)),
                          std::min(1.0f, float(pixel.greenF() / alpha)),
                          std::min(1.0f, float(pixel.blueF() / alpha)));
    }
    color.setAlpha(255);
    return color;
}

QColor ColorPickerPopup::sampleScreenColor(const QPoint& global) const {
    auto* self = const_cast<ColorPickerPopup*>(this);
    // The picker is asked first because beginPick makes it transparent for mouse events, and
    // widgetAt() looks through such a window to what lies behind it.
    if (isVisible() && frameGeometry().contains(global)) {
        const QColor own = sampleWidget(self, global);
        if (own.isValid())
            return own;
    }
    if (QWidget* at = QApplication::widgetAt(global)) {
        // A widget that is an OpenGL view, or sits inside one, is sampled through that view, and
        // its answer is final even if invalid.
        for (QWidget* w = at; w; w = w->parentWidget())
            if (qobject_cast<QOpenGLWidget*>(w))
                return sampleGl(w, global);
        // Sampled through its window, so that a see-through child is drawn over what its parents
        // paint there.
        return sampleWidget(at->window() ? at->window() : at, global);
    }
    // Reached when widgetAt() finds nothing. Visible windows are then tried by their frames; with
    // no match the colour is invalid and the pick changes nothing.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || !top->isVisible() || !top->frameGeometry().contains(global))
            continue;
        const QColor picked = sampleWidget(top, global);
        if (picked.isValid())
            return picked;
    }
    return QColor();
}

void ColorPickerPopup::beginPick(bool detached) {
    // A second start must not go on: it would overwrite the paint saved for a cancel and push a
    // second override cursor, while stopEyeDropper pops just one.
    if (m_eyedropperActive)
        return;
    build();
    m_eyedropperActive = true;
    m_eyedropperPressed = false;
    m_eyedropperCommits = false;
    m_eyedropperDetached = detached;
    activeEyedropperPicker() = this;
    m_savedPosition = frameGeometry().topLeft();
    // The whole paint comes back on a cancel, texture included.
    m_savedPickPaint = m_paint;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // A filter on the application object sees events before their receivers do, so the click that
    // picks a colour does not also press the button beneath it.
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::CrossCursor);
}

void ColorPickerPopup::startEyeDropper() {
    beginPick(false);
}

// Detached means that the end of the pick leaves the picker's window as it is, neither shown nor
// raised.
void ColorPickerPopup::startDetachedEyeDropper() {
    beginPick(true);
}

void ColorPickerPopup::stopEyeDropper(bool commit) {
    if (!m_eyedropperActive)
        return;
    // Copied because the flags are reset before the window is dealt with. Resetting them first
    // also makes a further call during the teardown return at once.
    const bool detached = m_eyedropperDetached;
    m_eyedropperActive = false;
    m_eyedropperPressed = false;
    m_eyedropperCommits = false;
    m_eyedropperDetached = false;
    // Another picker may have started a pick since; its entry must stay.
    if (activeEyedropperPicker() == this)
        activeEyedropperPicker() = nullptr;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // A commit needs no work on the paint, as applyPickedColor has already written the colour on
    // the press.
    if (!commit)
        setFillPaint(m_savedPickPaint);
    if (detached)
        return;
    // A picker hidden by now comes back where it stood when the pick began, moved onto the screen
    // if needed.
    if (!isVisible()) {
        refreshTitle();
        refreshLayout();
        move(screenClampedPosition(m_savedPosition));
        show();
    }
    raise();
    activateWindow();
}

void ColorPickerPopup::applyPickedColor(const QPoint& global) {
    QColor picked = sampleScreenColor(global);
    if (!picked.isValid())
        return;
    const auto& stops = m_paint.paint.stops;
    // Samples are opaque, so the stop's own alpha is carried over: picking #3366CC for a stop with
    // alpha 128 gives #3366CC80.
    if (!stops.empty())
        picked.setAlpha(
            stops[std::size_t(std::clamp(m_selectedStop, 0, int(stops.size()) - 1))].color.alpha());
    setStopColor(m_selectedStop, picked, true);
}

// Button 1 takes the colour, button 2 cancels. With awaitRelease the pick goes on until the button
// comes up, so that the release is swallowed too; otherwise it ends right here. Further presses in
// between are consumed without effect.
bool ColorPickerPopup::pickPress(const QPoint& global, int button, bool awaitRelease) {
    if (m_eyedropperPressed)
        return true;
    if (button == 1) {
        applyPickedColor(global);
        if (awaitRelease) {
            m_eyedropperPressed = true;
            m_eyedropperCommits = true;
        } else {
            stopEyeDropper(true);
        }
    } else if (button == 2) {
        if (awaitRelease) {
            m_eyedropperPressed = true;
            m_eyedropperCommits = false;
        } else {
            stopEyeDropper(false);
        }
    }
    return true;
}

bool ColorPickerPopup::eventFilter(QObject* watched, QEvent* event) {
    if (m_eyedropperActive && filterPickEvent(event))
        return true;
    return QFrame::eventFilter(watched, event);
}

bool ColorPickerPopup::filterPickEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    const bool escape =
        type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    // After the press only its end matters: a release or Escape finishes the pick with the outcome
    // the press chose.
    if (m_eyedropperPressed) {
        if (type == QEvent::MouseButtonRelease || type == QEvent::TabletRelease || escape) {
            stopEyeDropper(m_eyedropperCommits);
            return true;
        }
        return isInputEvent(type);
    }
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::LeftButton)
            pickPress(global, 1, true);
        else if (mouse->button() == Qt::RightButton)
            pickPress(global, 2, true);
        // Other mouse buttons are swallowed as well, but the pick goes on.
        return true;
    }
    if (type == QEvent::TabletPress) {
        auto* tablet = static_cast<QTabletEvent*>(event);
        // A pen press that is not the right button counts as the left one.
        const int button = tablet->button() == Qt::RightButton ? 2 : 1;
        pickPress(tablet->globalPosition().toPoint(), button, true);
        return true;
    }
    if (escape) {
        stopEyeDropper(false);
        return true;
    }
    return isInputEvent(type);
}

// For pen presses that reach the program outside the event filter; the pick ends on the press,
// without waiting for a release. True means a pick is running and the press is used up, even for a
// button it ignores.
bool ColorPickerPopup::eyedropperPenPress(const QPoint& global, int button) {
    ColorPickerPopup* picker = activeEyedropperPicker();
    if (!picker || !picker->m_eyedropperActive)
        return false;
    if (!picker->m_eyedropperPressed && (button == 1 || button == 2))
        picker->pickPress(global, button, false);
    return true;
}

void ColorPickerPopup::closePickersOutside(const QPoint& global) {
    // Looks at windows only. Pickers that are embedded, pinned, held open, in the middle of a pick
    // or under the point stay open.
    for (QWidget* top : QApplication::allWidgets()) {
        auto* picker = qobject_cast<ColorPickerPopup*>(top);
        if (!picker || !picker->isWindow() || !picker->isVisible() ||
            picker->m_construction.embedded || picker->m_eyedropperActive ||
            picker->m_closeHolds > 0 || picker->m_pinned ||
            picker->frameGeometry().contains(global))
            continue;
        // The parent chain runs across window borders, so a click in a dialog or menu owned by the
        // picker counts as a click inside it.
        const auto reaches = [picker](QWidget* from) {
            for (QWidget* w = from; w; w = w->parentWidget())
                if (w == picker)
                    return true;
            return false;
        };
        if (reaches(QApplication::widgetAt(global)))
            continue;
        // Covers a popup of the picker that contains the point although widgetAt() did not lead to
        // it, such as an open list of a combo box.
        QWidget* popup = QApplication::activePopupWidget();
        if (popup && popup != picker && popup->isVisible() &&
            popup->frameGeometry().contains(global) && reaches(popup))
            continue;
        picker->closePopup();
    }
}

void closePopupsOutside(const QPointF& global) {
    const QPoint at = global.toPoint();
    // The active popup is closed unless the widget under the point belongs to it; the pickers are
    // judged after that, against the popups still open.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        bool inPopup = false;
        for (QWidget* w = QApplication::widgetAt(at); w && !inPopup; w = w->parentWidget())
            inPopup = w == popup;
        if (!inPopup)
            popup->close();
    }
    ColorPickerPopup::closePickersOutside(at);
}

// ---- Inline swatch editing -----------------------------------------------------------------

void ColorPickerPopup::beginInlineSwatchEdit(const QString& paletteId, const QString& swatchId) {
    // A picker that is itself a swatch editor does not start an edit within an edit.
    if (m_construction.swatchEditor || !m_palettePanel)
        return;
    const ColorPalette* palette = nullptr;
    // The project's palette is not in the store; this id leads to it through projectPaletteAccess,
    // which may be null.
    if (paletteId == QLatin1String("project")) {
        if (ProjectPaletteAccess* access = projectPaletteAccess())
            palette = &access->projectPalette();
    } else {
        palette = ColorPaletteStore::instance().findPalette(paletteId);
    }
    const ColorSwatch* swatch = palette ? findSwatch(swatchId, *palette) : nullptr;
    if (!swatch)
        return;
    // Copied before endInlineSwatchEdit, which can emit a paint change; listeners might alter the
    // palette and leave the swatch pointer dangling.
    const GradientData paint = swatch->paint;
    const QString name = swatch->name;
    // An edit still open is reverted first. Otherwise its paint and its switched-off liveUpdates
    // would be saved below as the state to return to.
    endInlineSwatchEdit(true);
    m_inlineEditActive = true;
    m_editPaletteId = paletteId;
    m_editSwatchId = swatchId;
    m_editSwatchName = name;
    m_savedPaint = m_paint;
    m_savedPaint.normalizeMode();
    m_savedLiveUpdates = liveUpdates;
    liveUpdates = false;
    applyPalettePaint(paint);
    syncInlineEditUi();
    m_palettePanel->setInlineEditActive(true);
}

void ColorPickerPopup::commitInlineSwatchEdit() {
    if (!m_inlineEditActive || !m_palettePanel)
        return;
    GradientData paint = m_paint.paint;
    paint.normalize();
    // Local copies, because the members are cleared before the panel gets the edit. The editing
    // state is over and the panel enabled again by the time applyInlineSwatchEdit runs. Unlike a
    // cancel, this does not put m_savedPaint back.
    const QString paletteId = m_editPaletteId;
    const QString swatchId = m_editSwatchId;
    const QString name = m_editSwatchName;
    m_inlineEditActive = false;
    liveUpdates = m_savedLiveUpdates;
    m_editPaletteId.clear();
    m_editSwatchId.clear();
    m_editSwatchName.clear();
    syncInlineEditUi();
    m_palettePanel->setInlineEditActive(false);
    m_palettePanel->applyInlineSwatchEdit(paletteId, swatchId, paint, name);
}

void ColorPickerPopup::cancelInlineSwatchEdit() {
    endInlineSwatchEdit(true);
}

// Without an open edit this does nothing, so callers need not check. With revert the picker gets
// back the paint it had before the edit.
void ColorPickerPopup::endInlineSwatchEdit(bool revert) {
    if (!m_inlineEditActive)
        return;
    // Restored before the revert, because the saved setting, not the one used during the edit,
    // decides whether the returned paint is reported.
    liveUpdates = m_savedLiveUpdates;
    m_inlineEditActive = false;
    if (revert) {
        setFillPaint(m_savedPaint);
        if (liveUpdates)
            emitPaintChanged(false);
    }
    m_editPaletteId.clear();
    m_editSwatchId.clear();
    m_editSwatchName.clear();
    syncInlineEditUi();
    if (m_palettePanel)
        m_palettePanel->setInlineEditActive(false);
}

void ColorPickerPopup::syncInlineEditUi() {
    if (!m_title)
        return;
    // Most pickers never edit a swatch inline: the bar is made for the first edit.
    if (m_inlineEditActive && !m_inlineBar)
        buildInlineEditBar();
    if (m_inlineBar) {
        m_inlineBar->setVisible(m_inlineEditActive);
        // The height goes to 0 along with hiding, and refreshLayout at the end fits the picker to
        // the change.
        m_inlineBar->setFixedHeight(m_inlineEditActive ? 34 : 0);
    }
    m_title->setText(m_inlineEditActive ? tr("Color — Editing") : tr("Color"));
    // Setting a sheet, even the same empty one, restyles the widget.
    const auto restyle = [](QWidget* widget, const QString& sheet) {
        if (widget->styleSheet() != sheet)
            widget->setStyleSheet(sheet);
    };
    restyle(m_title, m_inlineEditActive ? QStringLiteral("color: #9fdaff;") : QString());
    const QString frame = m_inlineEditActive
                              ? QStringLiteral("border: 2px solid #a86add; border-radius: 4px;")
                              : QString();
    restyle(m_square, frame);
    restyle(m_hue, frame);
    // Disabled during an edit, so that clicks on its swatches cannot replace the paint being
    // edited.
    if (m_palettePanel)
        m_palettePanel->setEnabled(!m_inlineEditActive);
    refreshLayout();
}
