// What the mouse does in the layer panel, and its two inline editors.
#include "timeline/ATLayerPanel.h"

#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "sound/SoundService.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QIntValidator>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Sound volume runs from 0 to 120, not to 100. volumeAt spreads this range over the slider track,
// and the relative drag in mouseMoveEvent clamps to the same limit.
constexpr int maxVolume = 120;
const QString editorStyle =
    QStringLiteral("QLineEdit { background: #3a3a3a; color: #d0d0d0; border: 1px solid #5a7ab0; "
                   "border-radius: 2px; padding: 0px 2px; }");

// Holds the one runner shared by the panels. It is created on first use and returned by reference,
// so setColorDialogRunner can assign into it.
ATLayerPanel::ColorDialogRunner& colorDialogRunner() {
    static ATLayerPanel::ColorDialogRunner runner = [](const QColor& initial, QWidget* parent,
                                                       const QString& title) {
        return QColorDialog::getColor(initial, parent, title);
    };
    return runner;
}

// The layer the row stands for: an effect row's own layer, none for the scene's.
int rowLayer(const TimelineRow& row) {
    // Effect rows carry their layer inside fxRow. The -1 for scene effects makes callers treat the
    // row as belonging to no layer, so it is not drawn or hit as the current one.
    if (row.kind == TimelineRowKind::Fx || row.kind == TimelineRowKind::FxProperty)
        return row.fxRow.owner == FxRowOwner::Scene ? -1 : row.fxRow.layer;
    return row.layer;
}

} // namespace

ATLayerPanel::~ATLayerPanel() {
    // The editor is created without a parent, so no parent widget deletes it. The QPointer is null
    // when no editor is open or it is already gone, and deleting null does nothing.
    delete m_editor;
}

void ATLayerPanel::setColorDialogRunner(ColorDialogRunner runner) {
    colorDialogRunner() = std::move(runner);
}

int ATLayerPanel::rowAt(int y) const {
    // Integer division rounds toward zero, so a y slightly above the first row would give row 0.
    // The separate test for a negative sum turns that into -1, as for a y below the last row.
    const int row = (y + scrollY) / timelineRowHeight;
    return y + scrollY < 0 || row >= timelineRowCount(timeline) ? -1 : row;
}

QRect ATLayerPanel::sliderTrack(int row) const {
    // Rows of the current layer start two pixels further right, yet both tracks end at the same
    // place. With W = 200 the track is 31 + 135 = 166 or 29 + 137 = 166, which leaves room for the
    // number that starts at W - 30. The minimum of 16 keeps a narrow panel from giving an empty
    // track.
    const int W = width();
    const int y = timelineRowHeight * row - scrollY;
    const TimelineRow timelineRow = timelineRowAt(row, timeline);
    const bool current =
        rowLayer(timelineRow) >= 0 && rowLayer(timelineRow) == Hub::instance()->currentLayer;
    return current ? QRect(31, y + 12, std::max(16, W - 65), 4)
                   : QRect(29, y + 12, std::max(16, W - 63), 4);
}

int ATLayerPanel::sliderValueAt(int row, int x) const {
    const QRect track = sliderTrack(row);
    if (track.width() <= 1)
        return 0;
    // For a track at x 29 that is 137 wide, a mouse x of 97 gives 68 / 137 * 100 = 49.6, so 50.
    // The clamp lets a drag run past either end and stay at 0 or 100.
    return std::clamp(int(std::lround(double(x - track.x()) / track.width() * 100.0)), 0, 100);
}

int ATLayerPanel::volumeAt(int row, int x) const {
    const QRect track = sliderTrack(row);
    if (track.width() <= 0)
        return 0;
    // The same 68 pixels on a track 137 wide give 68 * 120 / 137 = 59.6, so a volume of 60.
    return std::clamp(int(std::lround(double(x - track.x()) * maxVolume / track.width())), 0,
                      maxVolume);
}

int ATLayerPanel::opacityRowOfLayer(int layer) const {
    // Display indices shift when rows above expand or collapse, so the slider drag calls this on
    // each move instead of keeping an index.
    const int rows = timelineRowCount(timeline);
    for (int r = 0; r < rows; ++r) {
        const TimelineRow row = timelineRowAt(r, timeline);
        if (row.kind == TimelineRowKind::LayerOpacity && row.layer == layer)
            return r;
    }
    return -1;
}

