#pragma once

#include <QOpenGLFramebufferObject>
#include <QSize>

#include <initializer_list>
#include <memory>

// An RGBA8 2-D colour target with a combined depth-stencil attachment, a
// stencil-only one, or none for a target that only receives finished
// pictures. The painter fills outlines it cannot take for convex through the
// stencil, and nothing here uses depth; a stencil-only target falls back to a
// combined one where the driver refuses it.
enum class TargetDepth { DepthStencil, StencilOnly, ColourOnly };
std::unique_ptr<QOpenGLFramebufferObject>
makeRenderTarget(const QSize& size, int samples, TargetDepth depth = TargetDepth::DepthStencil);
// Samples a pixel of an exported frame. Against 8, 4 change edge pixels by a
// few levels at most, below what the video's own compression changes, at
// half the multisampling's cost; the canvas keeps 8 for its zoomed views.
constexpr int kExportSamples = 4;
// The sample count the driver really gave a target (drivers may give fewer
// than asked); 0 for a null or invalid one.
int renderTargetSamples(QOpenGLFramebufferObject* target);

// Canvas target sizes in device pixels: the core is the widget at the ratio
// (at least 1 x 1), the padded size adds the pad on every side.
QSize coreTargetSize(const QSize& widgetSize, double ratio);
QSize paddedTargetSize(const QSize& core, int pad);

class QPainter;
// Ends each painter still painting and drops it: a painter ends before the
// device it paints on goes.
void endPainters(std::initializer_list<std::unique_ptr<QPainter>*> painters);

class QWidget;
// Whether the window holding a widget is on screen: what a canvas draws
// before that, nobody sees.
bool windowOnScreen(const QWidget* widget);
