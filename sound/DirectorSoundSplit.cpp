#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "panels/FrameDialogRunners.h"
#include "sound/SoundClipPreview.h"
#include "sound/SoundService.h"

#include <algorithm>
#include <cmath>

namespace {

// Splits the clip at frame f into two that, played one after the other,
// cover the clip's trimmed window: the first keeps the fade-in, the second
// the fade-out. A clip trimmed to the end (trim end 0) ends where its known
// length in frames says. False, with nothing changed, when f does not fall
// strictly inside the clip.
bool splitSoundClip(Director& director, int clipId, int f) {
    SoundClip* clip = director.soundClips.findById(clipId);
    const auto length = director.sound().soundClipLengths.find(clipId);
    if (!clip || clip->soundFile.isEmpty() || length == director.sound().soundClipLengths.end())
        return false;
    const int n = length->second;
    const int fps = Director::validFrameRate(director.fps);
    if (clip->startFrame < 0 || f <= clip->startFrame || n <= 1 || f >= clip->startFrame + n)
        return false;
    const int speed = std::max(clip->speed, 1);
    const auto playedMs = [&](int frames) {
        return std::lround(speed * (frames * 1000.0 / fps) / 100.0);
    };
    const int a = clip->trimStart;
    const int b = clip->trimEnd > 0 ? clip->trimEnd : a + int(playedMs(n));
    if (b - a < 2)
        return false;
    const int cut = std::max(a + 1, std::min(b - 1, a + int(playedMs(f - clip->startFrame))));

    const SoundClips before = director.soundClips;
    SoundKey second = *clip;
    second.trimStart = cut;
    second.fadeIn = 0;
    second.fadeInRamp = 0;
    clip->trimEnd = cut;
    clip->fadeOut = 0;
    clip->fadeOutRamp = 0;
    const int secondId = director.soundClips.addClip(f, second);
    director.sound().soundClipLengths[clipId] = f - clip->startFrame;
    director.sound().soundClipLengths[secondId] = clip->startFrame + n - f;

    Undo::instance()->addSoundClips(before, director.soundClips);
    director.sound().invalidateSoundCache();
    director.markModified();
    director.timelineCells().selectSoundClip(secondId);
    director.updateProperties();
    director.updateViewer(false);
    return true;
}

} // namespace

void SoundService::splitAudioAtPlayhead() {
    if (m_director.playback().playing)
        return;
    const std::vector<int> candidates = soundClipsAtFrame(m_director.playback().playhead);
    if (candidates.empty()) {
        emit m_director.transientStatusMessage(
            tr("There is no sound clip at the playhead to split."), 4000);
        return;
    }
    int chosen = candidates.front();
    if (candidates.size() > 1) {
        const std::optional<int> choice = chooseClipToSplit(&m_director, m_director.mainWindow, candidates);
        // The chooser may have played a clip; it stops however it closed.
        stopFrameSoundPreview(m_director);
        if (!choice || *choice < 0)
            return;
        chosen = *choice;
    }
    if (!splitSoundClip(m_director, chosen, m_director.playback().playhead))
        emit m_director.transientStatusMessage(
            tr("Move the playhead past the first frame of the sound clip to split it."), 4000);
}
