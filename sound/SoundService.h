#pragma once

#include "core/HubService.h"
#include "core/SoundServices.h"

#include <QString>
#include <QStringList>

#include <future>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct SoundKey;
struct SoundClip;
struct SoundClips;
class TSoundTrack;
class TSoundOutputDevice;
class SoundProjectFiles;
class QThreadPool;
class QTimer;

// Sound clips, their decoded and processed sound, the scene soundtrack and
// the ways of hearing them while editing.
class SoundService : public HubService, public SoundServices {
    Q_OBJECT

public:
    SoundService(Hub& hub, SoundProjectFiles& projectFiles);
    void clearSceneState() override;
    void takeLoadedProject(ProjectSections& sections) override;
    ~SoundService() override;

    // ---- Playback --------------------------------------------------------------------------
    // The playback device; tests put a stand-in here.
    void setSoundOutput(std::unique_ptr<TSoundOutputDevice> device);
    TSoundOutputDevice* soundOutputDevice() const override { return m_soundOutput.get(); }

    // ---- Clips and their lengths -----------------------------------------------------------
    QString soundPathAt(int frameOrIndex) const override;
    const SoundClip* soundClipById(int clipId) const override;
    // The selected clip, else the one starting at the playhead; -1 when none.
    int currentSoundClipId() const;
    // Milliseconds of the clip's decoded sound; 0 until it is decoded.
    int soundClipSourceDurationMs(int clipId) const;
    int soundClipTrimStartMs(int clipId) const;
    int soundClipTrimEndMs(int clipId) const;
    int soundClipTrimmedSourceMs(int clipId) const;
    // Milliseconds the clip plays: its trimmed source at its speed.
    int soundClipDurationMs(int clipId) const;
    int soundClipFrameCount(int clipId) const;
    // Ids of the clips sounding at a frame, in table order.
    std::vector<int> soundClipsAtFrame(int frame) const override;
    // Frames a source length lasts at a speed, and the reverse.
    int framesForSourceMs(int milliseconds, int speedPercent) const;
    int sourceMsForFrames(int frames, int speedPercent) const;
    // Changes whenever anything that shapes the clip's sound changes; the
    // volume is left out as it only weighs the clip in the mix. 0 without
    // a clip.
    quint64 soundClipSignature(int clipId) const;

    // ---- Sound sources and caches ------------------------------------------------------------
    // The longest sound a clip may hold: in the working format an hour takes
    // 1.3 GB, and a small file must not ask for more than a real scene needs.
    static constexpr int kMaxSoundSeconds = 3600;
    // A sound as a working-format track: a project asset, a Qt resource or a
    // regular local file holding a WAV; null when unreadable or, with
    // `tooLong` set, longer than kMaxSoundSeconds.
    std::unique_ptr<TSoundTrack> loadSoundTrack(const QString& soundFile,
                                                bool* tooLong = nullptr) const override;
    // The decoded sound, waited for while a worker still decodes it.
    const TSoundTrack* cachedSoundTrack(const QString& soundFile) const override;
    void cacheSoundTrack(const QString& soundFile, std::unique_ptr<TSoundTrack> track) override;
    // Decodes the sound of every clip after a project is opened. A clip
    // whose sound is missing or too long keeps its reference (it stays
    // silent); the names of the too long ones are kept for the opener.
    void reloadSoundTracks();
    const QStringList& soundsTooLong() const { return m_soundsTooLong; }
    // The clip's track with its effects, cached until the clip changes.
    const TSoundTrack* processedSoundTrack(int clipId);
    // The same for a view that draws it: null rather than a wait while the
    // sound is still being decoded; views are told when it is ready.
    const TSoundTrack* processedSoundTrackIfDecoded(int clipId);

    bool sceneSoundtrackStale() const override;
    void rebuildSceneSoundtrack() override;
    // The last rebuild mixed at least one clip.
    bool hasSceneSoundtrack() const override { return sceneSoundtrack != nullptr; }
    std::shared_ptr<const TSoundTrack> mixedSoundtrack() const override { return sceneSoundtrack; }
    void dropSceneSoundtrack() override { sceneSoundtrack.reset(); }
    // Whether a scrub at the frame can play from the soundtrack mixed last:
    // a longer scene marks the soundtrack stale too, yet only changed clips,
    // another frame rate or a frame past the mix that a clip sounds at need a
    // new mix.
    bool soundtrackServesScrub(int frame) const;

    // ---- Hearing sound -----------------------------------------------------------------------
    // Plays one frame's span of the soundtrack.
    void scrubSoundAtFrame(int frame) override;
    // Stops every sound, then plays that one clip alone with its effects
    // through the output device; nothing for a clip without a readable sound.
    // Never waits for a decode: while a worker still decodes the sound the
    // preview is starting, and it plays once the sound is taken in unless
    // it was stopped, replaced or its clip removed meanwhile.
    void previewSoundClip(int clipId);
    // Ends the clip preview when one plays or is starting.
    void stopFrameSoundPreview() override;
    bool isFrameSoundPreviewPlaying() const;
    // A preview waits for its sound's decode to finish.
    bool isFrameSoundPreviewStarting() const { return m_startingPreviewClip >= 0; }
    // Says once per output device on the status line that it plays no
    // sound, when playing sound found none.
    void reportMissingOutput() override;