void ATLayerPanel::activateLayer(int layer) {
    Hub& hub = *Hub::instance();
    // A hidden layer is not made current here. A press on its opacity slider or number still
    // starts the drag, because the caller goes on after this returns.
    if (!hub.isValidLayer(layer) || layer == hub.currentLayer ||
        !hub.layerCommands().getLayerVisible(layer))
        return;
    hub.layerCommands().switchToLayer(layer);
    emit activeLayerChanged();
}

void ATLayerPanel::grabOnce() {
    // The flag pairs one grabMouse with one releaseMouse in endOpacityDrag. While the grab lasts,
    // moves and the release reach the panel even outside its bounds.
    if (!m_mouseGrabbed) {
        grabMouse();
        m_mouseGrabbed = true;
    }
}

// Tries the small targets first and returns at the first hit, then falls back to what a press on
// the rest of the row means for its kind. The order matters: the arrow, lock, colour strip and eye
// lie on the layer row, whose fallback selects the layer and prepares a drag.
void ATLayerPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int r = rowAt(point.y());
    if (r < 0)
        return;
    Hub& hub = *Hub::instance();
    const TimelineRow row = timelineRowAt(r, timeline);
    const int W = width();
    const int y = timelineRowHeight * r - scrollY;
    const bool current = rowLayer(row) >= 0 && rowLayer(row) == hub.currentLayer;
    // Hit areas are measured from the right edge. With W = 200 the eye covers x 174 to 191, the
    // lock 156 to 169 and the collapsed opacity 134 to 153. The value area shares pixels with the
    // eye but is used on other row kinds. mouseDoubleClickEvent repeats some of these numbers, so
    // change them together.
    const QRect eyeRect(W - 26, y + 7, 18, 14);
    const QRect lockRect(W - 44, y + 7, 14, 14);
    const QRect opacityRect(W - 66, y + 7, 20, 14);
    const QRect valueRect(W - 30, y, 22, timelineRowHeight);
    const int textLeft = row.kind == TimelineRowKind::Wind || rowLayer(row) < 0 ? 30
                         : current                                              ? 31
                                                                                : 29;

    // 1. Expander arrows.
    QRect arrow;
    if (row.kind == TimelineRowKind::Layer)
        arrow = QRect(current ? 7 : 5, y + 9, 10, 10);
    else if (row.kind == TimelineRowKind::SceneTrack &&
             (row.sceneTrack == SceneTrack::Fx || row.sceneTrack == SceneTrack::Sound))
        arrow = QRect(8, y + 9, 10, 10);
    else if (row.kind == TimelineRowKind::Fx && !row.fxRow.properties.isEmpty())
        arrow = QRect(textLeft, y + 9, 10, 10);
    // A row without an expander leaves the rectangle empty, and an empty rectangle contains no
    // point, so such rows fall through to the tests below.
    if (arrow.contains(point)) {
        if (row.kind == TimelineRowKind::Layer)
            timeline->setLayerExpanded(row.layer, !isExpandedLayer(timeline, row.layer));
        else if (row.kind == TimelineRowKind::Fx)
            timeline->setFxRowExpanded(row.fxRow.expansionKey(),
                                       !timeline->isFxRowExpanded(row.fxRow.expansionKey()));
        else if (row.sceneTrack == SceneTrack::Fx)
            timeline->setSceneFxExpanded(!timeline->sceneFxExpanded());
        else
            timeline->setSoundExpanded(!timeline->soundExpanded());
        update();
        return;
    }
    if (row.kind == TimelineRowKind::Layer) {
        // 2. The collapsed layer's opacity number opens its opacity row.
        if (!isExpandedLayer(timeline, row.layer) && layerOpacityPercent(row.layer) < 100 &&
            opacityRect.contains(point)) {
            // The return comes before the drag setup, so this click opens the opacity row without
            // selecting the layer.
            timeline->setLayerExpanded(row.layer, true);
            update();
            return;
        }
        if (lockRect.contains(point)) {
            pressLock(row.layer);
            return;
        }
        // The colour strip is x 0 to 6 over the full row height. A non-current layer's arrow
        // begins at x 5 and was tested earlier, so at the arrow's height the pixels 5 and 6 expand
        // the layer instead.
        if (point.x() <= 6) {
            pressColour(row.layer);
            return;
        }
    }
    if ((row.kind == TimelineRowKind::Layer || row.kind == TimelineRowKind::SceneTrack) &&
        eyeRect.contains(point)) {
        pressEye(r, row);
        return;
    }
    const QRect track = sliderTrack(r);
    // Only x is compared, so a press at any height of the row takes hold of the thin track. On a
    // panel of normal width the track ends at W - 35 and the number starts at W - 30, so the two
    // do not compete.
    const bool inSliderBand = point.x() >= track.left() && point.x() <= track.right();
    switch (row.kind) {
    case TimelineRowKind::Fx:
    case TimelineRowKind::FxProperty:
        // Effect rows of the scene have no layer to switch to, so a press on them does nothing
        // here.
        if (rowLayer(row) >= 0) {
            hub.layerCommands().switchToLayer(rowLayer(row));
            update();
            emit activeLayerChanged();
        }
        return;
    case TimelineRowKind::LayerOpacity: {
        const int layer = row.layer;
        if (inSliderBand) {
            activateLayer(layer);
            m_opacityDragLayer = layer;
            // A press on the track already sets a value, so the drag counts as moved from the
            // start and endOpacityDrag will record it. The true passed below marks a value from a
            // running drag; the end of the drag sends false.
            m_sliderDrag = m_opacityMoved = true;
            grabOnce();
            hub.effects().layerFxOpacitySet(layer, sliderValueAt(r, point.x()) / 100.0, true);
            update();
        } else if (valueRect.contains(point)) {
            activateLayer(layer);
            m_opacityDragLayer = layer;
            // A drag on the number works from the percent and the x at the press. Nothing is
            // written yet, so a plain click, or the first click of a double click that opens the
            // editor, leaves the opacity alone.
            m_opacityDragStart = layerOpacityPercent(layer);
            m_opacityPressX = point.x();
            m_valueDrag = true;
            m_sliderDrag = m_opacityMoved = false;
            grabOnce();
        } else {
            hub.layerCommands().switchToLayer(layer);
            update();
            emit activeLayerChanged();
        }
        return;
    }
    case TimelineRowKind::Layer:
        // This only prepares a layer drag. m_dragging stays false until mouseMoveEvent sees enough
        // vertical movement, so a simple click just selects the layer.
        m_dragRow = r;
        m_dragLayer = row.layer;
        m_pressPos = point;
        m_dragging = false;
        m_dropPosition = -1;
        hub.layerCommands().switchToLayer(row.layer);
        update();
        emit activeLayerChanged();
        return;
    case TimelineRowKind::SoundClip: {
        hub.timelineCells().selectSoundClip(row.soundClipId);
        // The clip is looked up by id and can be missing, in which case the row is selected but no
        // volume drag starts.
        const SoundClip* clip = hub.sound().soundClipById(row.soundClipId);
        if (clip && (inSliderBand || valueRect.contains(point))) {
            m_volumeDragClip = row.soundClipId;
            m_volumeDragRow = r;
            // The number drags relatively, as the opacity number does.
            m_volumeFromValue = !inSliderBand;
            m_volumeDragStart = clip->volume;
            m_volumePressX = point.x();
            // A press on the track sets the volume at once, while a press on the number waits for
            // a move.
            if (inSliderBand)
                hub.sound().setSoundClipVolume(m_volumeDragClip, volumeAt(r, point.x()), true);
        }
        update();
        return;
    }
    case TimelineRowKind::SceneTrack:
    case TimelineRowKind::Wind:
    case TimelineRowKind::None:
        return;
    }
}

