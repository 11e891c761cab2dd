#pragma once

#include "core/LiveView.h"

#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

class Figure;
class Frame;
class Group;
class Image;
class ImageGroup;
class QColor;
class QPainter;
class QSize;
struct Segment;
struct StrokeBrushSettings;

// Pictures rendered away from the screen: export frames, thumbnails, the
// bucket-fill mask and the small pictures of figures, clips and brushes.
// A renderer with a GL context of its own implements it; the export service
// hands out the installed one. Every live one registers, so that each drops
// the brush tips and stamp layouts that went stale.
class OffscreenRender : public LiveView<OffscreenRender> {
public:
    // One frame (a frame number when absolute, else a key index of the
    // current layer) at the export scale; null when the render failed.
    virtual QImage renderExportFrame(int frame, bool absolute, bool transparent,
                                     bool useCamera) = 0;
    // One frame as renderExportFrame renders it, its picture handed to
    // `deliver` once read: possibly later and on another thread, so that
    // the next frame renders meanwhile, but in the order the frames were
    // queued. False, with nothing handed, when the render failed.
    virtual bool queueExportFrame(int frame, bool absolute, bool transparent, bool useCamera,
                                  const std::function<void(const QImage&)>& deliver) {
        const QImage picture = renderExportFrame(frame, absolute, transparent, useCamera);
        if (picture.isNull())
            return false;
        deliver(picture);
        return true;
    }
    // Waits until every queued frame reached its callback.
    virtual void waitForQueuedExportFrames() {}
    // Whether the renders run on the processor (a software rasteriser), so
    // that work beside them shares its cores.
    virtual bool rendersOnProcessor() const { return false; }
    // A frame as its thumbnail is drawn, at `scale`; the export scale stays.
    virtual QImage renderThumbnailFrame(int frame, double scale) = 0;
    // What went wrong in the last export render; empty when nothing did.
    virtual QString lastExportError() const = 0;
    // Output pixels per scene unit of the export renders.
    virtual double exportScale() const = 0;
    virtual void setExportScale(double scale) = 0;

    // The figures of a separate frame with its own images, image groups and
    // clips, centred on the painter's device, then the count and kind badges.
    virtual void drawFigureOnImage(QPainter& painter, const Frame& frame,
                                   const std::vector<Image>& images,
                                   const std::vector<ImageGroup>& imageGroups, int count,
                                   bool isClip, const std::vector<Group>& clips,
                                   double previewScale) = 0;
    // One layer's figures as opaque white on transparent, for the bucket fill.
    virtual QImage drawBucketMaskOnImage(int frame, int layer, bool resolveInBetweens) = 0;
    // A size x size picture of one frame of a clip; null when there is nothing to draw.
    virtual QPixmap renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame, int size,
                                             const QMap<QString, double>& morphWeights) = 0;
    // One drawing segment's strokes, size pixels on the longer side; null without any.
    virtual QPixmap renderDrawingSegmentToPixmap(Figure& figure, Segment& segment, int size) = 0;

    // The brush picker's sample stroke of a brush.
    virtual QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                   const QColor& colour, const QSize& size) = 0;
    // The tip textures and stamp layouts every render shares went stale.
    virtual void invalidateBrushTexture(int brushIndex) = 0;
    virtual void clearStampCache() = 0;

protected:
    virtual ~OffscreenRender() = default;
};
