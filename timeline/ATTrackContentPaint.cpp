/*
 * Draws the track area as a stack of equally high rows: the paint handler fetches the rows, skips
 * those outside the exposed rect and passes the others, with their geometry, to a painter chosen
 * by row kind. Within a row the order is background, selection, current-frame column, grid, keys,
 * drag preview and drop line, so what comes later covers what came before. Marker looks start from
 * one style per row kind, which selection and drag ghosts then lighten. Sound clips are first laid
 * out into lanes and colours and then painted as boxes. Their waveforms come from images cached
 * per clip, redrawn when the clip's signature or the box size changes.
 */
#include "core/figures/SelectionService.h"

#include "audio/TSoundTrack.h"
#include "core/Hub.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "fx/FxTypeRegistry.h"
#include "sound/SoundClipSelection.h"
#include "sound/SoundService.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"
#include "timeline/TrackRowKeys.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <set>

// Painting of the track area. Every paint reads the rows and the keys from
// the Director again; only what the exposed rect shows is drawn.

namespace {

const QColor invalidLayerColour(53, 208, 239);
// Shared by the scene FX row and the drag preview, so a dragged wind key's ghost is derived from
// the same colours as its marker.
const QColor windSquareBrush(50, 130, 180, 210);
const QColor windSquarePen(90, 180, 220, 240);

QPen markerPen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(QBrush(colour), width, style, Qt::SquareCap, Qt::BevelJoin);
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// Gives a usable colour for any index: one outside the layers and a layer with an invalid colour
// get the same fallback. The index test has to come first, as it guards the vector access.
QColor layerColour(const Hub& hub, int layer) {
    if (!hub.isValidLayer(layer))
        return invalidLayerColour;
    const QColor colour = hub.layers[std::size_t(layer)].color;
    return colour.isValid() ? colour : invalidLayerColour;
}

// A marker's look: fill, outline and outline width.
struct MarkerStyle {
    // The order of these fields matters, because styles are built by position as fill, outline,
    // width and line. A style that leaves out the last one is solid.
    QColor brush;
    QColor pen;
    double width = 1.0;
    Qt::PenStyle line = Qt::SolidLine;
};

// The selected form of a marker: lighter, with a wider outline.
MarkerStyle selectedStyle(const MarkerStyle& style) {
    // A factor of 125 raises the HSV value by a quarter, so a grey of 80 becomes 100 while its
    // alpha stays. The line style is not carried over, so the result has a solid outline.
    return {style.brush.lighter(125), style.pen.lighter(135), 1.8};
}

// The markers a row draws its keys with, before selection.
MarkerStyle rowMarkerStyle(const Hub& hub, const TimelineRow& row) {
    // Cases that leave the switch with a break, such as the Sound track and sound clip rows, end
    // at the neutral grey style at the bottom.
    switch (row.kind) {
    case TimelineRowKind::Layer: {
        // Clip-only-change keys are the diamonds of a layer row.
        const QColor colour = layerColour(hub, row.layer);
        return {colour.lighter(150), colour.lighter(130), 1.2};
    }
    case TimelineRowKind::LayerOpacity: {
        const QColor colour = layerColour(hub, row.layer);
        // Darker fill than the diamonds of the layer row, which keeps opacity keys apart from clip
        // changes although both derive from the same layer colour.
        return {colour.darker(125), colour.lighter(135), 1.2};
    }
    case TimelineRowKind::Wind:
        return {FxTypeRegistry::windTrackColor().darker(110),
                FxTypeRegistry::windTrackColor().lighter(140), 1.2};
    case TimelineRowKind::Fx:
    case TimelineRowKind::FxProperty: {
        // Scene effects and figure effects take their colours from separate lookups, so the owner
        // must be tested before the kind is used. paintFxRow() makes the same choice for its bars.
        const QColor colour = row.fxRow.owner == FxRowOwner::Scene
                                  ? FxTypeRegistry::sceneFxTypeColor(row.fxRow.fxKind)
                                  : FxTypeRegistry::figureFxTypeColor(row.fxRow.fxKind);
        return {colour.darker(110), colour.lighter(140), 1.2};
    }
    case TimelineRowKind::SceneTrack:
        switch (scenePropRowType(row)) {
        case TimelineRowSelection::CameraRow:
            return {QColor(40, 150, 110, 210), QColor(80, 200, 150, 240), 1.0};
        case TimelineRowSelection::BackgroundRow:
            return {QColor(160, 110, 40, 210), QColor(210, 160, 70, 240), 1.0};
        case TimelineRowSelection::FxRow:
            return {QColor(180, 70, 70, 210), QColor(230, 120, 120, 240), 1.0};
        default:
            break;
        }
        break;
    case TimelineRowKind::SoundClip:
    case TimelineRowKind::None:
        break;
    }
    return {QColor(80, 80, 80, 180), QColor(110, 110, 110, 200), 1.0};
}

// Where a dragged key of the row lands: its own marker, lighter and dashed.
MarkerStyle ghostStyle(const MarkerStyle& style) {
    // Width and line are fixed here, so those of the passed style have no effect on the ghost.
    return {style.brush.lighter(130), style.pen.lighter(130), 1.5, Qt::DashLine};
}

const std::vector<QColor>& soundClipPalette() {
    // Built once, on first use. paintSoundClipBox() clamps colour indices to 0 to 9, so the number
    // of entries and that limit have to change together.
    static const std::vector<QColor> palette{
        {168, 92, 214},  {232, 132, 64}, {80, 180, 200}, {214, 88, 158},  {224, 168, 72},
        {120, 118, 220}, {236, 112, 96}, {96, 200, 140}, {210, 104, 124}, {186, 140, 70},
    };
    return palette;
}

// How far apart two palette colours look, from their hue first.
double colourDistance(const QColor& a, const QColor& b) {
    // Hue is a circle: 0.95 and 0.05 differ by 0.9 as numbers but lie only 0.1 apart, which the
    // wrap at 0.5 accounts for.
    double hue = std::abs(a.hsvHueF() - b.hsvHueF());
    if (hue > 0.5)
        hue = 1.0 - hue;
    // Hue can add at most 1.2, saturation 0.5 and value 0.35. The sum therefore stays far below
    // the bonus of 100 that layoutSoundClips() gives to unused colours.
    return 2.4 * hue + 0.5 * std::abs(a.hsvSaturationF() - b.hsvSaturationF()) +
           0.35 * std::abs(a.valueF() - b.valueF());
}

// The path of a rect rounded on one side only: the end caps of clip bars.
QPainterPath halfRoundedRectPath(const QRectF& rect, bool leftSide, double radius) {
    // The radius is cut to the width and to half the height, so that both arcs fit into a narrow
    // or flat rect without crossing.
    const double r = std::min({radius, rect.width(), rect.height() / 2.0});
    QPainterPath path;
    if (leftSide) {
        path.moveTo(rect.right(), rect.top());
        path.lineTo(rect.left() + r, rect.top());
        // Qt counts arc angles counter-clockwise from three o'clock: this one runs from the top at
        // 90 degrees to the left at 180, and the next from there to the bottom at 270.
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 90, 90);
        path.lineTo(rect.left(), rect.bottom() - r);
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
        path.lineTo(rect.right(), rect.bottom());
    } else {
        path.moveTo(rect.left(), rect.top());
        path.lineTo(rect.right() - r, rect.top());
        // The right side is traced clockwise, hence the negative sweeps: from the top to the
        // right, then from the right to the bottom.
        path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(rect.left(), rect.bottom());
    }
    path.closeSubpath();
    return path;
}

} // namespace

