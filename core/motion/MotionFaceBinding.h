#pragma once

#include "core/motion/MotionBinding.h"

#include <QString>

#include <array>
#include <vector>

// Limb groups: head, torso, left arm, right arm, left leg, right leg.
inline constexpr int motionLimbGroupCount = 6;

// What drives a figure's face and morphs live: eyes, blink, turn, nod, the
// mouth and expressions, each by the camera or an input.
//
// Inputs are codes shared with the panels: -15 Left/Right arrows, -14 A/D,
// -13 Up/Down arrows, -12 W/S, -11 all arrows, -10 WASD, -1 off, 0 the camera
// (or none), 1 and 2 the left and right stick, 3 to 6 one stick axis (left X,
// left Y, right X, right Y), 7 and 8 the triggers, 9 to 18 the buttons A, B,
// X, Y, left and right shoulder, d-pad up, down, left, right; 32 and above
// one keyboard key by its Qt key code.
struct MotionFaceBinding {
    MotionFaceBinding() { limbEnabled.fill(true); }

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

    std::array<bool, motionLimbGroupCount> limbEnabled;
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
    int mouthLipStyle = 0;
    int mouthHold = 1;
    bool mouthOpenClosed = false;
    int mouthOpenButton = 0;
    std::vector<MouthButton> mouthButtons;
    std::vector<MouthKey> mouthKeys;
    std::vector<FrameKey> frameKeys;
    std::vector<Expression> expressions;
};

// A figure's whole binding as the live drive reads it: body parts and face.
struct LiveMotionBinding : MotionBinding, MotionFaceBinding {
    LiveMotionBinding() = default;
    LiveMotionBinding(const MotionBinding& body, const MotionFaceBinding& face)
        : MotionBinding(body)
        , MotionFaceBinding(face) {}
};
