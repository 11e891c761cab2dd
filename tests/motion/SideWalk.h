#pragma once

// A performer filmed from the side, walking to the image's left: the body
// landmarks at a time, with the far arm hidden behind the body.

#include "fakes/FakeMediapipe.h"
#include "motion/MotionSample.h"

#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

struct SideWalkPoint {
    float x = 0, y = 0, confidence = 0;
};
using SideWalkPose = std::array<SideWalkPoint, trackedLandmarkCount>;

// One stride a second; the hips move a tenth of the image width a second.
inline SideWalkPose sideWalkPose(double time) {
    const double pi = std::numbers::pi;
    const double hipX = 0.7 - 0.1 * time;
    const double swing = std::sin(2 * pi * time);
    SideWalkPose pose;
    for (SideWalkPoint& point : pose)
        point = {float(hipX), 0.55f, 0.95f};
    const auto put = [&](int landmark, double x, double y, float confidence = 0.95f) {
        pose[std::size_t(landmark)] = {float(x), float(y), confidence};
    };
    put(0, hipX - 0.05, 0.2);
    put(11, hipX + 0.004, 0.3);
    put(12, hipX - 0.004, 0.3);
    // The near (left) arm swings; the far one is hidden.
    const double arm = 0.5 * swing;
    put(13, hipX + 0.12 * std::sin(arm), 0.3 + 0.12 * std::cos(arm));
    put(15, hipX + 0.24 * std::sin(arm), 0.3 + 0.24 * std::cos(arm));
    put(19, hipX + 0.28 * std::sin(arm), 0.3 + 0.28 * std::cos(arm));
    put(14, hipX, 0.42, 0.01f);
    put(16, hipX, 0.54, 0.01f);
    put(20, hipX, 0.58, 0.01f);
    put(23, hipX + 0.003, 0.55);
    put(24, hipX - 0.003, 0.55);
    for (const auto& [knee, ankle, foot, sign] :
         {std::tuple{25, 27, 31, 1.0}, std::tuple{26, 28, 32, -1.0}}) {
        const double leg = 0.4 * swing * sign;
        const double kneeX = hipX + 0.15 * std::sin(leg), kneeY = 0.55 + 0.15 * std::cos(leg);
        put(knee, kneeX, kneeY);
        put(ankle, kneeX + 0.15 * std::sin(leg * 0.5), kneeY + 0.15 * std::cos(leg * 0.5));
        put(foot, pose[std::size_t(ankle)].x - 0.04, pose[std::size_t(ankle)].y);
    }
    return pose;
}

inline MotionSample sideWalkSample(double time) {
    MotionSample sample;
    sample.hasPose = true;
    sample.width = 640;
    sample.height = 480;
    const SideWalkPose pose = sideWalkPose(time);
    for (int index = 0; index < trackedLandmarkCount; ++index) {
        const SideWalkPoint& point = pose[std::size_t(index)];
        sample.pose[std::size_t(index)] = {point.x, point.y, 0.0f, point.confidence};
    }
    // Hip to ankle 0.8 m on both sides.
    sample.worldValid = true;
    sample.world[23] = {0, 0, 0, 1};
    sample.world[27] = {0, 0.8f, 0, 1};
    sample.world[24] = {0.2f, 0, 0, 1};
    sample.world[28] = {0.2f, 0.8f, 0, 1};
    return sample;
}

// The walker at that time as the stand-in landmark runtime answers it.
inline FakeMpAnswer sideWalkAnswer(double time) {
    FakeMpAnswer answer{};
    answer.poseCount = 33;
    answer.worldCount = 33;
    const SideWalkPose pose = sideWalkPose(time);
    for (int index = 0; index < 33; ++index) {
        const SideWalkPoint& point = pose[std::size_t(index)];
        answer.pose[index] = {point.x, point.y, 0.0f, 1, point.confidence, 1, point.confidence};
    }
    return answer;
}
