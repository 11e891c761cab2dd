#pragma once

#include "canvas/Viewer.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

// A canvas shown on the X display with its GL resources built, and helpers that
// render into its offscreen target and compare pictures.
class GLCanvas {
public:
    explicit GLCanvas(QSize size = QSize(96, 72));
    ~GLCanvas();

    Viewer& viewer() { return *m_viewer; }
    bool ready() const { return m_ready; }
    // The canvas's effect program, built on this first ask with its context
    // current, as the first effect drawn would build it.
    QOpenGLShaderProgram* effectProgram(RenderShaders::EffectShader shader);

    // Draws into the offscreen target (cleared to transparent) through a painter
    // on a GL paint device; the result unpremultiplied-free, as premultiplied ARGB.
    QImage render(const QSize& size, const std::function<void(QPainter&)>& draw);

private:
    std::unique_ptr<Viewer> m_viewer;
    bool m_ready = false;
};

// The same drawing with QPainter on an image, antialiased.
QImage renderWithPainter(const QSize& size, const std::function<void(QPainter&)>& draw);

// Pixels well inside or well outside the shape: the 3 x 3 neighbourhood of the
// antialiased coverage is fully covered or fully empty.
struct EdgeMask {
    explicit EdgeMask(const QImage& coverage);
    bool isEdge(int x, int y) const;
    QImage coverage;
};

// The largest channel difference away from the shape's antialiased edges.
int maxDifferenceAwayFromEdges(const QImage& a, const QImage& b, const EdgeMask& edges);
// The mean channel difference over all pixels.
double meanDifference(const QImage& a, const QImage& b);
// Writes a picture for a person to look at.
void savePicture(const QImage& image, const QString& name);
