#pragma once

#include "core/HubService.h"

// Playback and the playhead: what frame is shown, playing it, and the key
// selection that follows the playhead.
class PlaybackService : public HubService {
    Q_OBJECT

public:
    explicit PlaybackService(Hub& hub);
    void clearSceneState() override;
    ~PlaybackService() override;

    // ---- Playback --------------------------------------------------------------------------
    void applyPlayheadFrame(int key, int offset, bool settled, bool stepping);
    void setLiveViewHold(bool hold);
    // Times the live-dynamics tick from the frame rate; stopped while playing.

    // ---- Playhead and key selection ------------------------------------------------------------
    void syncCurrentKeyFromPlayhead();
    // Moves to a key index of the current layer; a selection of two keys or
    // more survives.
    void setFrame(int index, bool deferOnionSkins);
    void setFrameSelection(const std::vector<int>& keys, bool refresh);
    void selectFrameAtIndex(int index, bool extend);
    void selectIndexRange(int from, int to);
    void dragSelectIndexRange(int anchorIndex, int index);
    // The playhead without the move side effects; also while playing.
    void placePlayheadAt(int totalFrame);
    void setPlayRange(int start, int end);
    // No range: playback runs to the end again; both timelines repaint.
    void clearPlayRange();
    void setSelectionMode(int mode);
    QPixmap thumbnailAtIndex(int index) const;
    QString soundLabelAtIndex(int index) const;
    bool hasCameraTweenAt(int frameOrIndex) const;
    // Which timeline the window shows, set by the window; without one (tests,
    // before the window exists) there is no timeline to select frames in.
    enum class TimelineMode { None, Classic, Advanced };
    TimelineMode timelineMode = TimelineMode::None;
    bool timelineShown() const { return timelineMode != TimelineMode::None; }
    // The commands run in the advanced timeline when it is shown.
    bool advancedTimelineActive() const { return timelineMode == TimelineMode::Advanced; }
    // Before a timeline's frame menu: makes the layer (the current one for a
    // bad index) current, moves the playhead to the frame and selects the key
    // there, keeping a larger selection that holds it; false (no menu) while
    // playing. `onKey` tells whether the frame is a key of the layer.
    bool prepareFrameContextMenu(int frame, int layerIndex, bool* onKey);

    int playhead = 0;
    int currentKey = 0;
    int displayedFrame = 0;
    bool playing = false;
    bool inPlayLoop = false;
    bool loopPlayback = false;
    double measuredFps = 0.0;
    int playRangeStart = -1;
    int playRangeEnd = -1;
    int playLimit = 0;
    bool liveViewHeld = false;
    bool onTweenFrame = false;
    bool rememberFps = false;
    int lastFps = 12;

    QElapsedTimer playClock;

    // The playhead is being dragged.
    bool scrubbing = false;
    // While the ruler holds the playhead the Properties panel waits, so that
    // a click or a drag on it refreshes the panel once, on release; a refresh
    // asked for meanwhile is owed.
    bool propertiesHeld = false;
    bool propertiesOwed = false;

public slots:
    void firstFrame();
    void lastFrame();
    void prevFrame();
    void nextFrame();
    void prevKeyframe();
    void nextKeyframe();
    void selectAllFrames();
    void selectFramesToBeginning();
    void selectFramesToEnd();
    void addSelectionBackward();
    void addSelectionForward();
    void togglePlay();
    void playFifty();
    void shortPlay();
    void stopPlaying();
    void onFpsChanged(int rate);
    void rememberFrameRate(bool remember);

private:
    // The frames a playback shows: start, range start and range end.
    struct PlaybackRange {
        int start = 0;
        int first = 0;
        int last = 0;
    };
    PlaybackRange playbackRange(int playheadAtStart) const;
    // The frame loops; both return the frame shown last and whether the
    // user stopped playback.
    std::pair<int, bool> runTimerPlayback(const PlaybackRange& range);
    std::optional<std::pair<int, bool>> runSoundPlayback(const PlaybackRange& range);
    void reportPlaybackRate(QElapsedTimer& reportTimer);
    void selectCellAfterStop(int lastShown);
};