// What every row's painting shares: the row, its top, the cell width, the
// exposed rect, the grid's end and the frame shown.
struct ATTrackContent::RowPaint {
    int index = 0;
    TimelineRow row;
    int top = 0;
    int cellWidth = 16;
    QRect exposed;
    // The frame count of the current layer, used for all rows, including those of other layers.
    // The opacity, wind and effect rows leave out key markers at or past it.
    int gridEnd = 0;

    int x(int frame) const { return cellWidth * frame; }
    // Whether the span [x0, x1] meets the exposed rect widened by the margin.
    bool visible(int x0, int x1, int margin = 2) const {
        return x1 >= exposed.left() - margin && x0 <= exposed.right() + margin;
    }
    bool cellVisible(int frame) const {
        // Tests one cell more to the left than the marker's own cell, so a marker cut by the edge
        // of the exposed rect is still redrawn.
        return visible(x(frame) - cellWidth, x(frame) + cellWidth, 0);
    }

    void diamond(QPainter& painter, int frame, const MarkerStyle& style) const {
        // Half the diagonal: a 16-pixel cell gives min(22, 10) / 2 = 5, and from 28 pixels on it
        // stays at 11. Around a centre at 14 the diamond then spans 3 to 25 pixels below the row's
        // top.
        const double side = std::min(22, cellWidth - 6) / 2.0;
        const QPointF centre(x(frame) + cellWidth / 2.0, top + 14.0);
        const QPointF points[4] = {{centre.x(), centre.y() - side},
                                   {centre.x() + side, centre.y()},
                                   {centre.x(), centre.y() + side},
                                   {centre.x() - side, centre.y()}};
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(style.brush);
        painter.setPen(markerPen(style.pen, style.width, style.line));
        painter.drawPolygon(points, 4);
        // The brush is cleared after each marker because later drawRect() calls on the same
        // painter are meant as outlines and would otherwise be filled.
        painter.setBrush(Qt::NoBrush);
    }
    void square(QPainter& painter, int frame, const MarkerStyle& style) const {
        painter.setBrush(style.brush);
        painter.setPen(markerPen(style.pen, style.width));
        painter.drawRect(QRect(x(frame) + 3, top + 3, cellWidth - 6, 22));
        painter.setBrush(Qt::NoBrush);
    }
    // The bar between a tweening key and the next one, under neither marker.
    void tweenBar(QPainter& painter, int from, int to, const QColor& colour) const {
        // Covers the frames strictly between the two keys. For keys 3 and 7 with 16-pixel cells
        // the bar starts at 64 and is 48 wide, so it ends at 112, where key 7's cell begins.
        // Adjacent keys give 0 and draw nothing.
        const int width = x(to - from - 1);
        if (width <= 0)
            return;
        painter.fillRect(QRect(x(from + 1), top + 12, width, 4), colour);
        painter.setPen(markerPen(colour.lighter(130), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline falls one pixel beyond the rect's width and height, so both are
        // reduced by one to keep it on the filled bar.
        painter.drawRect(QRect(x(from + 1), top + 12, width - 1, 3));
    }
};

void ATTrackContent::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const Hub& hub = *m_hub;
    const int w = timelineCellWidth;
    const int d = hub.frames().getTotalFramesInLayer(hub.currentLayer);
    // Without any keys the column stays on frame 0. During playback it follows the frame on
    // display, otherwise the playhead.
    const int current =
        hub.frames().getMaxKeyCount() < 1
            ? 0
            : (hub.playback().playing ? hub.playback().displayedFrame : hub.playback().playhead);
    // Fetched once per paint, so the loop, the row count and the range overlay work on the same
    // list.
    const std::vector<TimelineRow> allRows = timelineRows(m_timeline);
    const int rows = int(allRows.size());
    const bool rangeSelecting = dragMode == TrackDragMode::RangeSelect;

    for (int r = 0; r < rows; ++r) {
        RowPaint row;
        row.index = r;
        row.row = allRows[std::size_t(r)];
        row.top = timelineRowHeight * r;
        row.cellWidth = w;
        row.exposed = event->rect();
        row.gridEnd = d;
        const int t = row.top;
        // QRect::bottom() is the last row of pixels inside the rect, not the one after it, hence
        // the strict comparison for rows below and the inclusive one for rows above.
        if (t > event->rect().bottom() || t + timelineRowHeight <= event->rect().top())
            continue;

        // Background, lighter for the current layer and its child rows.
        const int grey = r % 2 == 0 ? 26 : 22;
        QColor background(grey, grey, grey);
        const TimelineRowSelection& cell = hub.selection().timelineSelection;
        // The selected frames belong to the layer row while nothing else is selected. Once a key
        // of another kind is selected, such as an opacity or effect key, the layer row drops its
        // highlight and its key spans.
        const bool keysSelectable = cell.kind == TimelineRowSelection::None ||
                                    cell.kind == TimelineRowSelection::KeyFrame ||
                                    cell.kind == TimelineRowSelection::ClipChangeKey;
        const bool currentLayerRow =
            row.row.kind == TimelineRowKind::Layer && row.row.layer == hub.currentLayer;
        // Scene-owned effect rows are left out, as they belong to no layer and their layer number
        // must not be compared with the current one.
        const bool childOfCurrent =
            (row.row.kind == TimelineRowKind::LayerOpacity && row.row.layer == hub.currentLayer) ||
            ((row.row.kind == TimelineRowKind::Fx || row.row.kind == TimelineRowKind::FxProperty) &&
             row.row.fxRow.owner != FxRowOwner::Scene && row.row.fxRow.layer == hub.currentLayer);
        // Not tied to the current layer, so it is tested before childOfCurrent below: a selected
        // row that is also a child of the current layer gets the blue tint.
        const bool selectedChild =
            (row.row.kind == TimelineRowKind::LayerOpacity &&
             cell.kind == TimelineRowSelection::LayerFxKey && cell.row == row.row.layer) ||
            fxRowSelected(row.row);
        if (currentLayerRow && keysSelectable)
            background = background.lighter(142);
        else if (selectedChild)
            background = QColor(36, 48, 62);
        else if (childOfCurrent)
            background = background.lighter(128);
        painter.fillRect(QRect(0, t, width(), timelineRowHeight), background);

        // The selected keys with their spans.
        if (currentLayerRow && keysSelectable) {
            for (int key : hub.selection().selectedFrames) {
                // The test for an empty list guards the index access, since selected frame numbers
                // may be present without any layer to look them up in.
                if (!hub.layers.empty() &&
                    hub.layers[std::size_t(hub.currentLayer)].hasFrame(key)) {
                    const int first = hub.frames().getKeyForFrameOrIndex(key, hub.currentLayer);
                    const int span = hub.frames().getTweenFrameCount(key, hub.currentLayer);
                    // The span counts the frames after the key, hence the + 1: a key at 4 with a
                    // span of 3 fills four cells, frames 4 to 7.
                    painter.fillRect(QRect(w * first, t, w * (span + 1), timelineRowHeight),
                                     QColor(60, 80, 110, 160));
                }
            }
        }
        // Handles clicks within the live frames. Clicks at or past the end are drawn further down,
        // over the dashed grid. During a range selection neither appears, as the range has its own
        // overlay.
        if (!rangeSelecting && isSelectedRow(row.row) && clickedFrame >= 0 && clickedFrame < d)
            painter.fillRect(QRect(w * clickedFrame, t, w, timelineRowHeight),
                             QColor(40, 60, 80, 100));
        // This colour is opaque, so at the current frame it replaces the selection tints painted
        // before it.
        painter.fillRect(QRect(w * current, t, w, timelineRowHeight), QColor(50, 50, 30));

        // Grid lines of the live frames.
        for (int j = 0; j <= d; ++j) {
            const int x = j * w;
            if (!row.visible(x, x))
                continue;
            painter.setPen(markerPen(j % 5 == 0 ? QColor(48, 48, 48) : QColor(36, 36, 36), 1));
            painter.drawLine(x, t, x, t + timelineRowHeight - 1);
        }

        // Must follow the fills and the grid, which would cover the markers. The preview comes
        // after the keys because it dims the dragged key in place by painting over it.
        paintRow(painter, row);
        paintDragPreview(painter, row);

        // Past the end of the current layer: a dashed grid, and on its own
        // row the empty cell a new key would fill.
        if (d * w < width()) {
            painter.setPen(markerPen(QColor(40, 40, 40), 1, Qt::DashLine));
            // Starts on the closing line of the live grid and carries on in the same cell width to
            // the edge of the widget.
            for (int x = d * w; x <= width(); x += w) {
                if (row.visible(x, x))
                    painter.drawLine(x, t, x, t + timelineRowHeight - 1);
            }
            if (currentLayerRow && clickedFrame >= d && !rangeSelecting) {
                painter.fillRect(QRect(w * clickedFrame, t, w, timelineRowHeight),
                                 QColor(40, 60, 80, 120));
                painter.setBrush(Qt::NoBrush);
                painter.setPen(markerPen(QColor(80, 110, 140, 160), 1, Qt::DashLine));
                painter.drawRoundedRect(QRect(w * clickedFrame + 3, t + 3, w - 6, 22), 3, 3);
            }
        }
        // Where a key move drops: green copies, blue ripples, else amber.
        if (dragMode == TrackDragMode::KeyMove && dropFrame >= 0) {
            // Copying is tested first, so its colour wins when both flags are set. Each row draws
            // its own piece at the left edge of the drop cell, and together the pieces form one
            // vertical line.
            const QColor colour = dropCopies    ? QColor(120, 220, 160)
                                  : dropRipples ? QColor(100, 180, 255)
                                                : QColor(255, 180, 0);
            painter.setPen(markerPen(colour, 2));
            painter.drawLine(w * dropFrame, t, w * dropFrame, t + timelineRowHeight - 1);
        }
        painter.setPen(markerPen(QColor(45, 45, 45), 1));
        painter.drawLine(0, t + timelineRowHeight - 1, width(), t + timelineRowHeight - 1);
    }

    if (rangeSelecting) {
        // Works for drags in both directions: an anchor at 7 and an end at 4 give a start at frame
        // 4 and a width of 4 cells. The height covers all rows, whichever one the drag began in.
        const QRect range(w * std::min(rangeAnchor, rangeEnd), 0,
                          w * (std::abs(rangeEnd - rangeAnchor) + 1), timelineRowHeight * rows);
        painter.fillRect(range, QColor(80, 130, 200, 50));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(markerPen(QColor(100, 160, 240, 180), 1));
        painter.drawRect(range.adjusted(0, 0, -1, -1));
    }
    painter.setPen(QPen(Qt::yellow, 1));
    // Runs through the middle of the current cell and is drawn last, above the rows and the range
    // overlay.
    const int playheadX = w * current + w / 2;
    painter.drawLine(playheadX, 0, playheadX, height());
}

// Matches a row against the drag state so that just the row owning the dragged key shows a
// preview. The drag fields use negative ids, or a scene row below 1, for "not this kind", so the
// range tests keep an unset field from matching a row.
bool ATTrackContent::isDraggedRow(const TimelineRow& row) const {
    if (dragMode != TrackDragMode::CellKeyMove)
        return false;
    switch (row.kind) {
    case TimelineRowKind::Layer:
        return dragClipChangeLayer >= 0 && row.layer == dragClipChangeLayer;
    case TimelineRowKind::LayerOpacity:
        return dragOpacityLayer >= 0 && row.layer == dragOpacityLayer;
    case TimelineRowKind::Wind:
        return dragInWindRow;
    case TimelineRowKind::SceneTrack:
        return dragSceneRow >= 1 && scenePropRowType(row) == dragSceneRow;
    case TimelineRowKind::Fx:
    case TimelineRowKind::FxProperty: {
        const FxRow& fx = row.fxRow;
        // An effect row compares as an empty property name. Dragging a key on the effect row
        // therefore leaves its property rows alone, and a property drag leaves the effect row
        // alone.
        const QString property =
            row.kind == TimelineRowKind::FxProperty ? row.propertyName : QString();
        // A clip id takes precedence over an emitter id, and with neither set no row matches.
        const bool same = dragFxClipId >= 0      ? fx.clipId == dragFxClipId
                          : dragFxEmitterId >= 0 ? fx.emitterId == dragFxEmitterId
                                                 : false;
        // Scene effects are compared as layer -1, whatever layer number the row itself carries.
        return same && (fx.isScene ? -1 : fx.layer) == dragFxLayer && fx.fxKind == dragFxKind &&
               fx.ordinal == dragFxOrdinal && property == dragFxProperty;
    }
    case TimelineRowKind::SoundClip:
    case TimelineRowKind::None:
        return false;
    }
    return false;
}

// True while scene effects are collapsed, and also when there are no wind keys, where it makes no
// visible difference. The scene row and its drag preview both ask this, so they agree on where
// wind keys appear.
bool ATTrackContent::windKeysOnFxRow() const {
    return !m_timeline->sceneFxExpanded() || m_hub->propKeyframes.windKeys.empty();
}

void ATTrackContent::paintDragPreview(QPainter& painter, const RowPaint& row) const {
    // Nothing is shown until the drag has a target frame that differs from the start.
    if (!isDraggedRow(row.row) || dragToFrame < 0 || dragToFrame == dragFromFrame)
        return;
    // The key where it was, dimmed, and a dashed ghost where it will land.
    row.diamond(painter, dragFromFrame, {QColor(55, 55, 55, 120), QColor(85, 85, 85, 120), 1.5});
    // One frame of the scene FX row can hold a wind key, an FX key or both, so each gets its own
    // ghost: a square, a diamond, or the diamond on top of the square. Other rows keep the
    // diamond.
    bool diamond = true;
    if (row.row.kind == TimelineRowKind::SceneTrack &&
        scenePropRowType(row.row) == TimelineRowSelection::FxRow) {
        // The scene FX row moves a wind square while the Wind row is hidden.
        const PropKeyframes& tracks = m_hub->propKeyframes;
        if (!dragInWindRow && windKeysOnFxRow() && tracks.hasWindKey(dragFromFrame))
            row.square(painter, dragToFrame, ghostStyle({windSquareBrush, windSquarePen, 1.0}));
        diamond = tracks.hasFxKey(dragFromFrame);
    }
    if (diamond)
        row.diamond(painter, dragToFrame, ghostStyle(rowMarkerStyle(*m_hub, row.row)));
    // Marks the left edge of the landing cell, in the same place as the drop line of a whole-key
    // move.
    painter.setPen(markerPen(QColor(255, 220, 50), 2));
    painter.drawLine(row.x(dragToFrame), row.top, row.x(dragToFrame),
                     row.top + timelineRowHeight - 1);
}

void ATTrackContent::paintRow(QPainter& painter, const RowPaint& row) const {
    switch (row.row.kind) {
    case TimelineRowKind::Layer:
        paintLayerRow(painter, row);
        break;
    case TimelineRowKind::LayerOpacity:
        paintOpacityRow(painter, row);
        break;
    case TimelineRowKind::Wind:
        paintWindRow(painter, row);
        break;
    case TimelineRowKind::Fx:
    case TimelineRowKind::FxProperty:
        paintFxRow(painter, row);
        break;
    case TimelineRowKind::SceneTrack:
        paintSceneRow(painter, row);
        break;
    case TimelineRowKind::SoundClip:
        // Laying out a single clip puts it in lane 0, so its box takes the full 21 pixels of
        // height instead of sharing them with overlapping clips.
        for (const SoundClipBox& box :
             layoutSoundClips(row.top, row.cellWidth, row.row.soundClipId))
            paintSoundClipBox(painter, row, box, false);
        break;
    case TimelineRowKind::None:
        break;
    }
}

// Tests the row, not the frame: callers compare the selected frame themselves to find the
// highlighted key. All the identifying fields must agree, since one clip or emitter can have
// several effect rows.
bool ATTrackContent::fxRowSelected(const TimelineRow& row) const {
    const TimelineRowSelection& cell = m_hub->selection().timelineSelection;
    if (cell.kind != TimelineRowSelection::FxClipKey ||
        (row.kind != TimelineRowKind::Fx && row.kind != TimelineRowKind::FxProperty))
        return false;
    const FxRow& fx = row.fxRow;
    // An effect row stands for the empty property name, so a selected property key highlights its
    // property row and not the effect row above it.
    const QString property = row.kind == TimelineRowKind::Fx ? QString() : row.propertyName;
    return cell.fxClipId == fx.clipId && cell.row == fx.layer && cell.emitterId == fx.emitterId &&
           cell.effectKind == fx.fxKind && cell.effectIndex == fx.ordinal &&
           cell.propertyName == property;
}

// Decides where paintEvent() tints the clicked cell. Wind and sound clip rows fall to the default
// and get no tint.
bool ATTrackContent::isSelectedRow(const TimelineRow& row) const {
    const Hub& hub = *m_hub;
    const TimelineRowSelection& cell = hub.selection().timelineSelection;
    switch (row.kind) {
    case TimelineRowKind::Layer:
        return row.layer == hub.currentLayer && (cell.kind == TimelineRowSelection::None ||
                                                 cell.kind == TimelineRowSelection::KeyFrame ||
                                                 cell.kind == TimelineRowSelection::ClipChangeKey);
    case TimelineRowKind::LayerOpacity:
        return cell.kind == TimelineRowSelection::LayerFxKey && cell.row == row.layer;
    case TimelineRowKind::Fx:
    case TimelineRowKind::FxProperty:
        return fxRowSelected(row);
    case TimelineRowKind::SceneTrack:
        return cell.kind == TimelineRowSelection::ScenePropertyKey &&
               cell.row == scenePropRowType(row);
    default:
        return false;
    }
}

// Draws each key of the layer with the bar of its span. A full key is a rounded box, and a
// clip-only change is a diamond through which the bar continues.
void ATTrackContent::paintLayerRow(QPainter& painter, const RowPaint& row) const {
    const Hub& hub = *m_hub;
    const int layerIndex = row.row.layer;
    const QColor colour = layerColour(hub, layerIndex);
    if (!hub.isValidLayer(layerIndex))
        return;
    const Layer& layer = hub.layers[std::size_t(layerIndex)];
    const int w = row.cellWidth;
    const int t = row.top;
    const bool current = layerIndex == hub.currentLayer;
    const auto& selected = hub.selection().selectedFrames;
    for (const auto& [key, frame] : layer.frames) {
        // Leaving the loop early depends on the frames being ordered by key. With an unordered
        // container, later visible keys would be lost.
        if (w * key > row.exposed.right() + 2 * w)
            break;
        // The left-hand test uses the end of the span and not the key, so a bar that reaches into
        // view is drawn even when its key lies outside.
        const int span = layer.tweenFrameCount(key);
        if (w * (key + span + 1) < row.exposed.left())
            continue;
        // The selection holds bare frame numbers without a layer, so the same number on another
        // layer must not light up.
        const bool isSelected =
            current && std::find(selected.begin(), selected.end(), key) != selected.end();
        const bool full = !frame.clipOnlyChange;
        const bool filled = hub.sceneKeys().figureCountAt(key, layerIndex) > 0;
        // An empty full key gets no bar. A clip-only change gets one regardless of its figure
        // count.
        if (span > 0 && (filled || !full)) {
            // With 16-pixel cells, a key at 2 and a span of 3, a full key's bar runs from 48 to
            // 96, starting after its box. A clip-only key's bar runs from 32 and passes under the
            // diamond.
            const int x0 = full ? w * key + w : w * key;
            const int x1 = w * (key + span + 1);
            const QColor bar(colour.red(), colour.green(), colour.blue(), isSelected ? 200 : 140);
            painter.fillRect(QRect(x0, t + 12, x1 - x0, 4), bar);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(markerPen(bar.lighter(130), 1));
            painter.drawRect(QRect(x0, t + 12, x1 - x0 - 1, 3));
        }
        if (full) {
            MarkerStyle style;
            // Being selected wins over being filled, so a selected empty key has the same look as
            // a selected filled one.
            if (isSelected)
                style = {colour.lighter(120), colour.lighter(180), 1.5};
            else if (filled)
                style = {colour.darker(130), colour.lighter(130), 1};
            else
                style = {QColor(110, 110, 130, 180), QColor(130, 130, 130, 180), 1};
            painter.setBrush(style.brush);
            painter.setPen(markerPen(style.pen, style.width));
            painter.drawRoundedRect(QRect(w * key + 3, t + 3, w - 6, 22), 3, 3);
            painter.setBrush(Qt::NoBrush);
        } else {
            const MarkerStyle style = rowMarkerStyle(hub, row.row);
            row.diamond(painter, key,
                        isSelected ? MarkerStyle{style.brush.lighter(120), colour.lighter(180), 1.8}
                                   : style);
        }
    }
    // A collapsed layer marks its opacity keys along its bottom edge.
    if (!isExpandedLayer(m_timeline, layerIndex)) {
        // Each channel is raised by a fixed amount and capped at 255, the highest value QColor
        // accepts.
        const QColor mark(std::min(colour.red() + 85, 255), std::min(colour.green() + 70, 255),
                          std::min(colour.blue() + 40, 255), 250);
        for (const auto& entry : layer.fxKeys) {
            const int k = entry.first;
            if (k < 0 || k >= row.gridEnd || !row.visible(w * k, w * k + std::max(w - 2, 3)))
                continue;
            // The mark sits below the key boxes. In very narrow cells its width would drop to zero
            // or less, so it is held at one pixel.
            painter.fillRect(QRect(w * k + 2, t + 24, std::max(w - 4, 1), 3), mark);
        }
    }
}

void ATTrackContent::paintOpacityRow(QPainter& painter, const RowPaint& row) const {
    const Hub& hub = *m_hub;
    const int layerIndex = row.row.layer;
    if (!hub.isValidLayer(layerIndex))
        return;
    const QColor colour = layerColour(hub, layerIndex);
    const MarkerStyle style = rowMarkerStyle(hub, row.row);
    const QColor bar(colour.red(), colour.green(), colour.blue(), 150);
    const TimelineRowSelection& cell = hub.selection().timelineSelection;
    const bool rowSelected =
        cell.kind == TimelineRowSelection::LayerFxKey && cell.row == layerIndex;
    const auto& keys = hub.layers[std::size_t(layerIndex)].fxKeys;
    // Bars first, so the markers stay on top of them.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // The last key has no successor to ease into, so the loop stops there, and next is not
        // dereferenced at the end of the container.
        const auto next = std::next(it);
        if (next == keys.end())
            break;
        // A bar needs a tween type on the earlier key and at least one frame between the two. The
        // bar takes the highlight of the key it starts from.
        if (it->second.stackTweenType != 0 && it->first + 1 < next->first)
            row.tweenBar(painter, it->first, next->first,
                         rowSelected && cell.frame == it->first ? bar.lighter(135) : bar);
    }
    for (const auto& entry : keys) {
        const int k = entry.first;
        if (k < 0 || k >= row.gridEnd || !row.cellVisible(k))
            continue;
        row.diamond(painter, k, rowSelected && cell.frame == k ? selectedStyle(style) : style);
    }
}

