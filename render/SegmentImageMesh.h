#pragma once

// Segment images drawn as textured meshes straight into the painter's GL
// target: through a group warp, as a given (skin-deformed) mesh, or bent
// along the segment's spine. Each route returns false when it drew nothing;
// the caller then tries the next one and finally paints with QPainter.

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CanvasRenderer;
class Figure;
class Image;
class QColor;
class QPainter;
class QOpenGLShaderProgram;
class QPixmap;
struct Segment;

// The picture an image segment draws of the image: the cleared one when the
// image asks for it (null when it cannot be made).
QPixmap imageSegmentPixmap(Image& image);

// Width of a bent segment image at q (0 at the start anchor, 1 at the end,
// clamped): a quartic through the start, middle and end tapers at 0, 0.5 and
// 1, flat at both ends.
double imageTaperWidth(double q, double taperStart, double taperMiddle, double taperEnd);

// How a picture lies on its segment: the anchors in picture pixels, the
// segment's start point, the angles and the scale, and the placement
// transform that maps picture pixels relative to the start anchor to the scene.
struct SegmentImagePlacement {
    QSizeF size;
    QPointF anchor;         // start anchor
    QPointF axis;           // start anchor to end anchor
    QPointF start;          // the segment's start point
    double turn = 0.0;      // segment angle minus axis angle, degrees
    double scale = 1.0;     // segment length over axis length
    double axisAngle = 0.0; // degrees
    double axisLength = 0.0;
    QTransform transform;
};

// False when the anchors or the joints coincide.
bool segmentImagePlacement(const Segment& segment, const QSizeF& size, const QPointF& startJoint,
                           const QPointF& endJoint, SegmentImagePlacement& placement);

// A picture's mesh as it stands now: scene positions, texture coordinates
// (0 to 1 over the picture) and triangles as index triples.
struct SkinnedImageMesh {
    std::vector<QPointF> positions;
    std::vector<QPointF> texCoords;
    std::vector<std::uint32_t> indices;
};

// The renderer's shared buffer of textured mesh vertices (x, y in normalised
// device coordinates, u, v), made on first use; context current.
bool ensureTextureMeshBuffer(CanvasRenderer& renderer);
// Draws runs (first vertex, count) of the bound texture mesh buffer through
// the bound program, whose aPosition and aTexCoord the vertices feed.
void drawTextureMeshRuns(QOpenGLShaderProgram& program,
                         const std::vector<std::pair<int, int>>& runs);

// The picture sampled on a grid through imageTransform (picture pixels to
// scene) and then through the current group warp; false without an active
// warp. Interactive (a drag on the canvas): the grid is coarser.
bool drawCroppedTexture(CanvasRenderer& renderer, QPainter& painter, const QPixmap& pixmap,
                        const QTransform& imageTransform, const QColor& colour, bool interactive);
// The picture over a deformed mesh.
bool drawSegmentImageGL(CanvasRenderer& renderer, QPainter& painter, const SkinnedImageMesh& mesh,
                        const QPixmap& pixmap, const QColor& colour);
// The picture laid along the segment's spine as rows across it, tapered; the
// rows are coarser while interactive (a drag or a pen stroke). renderSize is
// the widget's size in render pixels.
bool drawSegmentImageMesh(CanvasRenderer& renderer, QPainter& painter, const Figure& figure,
                          const Segment& segment, const QPixmap& pixmap,
                          const SegmentImagePlacement& placement, const QColor& colour,
                          bool interactive, QSize renderSize);

// What the painter's view does to scene points on the current target: its
// device transform, the widget's render size and the GL viewport.
std::uint64_t gpuViewKey(QPainter& painter, QSize renderSize);
// Everything a bent image mesh is built from besides the spine and the view.
std::uint64_t segmentImageMeshKey(const Segment& segment, const SegmentImagePlacement& placement,
                                  double spineLength, const std::array<double, 4>& extents,
                                  int rows, int columns, bool interactive);

// The last bent mesh built, reused while its keys hold (GUI thread only).
struct BentImageMeshCache {
    struct Batch {
        int segmentId = -1;
        int first = 0;
        int count = 0;
    };
    std::uint64_t key = 0; // figure id high, segment id low
    std::uint64_t spineHash = 0;
    std::uint64_t meshKey = 0;
    std::uint64_t viewKey = 0;
    std::vector<float> vertices; // x, y in normalised device coordinates, u, v
    std::vector<Batch> batches;
    // Meshes built so far; a reused mesh does not count.
    int builds = 0;
};
BentImageMeshCache& bentImageMeshCache();
