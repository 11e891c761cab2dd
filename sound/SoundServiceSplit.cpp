// Splitting a sound clip in two.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/frames/FrameDialogRunners.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "sound/SoundService.h"

#include <algorithm>
#include <cmath>

// Cuts the clip at scene frame f: the existing clip becomes the first part and a new clip starting
// at f the second. Returns false without changing anything if the cut is not possible.
bool SoundService::splitSoundClip(int clipId, int f) {
    SoundClip* clip = m_hub.soundClips.findById(clipId);
    const int source = soundClipSourceDurationMs(clipId);
    const int frames = soundClipFrameCount(clipId);
    const int fps = m_hub.fps;
    // The cut must leave at least one frame on each side. A clip starting at frame 10 with 20
    // frames can be split at 11 to 29.
    if (!clip || clip->soundFile.isEmpty() || clip->startFrame < 0 || f <= clip->startFrame ||
        frames <= 1 || f >= clip->startFrame + frames || source <= 0 || fps <= 0)
        return false;
    const int a = soundClipTrimStartMs(clipId);
    const int b = soundClipTrimEndMs(clipId);
    const double playedMs = (f - clip->startFrame) * 1000.0 / fps;
    // Turns scene time into source time, since a faster clip uses up more source. At 24 fps and
    // speed 200, 24 frames after the start are 1000 ms played, so with a trim start of 500 the cut
    // falls at 2500.
    int cut = a + int(std::lround(std::max(clip->speed, 1) * playedMs / 100.0));
    cut = std::max(a + 1, std::min(b - 1, cut));

    // The two parts, played one after the other, cover the trimmed window:
    // the first keeps the fade-in, the second the fade-out.
    const SoundClips before = m_hub.soundClips;
    // Copied before the first part is changed, so the second still has the original fade-out and
    // effects.
    SoundKey second = *clip;
    second.trimStart = cut;
    // A part that reaches the end of the source stores 0 as its trim end instead of the length.
    second.trimEnd = b < source ? b : 0;
    second.fadeIn = 0;
    second.fadeInRamp = 0;
    clip->trimStart = a;
    clip->trimEnd = cut < source ? cut : 0;
    clip->fadeOut = 0;
    clip->fadeOutRamp = 0;
    const int secondId = m_hub.soundClips.addClip(f, second);
    finishClipEdit(before);
    m_hub.timelineCells().selectSoundClip(secondId);
    m_hub.redrawCanvasAndTimeline();
    return true;
}

// Splits the clip under the playhead, asking the user when several overlap there. Does nothing
// during playback.
void SoundService::splitSoundAtPlayhead() {
    if (m_hub.playback().playing)
        return;
    const std::vector<int> candidates = soundClipsAtFrame(m_hub.playback().playhead);
    if (candidates.empty()) {
        m_hub.showTransientStatus(tr("There is no sound clip at the playhead to split."), 4000);
        return;
    }
    int chosen = candidates.front();
    if (candidates.size() > 1) {
        const std::optional<int> choice = chooseClipToSplit(&m_hub, m_hub.mainWindow, candidates);
        // The chooser may have played a clip; it stops however it closed.
        stopFrameSoundPreview();
        if (!choice || *choice < 0)
            return;
        chosen = *choice;
    }
    // The usual refusal is a playhead on the clip's first frame: the clip is found there, but a
    // split needs a later frame.
    if (!splitSoundClip(chosen, m_hub.playback().playhead))
        m_hub.showTransientStatus(
            tr("Move the playhead past the first frame of the sound clip to split it."), 4000);
}
