#pragma once

#include "model/FxClip.h"
#include "timeline/TimelineRows.h"

#include <QRect>
#include <QWidget>

#include <vector>

class AdvancedTimeline;
class Director;
class QPainter;
struct SoundKey;

// The cell grid of the advanced timeline, right of the layer panel: one
// 28 px row per display row, one column per frame. It paints the keys and
// tweens of every layer, clip-only-change keys, layer opacity keys, effect
// clips and keys, the scene rows and the sound clips, and turns a press into
// one of the Director's selections. It keeps no copy of the scene.
class ATTrackContent : public QWidget {
    Q_OBJECT

public:
    enum class TrackDragMode {
        None = 0,
        RangeSelect = 1, // a press on empty cells; the drag spans frames
        Pressed = 2,     // a click handled on press
        FxKeyDrag = 3,   // a key of an effect row, moved at release
        FxTrim = 4,      // an end of an effect clip's bar
    };

    // One laid-out sound clip: frames [start, end), its lane and colour.
    struct SoundClipBox {
        int id = -1;
        int start = 0;
        int end = 0;
        int lane = 0;
        int colorIndex = 0;
        QRect rect;
    };

    explicit ATTrackContent(AdvancedTimeline* timeline);

    // Wide enough for the current layer plus room to add keys after it and
    // past the playhead, and never narrower than the view; as tall as the rows.
    void updateTrackExtent();

    // The frame of the last press, highlighted in the selected row; a click
    // past every layer's end may place a new key there. A scrub of the ruler
    // sets it too.
    int clickedFrame = 0;

    // The sound clips of a row in lanes, every clip or only the one given.
    std::vector<SoundClipBox> layoutSoundClips(int rowTop, int cellWidth, int onlyClipId) const;
    // The handle of a fade over the box; at the clip's end for no fade.
    QRect fadeHandleRect(const SoundClipBox& box, int fadeMs, bool fadeIn) const;

signals:
    void frameSelected(int totalFrame);
    void activeLayerChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RowPaint;

    void paintRow(QPainter& painter, const RowPaint& row) const;
    void paintLayerRow(QPainter& painter, const RowPaint& row) const;
    void paintOpacityRow(QPainter& painter, const RowPaint& row) const;
    void paintWindRow(QPainter& painter, const RowPaint& row) const;
    void paintFxRow(QPainter& painter, const RowPaint& row) const;
    void paintSceneRow(QPainter& painter, const RowPaint& row) const;
    void paintSoundClipBox(QPainter& painter, const RowPaint& row, const SoundClipBox& box,
                           bool inSoundRow) const;
    void paintSoundFades(QPainter& painter, const SoundClipBox& box, const SoundKey& key,
                         const QColor& clipColour) const;
    void paintFadeHandles(QPainter& painter, const SoundClipBox& box, const SoundKey& key) const;
    int soundFadeWidthPx(const SoundClipBox& box, int clipMs, int fadeMs) const;
    // Whether the row is the one the selection points at.
    bool isSelectedRow(const TimelineRow& row, int index) const;
    bool fxRowSelected(const TimelineRow& row) const;

    // Press handling by row kind.
    void pressSceneRow(const TimelineRow& row, int index, QPoint point, int rowTop, int frame);
    void pressSoundClipRow(const TimelineRow& row, QPoint point, int rowTop, int frame);
    void pressOpacityRow(int layer, int frame);
    void pressWindRow(int frame);
    void pressFxRow(const TimelineRow& row, int frame);
    void pressLayerRow(const TimelineRow& row, QPoint point, int rowTop, int frame,
                       Qt::KeyboardModifiers modifiers);
    void beginRangeSelect(int frame);
    // The layer-effect key of the layer at, before or after the frame; -1 when none.
    int layerOpacityKeyNear(int layer, int frame) const;
    // The keys of the current layer whose frames the range covers become the selection.
    void selectKeysInRange();
    // The sound clip under the point; the body of the lowest lane wins.
    bool soundClipAt(QPoint point, int rowTop, int cellWidth, SoundClipBox* out,
                     int onlyClipId) const;

    AdvancedTimeline* m_timeline;
    Director* m_director;
    TrackDragMode dragMode = TrackDragMode::None;
    int rangeAnchor = 0;
    int rangeEnd = 0;
    // The effect row whose key a drag moves.
    TimelineRow draggedFxRow;
    // A trim: the clip, which end moves, and the owner's clips at the press
    // for the one undo entry at release.
    struct FxTrim {
        bool scene = false;
        int layer = -1;
        int clipId = -1;
        bool movingIn = true;
        int in = 0;
        int out = -1;
        std::vector<FxClip> clipsAtPress;
        int nextClipIdAtPress = 1;
    };
    FxTrim fxTrim;
    // Starts a trim when the frame is an end of the row's clip bar.
    bool beginFxTrim(const FxRow& fx, int frame);
    void moveFxTrim(int frame);
};