    // ---- Clip editing (one undo step each) -----------------------------------------------------
    // Adds a clip for the sound at the playhead (a local file is kept in the
    // project); an empty path deletes the current clip. False when nothing
    // was added.
    bool setSound(const QString& path) override;
    // Removes the sound clip as one undo step; nothing for an unknown id.
    void deleteSoundClip(int clipId) override;
    void setVolume(int volume);
    void setSoundPitch(int semitones);
    void setSoundSpeed(int percent);
    void setSoundTone(int decibels);
    void setSoundDelay(int milliseconds, int feedbackPercent, int mixPercent);
    void setSoundReverb(int mixPercent, int decayPercent, int sizePercent);
    void setSoundPan(int panStart, int panEnd);
    void setSoundFades(int fadeInMs, int fadeOutMs, int fadeInRampMs = 0, int fadeOutRampMs = 0);
    // The layer-panel volume control: a drag is one undo step.
    void setSoundClipVolume(int clipId, int volume, bool dragging);
    // A live drag or trim in the timeline, without undo (the timeline records
    // the whole drag). False for an unknown clip, no sound or a negative start.
    bool setSoundClipPlacement(int clipId, int start, const SoundKey& settings);
    // Moves the clip starting at one key of the current layer to another.
    void moveSoundClipToKey(int sourceKey, int destinationKey);
    // Splits the sound clip under the playhead into two clips there.
    void splitSoundAtPlayhead();
    bool splitSoundClip(int clipId, int frame);

    // Ticks every 20 ms while a clip preview plays.
    QTimer* soundPreviewTimer = nullptr;

    // The scene's sound clips mixed into one track; null when there is none.
    std::shared_ptr<const TSoundTrack> sceneSoundtrack;

public slots:
    // Follows the clip preview on the fade editors and ends it when the
    // device has played it out.
    void updateSoundPreviewPosition();
    void stopAllSounds() override;

signals:
    // The clip preview plays at this many milliseconds into the clip.
    void previewPositionChanged(int ms);
    // The clip preview ended or was stopped.
    void previewEnded();
    // Every sound was stopped: previews other views play stop too.
    void allSoundsStopped();

private:
    // Marks the soundtrack for a new mix and drops what gone clips left;
    // an edit elsewhere asks for it with a SoundClips notice.
    void invalidateSoundCache();

    struct ProcessedTrack {
        // Shared with the preview playing it, so an edit meanwhile leaves
        // that one whole.
        std::shared_ptr<const TSoundTrack> track;
        quint64 signature = 0;
    };

    // The common tail of every clip edit: one undo step from `before`.
    void finishClipEdit(const SoundClips& before);
    // Applies an edit to the current clip; nothing (and no undo entry) when
    // there is no clip or the edit changes nothing.
    template <class Edit> void editCurrentClip(Edit edit);
    int currentSoundLengthMs();
    // Makes the sound of a new clip available: a project asset whose
    // headers read is decoded and brought to the working format on a
    // worker, anything else at once. False when it cannot be read.
    bool decodeSound(const QString& soundFile, bool* tooLong);
    // Takes in the sounds the workers finished, tells the views, starts a
    // preview that waited for one and says which could not be decoded after all.
    void adoptDecodedSounds();
    // Whether a worker still decodes the sound, asked without waiting.
    bool soundStillDecoding(const QString& soundFile) const;
    // Plays the clip's decoded sound as the preview; false when nothing plays.
    bool startPreview(int clipId);
    // Plays the preview waiting for its sound once that is decoded.
    void startWaitingPreview();

    SoundProjectFiles& m_projectFiles;
    std::unique_ptr<TSoundOutputDevice> m_soundOutput;
    struct DecodedSound {
        QString file;
        std::unique_ptr<TSoundTrack> track;
        // While a worker decodes the sound: its result and its length.
        std::future<std::unique_ptr<TSoundTrack>> pending;
        int pendingMs = 0;
    };
    DecodedSound* decodedSound(const QString& soundFile) const;
    // Takes a finished worker's result; a sound it could not decode is kept
    // to be said.
    void takeDecoded(DecodedSound& decoded) const;
    // Waiting readers take results too; the views hear of them once.
    mutable std::vector<DecodedSound> m_decoded;
    mutable bool m_decodedUnannounced = false;
    mutable QStringList m_undecodable;
    QStringList m_soundsTooLong;
    std::map<int, ProcessedTrack> m_processed;
    // What goes into the mix of every clip; changes with any of them.
    quint64 mixedClipsSignature() const;

    bool m_soundtrackStale = true;
    int m_builtFrameCount = -1;
    int m_builtFps = -1;
    // The last mix as built; unlike the above, kept when the cache is invalidated.
    const TSoundTrack* m_mixedTrack = nullptr;
    int m_mixedFrameCount = -1;
    int m_mixedFps = -1;
    quint64 m_mixedSignature = 0;
    // Counts every change of the decoded sounds.
    quint64 m_decodedGeneration = 0;
    bool m_missingOutputReported = false;
    // The clip being previewed, with its effects.
    std::shared_ptr<const TSoundTrack> m_previewTrack;
    bool m_previewPlaying = false;
    // The clip whose preview waits for its sound's decode; -1 when none.
    int m_startingPreviewClip = -1;
    // Decodes the sounds added to the project; its threads stay a while, so
    // adding a sound starts none.
    std::unique_ptr<QThreadPool> m_decodePool;
};