void ATLayerPanel::pressLock(int layer) {
    Hub& hub = *Hub::instance();
    if (!hub.isValidLayer(layer))
        return;
    Layer& target = hub.layers[std::size_t(layer)];
    target.locked = !target.locked;
    // Locking a layer other than the current one leaves the selection as it is; so does unlocking.
    if (target.locked && layer == hub.currentLayer) {
        // Nothing stays selected on a layer that can no longer be edited.
        hub.selection().selectedFigureIds.clear();
        hub.selection().selectedSegmentPairs.clear();
        hub.canvasInput().clearDrawingStrokeEditTarget();
        hub.canvasInput().clearDrawingStrokeEditAnchor();
    }
    hub.markModified();
    update();
}

void ATLayerPanel::pressColour(int layer) {
    Hub& hub = *Hub::instance();
    const QColor initial =
        hub.isValidLayer(layer) ? hub.layers[std::size_t(layer)].color : QColor(Qt::white);
    const QColor chosen = colorDialogRunner()(initial, this, tr("Layer Color"));
    // The index is checked again because a modal dialog runs its own event loop, and the layers
    // can change while it is open. A cancelled dialog returns an invalid colour and leaves the
    // layer untouched.
    if (!chosen.isValid() || !hub.isValidLayer(layer))
        return;
    hub.layerCommands().setLayerColor(layer, chosen);
    update();
}

