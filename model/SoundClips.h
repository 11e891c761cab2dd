#pragma once

#include <QString>

#include <map>
#include <vector>

// The settings of one sound: the file and how it is played. Also the per-frame
// sound key of older projects. The units of the whole numbers belong to the
// sound processing code.
struct SoundKey {
    // A file path, or "zelk-asset:" and the key of a sound kept in the project.
    QString soundFile;
    // The name shown for the sound (the file name of an embedded one).
    QString displayName;
    int volume = 85;
    int pitch = 0;
    int speed = 100;
    int tone = 0;
    int delay = 0;
    int delayFeedback = 45;
    int delayMix = 35;
    int reverb = 0;
    int reverbDecay = 50;
    int reverbSize = 100;
    int panStart = 0;
    int panEnd = 0;
    int fadeIn = 0;
    int fadeOut = 0;
    int fadeInRamp = 0;
    int fadeOutRamp = 0;
    int trimStart = 0;
    int trimEnd = 0;

    friend bool operator==(const SoundKey&, const SoundKey&) = default;
};

// One sound of the scene, playing from its start frame on.
struct SoundClip : SoundKey {
    int id = 0;
    int startFrame = 0;
};

// The scene's sound clips. Ids only grow, so an id is never reused.
struct SoundClips {
    // Appends a clip (a start below 1 becomes 0) and returns its id.
    int addClip(int startFrame, const SoundKey& key);
    SoundClip* findById(int id);
    // The first clip starting at the frame that has a sound file.
    SoundClip* findAtStart(int frame);
    // Removes every clip with the id; true when any was removed.
    bool removeById(int id);
    bool isEmpty() const { return clips.empty(); }
    void clear();
    // Clips at or after `fromFrame` move by `delta`, never below frame 0.
    void shiftFrames(int fromFrame, int delta);
    // Turns the sound keys of an older project into clips, in frame order.
    void importSoundKeys(const std::map<int, SoundKey>& keys);

    // What undo uses to tell whether a sound edit changed anything.
    bool operator==(const SoundClips& other) const;

    std::vector<SoundClip> clips;
    int nextId = 1;
};
