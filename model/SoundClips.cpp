/*
 * Keeps the sounds as a flat list in order of insertion and finds them by linear scans on id or
 * start frame. The finders return pointers into the vector, so adding or removing clips can
 * invalidate them. Imported sound keys pass through addClip, which gives them ids like those of
 * new clips.
 */
#include "model/SoundClips.h"

#include "model/GlobalConstants.h"

#include <algorithm>

int SoundClips::addClip(int startFrame, const SoundKey& key) {
    SoundClip clip;
    static_cast<SoundKey&>(clip) = key;
    clip.id = nextId++;
    clip.startFrame = startFrame < 1 ? 0 : startFrame;
    clips.push_back(clip);
    return clip.id;
}

SoundClip* SoundClips::findById(int id) {
    auto it =
        std::find_if(clips.begin(), clips.end(), [id](const SoundClip& c) { return c.id == id; });
    return it == clips.end() ? nullptr : &*it;
}

SoundClip* SoundClips::findAtStart(int frame) {
    auto it = std::find_if(clips.begin(), clips.end(), [frame](const SoundClip& c) {
        return c.startFrame == frame && !c.soundFile.isEmpty();
    });
    return it == clips.end() ? nullptr : &*it;
}

bool SoundClips::removeById(int id) {
    return std::erase_if(clips, [id](const SoundClip& c) { return c.id == id; }) > 0;
}

void SoundClips::clear() {
    clips.clear();
    // Restarting the counter lets a cleared list compare equal to a new one, since equality
    // includes nextId.
    nextId = 1;
}

void SoundClips::shiftFrames(int fromFrame, int delta) {
    if (delta == 0)
        return;
    for (SoundClip& clip : clips) {
        // The sum is taken in 64 bits so it cannot overflow before the clamp: start 5 with delta
        // -8 gives -3, stored as 0.
        if (clip.startFrame >= fromFrame)
            clip.startFrame =
                int(std::clamp<std::int64_t>(std::int64_t(clip.startFrame) + delta, 0, maxTotalFrame));
    }
}

void SoundClips::importSoundKeys(const std::map<int, SoundKey>& keys) {
    for (const auto& [frame, key] : keys) {
        if (!key.soundFile.isEmpty())
            addClip(frame, key);
    }
}

bool SoundClips::operator==(const SoundClips& o) const {
    // The counter is part of the state: adding a clip and removing it again leaves the list
    // unequal to what it was.
    if (nextId != o.nextId || clips.size() != o.clips.size())
        return false;
    for (size_t i = 0; i < clips.size(); ++i) {
        const SoundClip& a = clips[i];
        const SoundClip& b = o.clips[i];
        if (a.id != b.id || a.startFrame != b.startFrame ||
            static_cast<const SoundKey&>(a) != static_cast<const SoundKey&>(b))
            return false;
    }
    return true;
}
