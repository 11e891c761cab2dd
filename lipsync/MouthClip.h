#pragma once

#include "model/MouthLook.h"

#include <QString>

#include <array>
#include <vector>

class Figure;
class Group;

// One frame of a generated mouth clip: the pose it draws, the sound key its
// mouth set-up maps to it, and the label the previews show.
struct MouthClipShape {
    const char* poseKey;
    const char* phonemeKey;
    const char* label;
};

// The ten frames in clip order; "rest" is the last.
const std::array<MouthClipShape, 10>& mouthClipShapes();

// One clip frame's figure: a single downward segment `length` long holding
// the generated mouth, centred on the clip's origin.
Figure buildMouthShapeFigure(int figureId, int segmentId, double length, int style,
                             const CartoonMouth& values, const MouthLook& look);

// The "Mouth" clip: ten frames of one layer and a phoneme set-up mapping the
// sound keys to them. The look is clamped once here.
Group buildMouthClip(int clipId, int figureId, double length, int style, MouthLook look,
                     const QString& name);
