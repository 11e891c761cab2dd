#pragma once

#include <QPointF>
#include <QString>

#include <vector>

class Figure;
class Frame;
class Group;
class Image;
class Layer;
class ImageGroup;
struct InkPlacementCapture;

// What the figure utilities read of the document that holds the scene and hand
// back to it. The controller implements it and installs it in Utilities; with
// none installed the utilities work on what they are given alone.
class UtilitiesHost {
public:
    virtual ~UtilitiesHost() = default;

    // The key of the current layer the playhead owns; null when the layer
    // holds no key there.
    virtual Frame* currentKeyFrame() = 0;
    virtual int activeTool() const = 0;
    virtual const std::vector<int>& selectedFigureIds() const = 0;
    virtual int selectedSegmentId() const = 0;
    virtual void setSelectedSegmentId(int segmentId) = 0;
    virtual bool middleDotsShown() const = 0;
    // The move drag's "Solo Rotate" mode: linked segments stay behind.
    virtual bool soloRotateDrag() const = 0;
    // A length in screen pixels in scene units; the length itself without a canvas.
    virtual double viewToCanvasLength(double length) const = 0;
    // The project's clip with that id; null when there is none.
    virtual const Group* clipById(int clipId) const = 0;
    // The project's image group and image with that id; null when none.
    virtual const ImageGroup* imageGroupById(int groupId) const = 0;
    virtual const Image* imageById(int imageId) const = 0;
    // The drawings' placement sources recorded as the current drag began;
    // null when none were.
    virtual const InkPlacementCapture* inkPlacementSources() const = 0;
    // Drops what the document and its canvas cache of the figure's drawing.
    virtual void dropFigureCaches(int figureId) = 0;
    // Shows a refused edit to the user.
    virtual void showRefusal(const QString& text) = 0;

    // ---- Joining figures ----
    // The current layer, its index and the key the playhead owns; null and
    // -1 without a layer.
    virtual Layer* currentLayer() = 0;
    virtual int currentLayerIndex() const = 0;
    virtual int currentKeyNumber() const = 0;
    // The first key after the frame that is no clip-only change; the frame
    // itself when there is none.
    virtual int nextFullKeyAfter(int frame) const = 0;
    // The figure becomes the whole selection, with no segment selected.
    virtual void selectOnlyFigure(int figureId) = 0;
    // Adds frames to the frame edit the caller keeps open; nothing without one.
    virtual void addFramesToPending(const std::vector<int>& keys,
                                    const std::vector<Frame>& framesBefore,
                                    const std::vector<Frame>& framesAfter) = 0;
    // The dragged figure's effects (and their clips) join the target's.
    virtual void mergeFigureEffects(Figure& dragged, Figure& target) = 0;
};
