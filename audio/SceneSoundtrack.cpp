#include "audio/SceneSoundtrack.h"

#include "audio/TSoundTrack.h"

std::unique_ptr<TSoundTrack> mixSceneSoundtrack(const std::vector<SoundtrackClip>& clips,
                                                double seconds) {
    const TSoundFormat working;
    std::unique_ptr<TSoundTrack> mix;
    for (const SoundtrackClip& clip : clips) {
        if (!clip.track || clip.track->format() != working)
            continue;
        if (!mix) {
            mix = TSoundTrack::create(working,
                                      TSoundTrack::secondsToSample(working.sampleRate, seconds));
            if (!mix)
                return nullptr;
        }
        // Each clip adds into the one mix rather than into a new copy of the
        // whole scene per clip.
        TSoundTrack::mixInto(*mix, *clip.track, mix->secondsToSample(clip.startSeconds), clip.gain);
    }
    return mix;
}