void ATLayerPanel::pressEye(int row, const TimelineRow& timelineRow) {
    Hub& hub = *Hub::instance();
    LayerService& layers = hub.layerCommands();
    if (timelineRow.kind == TimelineRowKind::Layer) {
        layers.toggleLayerVisibility(timelineRow.layer);
        update();
        // The signal carries the state read back after the toggle, so listeners get what the layer
        // service holds and not an assumed flip.
        emit visibilityToggled(row, layers.getLayerVisible(timelineRow.layer));
        return;
    }
    bool shown = false;
    switch (timelineRow.sceneTrack) {
    case SceneTrack::Camera:
        shown = !layers.cameraShown;
        layers.showCamera(shown);
        break;
    case SceneTrack::Background:
        shown = !layers.backgroundShown;
        layers.showBackground(shown);
        break;
    case SceneTrack::Fx:
        shown = !hub.display().showSceneFx;
        layers.showFx(shown);
        break;
    case SceneTrack::Sound:
        // Sound is switched through the shared mute action rather than a flag kept here. The state
        // is read after the trigger, and without a main window the sound is reported as on.
        if (QAction* mute = Commands::instance()->find(QStringLiteral("mute")))
            mute->trigger();
        shown = !hub.mainWindow || hub.mainWindow->isSoundOn();
        break;
    case SceneTrack::None:
        return;
    }
    update();
    emit visibilityToggled(row, shown);
}

