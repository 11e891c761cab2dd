#pragma once

#include "core/DirectorService.h"

// Sound clips, the soundtrack and sound previews.
class SoundService : public DirectorService {
    Q_OBJECT

public:
    explicit SoundService(Director& director);
    ~SoundService() override;

    // ---- Playback --------------------------------------------------------------------------
    // The playback device; tests put a stand-in here.
    void setSoundOutput(std::unique_ptr<TSoundOutputDevice> device);

    // ---- Scene-level state at a frame
    // ------------------------------------------------------------
    QString soundPathAt(int frameOrIndex) const;
    std::vector<int> soundClipsAtFrame(int frame) const;
    const SoundClip* soundClipById(int clipId) const;
    // Removes the sound clip as one undo step; nothing for an unknown id.
    void deleteSoundClip(int clipId);

    void scrubFrameSound(int frame);
    void invalidateSoundCache();
    bool sceneSoundtrackStale() const { return soundtrackStale; }
    void rebuildSceneSoundtrack();

    // ---- Figure, segment and style commands --------------------------------------------------
    // Splits the sound clip under the playhead into two clips there.
    void splitAudioAtPlayhead();

    // Lengths in frames of the sound clips decoded so far, by clip id; a clip
    // sounds only once its length is known.
    std::map<int, int> soundClipLengths;

    QTimer* soundPreviewTimer = nullptr;
    // Both absent where the machine cannot build a media player.
    QMediaPlayer* mediaPlayer = nullptr;
    QAudioOutput* audioOutput = nullptr;

    // The scene's sound clips mixed into one track; null when there is none.
    std::shared_ptr<const TSoundTrack> sceneSoundtrack;
    bool soundtrackStale = true;

    TSoundOutputDevice* soundOutputDevice() const { return m_soundOutput.get(); }

public slots:
    void soundPreviewTick();
    void stopAllSounds();

private:
    std::unique_ptr<TSoundOutputDevice> m_soundOutput;
};
