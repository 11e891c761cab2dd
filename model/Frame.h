#pragma once

#include "model/Figure.h"
#include "model/MorphChannel.h"

#include <QByteArray>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <map>
#include <vector>

// One entry of a clip-only-change key: what one clip or image segment shows
// from that key on, without posing the figures anew.
struct ClipChange {
    // -2 in `groupFrame` or `imageIndex` means nothing was recorded.
    static constexpr int NotRecorded = -2;

    // The value a lookup reads: -1 (play on, or no image) when not recorded.
    int groupFrameOrPlayOn() const { return groupFrame == NotRecorded ? -1 : groupFrame; }
    int imageIndexOrNone() const { return imageIndex == NotRecorded ? -1 : imageIndex; }

    friend bool operator==(const ClipChange&, const ClipChange&) = default;

    int figureId = -1;
    int segmentId = -1;
    int groupFrame = NotRecorded; // -1 lets the clip play on
    int imageIndex = NotRecorded;
    QMap<QString, double> morphWeights;
    bool hasLook = false;
    double lookX = 0.0;
    double lookY = 0.0;
};

struct FrameFields {
    std::vector<Figure> figures;
    int tweenType = 0;
    int tweenStepAmount = 1; // 1 to 10
    bool clipOnlyChange = false;
    std::vector<ClipChange> clipChanges;
    std::vector<MorphChannel> morphChannels;
    // Keys read from a file build their figures' shapes when first shown or
    // edited, not all at once when the file opens.
    bool shapesPending = false;

    friend bool operator==(const FrameFields&, const FrameFields&) = default;
};

// One key of a layer: the figures posed at it and how the layer tweens to the
// next key. Held, copied and assigned by value, with no QObject base: a
// save copies every key of the scene, and a base's private object would be
// one allocation more per key. The tween span is not stored: it runs to the
// frame before the next key.
class Frame : public FrameFields {
public:
    // Lookups by figure id: linear scans, the first match wins.
    Figure* findFigure(int figureId);
    const Figure* findFigure(int figureId) const;
    // A default figure (id -1) when there is none.
    Figure figureById(int figureId) const;
    int figureIndex(int figureId) const;
    std::vector<int> figureIds() const;

    // The first clip change for the pair, or null.
    const ClipChange* clipChangeFor(int figureId, int segmentId) const;
    // The pair's entry, appended with nothing recorded when missing.
    ClipChange& clipChangeEntry(int figureId, int segmentId);
    // Record a value in the pair's entry; NotRecorded leaves that value alone.
    void setClipFrame(int figureId, int segmentId, int groupFrame, int imageIndex);
    void setClipLook(int figureId, int segmentId, double x, double y);
    // Nothing at all for an empty name.
    void setClipMorphWeight(int figureId, int segmentId, const QString& name, double weight);

    // Renumbers the figure ids that clip changes and morph drivers refer to;
    // ids the map does not hold stay. The figures' own ids are the caller's.
    void remapFigureIds(const std::map<int, int>& oldToNew);

    // The first channel of exactly that name, or null.
    MorphChannel* findMorph(const QString& name);
    const MorphChannel* findMorph(const QString& name) const;
    // The summed changes of every channel the weights bend.
    MorphChangeSet accumulateMorphChanges(const MorphWeights& weights) const;
    // Bends this drawing by the weights; false, untouched, when nothing applies.
    bool applyMorphBlend(const MorphWeights& weights);
    // Moves the figures the changes name, and their order, by the changes.
    void applyMorphChanges(const MorphChangeSet& changes);
    // No channel is bent by the weights.
    bool morphsAtRest(const MorphWeights& weights) const;
    // A cache key over the drawing's channels that the weights name.
    std::uint64_t morphWeightsKey(const MorphWeights& weights) const;
};

// Whether the keys hold the same figures, tween and morphs: every stored
// value, with the outlines and fill paths built from them left out.
bool sameContent(const Frame& a, const Frame& b);

// Thumbnails as Base64 PNG text, as project and library files keep them.
// Empty text stands for a null pixmap, and text no image reader accepts
// reads as one.
QByteArray pixmapToBase64(const QPixmap& pixmap);
QPixmap pixmapFromBase64(const QByteArray& base64);
