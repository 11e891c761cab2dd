#pragma once

#include "model/MouthLook.h"

#include <QString>

#include <array>
#include <map>
#include <vector>

// The body parts a binding maps segments to, by index: head, lower torso,
// left upper arm, forearm, hand, right upper arm, forearm, hand, left thigh,
// shin, foot, right thigh, shin, foot, upper torso.
inline constexpr int motionBodyPartCount = 15;
// Limb groups: head, torso, left arm, right arm, left leg, right leg.
inline constexpr int motionLimbGroupCount = 6;
// Older drawings-mode mouth shapes: rest, open, smile, round, closed.
inline constexpr int legacyMouthShapeCount = 5;
inline constexpr int mouthStyleCount = 11;

// How one figure is performed: which segments stand for the body parts, the
// eyes, blink, turn, nod and mouth, what drives each of them and how a
// generated mouth looks. A fresh binding belongs to no figure, maps nothing
// and holds the preset look of every mouth style.
//
// Inputs are codes shared with the panels: -20 a single key still to be
// chosen, -15 Left/Right arrows, -14 A/D, -13 Up/Down arrows, -12 W/S, -11
// all arrows, -10 WASD, -1 off, 0 the camera (or none), 1 and 2 the left and
// right stick, 3 to 6 one stick axis (left X, left Y, right X, right Y), 7
// and 8 the triggers, 9 to 18 the buttons A, B, X, Y, left and right
// shoulder, d-pad up, down, left, right; 32 and above one keyboard key by its
// Qt key code.
struct MotionBinding {
    MotionBinding();
    // Some eye, blink, turn, nod, part or expression input, a mouth button
    // or the mouth's open button is on the controller.
    bool usesController() const;

    // Holding the button shows the mouth's morph at `pos`.
    struct MouthButton {
        double pos = 0.0;
        int pad = 0;
    };
    struct MouthKey {
        double pos = 0.0;
        int key = 0;
    };
    // Holding the key shows mouth drawing `frame`.
    struct FrameKey {
        int frame = 0;
        int key = 0;
    };
    // A morph channel of a clip segment driven by an input.
    struct Expression {
        int segment = -1;
        QString channel;
        int source = -1;
        int speed = 90;
    };

    int figureId = -1;
    // Segment id per body part; -1 unmapped. A segment serves one part at most.
    std::array<int, motionBodyPartCount> partSegment;
    std::array<double, motionBodyPartCount> partOffset{};
    std::array<bool, motionLimbGroupCount> limbEnabled;
    // The input driving each part instead of the camera: -1 off (mapped and
    // still), 0 the camera.
    std::array<int, motionBodyPartCount> partPad{};
    bool rest = false;
    int leftEye = -1;
    int rightEye = -1;
    int leftEyePad = 0;
    int rightEyePad = 0;
    int blink = -1;
    QString blinkChannel;
    int blinkPad = 0;
    int blinkSkew = 0; // -100..100
    int turn = -1;
    QString turnChannel;
    int turnPad = 0;
    int turnSpeed = 90; // 0..100, 100 instant
    int nod = -1;
    QString nodChannel;
    int nodPad = 0;
    int nodSpeed = 90;

    int mouth = -1;
    bool mouthImage = false;
    bool mouthClip = true;
    bool mouthLips = false;
    int mouthLipStyle = 0; // 0..10
    int mouthHold = 1;     // 1..3 frames per mouth
    bool mouthOpenClosed = false;
    int mouthOpenButton = 0;
    // Entry s: the look of mouth style s.
    std::array<MouthLook, mouthStyleCount> mouthLooks;
    // Older mouth data, kept and saved; opening a project turns it into the
    // mouth set-up of the mouth's image group or clip.
    std::map<QString, int> morphs;
    std::array<int, legacyMouthShapeCount> mouthFrames;
    std::vector<MouthButton> mouthButtons;
    std::vector<MouthKey> mouthKeys;
    std::vector<FrameKey> frameKeys;
    std::vector<Expression> expressions;
};

using MotionBindingMap = std::map<int, MotionBinding>;

// The performance options of the whole project.
struct MotionOptions {
    bool mirror = true;
    bool followPosition = false;
    int strength = 100; // 0..100
    int smooth = 0;     // 0..100
    bool recordVoice = false;
    bool countdown = true;
    int recordButton = 0; // a trigger or button 7..18, else 0
    int stopFrame = -1;   // last frame recorded, 0-based; -1 until stopped
};

// The controller inputs that may start and stop a take: triggers and buttons.
inline bool isRecordButtonCode(int code) {
    return code >= 7 && code <= 18;
}
