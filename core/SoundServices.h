#pragma once

#include <QString>

#include <memory>
#include <vector>

struct SoundClip;
class TSoundOutputDevice;
class TSoundTrack;

// What the scene services ask of the sound service: playback plays and
// scrubs the mixed soundtrack through its output device, key and clip edits
// mark the mix stale, deleting the selection removes sound clips, import adds
// a video's sound, and voice recording keeps its take among the decoded
// sounds. The sound service implements it; the program's composition hands
// it over.
class SoundServices {
public:
    virtual TSoundOutputDevice* soundOutputDevice() const = 0;
    // The scene's sound clips mixed into one track; null when there is none.
    virtual std::shared_ptr<const TSoundTrack> mixedSoundtrack() const = 0;
    virtual bool sceneSoundtrackStale() const = 0;
    virtual void rebuildSceneSoundtrack() = 0;
    virtual bool hasSceneSoundtrack() const = 0;
    // A new or opened scene starts without the last scene's mix.
    virtual void dropSceneSoundtrack() = 0;
    virtual void scrubSoundAtFrame(int frame) = 0;
    virtual void stopAllSounds() = 0;
    virtual void stopFrameSoundPreview() = 0;
    virtual void reportMissingOutput() = 0;

    virtual QString soundPathAt(int frameOrIndex) const = 0;
    virtual const SoundClip* soundClipById(int clipId) const = 0;
    virtual std::vector<int> soundClipsAtFrame(int frame) const = 0;
    virtual bool setSound(const QString& path) = 0;
    virtual void deleteSoundClip(int clipId) = 0;

    virtual std::unique_ptr<TSoundTrack> loadSoundTrack(const QString& soundFile,
                                                        bool* tooLong = nullptr) const = 0;
    virtual const TSoundTrack* cachedSoundTrack(const QString& soundFile) const = 0;
    virtual void cacheSoundTrack(const QString& soundFile, std::unique_ptr<TSoundTrack> track) = 0;

protected:
    ~SoundServices() = default;
};

SoundServices& soundServices();
void setSoundServices(SoundServices* services);