void ATTrackContent::paintWindRow(QPainter& painter, const RowPaint& row) const {
    const Hub& hub = *m_hub;
    const std::vector<int> winds = windKeyFrames();
    if (winds.empty())
        return;
    const QColor colour = FxTypeRegistry::windTrackColor();
    const int w = row.cellWidth;
    const int t = row.top;
    // The band runs from the first wind key to the end of the grid: a first key at 5 and a grid of
    // 40 frames give 35 cells. A negative first key is drawn from frame 0.
    const int f0 = std::max(winds.front(), 0);
    // Keeps the band at least one frame long when the first key lies at or past the end of the
    // grid.
    const int f1 = std::max(f0 + 1, row.gridEnd);
    const int width = std::max(w * (f1 - f0), w);
    const int x = w * f0;
    if (row.visible(x, x + width)) {
        painter.fillRect(QRect(x, t + 8, width, 12), withAlpha(colour, 95));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(markerPen(withAlpha(colour, 190), 1));
        painter.drawRect(QRect(x, t + 8, width - 1, 11));
        if (width > 7) {
            // The end caps take a sixth of the band within 5 to 8 pixels: a width of 16 gives 5,
            // 36 gives 6, and 48 or more gives 8.
            const int cap = std::clamp(width / 6, 5, 8);
            const QColor capColour = withAlpha(colour.lighter(130), 230);
            painter.fillRect(QRect(x, t + 8, cap, 12), capColour);
            painter.fillRect(QRect(x + width - cap, t + 8, cap, 12), capColour);
        }
    }
    const MarkerStyle style = rowMarkerStyle(hub, row.row);
    const TimelineRowSelection& cell = hub.selection().timelineSelection;
    for (int k : winds) {
        if (k < 0 || k >= row.gridEnd || !row.cellVisible(k))
            continue;
        const bool selected = cell.kind == TimelineRowSelection::WindKey && cell.frame == k;
        row.diamond(painter, k, selected ? selectedStyle(style) : style);
    }
}

