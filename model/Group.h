#pragma once

#include "model/Layer.h"
#include "model/MouthSetup.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <set>
#include <utility>
#include <vector>

// Forwards a morph weight of a clip to the clip shown by one of its segments.
struct MorphLink {
    QString parent; // weight name in this clip
    int figureId = -1;
    int segmentId = -1;
    QString child; // weight name in the nested clip

    friend bool operator==(const MorphLink&, const MorphLink&) = default;
};

struct GroupFields {
    std::vector<Layer> clipLayers;
    std::vector<MorphLink> morphLinks;
    QPointF origin;
    double length = 10.0;
    double width = 10.0;
    int id = -1;
    QString path = QStringLiteral(""); // empty, not null
    QString name;
    QPointF handleStart = QPointF(0.5, 0.0); // normalised clip coordinates
    QPointF handleEnd = QPointF(0.5, 1.0);
    std::vector<int> lookTargets; // segment ids that follow the look point
    MouthSetup mouthSetup;
};

// Layers of clips that are open for editing, whose current content lives
// outside their Group records: (clip id, layers) pairs, null layers ignored.
using ClipLayerOverrides = std::vector<std::pair<int, const std::vector<Layer>*>>;

// Some segment in some frame of the layers shows the clip.
bool clipShownInLayers(const std::vector<Layer>& layers, int clipId);

// A movie clip: a small scene of its own that clip segments show by its id.
// Held, copied and assigned by value; the QObject base is only a common base.
class Group : public QObject, public GroupFields {
public:
    Group() = default;
    Group(const Group& other);
    Group(Group&& other) noexcept;
    Group& operator=(const Group& other);
    Group& operator=(Group&& other) noexcept;
    ~Group() override;

    bool hasFrames() const;
    // The first key of the first clip layer holding one; a default frame
    // when none does.
    Frame firstFrame() const;
    // The key exactly at `frame` in the first clip layer, else the first key
    // of the first layer holding one; null when no layer has keys.
    const Frame* frameAt(int frame) const;
    const Frame* layerFrameAt(int layerIndex, int frame) const;
    // The figures every visible layer shows at the index, layer by layer.
    Frame composedFrameAt(int frameIndex) const;
    // (0.5, 0.5) is the clip-unit origin; one unit is the larger extent.
    QPointF fromNormalized(const QPointF& normalized) const;
    // Clip units to normalised units, clamped into the box.
    QPointF toNormalized(const QPointF& point) const;
    // Whether some figure of some frame has a segment or a text.
    bool hasFigureContent() const;

    bool isLookTarget(int segmentId) const;
    void setLookTarget(int segmentId, bool on);
    // Keeps only look targets that name a segment somewhere in the clip.
    void dropMissingSegmentIds();
    void setOriginX(double x) { origin.setX(x); }
    void setOriginY(double y) { origin.setY(y); }

    // Length in frames: the largest last key + 1 over the layers, at least 1.
    int frameCount() const;
    // The frame, from 0 to nestedFrameCount - 1, of the nested clip that a
    // clip segment of this clip shows at `frameIndex`.
    int nestedClipFrame(int frameIndex, int figureId, int segmentId, int nestedFrameCount,
                        int startOffset) const;
    // Whether some segment of the clip shows the clip `clipId`.
    bool usesClip(int clipId) const;
    // Appends the clip id of every clip segment in the clip, repeats included.
    void collectNestedClipIds(std::vector<int>& ids) const;

    // Passes the clip's morph weights on to the nested clips that the clip
    // segments of `frame` show, as the clip's morph links say.
    void applyMorphLinks(const QMap<QString, double>& weights, Frame& frame) const;
};

// Whether the outer clip is the inner clip or contains it, directly or
// through nested clips. Terminates on cyclic clip references.
bool clipContainsClip(const std::vector<Group>& clips, int innerClipId, int outerClipId,
                      const ClipLayerOverrides& overrides = {});
// Whether clip `clipId` is `targetClipId` or reaches it through clips not yet
// in `visited`; every clip it walks is added to `visited`.
bool clipReachesClip(int clipId, int targetClipId, std::set<int>& visited,
                     const ClipLayerOverrides& overrides, const std::vector<Group>& clips);
