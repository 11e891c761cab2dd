#pragma once

#include "core/clips/ClipFrameResolution.h"

#include <QMap>
#include <QPainterPath>
#include <QString>

#include <vector>

class Hub;
class Frame;
class Group;
class Figure;
class Image;
class ImageGroup;
struct Segment;

// Lookups by id in a project's (or an offscreen render's) lists; null when absent.
const ImageGroup* findImageGroup(const std::vector<ImageGroup>& groups, int groupId);
Image* findImage(std::vector<Image>& images, int imageId);

// The outline (winding fill) of the figures of the clip frame the segment
// shows (its clip frame, 0 when out of range), with their stroke outlines
// when asked. 0 on success; non-zero without a clip, without frames or when
// nothing results.
int clipFrameOutline(const Hub& hub, const Figure& figure, const Segment& segment, int frame,
                     QPainterPath& outline, bool includeStrokes);
// The figures every visible layer of the clip shows at the frame, blended
// by the morph weights (each layer's key lends its channels, nested clips
// get the weights through the links), their segment shapes built for that pose.
Frame clipContentFrame(const Group& clip, int clipFrame,
                       const QMap<QString, double>& weights = {});
// A figure of one segment, size long, hanging down from above the centre and
// showing the clip between its handles.
Figure clipHostFigure(const Group& clip, int figureId, QPointF centre, double size);
// Builds the segment shapes of a clip frame's figures for their pose.
void shapeClipFrame(Frame& frame);
// What one layer of the clip shows at the clip frame (its last key at or
// before it), with the morph weights passed on to nested clips and the
// shapes built; empty for a missing layer or one without keys there.
Frame clipLayerFrame(const Group& clip, int layerIndex, int clipFrame,
                     const QMap<QString, double>& weights);
