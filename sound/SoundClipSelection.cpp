#include "sound/SoundClipSelection.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "sound/SoundService.h"

#include <algorithm>

int selectedSoundClipId(const Hub& director) {
    const TimelineRowSelection& cell = director.selection().timelineSelection;
    if (cell.kind == TimelineRowSelection::SoundClip &&
        director.sound().soundClipById(cell.soundClipId))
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

int selectedSoundClipStart(const Hub& director) {
    const SoundClip* clip = director.sound().soundClipById(selectedSoundClipId(director));
    return clip ? clip->startFrame : -1;
}