void ATTrackContent::paintFxRow(QPainter& painter, const RowPaint& row) const {
    const FxRow& fx = row.row.fxRow;
    const bool propertyRow = row.row.kind == TimelineRowKind::FxProperty;
    const QColor colour = fx.owner == FxRowOwner::Scene
                              ? FxTypeRegistry::sceneFxTypeColor(fx.fxKind)
                              : FxTypeRegistry::figureFxTypeColor(fx.fxKind);
    const MarkerStyle style = rowMarkerStyle(*m_hub, row.row);
    const QColor bar(colour.red(), colour.green(), colour.blue(), 140);
    const bool selected = fxRowSelected(row.row);
    const int selectedFrame = m_hub->selection().timelineSelection.frame;
    const int w = row.cellWidth;
    const int t = row.top;

    // The band showing the effect's extent belongs to the effect row. Property rows draw just keys
    // and bars.
    if (!propertyRow) {
        const int f0 = std::max(fx.firstFrame, 0);
        // A last frame before the first one stands for an open end, and the band then runs to the
        // end of the grid. Otherwise the last frame is included but cut at the grid: frames 10 to
        // 19 in a grid of 15 end at 15. At least one frame is kept.
        const int f1 = fx.lastFrame < fx.firstFrame
                           ? std::max(f0 + 1, row.gridEnd)
                           : std::max(f0 + 1, std::min(fx.lastFrame + 1, row.gridEnd));
        const int x = w * f0;
        const int width = std::max(w * (f1 - f0), w);
        if (row.visible(x, x + width)) {
            QPainterPath body;
            body.addRoundedRect(QRectF(x, t + 8, width, 12), 3, 3);
            painter.fillPath(body, withAlpha(colour, 95));
            painter.strokePath(body, markerPen(withAlpha(colour, 190), 1));
            if (width > 7) {
                const int cap = std::clamp(width / 6, 5, 8);
                const QColor capColour = withAlpha(colour.lighter(130), 230);
                painter.fillPath(halfRoundedRectPath(QRectF(x, t + 8, cap, 12), true, 3),
                                 capColour);
                painter.fillPath(
                    halfRoundedRectPath(QRectF(x + width - cap, t + 8, cap, 12), false, 3),
                    capColour);
            }
        }
    }

    // The clip's own keys ease into the next: bars under the markers.
    if (const FxClip* clip = fx.clip()) {
        std::vector<int> frames;
        if (propertyRow) {
            for (const FxProperty& property : clip->props) {
                if (property.id == row.row.propertyName) {
                    for (const FxPropertyKey& key : property.keys)
                        frames.push_back(key.frame);
                    break;
                }
            }
        } else {
            // The effect row merges the keys of its animated properties. The set sorts them and
            // drops duplicates, so the loop below sees each frame once and in order.
            std::set<int> all;
            for (const FxProperty& property : clip->props) {
                if (property.animated) {
                    for (const FxPropertyKey& key : property.keys)
                        all.insert(key.frame);
                }
            }
            frames.assign(all.begin(), all.end());
        }
        // On a property row just that property is asked. On an effect row the first property with
        // a key at the frame decides, so the order of the properties matters when their tweens
        // differ. No key there means 0, which draws no bar.
        const auto easingAt = [&](int frame) {
            for (const FxProperty& property : clip->props) {
                if (propertyRow && property.id != row.row.propertyName)
                    continue;
                for (const FxPropertyKey& key : property.keys) {
                    if (key.frame == frame)
                        return key.tween;
                }
                if (propertyRow)
                    break;
            }
            return 0;
        };
        // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty
        // list.
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            const int k1 = frames[i];
            const int k2 = frames[i + 1];
            if (k1 < k2 && easingAt(k1) != 0)
                row.tweenBar(painter, k1, k2,
                             selected && selectedFrame == k1 ? bar.lighter(130) : bar);
        }
    }

    // Kept outside the clip block, so rows without a clip still show their markers, and placed
    // after it so the markers lie over the bars.
    const std::vector<int> keys =
        propertyRow ? fxPropertyKeyFrames(fx, row.row.propertyName) : fxRowKeyFrames(fx);
    for (int k : keys) {
        if (k < 0 || k >= row.gridEnd || !row.cellVisible(k))
            continue;
        row.diamond(painter, k, selected && selectedFrame == k ? selectedStyle(style) : style);
    }
}

