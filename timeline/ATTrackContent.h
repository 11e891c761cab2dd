#pragma once

#include "model/FxClip.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"
#include "timeline/TimelineRows.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <map>
#include <vector>

class AdvancedTimeline;
class Hub;
class QPainter;
class TSoundTrack;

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
        RangeSelect = 1,   // a press on empty cells; the drag spans frames
        Pressed = 2,       // a click handled on press
        KeyMove = 3,       // the selected layer keys, moved at release
        CellKeyMove = 4,   // one key of a clip-change, opacity, wind, scene or effect row
        SoundClipEdit = 5, // a sound clip moved, trimmed or faded live
        FxClipTrim = 6,    // an end of an effect clip's bar, trimmed live
    };
    enum class SoundHitPart { Body = 0, LeftEdge, RightEdge, FadeInHandle, FadeOutHandle };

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

    // An end of an effect row's clip bar under the point: 1 left, 2 right, 0 none.
    int fxClipEdgeAt(QPoint point, int rowTop, int cellWidth, const FxRow& row,
                     int layerLength) const;
    // The sound clip under the point and the part of it hit; the selected
    // clip wins, then the lowest lane.
    bool soundClipAt(QPoint point, int rowTop, int cellWidth, SoundClipBox* out, SoundHitPart* part,
                     int onlyClipId) const;

    TrackDragMode dragMode = TrackDragMode::None;
    int dropFrame = -1;
    bool dropCopies = false;
    bool dropRipples = false;
    int dragFromFrame = -1;
    int dragToFrame = -1;

signals:
    void frameSelected(int totalFrame);
    void activeLayerChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RowPaint;

    void paintRow(QPainter& painter, const RowPaint& row) const;
    // A key moved along its row: dimmed where it was, a ghost where it lands.
    bool isDraggedRow(const TimelineRow& row) const;
    void paintDragPreview(QPainter& painter, const RowPaint& row) const;
    // The wind keys show on the scene FX row as squares while the Wind row is hidden.
    bool windKeysOnFxRow() const;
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
    void paintSoundWaveform(QPainter& painter, const SoundClipBox& box, const QRect& exposed) const;
    // The clip's waveform at that size, drawn once per processed sound.
    const QImage& waveformImage(int clipId, const TSoundTrack* track, QSize size) const;
    // Whether the row is the one the selection points at.
    bool isSelectedRow(const TimelineRow& row) const;
    bool fxRowSelected(const TimelineRow& row) const;

    // Press handling by row kind.
    void pressSceneRow(const TimelineRow& row, int index, QPoint point, int rowTop, int frame);
    void pressSoundClipRow(const TimelineRow& row, QPoint point, int rowTop, int frame);
    void pressOpacityRow(int layer, int frame);
    void pressWindRow(int frame);
    void pressFxRow(const TimelineRow& row, QPoint point, int rowTop, int frame);
    void pressLayerRow(const TimelineRow& row, QPoint point, int rowTop, int frame,
                       Qt::KeyboardModifiers modifiers);
    void beginRangeSelect(int frame);
    // The layer-effect key of the layer at, before or after the frame; -1 when none.
    int layerOpacityKeyNear(int layer, int frame) const;
    // The keys of the current layer whose frames the range covers become the selection.
    void selectKeysInRange();
    void beginOpacityKeyDrag(int layer, int key);
    // Starts a move of one key along a row; the kinds' own fields are set by the caller.
    void beginCellKeyMove(int frame);
    void resetCellKeyMove();
    void beginSoundClipEdit(const SoundClipBox& box, SoundHitPart part, int frame, bool keepFades);
    void moveSoundClipEdit(int frame);
    void resetSoundDrag();
    void finishCellKeyMove();
    void finishSoundClipEdit();
    void finishFxClipTrim();
    void moveKeyDrop(int frame, Qt::KeyboardModifiers modifiers);
    void hover(QPoint point);

    struct WaveformEntry {
        quint64 processKey = 0;
        QImage image;
    };
    // Painting keeps the waveforms it drew, by clip id.
    mutable std::map<int, WaveformEntry> waveformCache;

    AdvancedTimeline* m_timeline;
    Hub* m_hub;
    int rangeAnchor = 0;
    int rangeEnd = 0;
    // A press on a layer key arms a move that starts 3 px away.
    int pressX = 0;
    bool keyDragArmed = false;
    int dropIndex = -1;
    // The moved key of one row: its row and identity.
    int dragSceneRow = -1;
    int dragOpacityLayer = -1;
    int dragClipChangeLayer = -1;
    bool dragInWindRow = false;
    int dragFxClipId = -1;
    int dragFxLayer = -1;
    int dragFxEmitterId = -1;
    int dragFxKind = -1;
    int dragFxOrdinal = -1;
    QString dragFxProperty;
    // A sound clip edit: the clip as pressed, and every clip for undo and Escape.
    SoundHitPart soundHitPart = SoundHitPart::Body;
    int soundEditClipId = -1;
    int soundOrigStart = -1;
    int soundStart = -1;
    int soundOrigEnd = -1;
    SoundKey soundOrigKey;
    SoundClips soundClipsBefore;
    int soundOrigFadeIn = 0;
    int soundOrigFadeOut = 0;
    int soundPressFrame = -1;
    // An effect clip trim: the clip or emitter, which end moves, and the
    // owner's clips (or the emitter's key) at the press for undo and Escape.
    int trimEdge = 0;
    int trimClipId = -1;
    int trimLayer = -1;
    int trimEmitterId = -1;
    int trimOwnerKey = -1;
    PropKeyframeFrameSnapshot trimSnapshot;
    bool trimScene = false;
    int trimIn = 0;
    int trimOut = -1;
    std::vector<FxClip> trimClipsBefore;
    int trimNextClipIdBefore = 1;
    // Starts a trim at an end of the row's clip bar; false falls back to a range select.
    bool beginFxTrim(const FxRow& fx, int edge);
    void moveFxTrim(int frame);
    void resetFxTrim();
};
