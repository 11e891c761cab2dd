#pragma once

#include "core/HubService.h"

// Clip-change keys: the clip frame, look offset and morph weights a clip
// segment shows.
class ClipChangeService : public HubService {
    Q_OBJECT

public:
    explicit ClipChangeService(Hub& hub);
    void clearSceneState() override;
    ~ClipChangeService() override;

    // ---- Clip-change keys ----------------------------------------------------------------------
    // What a clip segment shows: its clip frame or image index at the
    // playhead (-1 for none), its look offset and morph weights at a frame.
    int effectiveClipFrame(int layerIndex, int figureId, int segmentId, bool imageIndex) const;
    QPointF getLookOffsetAt(int frame, int layerIndex, int figureId, int segmentId) const;
    QMap<QString, double> getMorphWeightsAt(int frame, int layerIndex, int figureId,
                                            int segmentId) const;
    // The first layer that carries weights for the segment, else its own weights.
    QMap<QString, double> getSegmentMorphWeights(int frame, const Figure& figure,
                                                 const Segment& segment) const;
    // Set at the playhead: on a key in place, between keys in a new
    // clip-only-change key; one undo step each.
    void setLookOffset(int layerIndex, int figureId, int segmentId, QPointF offset);
    void setMorphWeight(int layerIndex, int figureId, int segmentId, const QString& name,
                        double weight);
    void setSegmentClipFrame(int layerIndex, int figureId, int segmentId, int value,
                             bool imageIndex);
    // A look offset shown while the user drags; setLookOffset ends it.
    void previewLookOffset(int layerIndex, int figureId, int segmentId, QPointF offset);
    // One step through the clip frames or images, -1 (none) included.
    void stepClipFrame(int figureId, int segmentId, int direction);
    // The Morphs panel's weights shown while a slider is dragged.
    void previewMorphWeight(int layerIndex, int figureId, int segmentId, const QString& name,
                            double weight);
    // Drops every previewed weight.
    void clearMorphWeightPreview();
    // What the live motion drive holds for a segment at the playhead of the
    // current layer; null while it is not running or holds nothing.
    const QPointF* liveLookOffsetFor(int layerIndex, int frame, int figureId, int segmentId) const;
    const QMap<QString, double>* liveMorphWeightsFor(int layerIndex, int frame, int figureId,
                                                     int segmentId) const;

    // Clip-change previews, and the key a drag of the clip index control made.
    LookPreview lookPreview;
    MorphPreview morphPreview;
    bool clipIndexUndoPending = false;
    int clipIndexNewKey = -1;

public slots:
    // Clip-change keys and segments.
    void setClipIndex(int value, bool dragging);
    // The blend-frames flag of the selected clip segments in every selected
    // key; one undo step for the keys that hold such a segment.
    void setBlendFrames(bool on);

private:
    // The steps the clip-change setters share; the writers put the value
    // into a clip-only-change key's entry or into a full key's segment.
    void setClipValueAtPlayhead(int layerIndex, int figureId, int segmentId, bool clipLook,
                                const std::function<void(Frame&)>& writeEntry,
                                const std::function<void(Segment&)>& writeSegment);

public:
    int seekClipChangeFrame(int frame, int layerIndex, int figureId, int clipId,
                            bool secondValue) const;
};