void ATTrackContent::paintSceneRow(QPainter& painter, const RowPaint& row) const {
    const Hub& hub = *m_hub;
    const int type = scenePropRowType(row.row);
    if (row.row.sceneTrack == SceneTrack::Sound) {
        // With the Sound track expanded the clips are drawn by their own rows, and this one stays
        // blank.
        if (m_timeline->soundExpanded())
            return;
        // The id of -1 asks for all clips at once, so overlapping ones are stacked in lanes inside
        // this single row.
        for (const SoundClipBox& box : layoutSoundClips(row.top, row.cellWidth, -1))
            paintSoundClipBox(painter, row, box, true);
        return;
    }
    const MarkerStyle style = rowMarkerStyle(hub, row.row);
    const QColor bar = withAlpha(style.brush, 140);
    const TimelineRowSelection& cell = hub.selection().timelineSelection;
    // Covers keys of this row's type. Wind keys drawn on the FX row have a selection kind of their
    // own and are tested separately below.
    const auto isSelected = [&](int frame) {
        return cell.kind == TimelineRowSelection::ScenePropertyKey && cell.row == type &&
               cell.frame == frame;
    };
    const int w = row.cellWidth;
    const PropKeyframes& tracks = hub.propKeyframes;

    if (type == TimelineRowSelection::CameraRow || type == TimelineRowSelection::BackgroundRow) {
        // Camera and background keys live in separate containers. Copying their frames lets one
        // loop draw both, and its early exit relies on them being in ascending order.
        std::vector<int> keys;
        if (type == TimelineRowSelection::CameraRow) {
            for (const auto& entry : tracks.cameraKeys)
                keys.push_back(entry.first);
        } else {
            for (const auto& entry : tracks.backgroundKeys)
                keys.push_back(entry.first);
        }
        for (int k : keys) {
            if (w * k > row.exposed.right() + w)
                break;
            if (w * (k + 1) < row.exposed.left())
                continue;
            const int next = nextSceneKeyAfter(type, k);
            // The next key must lie after this one, so a key with no later neighbour gets no bar.
            if (sceneKeyTweens(type, k) && next > k)
                row.tweenBar(painter, k, next, bar);
            row.diamond(painter, k, isSelected(k) ? selectedStyle(style) : style);
        }
        return;
    }
    if (type != TimelineRowSelection::FxRow)
        return;

    const bool windHere = windKeysOnFxRow();
    // Merges both tracks, so a frame that has a wind key and an FX key is visited once, with the
    // wind square first and the FX diamond on top.
    std::set<int> frames;
    for (const auto& entry : tracks.sceneFxKeys)
        frames.insert(entry.first);
    if (windHere) {
        for (const auto& entry : tracks.windKeys)
            frames.insert(entry.first);
    }
    const MarkerStyle windStyle{windSquareBrush, windSquarePen, 1.0};
    for (int k : frames) {
        if (!row.cellVisible(k))
            continue;
        if (windHere && tracks.hasWindKey(k)) {
            const int next = hub.sceneKeys().nextWindKeyAfter(k);
            if (tracks.windKeys.at(k).tweenType != 0 && next >= 0) {
                const QColor windBar(50, 130, 180, 140);
                // Starts in the cell after the key and ends where the next key's cell begins: keys
                // 2 and 6 with 16-pixel cells give x = 48 and a width of 48. The bar lies 24
                // pixels down, clear of the FX bar at 12.
                const int x = w * (k + 1);
                const int width = w * next - x;
                if (width > 0) {
                    painter.fillRect(QRect(x, row.top + 24, width, 3), windBar);
                    painter.setBrush(Qt::NoBrush);
                    painter.setPen(markerPen(windBar.lighter(130), 1));
                    painter.drawRect(QRect(x, row.top + 24, width - 1, 2));
                }
            }
            const bool selected = cell.kind == TimelineRowSelection::WindKey && cell.frame == k;
            row.square(painter, k, selected ? selectedStyle(windStyle) : windStyle);
        }
        if (tracks.hasFxKey(k)) {
            const int next = nextSceneKeyAfter(type, k);
            if (sceneKeyTweens(type, k) && next > k)
                row.tweenBar(painter, k, next, bar);
            row.diamond(painter, k, isSelected(k) ? selectedStyle(style) : style);
        }
    }
}

