#pragma once

#include "geometry/BlobContourSet.h"
#include "model/FillPaintData.h"
#include "model/StrokeBrushSettings.h"
#include "model/StrokeSample.h"
#include "model/ThickCubic.h"
#include "strokes/InkMesh.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

struct DrawingStroke;

// How the canvas draws the stroke being drawn: its base thickness, colour and
// fill paint.
struct LiveStrokeStyle {
    double thickness = 0.0;
    QColor color;
    FillPaintData fillPaint;
};

// The drawing settings of the canvas: smoothing percent and brush.
struct LiveDrawSettings {
    double smoothing = 0.0;
    StrokeBrushSettings brush;
};

// The id of the preview stroke when the caller gives none.
inline constexpr char livePreviewStrokeId[] = "live-draw-preview";

// Meshes of the stroke being drawn, built straight from the captured points.
// Pressures count only when asked for and when there is one per point; a
// negative scale counts as 0.

// The captured polyline as a temporary stroke (one straight piece per edge) on
// a bare figure, meshed like a finished stroke so the preview looks like it.
// Thickness: the style's (2 when not positive) times the scale, at least 0.5.
// An empty strokeId gives livePreviewStrokeId.
InkMesh buildLivePreviewStrokeMesh(const std::vector<QPointF>& points,
                                   const std::vector<double>& pressures,
                                   const LiveStrokeStyle& style, const LiveDrawSettings& settings,
                                   double scale, bool useSilhouette, const QString& strokeId);
// The mesh above without the silhouette, kept between updates of the stroke
// being drawn: the ribbon of the samples a new point cannot change any more is
// kept and only the stroke's end is meshed again, so each captured sample
// costs little however long the stroke grows. A stroke that breaks into gaps
// or closes into a loop is meshed whole.
class LiveStrokeMeshCache {
public:
    const InkMesh& update(const std::vector<QPointF>& points, const std::vector<double>& pressures,
                          const LiveStrokeStyle& style, const LiveDrawSettings& settings,
                          double scale, const QString& strokeId);
    void clear();

private:
    InkMesh m_mesh;
    // The samples, first direction and join style the kept mesh was made of,
    // and its size in the buffers.
    SampleChain m_keptSamples;
    QPointF m_firstDirection;
    int m_join = 0;
    std::size_t m_keptVertexFloats = 0;
    std::size_t m_keptIndices = 0;
};

// The same temporary stroke filled: the fill of its contours at the quality.
InkMesh buildLivePreviewFillMesh(const std::vector<QPointF>& points,
                                 const std::vector<double>& pressures,
                                 const LiveStrokeStyle& style, const LiveDrawSettings& settings,
                                 int quality, double scale, const QString& strokeId);
// A free closed chain that belongs to no figure yet: its ribbon and, when
// filled, its fill. Two empty meshes for an empty chain.
std::pair<InkMesh, InkMesh> buildCubicStrokeAndFillMeshes(const std::vector<ThickCubic>& cubics,
                                                          double thickness,
                                                          double smoothingPercent, bool filled);

// Samples with the brush's width profile: taper brushes (50..99 except 52) ease
// to their end width over 15 % of the points at both ends, the jitter brush (BrushId::LivelyInk)
// varies its width in blocks; every width is at least 0.5.
SampleChain liveStrokeSamples(const std::vector<QPointF>& points,
                              const std::vector<double>& pressures, double width,
                              const StrokeBrushSettings& brush, bool usePressure, double scale);
// The silhouette of a live stroke drawn through the points with the brush's
// width profile (taper ends, jitter blocks); no width below 0.5. Pressures
// count only with usePressure and one per point.
std::vector<BlobContourSet> brushStrokeSilhouette(const std::vector<QPointF>& points,
                                                  const std::vector<double>* pressures,
                                                  double width, bool usePressure,
                                                  const StrokeBrushSettings& brush);

// The quick ribbon of the stroke being drawn (round joins and caps).
InkMesh buildLiveRibbonMesh(const std::vector<QPointF>& points,
                            const std::vector<double>& pressures, double width,
                            const StrokeBrushSettings& brush, bool usePressure, double scale);
// The brush's own silhouette of the captured points, for translucent ink.
InkMesh buildLiveBrushSilhouetteMesh(const std::vector<QPointF>& points,
                                     const std::vector<double>& pressures, double width,
                                     const StrokeBrushSettings& brush, bool usePressure,
                                     double scale);
// The fill preview's fallback when the captured loop does not fill as a stroke.
InkMesh buildLiveLoopInsetMesh(const std::vector<QPointF>& points,
                               const std::vector<double>& pressures, double width,
                               const StrokeBrushSettings& brush, bool usePressure, double scale);

// The fill preview's fallback: the captured loop (split at its crossings) inset
// by half the stroke width, so the fill sits inside the drawn line.
void loopInsetMesh(const SampleChain& samples, InkMesh& mesh);
// Half widths along a loop, taken from the nearest source point or interpolated
// along the nearest source segment; each clamped to 0.75..140.
std::vector<double> loopHalfWidths(const std::vector<QPointF>& loop,
                                   const std::vector<QPointF>& points,
                                   const std::vector<double>& widths);
// Every vertex moved towards the interior along its bisector by its half width
// (at most three times it at sharp corners). Unchanged for fewer than 3 points or
// a half-width count that does not match.
std::vector<QPointF> insetClosedPolygon(const std::vector<QPointF>& polygon,
                                        const std::vector<double>& halfWidths);

// Dresses a stroke built from the capture as the live preview of the stroke
// being drawn.
void configureAsPreview(DrawingStroke& stroke, const LiveStrokeStyle& style,
                        const LiveDrawSettings& settings, double thickness, bool filled,
                        const QString& previewId);
