#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>

#include <vector>

class Figure;
class Frame;
class FrameExport;
class Group;
class Image;
class ImageGroup;
class QColor;
class QPainter;
class QSize;
struct Segment;
struct StrokeBrushSettings;

// Small pictures drawn by the GPU renderers away from the canvas: one
// drawing segment for the handles dialog, the brush picker's sample
// strokes, the figures of a separate frame and one frame of a clip. Each has
// a QPainter path for when OpenGL cannot render.
class OffscreenPictures {
public:
    explicit OffscreenPictures(FrameExport& render);

    // One drawing segment's strokes, size pixels on the longer side; null
    // without drawing strokes or usable drawing bounds.
    QPixmap renderDrawingSegmentToPixmap(Figure& figure, Segment& segment, int size);
    // The brush picker's sample stroke of a brush (each side at least 1).
    QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                           const QColor& colour, const QSize& size);
    // Paints the figures of a separate frame with its own image, image-group
    // and clip lists, centred on the painter's device and scaled by
    // previewScale, then the count, clip and image-group badges.
    void drawFigureOnImage(QPainter& painter, const Frame& frame, std::vector<Image> images,
                           const std::vector<ImageGroup>& imageGroups, int count, bool isClip,
                           const std::vector<Group>& clips, double previewScale);
    // A size x size picture of one frame of a clip, the clip fitted into it
    // (frame 0 when out of range); null when the clip has no frames or the
    // figure no segments.
    QPixmap renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame, int size,
                                     const QMap<QString, double>& morphWeights);

private:
    // The segment's drawing strokes through the GPU renderers, in the
    // segment's drawing space; nothing when the painter cannot take GL.
    void drawSegmentStrokesGL(QPainter& painter, Figure& figure, Segment& segment);
    void drawBrushPreviewStroke(QPainter& painter, const StrokeBrushSettings& settings,
                                const QColor& colour, const QSize& size);

    FrameExport& render;
};
