/*
 * Paints the column of row headers beside the timeline: names, arrows, colour chips, visibility,
 * lock and sound icons, and small sliders. A paint asks for the current list of rows, skips those
 * scrolled out of view and hands the rest to paintRow, which reads the layers, tracks and playhead
 * from the shared Hub. Row index, row height and scrollY together give a row's position, so hover,
 * rename and drag state are matched by row index too. The drop marker goes on last, over the rows.
 * Wheel turns are passed on as a signal and do not scroll anything here.
 */
#include "timeline/ATLayerPanel.h"

#include "core/DirectorWindow.h"
#include "core/DisplayService.h"
#include "core/FxPropertyCatalog.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxTypeRegistry.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"
#include "sound/SoundService.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor invalidLayerColour(53, 208, 239);
// These two serve icons in their on state; the off state has its own darker grey and ignores
// hovering.
const QColor hoverColour(200, 200, 200);
const QColor normalColour(140, 140, 140);

QPen iconPen(const QColor& colour, double width = 1.2, Qt::PenCapStyle cap = Qt::SquareCap) {
    return QPen(QBrush(colour), width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// The fallback covers both an index outside the layer list and a layer whose stored colour is
// invalid.
QColor layerColour(const Hub& hub, int layer) {
    if (!hub.isValidLayer(layer))
        return invalidLayerColour;
    const QColor colour = hub.layers[std::size_t(layer)].color;
    return colour.isValid() ? colour : invalidLayerColour;
}

// Draws an outlined triangle, pointing down when expanded and right when collapsed. In a 10 by 10
// rect s is 3.2, so the triangle is 6.4 across and 3.84 deep (0.55 + 0.65 times s).
void paintArrow(QPainter& painter, const QRect& rect, bool expanded, bool enabled) {
    QColor colour = enabled ? QColor(230, 210, 140) : QColor(120, 120, 120);
    if (expanded)
        colour = colour.lighter(118);
    // QRectF gives the true middle: for a rect 10 wide at x 5 that is 10, where the integer
    // QRect::center() gives 9.
    const QPointF c = QRectF(rect).center();
    const double s = 0.32 * std::min(rect.width(), rect.height());
    painter.setPen(iconPen(colour, 1.35));
    painter.setBrush(Qt::NoBrush);
    if (expanded) {
        const QPointF points[3] = {{c.x() - s, c.y() - 0.55 * s},
                                   {c.x() + s, c.y() - 0.55 * s},
                                   {c.x(), c.y() + 0.65 * s}};
        painter.drawPolygon(points, 3);
    } else {
        const QPointF points[3] = {{c.x() - 0.55 * s, c.y() - s},
                                   {c.x() - 0.55 * s, c.y() + s},
                                   {c.x() + 0.65 * s, c.y()}};
        painter.drawPolygon(points, 3);
    }
}

void paintEye(QPainter& painter, const QRect& rect, bool visible, bool hover) {
    const QColor colour = !visible ? QColor(70, 70, 70) : hover ? hoverColour : normalColour;
    const QPointF c = QRectF(rect).center();
    // Two curves meet at the left and right corners. Their control points lie 3 pixels outside the
    // rect, but a quadratic curve only gets halfway there: with top 0 and height 14 the middle is
    // 7, the control point -3 and the upper lid peaks at 2.
    QPainterPath outline(QPointF(rect.left() + 1, c.y()));
    outline.quadTo(QPointF(c.x(), rect.top() - 3), QPointF(rect.right() - 1, c.y()));
    outline.quadTo(QPointF(c.x(), rect.bottom() + 3), QPointF(rect.left() + 1, c.y()));
    painter.setPen(iconPen(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    if (visible) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(c, 3.5, 3.5);
        painter.setBrush(Qt::NoBrush);
    } else {
        // A hidden layer gets a slash in place of the pupil.
        painter.drawLine(QPointF(c.x() - 4, c.y() + 4), QPointF(c.x() + 4, c.y() - 4));
    }
}

void paintLock(QPainter& painter, const QRect& rect, bool locked, bool hover) {
    const QColor colour = !locked ? QColor(100, 100, 100) : hover ? hoverColour : normalColour;
    const QPointF c = QRectF(rect).center();
    painter.setPen(iconPen(colour));
    QColor fill = colour;
    fill.setAlpha(60);
    painter.setBrush(locked ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRect(QRectF(c.x() - 4, c.y() - 1, 8, 6));
    painter.setBrush(Qt::NoBrush);
    // The open shackle is the closed one moved 3 pixels right and 2 up, so it stands off the body.
    const QRectF shackle =
        locked ? QRectF(c.x() - 3, c.y() - 4, 6, 6) : QRectF(c.x(), c.y() - 6, 6, 6);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so this
    // is the upper half of the circle.
    painter.drawArc(shackle, 0, 180 * 16);
}

void paintSpeaker(QPainter& painter, const QRect& rect, bool on, bool hover) {
    const QColor colour = !on ? QColor(70, 70, 70) : hover ? hoverColour : normalColour;
    const QPointF c = QRectF(rect).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(QRectF(c.x() - 4, c.y() - 2.5, 4, 5));
    const QPointF cone[4] = {
        {c.x(), c.y() - 2.5}, {c.x() + 3, c.y() - 5}, {c.x() + 3, c.y() + 5}, {c.x(), c.y() + 2.5}};
    painter.drawPolygon(cone, 4);
    painter.setBrush(Qt::NoBrush);
    if (on) {
        painter.setPen(iconPen(colour, 1.2, Qt::RoundCap));
        QPainterPath waves(QPointF(c.x() + 4.5, c.y() - 2.5));
        waves.quadTo(QPointF(c.x() + 6.5, c.y()), QPointF(c.x() + 4.5, c.y() + 2.5));
        // Starting a new subpath keeps the two waves from being joined by a line.
        waves.moveTo(c.x() + 7, c.y() - 4.5);
        waves.quadTo(QPointF(c.x() + 9.5, c.y()), QPointF(c.x() + 7, c.y() + 4.5));
        painter.drawPath(waves);
    } else {
        painter.setPen(iconPen(colour));
        painter.drawLine(QPointF(c.x() + 4, c.y() - 3.5), QPointF(c.x() + 9, c.y() + 3.5));
        painter.drawLine(QPointF(c.x() + 9, c.y() - 3.5), QPointF(c.x() + 4, c.y() + 3.5));
    }
}

// A value slider: track, filled part, knob and, when shown, the number.
void paintSlider(QPainter& painter, const QRect& track, int value, int maximum, const QColor& fill,
                 const QRect& valueRect, bool showValue) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(48, 48, 48));
    painter.drawRoundedRect(track, 2, 2);
    // For value 85 of 120 on a track 100 wide, 70.8 rounds to a filled part of 71.
    const int filled =
        std::min(track.width(), int(std::lround(double(value) * track.width() / maximum)));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRect(track.x(), track.y(), filled, track.height()), 2, 2);
    // The knob is 12 wide, so its left edge may move over the track width less 12 and the knob
    // stays on the track at both ends. At width 100 that is 88, and 85 of 120 puts it at 62,
    // covering the end of the fill at 71. Below 13 pixels it stays put.
    const int travel = track.width() < 13 ? 0 : track.width() - 12;
    const int knobLeft =
        track.x() + std::min(travel, int(std::lround(double(travel) * value / maximum)));
    painter.setBrush(QColor(175, 175, 175));
    painter.drawEllipse(QRectF(knobLeft, QRectF(track).center().y() - 6, 12, 12));
    painter.setBrush(Qt::NoBrush);
    if (!showValue)
        return;
    // The smaller font stays set on the painter after this returns.
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
}

// Without a main window sound counts as on.
bool soundOn(const Hub& hub) {
    return !hub.mainWindow || hub.mainWindow->isSoundOn();
}

} // namespace

