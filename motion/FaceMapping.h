#pragma once

#include "motion/LiveMotionState.h"
#include "motion/MotionBinding.h"
#include "motion/MotionPose.h"
#include "motion/MotionSample.h"

#include <QPointF>
#include <QString>

class Figure;
class MotionMappingServices;

// The sample's score of the face blendshape; 0 when it has none.
float blendshapeScore(const MotionSample& sample, const QString& name);
// A named value of the state, moved toward the new value by `blend`; the
// first value of a name (or blend 0.999 and above) is taken as it is.
float smoothValue(LiveMotionState& state, const QString& name, float value, double blend);
// The same with the blend of a smoothing setting 0..1.
float smoothTrackedValue(LiveMotionState& state, const QString& name, float value, double smooth);
// How far a pupil may move: the eye's clip size, else half its parent's
// bounds (unscaled), else 120 by 120.
QPointF eyeLookRange(const Figure& figure, int segmentId, const MotionMappingServices* services);
// Where one eye looks, scaled to the range, from the face's eye-look scores.
QPointF eyeLookFromBlendshapes(const MotionSample& sample, LiveMotionState& state, bool leftNames,
                               double scale, const QPointF& range);

// Pupils and blink of the camera-driven face parts.
void mapTrackedEyesAndBlink(MotionPose& pose, const MotionSample& sample,
                            const MotionBinding& binding, const Figure& figure, double strength,
                            double blend, LiveMotionState& state, bool mirror,
                            const MotionMappingServices* services);
// Head turn and nod; the last ones hold while the face is not seen.
void mapTrackedTurnAndNod(MotionPose& pose, const MotionSample& sample,
                          const MotionBinding& binding, double strength, double blend,
                          LiveMotionState& state);