// Serves one drag at a time, tested in the order volume, opacity, layer; with none active it
// updates the hovered row. The state set in mousePressEvent decides which branch runs.
void ATLayerPanel::mouseMoveEvent(QMouseEvent* event) {
    Hub& hub = *Hub::instance();
    const QPoint point = event->position().toPoint();
    const bool held = event->buttons() & Qt::LeftButton;
    if (m_volumeDragClip >= 0) {
        if (!held) {
            // The release was missed: the drag ends here.
            QMouseEvent release(QEvent::MouseButtonRelease, event->position(),
                                event->globalPosition(), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            // Passing a made-up release through the normal handler ends the volume drag in one
            // place, including the final write with false. It names the left button because the
            // handler ignores others.
            mouseReleaseEvent(&release);
            return;
        }
        // The number drag moves one unit per pixel. From 85 at x 180, moving to x 190 gives 95,
        // and moving to x 240 gives 145, clamped to 120.
        const int volume =
            m_volumeFromValue
                ? std::clamp(m_volumeDragStart + point.x() - m_volumePressX, 0, maxVolume)
                : volumeAt(m_volumeDragRow, point.x());
        hub.sound().setSoundClipVolume(m_volumeDragClip, volume, true);
        update();
        return;
    }
    if (m_opacityDragLayer >= 0) {
        if (!held) {
            // After ending the drag control falls through, so the same move can still update the
            // hovered row.
            endOpacityDrag();
        } else if (m_sliderDrag) {
            // If the opacity row has gone, for example because the layer was collapsed, the value
            // stays as it was and the drag goes on.
            const int row = opacityRowOfLayer(m_opacityDragLayer);
            if (row >= 0) {
                hub.effects().layerFxOpacitySet(m_opacityDragLayer,
                                                sliderValueAt(row, point.x()) / 100.0, true);
                m_opacityMoved = true;
                update();
            }
            return;
        } else if (m_valueDrag) {
            // One pixel of jitter is ignored. Once the flag is set it stays set for the drag, so
            // moving back to the press point writes the starting value again.
            if (!m_opacityMoved && std::abs(point.x() - m_opacityPressX) <= 1)
                return;
            m_opacityMoved = true;
            // One percent per pixel from the value at the press.
            const int value = std::clamp(m_opacityDragStart + point.x() - m_opacityPressX, 0, 100);
            hub.effects().layerFxOpacitySet(m_opacityDragLayer, value / 100.0, true);
            update();
            return;
        }
    }
    if (m_dragLayer >= 0 && held) {
        // Only vertical distance counts, since layers are reordered up and down. Sideways movement
        // on a row does not start the drag.
        if (!m_dragging &&
            std::abs(point.y() - m_pressPos.y()) >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            // Drop positions are computed in content coordinates, hence the added scroll value.
            // The marker is repainted only when the gap changes.
            const int position = layerDropPositionAt(point.y() + scrollY, timeline);
            if (position != m_dropPosition) {
                m_dropPosition = position;
                update();
            }
        }
        return;
    }
    const int row = rowAt(point.y());
    if (row != hoverRow) {
        hoverRow = row;
        update();
    }
}

// Finishes an opacity drag after a release, a missed release or when the panel hides. With no drag
// running it returns at once, which hideEvent relies on.
void ATLayerPanel::endOpacityDrag() {
    if (m_opacityDragLayer < 0 && !m_sliderDrag && !m_valueDrag)
        return;
    Hub& hub = *Hub::instance();
    const int layer = m_opacityDragLayer;
    // A press on the number that never moved changed nothing and records nothing.
    if (hub.isValidLayer(layer) && (m_sliderDrag || m_opacityMoved)) {
        const auto& keys = hub.layers[std::size_t(layer)].fxKeys;
        // A key on the playhead gives its exact fraction. Without one the value comes from
        // layerOpacityPercent, which is whole percents.
        const auto key = keys.find(hub.playback().playhead);
        const double value =
            key != keys.end() ? key->second.stackOpacity : layerOpacityPercent(layer) / 100.0;
        hub.effects().layerFxOpacitySet(layer, value, false);
    }
    m_opacityDragLayer = -1;
    m_opacityDragStart = 100;
    m_opacityPressX = 0;
    m_sliderDrag = m_valueDrag = m_opacityMoved = false;
    // The grab must be given back here, or the panel would go on receiving all mouse input.
    if (m_mouseGrabbed) {
        releaseMouse();
        m_mouseGrabbed = false;
    }
    update();
}

void ATLayerPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    Hub& hub = *Hub::instance();
    if (m_opacityDragLayer >= 0 || m_sliderDrag || m_valueDrag) {
        endOpacityDrag();
        return;
    }
    if (m_volumeDragClip >= 0) {
        const SoundClip* clip = hub.sound().soundClipById(m_volumeDragClip);
        // The moves have already set the volume; the same value is sent once more with false to
        // close the drag. If the clip has vanished, 85 stands in for its volume.
        hub.sound().setSoundClipVolume(m_volumeDragClip, clip ? clip->volume : 85, false);
        m_volumeDragClip = m_volumeDragRow = -1;
        update();
        return;
    }
    if (m_dragging && m_dropPosition >= 0 && m_dragLayer >= 0) {
        // Positions count gaps from the top; layer indices count from the bottom.
        const int n = timelineLayerCount();
        // With 4 layers, layer 0 is the lowest block. Dropped at gap 1 it satisfies 3 >= 1 and
        // goes to 4 - 1 - 1 = 2. Layer 3 on top dropped at gap 2 fails 0 >= 2 and goes to 4 - 2 =
        // 2, because taking it out shifts the blocks below it up. Either gap touching the dragged
        // block yields its own index, and no move is made.
        const int target =
            n - m_dragLayer - 1 >= m_dropPosition ? n - m_dropPosition - 1 : n - m_dropPosition;
        if (target != m_dragLayer)
            hub.layerCommands().moveLayer(m_dragLayer, target);
    }
    m_dragRow = m_dragLayer = m_dropPosition = -1;
    m_dragging = false;
    update();
}

