#pragma once

#include "model/MouthSetupLookup.h"
#include "motion/LiveMotionState.h"
#include "motion/MotionBinding.h"
#include "motion/MotionPose.h"
#include "motion/MotionSample.h"

#include <QPointF>

#include <vector>

class Figure;
class MotionMappingServices;

MouthValues mouthValuesFromBlendshapes(const MotionSample& sample);
// The same, also published in the state's named values for display.
MouthValues trackMouthValues(const MotionSample& sample, LiveMotionState& state);
// The eight cartoon values from the mouth values and the lip rings' own
// reading of how open (0..1) and how frowning (0..1) the lips are.
CartoonMouth cartoonMouthFromValues(const MouthValues& values, float lipOpen, float lipFrown);
// The cartoon values of a face with self-calibrating baselines, smoothed by
// `blend`; the rings are normalised (72 units wide).
CartoonMouth cartoonMouthChannels(const MotionSample& sample, const std::vector<QPointF>& outer,
                                  const std::vector<QPointF>& inner, LiveMotionState& state,
                                  double blend);
// Moves the smoothed ring toward a sample ring of eight points or more.
void blendLipRing(double blend, std::vector<QPointF>& smoothed, const std::vector<QPointF>& ring);
// The rings turned level corner to corner, centred and scaled to 72 units
// wide (y at most 32); false, with both outputs empty, without a usable
// outer ring. `width` keeps a running mouth width when given.
bool normalizeLipRings(const std::vector<QPointF>& outer, const std::vector<QPointF>& inner,
                       std::vector<QPointF>& outerOut, std::vector<QPointF>& innerOut,
                       double* width = nullptr);

// The mouth of a tracked face: generated lips, a morph position or a
// drawing, as the binding and the mouth's set-up say; nothing when buttons
// or keys drive the mouth.
void mapTrackedMouth(MotionPose& pose, const MotionSample& sample, const MotionBinding& binding,
                     const Figure& figure, double strength, double blend, LiveMotionState& state,
                     const MotionMappingServices* services);
