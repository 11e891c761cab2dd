/*
 * Turns the timeline's selected cell into a sound clip id, and that id into the clip's start
 * frame, reading the hub without changing it.
 */
#include "sound/SoundClipSelection.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "sound/SoundService.h"

#include <algorithm>

int selectedSoundClipId(const Hub& hub) {
    const TimelineRowSelection& cell = hub.selection().timelineSelection;
    if (cell.kind == TimelineRowSelection::SoundClip && hub.sound().soundClipById(cell.soundClipId))
        return cell.soundClipId;
    const bool soundCell = cell.kind == TimelineRowSelection::ScenePropertyKey &&
                           cell.row == TimelineRowSelection::SoundRow;
    if ((!soundCell && cell.kind != TimelineRowSelection::SoundClip) || cell.frame < 0)
        return -1;
    // A selected clip that no longer exists also ends up here, so the clip now starting at its
    // frame is taken.
    for (const SoundClip& clip : hub.soundClips.clips) {
        if (clip.startFrame == cell.frame && !clip.soundFile.isEmpty())
            return clip.id;
    }
    return -1;
}

int selectedSoundClipStart(const Hub& hub) {
    const SoundClip* clip = hub.sound().soundClipById(selectedSoundClipId(hub));
    return clip ? clip->startFrame : -1;
}