// Scales a fade to the box: 500 ms of a 2000 ms clip in a box 160 pixels wide gives 40. The result
// never exceeds the box, and a fade that would come out under 4 pixels is shown as 3 so that it
// can still be seen.
int ATTrackContent::soundFadeWidthPx(const SoundClipBox& box, int clipMs, int fadeMs) const {
    if (fadeMs <= 0)
        return 0;
    const int width = box.rect.width();
    const int px = std::min(int(std::lround(double(width) * fadeMs / std::max(clipMs, 1))), width);
    return px < 4 ? 3 : px;
}

void ATTrackContent::paintSoundFades(QPainter& painter, const SoundClipBox& box,
                                     const SoundKey& key, const QColor& clipColour) const {
    const int fps = m_hub->fps;
    // Must come before the division by the frame rate below.
    if (box.rect.width() < 4 || fps < 1)
        return;
    // The length in time is derived from the frames on the timeline: 48 frames at 24 per second
    // give 2000 ms.
    const int clipMs =
        std::max(int(std::lround(std::max(box.end - box.start, 1) * 1000.0 / fps)), 1);
    const QRect& r = box.rect;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(clipColour.lighter(160), 90));
    if (const int a = soundFadeWidthPx(box, clipMs, key.fadeIn); a > 0) {
        // The triangle covers the corner above the ramp, so its slanted side climbs from the
        // bottom at the clip's start to the top where the fade-in ends.
        const QPointF triangle[3] = {QPointF(r.left(), r.bottom()), QPointF(r.left(), r.top()),
                                     QPointF(r.left() + a, r.top())};
        painter.drawPolygon(triangle, 3);
    }
    if (const int b = soundFadeWidthPx(box, clipMs, key.fadeOut); b > 0) {
        // QRect::right() is the last pixel inside the box, so + 1 gives its true edge. The
        // fade-out mirrors the fade-in from there.
        const QPointF triangle[3] = {QPointF(r.right() + 1, r.bottom()),
                                     QPointF(r.right() + 1, r.top()),
                                     QPointF(r.right() - b + 1, r.top())};
        painter.drawPolygon(triangle, 3);
    }
    painter.setBrush(Qt::NoBrush);
}

