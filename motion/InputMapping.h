#pragma once

#include "motion/LiveMotionState.h"
#include "motion/MotionBinding.h"
#include "motion/MotionPose.h"

class Figure;
class MotionMappingServices;
struct MouthSetup;

// Moves `current` toward `target` as an exponential approach with the
// duration as time constant; a duration of 0 or less jumps.
float easeToward(float current, float target, float dt, float duration);
// The ease duration of a speed 0..100: (100 - speed) / 100 seconds.
float easeDurationOfSpeed(int speed);

// Sticks point limbs and move pupils; triggers and buttons push the blink,
// turn and nod morphs. Nothing without a connected controller.
void applyControllerPads(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                         double strength, double smooth, LiveMotionState& state,
                         const MotionMappingServices* services);
// Held keys (and buttons for turn and nod) look, blink, turn and nod,
// eased; also measures the tick for the eased inputs after it.
void applyKeyControls(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                      double strength, LiveMotionState& state,
                      const MotionMappingServices* services);
// Each expression adds its input's value onto its morph channel (-1..1).
void applyExpressions(MotionPose& pose, const MotionBinding& binding, double strength,
                      double smooth, LiveMotionState& state, const MotionMappingServices* services);

// Controller buttons hold the mouth's morph at their stop positions.
void applyMouthButtons(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                       const MotionMappingServices* services);
// One button switches the mouth between its open and shut shape.
void applyMouthOpenButton(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                          const MotionMappingServices* services);
// Keys hold the mouth's morph at stops, or show mouth drawings.
void applyMouthKeys(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                    LiveMotionState& state, const MotionMappingServices* services);
// The set-up's kind picks what the live mouth drives: a morph set-up with a
// channel its morph, any other set-up its drawings. The binding's own mode,
// which projects saved before it existed store as Drawings, plays no part.
bool liveMouthDrivesMorph(const MouthSetup& setup);
bool liveMouthSwapsDrawings(const MouthSetup& setup);
// Buttons or keys drive the mouth, so the camera leaves it alone.
bool mouthDrivenByInputs(const MotionBinding& binding, const Figure& figure,
                         const MotionMappingServices* services);
