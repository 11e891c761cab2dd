#pragma once

#include <QObject>

class Hub;
struct EyeOptions;
enum EyeStyle : int;
struct MouthLook;

// Mouth and eye clips built for a face and shown on the selected segment.
class FaceClips : public QObject {
    Q_OBJECT

public:
    explicit FaceClips(Hub& hub);

    // Mouth and eye clips on the selected segment.
    void createMouth(bool ignore = false);
    // Builds a ten-frame "Mouth" clip of the style and look and shows it on
    // the segment in every key of the current layer holding the figure; one
    // undo step. Style 0 and a missing figure or segment are refused.
    bool applyMouthClip(int figureId, int segmentId, int style, const MouthLook& look);
    void createEyes(bool ignore = false);
    // Builds an "Eyes" clip (two eyes when twoEyes is 1) and shows it on the
    // segment as applyMouthClip does; one undo step.
    bool applyEyeClip(int figureId, int segmentId, EyeStyle style, int twoEyes,
                      const EyeOptions& options);

private:
    // The refresh after a face clip was placed; passes the result on.
    bool finishFaceClip(bool placed);

    Hub& m_hub;
};