// Both handles are drawn even without a fade; they then sit on the ends of the box.
void ATTrackContent::paintFadeHandles(QPainter& painter, const SoundClipBox& box,
                                      const SoundKey& key) const {
    if (box.rect.width() < 8)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(markerPen(QColor(35, 35, 40, 230), 1));
    painter.setBrush(QColor(248, 246, 252, 245));
    painter.drawRoundedRect(fadeHandleRect(box, key.fadeIn, true), 1.5, 1.5);
    painter.drawRoundedRect(fadeHandleRect(box, key.fadeOut, false), 1.5, 1.5);
    painter.setBrush(Qt::NoBrush);
}

void ATTrackContent::paintSoundClipBox(QPainter& painter, const RowPaint& row,
                                       const SoundClipBox& box, bool inSoundRow) const {
    const QRect& r = box.rect;
    if (!row.visible(r.left(), r.right()))
        return;
    const Hub& hub = *m_hub;
    const int selectedClip = selectedSoundClipId(hub);
    bool emphasised = box.id == selectedClip;
    // The Sound row has a second way to be selected: with no clip selected, a selected sound cell
    // emphasises the clip that starts on exactly that frame.
    if (inSoundRow && selectedClip < 0) {
        const TimelineRowSelection& cell = hub.selection().timelineSelection;
        emphasised = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                     cell.row == TimelineRowSelection::SoundRow && cell.frame == box.start;
    }
    const QColor colour = soundClipPalette()[std::size_t(std::clamp(box.colorIndex, 0, 9))];
    painter.fillRect(r, withAlpha(colour, emphasised ? 155 : 95));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(emphasised ? markerPen(withAlpha(colour.lighter(145), 240), 1.5)
                              : markerPen(withAlpha(colour.lighter(125), 180), 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (r.width() > 7 && (!inSoundRow || emphasised)) {
        // The grips are a sixth of the width, kept between 3 and 5 pixels: widths of 8 to 23 give
        // 3, 24 gives 4, and 30 or more gives 5.
        const int hw = r.width() / 6 < 4 ? 3 : std::min(r.width() / 6, 5);
        const QColor handle = withAlpha(colour.lighter(170), 230);
        painter.fillRect(QRect(r.left(), r.top(), hw, r.height()), handle);
        painter.fillRect(QRect(r.right() - hw + 1, r.top(), hw, r.height()), handle);
    }
    const SoundClip* clip = hub.sound().soundClipById(box.id);
    // If the id no longer resolves to a clip, the plain box remains and the fades, handles and
    // waveform are left out.
    if (!clip)
        return;
    paintSoundFades(painter, box, *clip, colour);
    // Handles over the waveform in a clip's own row, under it in the Sound row.
    if (!inSoundRow)
        paintSoundWaveform(painter, box, row.exposed);
    // In a clip's own row the handles show whenever the box is wide enough; in the shared Sound
    // row just the emphasised clip gets them.
    if (!inSoundRow ? r.width() > 7 : emphasised)
        paintFadeHandles(painter, box, *clip);
    if (inSoundRow)
        paintSoundWaveform(painter, box, row.exposed);
}

void ATTrackContent::paintSoundWaveform(QPainter& painter, const SoundClipBox& box,
                                        const QRect& exposed) const {
    const TSoundTrack* track = m_hub->sound().processedSoundTrackIfDecoded(box.id);
    if (!track || track->sampleCount() <= 0) {
        // Drops the cached image once no decoded samples are available, so an outdated waveform is
        // neither shown nor kept in memory.
        waveformCache.erase(box.id);
        return;
    }
    // A box outside the exposed rect stops here, before its image has to be built.
    const QRect shown = box.rect.intersected(exposed);
    if (shown.isEmpty() || box.rect.isEmpty())
        return;
    // The image is in box coordinates, so the exposed offset is subtracted when drawing: a box at
    // 100 exposed from 160 on reads the image from column 60. The reference points into the cache
    // entry and must not outlive it.
    const QImage& image = waveformImage(box.id, track, box.rect.size());
    if (image.isNull())
        return;
    // Only the exposed part of the cached image is drawn.
    painter.drawImage(shown.topLeft(), image,
                      QRect(shown.topLeft() - box.rect.topLeft(), shown.size()));
}

const QImage& ATTrackContent::waveformImage(int clipId, const TSoundTrack* track,
                                            QSize size) const {
    // The function returns a reference, so the null result needs an object that outlives the call.
    static const QImage none;
    if (clipId < 0 || !track || size.isEmpty())
        return none;
    WaveformEntry& entry = waveformCache[clipId];
    const quint64 key = m_hub->sound().soundClipSignature(clipId);
    // The image is reused while both the clip's signature and the box size match. A change of zoom
    // or lane height alters the size and so forces a new drawing.
    if (!entry.image.isNull() && entry.processKey == key && entry.image.size() == size)
        return entry.image;
    entry.processKey = key;
    entry.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn on it.
    entry.image.fill(Qt::transparent);
    double lowest = 0;
    double highest = -1;
    track->minMaxLevel(0, lowest, highest);
    const double peak = std::max(std::abs(lowest), std::abs(highest));
    const double duration =
        track->sampleRate() > 0 ? double(track->sampleCount()) / track->sampleRate() : 0.0;
    // A silent track leaves a transparent image. It is stored with its key, so the levels are not
    // scanned again at the next paint.
    if (peak <= 0 || duration <= 0)
        return entry.image;
    const int width = size.width();
    const int height = size.height();
    // Scales to the track's own peak, so quiet clips fill the box as well. For a height of 21 the
    // peak reaches 17 * 0.45 = 7.65 pixels from the middle at 10.
    const double scale = std::max((height - 4) * 0.45, 2.0) / peak;
    const double middle = (height - 1) * 0.5;
    QPainter painter(&entry.image);
    painter.setPen(QPen(QColor(198, 150, 245, 180), 1));
    // std::clamp needs its lower bound not to exceed the upper, so the height must be at least 3.
    // That is what the minimum lane height of 4, less the gap of one, provides.
    const auto clampY = [height](double y) { return std::clamp(y, 1.0, double(height - 2)); };
    for (int i = 0; i < width; ++i) {
        double lo = 0;
        double hi = -1;
        // Each pixel column shows the range of its own slice of time: for 2 seconds over 100
        // pixels, column 50 covers 1.00 to 1.02 seconds.
        track->minMaxLevelInRange(double(i) / width * duration, double(i + 1) / width * duration, 0,
                                  lo, hi);
        painter.drawLine(QPointF(i + 0.5, clampY(middle - hi * scale)),
                         QPointF(i + 0.5, clampY(middle - lo * scale)));
    }
    return entry.image;
}

// Places the clips in three passes: collect and sort, assign lanes and colours, then turn them
// into rects once the number of lanes is known. A negative onlyClipId takes all clips. Those
// without a file or shorter than one frame get no box.
std::vector<ATTrackContent::SoundClipBox>
ATTrackContent::layoutSoundClips(int rowTop, int cellWidth, int onlyClipId) const {
    const Hub& hub = *m_hub;
    std::vector<SoundClipBox> boxes;
    for (const SoundClip& clip : hub.soundClips.clips) {
        if ((onlyClipId >= 0 && clip.id != onlyClipId) || clip.soundFile.isEmpty())
            continue;
        const int frames = hub.sound().soundClipFrameCount(clip.id);
        if (frames < 1)
            continue;
        SoundClipBox box;
        box.id = clip.id;
        box.start = clip.startFrame;
        // The end is exclusive: a start of 10 and 5 frames give 15, so a clip starting at 15 does
        // not overlap.
        box.end = clip.startFrame + frames;
        boxes.push_back(box);
    }
    // The lane search needs ascending starts. The stable sort keeps clips with equal starts in
    // list order, so they don't swap lanes or colours between paints.
    std::stable_sort(boxes.begin(), boxes.end(), [](const SoundClipBox& a, const SoundClipBox& b) {
        return a.start < b.start;
    });

    // First fit: a clip takes the first lane free at its start.
    std::vector<int> laneEnds;
    for (SoundClipBox& box : boxes) {
        // Clips at 0 to 10, 5 to 12 and 10 to 20 get lanes 0, 1 and 0: the third reuses the first
        // lane because that one ends exactly where it starts.
        const auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                                       [&](int end) { return end <= box.start; });
        if (free == laneEnds.end()) {
            box.lane = int(laneEnds.size());
            laneEnds.push_back(box.end);
        } else {
            box.lane = int(free - laneEnds.begin());
            *free = box.end;
        }
    }

    // Colours: a clip looks unlike the clips it overlaps or closely follows.
    const std::vector<QColor>& palette = soundClipPalette();
    const int rate = std::max(hub.fps, 1);
    // Clips that follow within one and a half seconds count as neighbours: at 24 frames per second
    // that is a gap of up to 36 frames.
    const int gap = std::max(rate, (3 * rate) / 2);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::vector<int> neighbours;
        // Looks just at earlier boxes, since those already have their final colour.
        for (std::size_t j = 0; j < i; ++j) {
            const bool overlaps = boxes[j].start < boxes[i].end && boxes[i].start < boxes[j].end;
            const int after = boxes[i].start - boxes[j].end;
            if (overlaps || (after >= 0 && after <= gap))
                neighbours.push_back(boxes[j].colorIndex);
        }
        if (neighbours.empty()) {
            boxes[i].colorIndex = int(i % palette.size());
            continue;
        }
        double bestScore = -1.0;
        for (int c = 0; c < int(palette.size()); ++c) {
            // Each colour is rated by its closest neighbour, not the average, so one similar clip
            // nearby is enough to rule it out.
            double nearest = 1000.0;
            for (int n : neighbours)
                nearest = std::min(
                    nearest, colourDistance(palette[std::size_t(c)], palette[std::size_t(n)]));
            // The bonus puts unused colours ahead of used ones, whatever the distances. If the
            // neighbours use the whole palette, all entries score 0 and the strict comparison
            // below keeps index 0.
            const double score =
                nearest + (std::find(neighbours.begin(), neighbours.end(), c) != neighbours.end()
                               ? 0.0
                               : 100.0);
            if (score > bestScore) {
                bestScore = score;
                boxes[i].colorIndex = c;
            }
        }
    }

    // At least one lane, so that an empty list does not divide by zero on the next line.
    const int lanes = std::max(int(laneEnds.size()), 1);
    // The lanes share 22 pixels: one gets 22, two get 11 each and three get 7. A lane is never
    // lower than 4.
    const int laneHeight = std::max(22 / lanes, 4);
    for (SoundClipBox& box : boxes) {
        // The height is one less than the lane, which leaves a gap between stacked clips. The
        // width is held at one cell or more.
        box.rect = QRect(cellWidth * box.start, rowTop + 3 + laneHeight * box.lane,
                         std::max(cellWidth * (box.end - box.start), cellWidth), laneHeight - 1);
    }
    return boxes;
}

QRect ATTrackContent::fadeHandleRect(const SoundClipBox& box, int fadeMs, bool fadeIn) const {
    const QRect& r = box.rect;
    const int fps = m_hub->fps;
    int offset = 0;
    // Without a fade, in a tiny box or with no valid frame rate the offset stays 0 and the handle
    // rests on the end of the box.
    if (fadeMs > 0 && r.width() >= 4 && fps > 0) {
        int clipMs = int(std::lround(std::max(box.end - box.start, 1) * 1000.0 / fps));
        if (clipMs < 2)
            clipMs = 1;
        // 500 ms of a 2000 ms clip in a box 160 pixels wide move the handle 40 pixels inwards. A
        // fade longer than the clip stops at the opposite end.
        offset = std::clamp(int(std::lround(double(r.width()) * fadeMs / clipMs)), 0, r.width());
    }
    const int x = fadeIn ? r.left() + offset : r.right() - offset;
    // The square is centred on x and starts 3 pixels above the box, so it sticks out over the top
    // edge and, without a fade, over the side as well.
    return QRect(x - 4, r.top() - 3, 8, 8);
}
