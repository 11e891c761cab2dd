#pragma once

// The control side of the test's landmark runtime: what its next analyses
// answer and what it saw. The tests reach these functions through dlsym on
// the same library the tracker loads.

#include <cstdint>

struct FakeMpPoint {
    float x, y, z;
    int hasVisibility;
    float visibility;
    int hasPresence;
    float presence;
};

// One analysis' answer.
struct FakeMpAnswer {
    int poseResult; // what pose detection returns; non-zero fails
    int poseCount;  // landmarks delivered (0: no pose list)
    int worldCount; // world landmarks delivered (0: no world list)
    FakeMpPoint pose[40];
    int faceResult;
    int faceCount; // face mesh points delivered (0: no list)
    int blendshapeCount;
    char blendshapeNames[8][32];
    float blendshapeScores[8];
    int matrixRows; // 0: no matrix
    int matrixColumns;
    float matrix[16];
};

// What the runtime was given.
struct FakeMpSeen {
    unsigned char poseOptions[104];
    unsigned char faceOptions[104];
    char poseModel[512];
    char faceModel[512];
    int creates;
    int analyses; // pose detections started
    int imagesFreed;
    int resultsClosed;
    int errorsFreed;
    int lastWidth, lastHeight, lastFormat, lastSize;
    unsigned char lastFirstPixel[3];
    int timestampCount;
    std::int64_t timestamps[64];
    int timestampsRising; // 1 until a timestamp did not rise
};

extern "C" {
using FakeMpReset = void (*)();
// Queued answers are used in order; the last one used repeats.
using FakeMpQueue = void (*)(const FakeMpAnswer*);
// While held, a pose detection waits (at most five seconds).
using FakeMpHold = void (*)(int held);
using FakeMpRead = void (*)(FakeMpSeen*);
}