// Opens an inline editor. The base handler is not called, as it would treat the second press as an
// ordinary press and could start another drag.
void ATLayerPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int r = rowAt(point.y());
    if (r < 0)
        return;
    const TimelineRow row = timelineRowAt(r, timeline);
    const int W = width();
    const int y = timelineRowHeight * r - scrollY;
    if (row.kind == TimelineRowKind::LayerOpacity &&
        QRect(W - 30, y, 22, timelineRowHeight).contains(point)) {
        beginOpacityValueEdit(row.layer, r);
        return;
    }
    if (row.kind != TimelineRowKind::Layer)
        return;
    const bool current = row.layer == Hub::instance()->currentLayer;
    const QRect arrow(current ? 7 : 5, y + 9, 10, 10);
    // The eye, lock, arrow and colour strip have their own meaning on a press, so a double click
    // there must not open the name editor.
    if (QRect(W - 26, y + 7, 18, 14).contains(point) ||
        QRect(W - 44, y + 7, 14, 14).contains(point) || arrow.contains(point) || point.x() < 7)
        return;
    beginLayerRename(r);
}

void ATLayerPanel::leaveEvent(QEvent* event) {
    // Leaving the panel cancels a layer drag.
    if (m_dragging) {
        // Clearing the drop position and layer here means a later release finds nothing to move.
        m_dragRow = m_dragLayer = m_dropPosition = -1;
        m_dragging = false;
    }
    hoverRow = -1;
    update();
    QWidget::leaveEvent(event);
}

void ATLayerPanel::hideEvent(QHideEvent* event) {
    // A hidden panel gets no release, so the drag is ended now: its value is recorded and the
    // mouse grab is released.
    endOpacityDrag();
    QWidget::hideEvent(event);
}

void ATLayerPanel::contextMenuEvent(QContextMenuEvent* event) {
    const int r = rowAt(event->pos().y());
    if (r < 0)
        return;
    const TimelineRow row = timelineRowAt(r, timeline);
    if (row.kind != TimelineRowKind::Layer)
        return;
    Hub& hub = *Hub::instance();
    const int layer = row.layer;
    QMenu menu(this);
    connect(menu.addAction(tr("Duplicate Layer")), &QAction::triggered, this,
            [&hub, layer] { hub.layerCommands().duplicateContentLayer(layer); });
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete Layer"));
    // Deleting is offered only while more than one layer exists, so this menu cannot remove the
    // last one.
    remove->setEnabled(hub.layers.size() > 1);
    connect(remove, &QAction::triggered, this,
            [&hub, layer] { hub.layerCommands().deleteContentLayer(layer); });
    hub.canvasInput().menus().runMenu(menu, event->globalPos());
    event->accept();
}

void ATLayerPanel::closeEditor() {
    if (m_editor) {
        // The callbacks are cleared before hiding, because hiding takes the focus away and would
        // otherwise run the commit through onFocusOut.
        m_editor->onCancel = nullptr;
        m_editor->onFocusOut = nullptr;
        m_editor->hide();
        // This can run inside the editor's own returnPressed signal, so the object must outlive
        // the call. Deletion waits for the event loop, while m_editor becomes null right away.
        m_editor->deleteLater();
    }
    m_editor = nullptr;
}

