#pragma once

#include <memory>
#include <vector>

class TSoundTrack;

// One processed clip of the scene, where it starts and how loud it plays.
struct SoundtrackClip {
    const TSoundTrack* track = nullptr;
    double startSeconds = 0.0;
    double gain = 1.0;
};

// The clips added at their start times into one working-format track of
// `seconds` (rounded up to whole samples): time 0 is the scene's frame 0,
// a clip is cut at the end and one starting after it adds nothing. Null
// without a clip of the working format.
std::unique_ptr<TSoundTrack> mixSceneSoundtrack(const std::vector<SoundtrackClip>& clips,
                                                double seconds);
