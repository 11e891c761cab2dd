#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class AdvancedTimeline;
struct FxClip;
struct SceneFx;
struct SoundClip;

// The display rows of the advanced timeline. The layer panel and the track
// area draw the same rows side by side; every query here rebuilds what it
// needs from the Director and the timeline's expansion state, so nothing has
// to be invalidated when the scene changes.

// Every row is this high; row r spans y 28·r .. 28·r + 27 before scrolling.
constexpr int timelineRowHeight = 28;

enum class TimelineRowKind : int {
    None = 0,
    Layer = 1,
    LayerOpacity = 2,
    Fx = 3,
    FxProperty = 4,
    Wind = 5,
    SceneTrack = 6,
    SoundClip = 7,
};

enum class SceneTrack : int {
    None = -1,
    Camera = 0,
    Background = 1,
    Fx = 2,
    Sound = 3,
};

// Note: numbered unlike the scope of an effect clip (figure 0, layer 1, scene 2).
enum class FxRowOwner : int {
    Layer = 0,
    Figure = 1,
    Scene = 2,
};

// One effect row: an entry of a keyed effect stack, an effect clip, or both
// merged into one.
struct FxRow {
    // The key under which the timeline remembers the row as expanded.
    QString expansionKey() const;
    // The row and, when expanded, its property rows.
    int rowSpan(const AdvancedTimeline* timeline) const;
    // The clip the row shows; null when it shows none or the clip is gone.
    FxClip* clip() const;
    // The particle or light effect a scene row stands for, copied into `fx`.
    bool emitterFx(SceneFx& fx) const;
    // Puts the emitter's keyed tracks in front of the properties.
    void addEmitterTracks();

    FxRowOwner owner = FxRowOwner::Layer;
    int layer = -1;
    int figureId = -1;
    int clipId = -1;
    int index = 0;
    int ordinal = 0; // earlier rows of the same list with the same kind
    int fxKind = 0;
    bool isScene = false;
    int emitterId = -1;
    int firstFrame = 0;
    int lastFrame = -1; // -1: open-ended
    QStringList properties;
};

struct TimelineRow {
    TimelineRowKind kind = TimelineRowKind::None;
    int layer = -1;
    SceneTrack sceneTrack = SceneTrack::None;
    int soundClipId = -1;
    FxRow fxRow;
    QString propertyName;
};

// The row at a display index; the None row outside the rows.
TimelineRow timelineRowAt(int row, const AdvancedTimeline* timeline);
int timelineRowCount(const AdvancedTimeline* timeline);
// Every row in display order from one walk; painting reads this once.
std::vector<TimelineRow> timelineRows(const AdvancedTimeline* timeline);
// The Director's layer count, at least 1.
int timelineLayerCount();
// No opacity, scene or sound rows while a clip is edited or the character
// workspace is shown.
bool sceneRowsHidden();

std::vector<FxRow> layerFxRows(int layer);
std::vector<FxRow> figureFxRows(int layer, int figureId);
std::vector<FxRow> layerStackFxRows(int layer);
std::vector<FxRow> clipFxRows(const std::vector<FxClip>& clips, FxRowOwner owner, int layer,
                              int figureId);
std::vector<FxRow> mergeFxRows(const std::vector<FxRow>& stackRows,
                               const std::vector<FxRow>& clipRows);
std::vector<FxRow> sceneFxRows();
std::vector<FxRow> sceneStackFxRows();

// The first selected figure when the layer is current and the figure is in
// its frame at the playhead; else -1.
int selectedFigureOnLayer(int layer);
// The sound clips with a sound file, by start frame, then id.
std::vector<SoundClip*> timelineSoundClips();
int expandedLayersRowCount(const AdvancedTimeline* timeline);
// A layer that is not one of the Director's counts as collapsed.
bool isExpandedLayer(const AdvancedTimeline* timeline, int layer);

// Layer drags: the unscrolled top of the block of the p-th layer from the
// top, and the block boundary nearest to y.
int layerBlockTop(int position, const AdvancedTimeline* timeline);
int layerDropPositionAt(int y, const AdvancedTimeline* timeline);

bool isLayerRow(int row, const AdvancedTimeline* timeline);
bool isLayerOpacityRow(int row, const AdvancedTimeline* timeline);
bool isFxRow(int row, const AdvancedTimeline* timeline);
bool isFxPropertyRow(int row, const AdvancedTimeline* timeline);
bool isWindRow(int row, const AdvancedTimeline* timeline);
bool isSceneTrackRow(int row, const AdvancedTimeline* timeline);
bool isSoundClipRow(int row, const AdvancedTimeline* timeline);
// Opacity rows and the effect rows of layers and figures.
bool isLayerChildRow(int row, const AdvancedTimeline* timeline);
int rowLayerIndex(int row, const AdvancedTimeline* timeline);
// The row type the Director's scene-cell selection takes: camera 1, sound 2,
// background 3, effects 4; -1 for other rows.
int scenePropRowType(int row, const AdvancedTimeline* timeline);
int scenePropRowType(const TimelineRow& row);
