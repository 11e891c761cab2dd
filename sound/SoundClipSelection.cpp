#include "sound/SoundClipSelection.h"

#include "core/Director.h"

#include <algorithm>

int selectedSoundClipId(const Director& director) {
    const TimelineRowSelection& cell = director.timelineSelection;
    if (cell.kind == TimelineRowSelection::SoundClip && director.soundClipById(cell.soundClipId))
        return cell.soundClipId;
    const bool soundCell = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                           cell.row == TimelineRowSelection::SoundRow;
    if ((!soundCell && cell.kind != TimelineRowSelection::SoundClip) || cell.frame < 0)
        return -1;
    for (const SoundClip& clip : director.soundClips.clips) {
        if (clip.startFrame == cell.frame && !clip.soundFile.isEmpty())
            return clip.id;
    }
    return -1;
}

int selectedSoundClipStart(const Director& director) {
    const SoundClip* clip = director.soundClipById(selectedSoundClipId(director));
    return clip ? clip->startFrame : -1;
}

int soundClipFrameCount(const Director& director, int clipId) {
    const auto length = director.soundClipLengths.find(clipId);
    return length == director.soundClipLengths.end() ? 0 : std::max(length->second, 0);
}
