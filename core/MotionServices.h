#pragma once

#include "core/FeatureInterface.h"

#include <QMap>
#include <QPointF>
#include <QString>

class Figure;
class Frame;

// What the scene services ask of motion performance: the frame lookup shows
// the live pose and a take's frames past the layer's end, the in-betweens and
// playback leave the driven figure to the drive, the clip frames take the
// drive's mouth drawing, looks and morph weights, layer edits and an undo or
// redo of the take's layer end a take first, placed characters are bound by
// their clip names and a new scene stops everything live and drops the
// bindings. The motion service implements it; the program's composition
// hands it over.
class MotionServices {
public:
    virtual bool isMotionRecording() const = 0;
    virtual void setMotionRecording(bool on) = 0;
    // The layer a running take writes on; -1 without a take.
    virtual int takeLayerIndex() const = 0;
    virtual bool isRecordingPastLayerEnd(int layerIndex, int frame) const = 0;
    // Shows the live pose on the driven figure at the playhead of the
    // current layer; nothing is written to the keys.
    virtual void applyLivePerformance(Frame& frame, int frameNumber, int layerIndex) = 0;
    virtual bool isLivePerformanceActive() const = 0;
    virtual bool isLiveMotionDriveActive() const = 0;
    virtual bool isMotionDrivenFigure(int figureId) const = 0;
    // The image index or clip frame that the live drive gives a face part of
    // the figure at the frame; false when the segment is not driven live.
    virtual bool liveImageIndexFor(int layerIndex, int frame, int figureId, int segmentId,
                                   int& out) const = 0;
    // The look and morph weights the running drive holds for a segment of
    // the driven figure; null when it holds none.
    virtual const QPointF* liveDriveLook(int figureId, int segmentId) const = 0;
    virtual const QMap<QString, double>* liveDriveMorphWeights(int figureId,
                                                               int segmentId) const = 0;
    // Maps the figure's unmapped body parts by the names of the clips its
    // segments show, storing the binding when a part was found.
    virtual void autoBindMotionFromClipNames(const Figure& figure) = 0;

protected:
    ~MotionServices() = default;
};

inline MotionServices& motionServices() {
    return FeatureInterface<MotionServices>::get("motion performance");
}
inline void setMotionServices(MotionServices* services) {
    FeatureInterface<MotionServices>::set(services);
}