ATLayerPanel::ATLayerPanel(AdvancedTimeline* timeline)
    : QWidget(timeline)
    , timeline(timeline) {
    setFixedWidth(AdvancedTimeline::panelWidth);
    // Makes mouse moves arrive with no button held, which hovering depends on.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

// Gives the opacity at the playhead as a whole percentage, so the result can change as playback
// moves. An unknown layer counts as fully opaque. Rounding makes 0.996 come out as 100, which also
// hides the number in the layer's row.
int ATLayerPanel::layerOpacityPercent(int layer) {
    const Hub& hub = *Hub::instance();
    if (!hub.isValidLayer(layer))
        return 100;
    const LayerFxResolved state = hub.layerCommands().getResolvedLayerFxState(
        hub.layers[std::size_t(layer)], layer, hub.playback().playhead);
    return std::clamp(int(std::lround(state.stackOpacity * 100.0)), 0, 100);
}

void ATLayerPanel::wheelEvent(QWheelEvent* event) {
    emit wheelScrolled(event->angleDelta().y());
    // Accepting stops Qt from offering the same turn to the parent timeline after the signal has
    // gone out.
    event->accept();
}

void ATLayerPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Built afresh for each paint, so indices agree with what is expanded at that moment.
    const std::vector<TimelineRow> rows = timelineRows(timeline);
    for (int r = 0; r < int(rows.size()); ++r) {
        const int y = timelineRowHeight * r - scrollY;
        // Rows that are partly visible at the top or bottom are still painted.
        if (y + timelineRowHeight <= 0 || y >= height())
            continue;
        paintRow(painter, r, rows[std::size_t(r)]);
    }
    // The rows fill the full width, so the border line has to come after them.
    painter.setPen(QColor(50, 50, 50));
    painter.drawLine(width() - 1, 0, width() - 1, height());
    paintDropMarker(painter);
}