// Callers close an earlier editor first, because m_editor is overwritten here. The edited field is
// passed by pointer so that one cancel handler serves both the rename and the opacity editor.
RenameLineEdit* ATLayerPanel::openEditor(const QRect& rect, const QString& text, int* editedField,
                                         void (ATLayerPanel::*commit)()) {
    auto* editor = new RenameLineEdit();
    editor->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The editor is a parentless popup, so its position has to be in screen coordinates.
    editor->setGeometry(QRect(mapToGlobal(rect.topLeft()), rect.size()));
    editor->setText(text);
    editor->selectAll();
    editor->setStyleSheet(editorStyle);
    m_editor = editor;
    editor->onCancel = [this, editedField] {
        closeEditor();
        *editedField = -1;
        update();
    };
    editor->onFocusOut = [this, commit] { (this->*commit)(); };
    // Return and focus loss lead to the same commit. Whichever comes second finds m_editor null
    // and returns.
    connect(editor, &QLineEdit::returnPressed, this, commit);
    return editor;
}

// Showing is kept apart from openEditor so that a caller can add alignment or a validator before
// the popup appears.
void ATLayerPanel::showEditor() {
    m_editor->show();
    m_editor->setFocus();
    update();
}

void ATLayerPanel::beginLayerRename(int row) {
    // Starting a new edit drops an open one without committing its text.
    if (m_editor) {
        closeEditor();
        m_renamingRow = m_opacityEditLayer = -1;
    }
    const Hub& hub = *Hub::instance();
    const TimelineRow timelineRow = timelineRowAt(row, timeline);
    const int layer = timelineRow.layer;
    if (timelineRow.kind != TimelineRowKind::Layer || !hub.isValidLayer(layer))
        return;
    const QString name = hub.layers[std::size_t(layer)].name;
    const int y = timelineRowHeight * row - scrollY;
    const int eyeLeft = width() - 26;
    const int arrowRight = (layer == hub.currentLayer ? 7 : 5) + 9;
    // The field fills the space between arrow and eye. With a width of 200 and the current layer,
    // eyeLeft is 174 and arrowRight 16, so it starts at x 20 and is 148 wide. In a very narrow
    // panel it starts 12 pixels before the eye and keeps a width of 20.
    const int x0 = std::min(eyeLeft - 12, arrowRight + 4);
    m_renamingRow = row;
    openEditor(QRect(x0, y + 1, std::max(20, eyeLeft - x0 - 6), 26),
               name.isEmpty() ? QStringLiteral("Layer %1").arg(layer + 1) : name, &m_renamingRow,
               &ATLayerPanel::commitLayerRename);
    showEditor();
}

void ATLayerPanel::commitLayerRename() {
    if (!m_editor)
        return;
    Hub& hub = *Hub::instance();
    // The text and the layer are fetched first, because closeEditor clears m_editor and the row is
    // reset afterwards.
    const QString name = m_editor->text().trimmed();
    const int layer = timelineRowAt(m_renamingRow, timeline).layer;
    closeEditor();
    // An empty name shows as "Layer N" again.
    hub.layerCommands().renameLayer(layer, name);
    m_renamingRow = -1;
    update();
}

void ATLayerPanel::beginOpacityValueEdit(int layer, int row) {
    if (m_editor) {
        closeEditor();
        m_renamingRow = m_opacityEditLayer = -1;
        update();
    }
    const int y = timelineRowHeight * row - scrollY;
    m_opacityEditLayer = layer;
    RenameLineEdit* editor =
        openEditor(QRect(width() - 32, y + 2, 26, 24), QString::number(layerOpacityPercent(layer)),
                   &m_opacityEditLayer, &ATLayerPanel::commitOpacityValueEdit);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The editor owns the validator. It holds back Return for unacceptable text, but a focus loss
    // calls the commit directly, so commitOpacityValueEdit checks the text itself.
    editor->setValidator(new QIntValidator(0, 100, editor));
    showEditor();
}

void ATLayerPanel::commitOpacityValueEdit() {
    if (!m_editor || m_opacityEditLayer < 0)
        return;
    const int layer = m_opacityEditLayer;
    bool number = false;
    const int value = m_editor->text().trimmed().toInt(&number);
    closeEditor();
    m_opacityEditLayer = -1;
    // Text that is no number, such as an empty field, leaves the opacity unchanged. A 150 left by
    // a focus loss is clamped to 100 and stored as 1.0.
    if (number)
        Hub::instance()->effects().layerFxOpacitySet(layer, std::clamp(value, 0, 100) / 100.0,
                                                     false);
    update();
}