// Darkens the dragged row and marks the gap where it would land. m_dragRow is a position among all
// rows, while m_dragLayer is a layer number; the two differ as soon as other rows are in the list.
// A negative drop position means there is no target.
void ATLayerPanel::paintDropMarker(QPainter& painter) const {
    if (!m_dragging || m_dropPosition < 0)
        return;
    painter.fillRect(
        QRect(0, timelineRowHeight * m_dragRow - scrollY, width() - 1, timelineRowHeight),
        QColor(0, 0, 0, 100));
    // No marker on the gaps right above and below the dragged layer's block.
    const int n = timelineLayerCount();
    // Gaps count from the top, whereas layers are listed with the highest number first. With 4
    // layers, layer 1 is third from the top, so gaps 2 and 3 touch it and dropping there would
    // change nothing.
    if (m_dropPosition == n - m_dragLayer - 1 || m_dropPosition == n - m_dragLayer)
        return;
    // A gap scrolled out of view is marked at the nearest edge. The inner max keeps the upper
    // bound from falling below 0 when the panel has no height, as std::clamp needs ordered bounds.
    const int y =
        std::clamp(layerBlockTop(m_dropPosition, timeline) - scrollY, 0, std::max(height() - 1, 0));
    const QColor colour(90, 160, 255);
    painter.setPen(QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(2, y, width() - 3, y);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPointF triangle[3] = {QPointF(2, y - 4), QPointF(2, y + 4), QPointF(7, y)};
    painter.drawPolygon(triangle, 3);
    painter.setBrush(Qt::NoBrush);
}

// Works from back to front: background and chip, then the switch settles label, icon and the free
// span from left to right, then these are drawn, and the icons at the right edge come last. Rows
// that hold sliders paint them inside the switch and leave the label empty.
void ATLayerPanel::paintRow(QPainter& painter, int index, const TimelineRow& row) const {
    const Hub& hub = *Hub::instance();
    const int W = width();
    const int y = timelineRowHeight * index - scrollY;
    const bool isLayer = row.kind == TimelineRowKind::Layer;
    const bool isFx = row.kind == TimelineRowKind::Fx || row.kind == TimelineRowKind::FxProperty;
    const bool child = row.kind == TimelineRowKind::LayerOpacity || isFx ||
                       row.kind == TimelineRowKind::Wind || row.kind == TimelineRowKind::SoundClip;
    // Effect rows name their layer in the effect row; scene effects have none.
    const int layer =
        isFx ? (row.fxRow.owner == FxRowOwner::Scene ? -1 : row.fxRow.layer) : row.layer;
    // The test for 0 or more keeps a scene row, with layer -1, from matching a current layer of
    // -1.
    const bool currentLayer = layer >= 0 && layer == hub.currentLayer;

    // Stripes follow the row's place in the list, not its layer, so they shift when something
    // above is expanded.
    const int grey = index % 2 == 0 ? 26 : 22;
    QColor background(grey, grey, grey);
    // The highlight is for the layer's own row; its child rows are darkened even when the layer is
    // current.
    if (isLayer && currentLayer)
        background = background.lighter(112);
    else if (child)
        background = background.darker(108);
    painter.fillRect(QRect(0, y, W, timelineRowHeight), background);
    painter.setPen(QColor(45, 45, 45));
    painter.drawLine(0, y + timelineRowHeight - 1, W, y + timelineRowHeight - 1);

    if (isLayer || (layer >= 0 && (isFx || row.kind == TimelineRowKind::LayerOpacity))) {
        const QColor colour = layerColour(hub, layer);
        // Child rows get a thin chip of 2 pixels, layers 3 and the current layer 5. A factor below
        // 100 makes lighter() darken, so 80 turns a brightness of 200 into 160.
        const int chip = !isLayer ? 2 : currentLayer ? 5 : 3;
        painter.fillRect(QRect(0, y, chip, timelineRowHeight),
                         currentLayer ? colour.lighter(130) : colour.lighter(80));
    }

    // Stays true for child rows, so their text is not greyed when their layer is hidden.
    bool on = true;
    if (isLayer) {
        on = hub.layerCommands().getLayerVisible(row.layer);
    } else if (row.kind == TimelineRowKind::SceneTrack) {
        switch (row.sceneTrack) {
        case SceneTrack::Camera:
            on = hub.layerCommands().cameraShown;
            break;
        case SceneTrack::Background:
            on = hub.layerCommands().backgroundShown;
            break;
        case SceneTrack::Fx:
            on = hub.display().showSceneFx;
            break;
        case SceneTrack::Sound:
            on = soundOn(hub);
            break;
        case SceneTrack::None:
            break;
        }
    }

    const bool sceneFxRow = isFx && row.fxRow.owner == FxRowOwner::Scene;
    // Rows of the current layer start 2 pixels further right, at 31 instead of 29; rows without a
    // layer use 30.
    const int textLeft = row.kind == TimelineRowKind::Wind || sceneFxRow || layer < 0 ? 30
                         : currentLayer                                               ? 31
                                                                                      : 29;
    // The icon columns are measured from the right edge. In a panel 200 wide the eye starts at
    // 174, the lock at 156 and the opacity number at 134.
    const QRect eyeRect(W - 26, y + 7, 18, 14);
    const QRect lockRect(W - 44, y + 7, 14, 14);
    const QRect opacityRect(W - 66, y + 7, 20, 14);
    int left = textLeft;
    int right = W - 10;
    QString label;
    QPixmap icon;
    QPoint iconAt;
    bool showOpacity = false;

    switch (row.kind) {
    case TimelineRowKind::Layer: {
        const bool valid = hub.isValidLayer(row.layer);
        const bool expanded = isExpandedLayer(timeline, row.layer);
        bool enabled = false;
        if (valid) {
            const Layer& l = hub.layers[std::size_t(row.layer)];
            // The arrow is bright when there are effects to show: on the layer itself or, failing
            // that, on its selected figure in the frame at or before the playhead.
            enabled = !l.fxKeys.empty() || !l.fxClips.empty();
            const int figureId = selectedFigureOnLayer(row.layer);
            if (!enabled && figureId >= 0) {
                const Frame* frame = l.frameAtOrBefore(hub.playback().playhead);
                const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
                enabled = figure && !figure->fxStack.empty();
            }
            label = l.name.isEmpty() ? QStringLiteral("Layer %1").arg(row.layer + 1) : l.name;
        }
        const QRect arrow(currentLayer ? 7 : 5, y + 9, 10, 10);
        paintArrow(painter, arrow, expanded, enabled);
        // right() is the last pixel inside the rect, so an arrow at 5 ends at 14 and the label
        // starts at 18, or at 20 for the current layer.
        left = arrow.right() + 4;
        showOpacity = !expanded && layerOpacityPercent(row.layer) <= 99;
        // The label gives way to the opacity number only when that is shown. At width 200 it ends
        // at 130 with the number and at 152 without.
        right = (showOpacity ? opacityRect.left() : lockRect.left()) - 4;
        break;
    }
    case TimelineRowKind::SceneTrack: {
        const PropKeyframes& tracks = hub.propKeyframes;
        right = eyeRect.left() - 4;
        if (row.sceneTrack == SceneTrack::Fx || row.sceneTrack == SceneTrack::Sound) {
            const bool fx = row.sceneTrack == SceneTrack::Fx;
            const bool enabled = fx ? !tracks.sceneFxKeys.empty() || !tracks.sceneFxClips.empty() ||
                                          !tracks.windKeys.empty()
                                    : !hub.soundClips.isEmpty();
            const QRect arrow(8, y + 9, 10, 10);
            paintArrow(painter, arrow, fx ? timeline->sceneFxExpanded() : timeline->soundExpanded(),
                       enabled);
            left = arrow.right() + 4;
        } else {
            left = 8;
        }
        // Indexed by the enum value, so the order here must match Camera, Background, Fx, Sound
        // counted from 0. None is kept away from the table.
        static const char* const names[] = {"Camera", "Background", "FX", "Sound"};
        if (row.sceneTrack != SceneTrack::None)
            label = QString::fromLatin1(names[int(row.sceneTrack)]);
        break;
    }
    case TimelineRowKind::Fx: {
        const FxRow& fx = row.fxRow;
        if (!fx.properties.isEmpty())
            paintArrow(painter, QRect(textLeft, y + 9, 10, 10),
                       timeline->isFxRowExpanded(fx.expansionKey()), true);
        icon = fx.isScene ? FxTypeRegistry::sceneFxTypeIcon(fx.fxKind, QSize(16, 16))
                          : FxTypeRegistry::figureFxTypeIcon(fx.fxKind, QSize(16, 16));
        // The icon keeps its place past the arrow even when the effect has no properties and no
        // arrow is drawn, so icons line up.
        iconAt = QPoint(textLeft + 12, y + 6);
        label = fx.isScene ? FxTypeRegistry::sceneFxTypeName(fx.fxKind)
                           : FxTypeRegistry::figureFxTypeName(fx.fxKind);
        break;
    }
    case TimelineRowKind::FxProperty:
        // Lines property names up with the icon of the effect row.
        left = textLeft + 12;
        label = fxPropertyDisplayName(row.propertyName);
        break;
    case TimelineRowKind::Wind:
        icon = FxTypeRegistry::windIcon(QSize(16, 16));
        iconAt = QPoint(textLeft, y + 6);
        label = tr("Wind");
        break;
    case TimelineRowKind::LayerOpacity: {
        // Both tracks end at W - 34, four pixels before the number. The minimum of 16 still leaves
        // the knob 4 pixels to move.
        const QRect track = currentLayer ? QRect(31, y + 12, std::max(16, W - 65), 4)
                                         : QRect(29, y + 12, std::max(16, W - 63), 4);
        QColor fill = layerColour(hub, row.layer);
        fill.setAlpha(210);
        // The number is left out for the layer in m_opacityEditLayer.
        paintSlider(painter, track, layerOpacityPercent(row.layer), 100, fill,
                    QRect(W - 30, y, 22, timelineRowHeight), row.layer != m_opacityEditLayer);
        break;
    }
    case TimelineRowKind::SoundClip: {
        const SoundClip* clip = hub.sound().soundClipById(row.soundClipId);
        // A clip that cannot be found is drawn at 85, and the scale runs to 120, not 100.
        const int volume = std::clamp(clip ? clip->volume : 85, 0, 120);
        paintSlider(painter, QRect(29, y + 12, std::max(16, W - 63), 4), volume, 120,
                    QColor(160, 110, 210, 210), QRect(W - 30, y, 22, timelineRowHeight), true);
        break;
    }
    case TimelineRowKind::None:
        break;
    }

    // An icon that would pass the label's right limit is left out.
    if (!icon.isNull()) {
        if (iconAt.x() + 15 <= right) {
            painter.drawPixmap(QRect(iconAt, QSize(16, 16)), icon);
            // An icon at 42 covers 42 to 57, so its label starts at 61. If the icon is left out,
            // the label keeps its earlier start.
            left = iconAt.x() + 15 + 4;
        }
    }
    // Spans of 7 pixels or less get no text, nor does the row being renamed.
    if (!label.isEmpty() && right - left > 7 && index != m_renamingRow) {
        painter.setPen(on ? QColor(200, 200, 200) : QColor(100, 100, 100));
        // Slider rows and opacity numbers leave a smaller font on the shared painter. Setting the
        // widget's own font also makes the drawn width agree with fontMetrics() below.
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(label, Qt::ElideRight, right - left);
        painter.drawText(QRect(left, y, std::max(1, right - left), timelineRowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    // Hovering anywhere in the row brightens its icons together, provided they are on.
    const bool hover = index == hoverRow;
    if (isLayer || row.kind == TimelineRowKind::SceneTrack) {
        if (row.sceneTrack == SceneTrack::Sound)
            paintSpeaker(painter, eyeRect, on, hover);
        else
            paintEye(painter, eyeRect, on, hover);
    }
    if (isLayer) {
        // A layer index that is not valid is drawn as unlocked, without reading the list.
        paintLock(painter, lockRect,
                  hub.isValidLayer(row.layer) && hub.layers[std::size_t(row.layer)].locked, hover);
        if (showOpacity) {
            QFont font = painter.font();
            font.setPixelSize(10);
            painter.setFont(font);
            painter.setPen(QColor(170, 170, 170));
            painter.drawText(opacityRect, Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(layerOpacityPercent(row.layer)));
        }
    }
}
