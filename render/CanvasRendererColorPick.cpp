// The eyedropper's read of one rendered canvas pixel.
#include "render/CanvasRenderer.h"

#include "render/FrameSurface.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Pixels this transparent or less read as nothing.
constexpr int minimumPickAlpha = 8;

} // namespace

// Copies one pixel of the widget's framebuffer into a 1 by 1 framebuffer and reads it there, since
// glReadPixels cannot read a multisampled framebuffer directly. An invalid QColor means that
// nothing was picked.
QColor CanvasRenderer::pickColorAt(const QPoint& widgetPosition) {
    // The pick reads what the widget shows.
    if (!surface.hasWindow())
        return QColor();
    QOpenGLWidget& widget = surface.window();
    // The size test also keeps the clamps below valid, as their upper bounds are width - 1 and
    // height - 1. The context is null until the widget has been initialised.
    if (widget.width() < 1 || widget.height() < 1 || !widget.context())
        return QColor();
    widget.makeCurrent();
    // Blit support is a question for the current context: asked with none
    // current, as between paints, the answer is always no.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // From here on each way out has to call doneCurrent, because makeCurrent has already run.
    if (!current || widget.defaultFramebufferObject() == 0 ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        widget.doneCurrent();
        return QColor();
    }
    // Widget positions are logical and the framebuffer is in device pixels. At ratio 1.5 a widget
    // 300 wide has 450 device columns, and position 299 becomes 448.5, rounded to column 449, the
    // last one.
    const double ratio = widget.devicePixelRatioF();
    const int deviceWidth = std::max(1, int(std::lround(widget.width() * ratio)));
    const int deviceHeight = std::max(1, int(std::lround(widget.height() * ratio)));
    // A position outside the widget picks the nearest edge pixel instead of failing.
    const int wx = std::clamp(widgetPosition.x(), 0, widget.width() - 1);
    const int wy = std::clamp(widgetPosition.y(), 0, widget.height() - 1);
    const int x = std::clamp(int(std::lround(wx * ratio)), 0, deviceWidth - 1);
    const int y = std::clamp(int(std::lround(wy * ratio)), 0, deviceHeight - 1);
    // GL counts rows from the bottom: with 450 device rows, y 0 is row 449 and y 449 is row 0.
    const int row = deviceHeight - y - 1;

    QOpenGLFramebufferObject pixel(1, 1, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                   GL_RGBA8);
    if (!pixel.isValid()) {
        widget.doneCurrent();
        return QColor();
    }
    QOpenGLExtraFunctions* gl = current->extraFunctions();
    GLint readBinding = 0;
    GLint drawBinding = 0;
    GLint readBuffer = 0;
    // The bindings are saved so that the pick leaves them as it found them. The read buffer is
    // state of the bound read framebuffer, so it is queried before the binding changes.
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    gl->glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, widget.defaultFramebufferObject());
    gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pixel.handle());
    // Source and destination are both exactly one pixel, as a multisample resolve demands
    // rectangles of equal size.
    gl->glBlitFramebuffer(x, row, x + 1, row + 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, pixel.handle());
    // Zero filled, so a read that writes nothing ends as alpha 0 and thus as no colour.
    std::array<unsigned char, 4> rgba{};
    gl->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
    // Has to follow the read binding's return, otherwise it would set the read buffer of the
    // temporary framebuffer.
    gl->glReadBuffer(GLenum(readBuffer));
    widget.doneCurrent();

    const int alpha = rgba[3];
    // Alpha 8 still counts as nothing and 9 is the first that gives a colour. This also keeps the
    // division below away from zero.
    if (alpha <= minimumPickAlpha)
        return QColor();
    QColor colour(rgba[0], rgba[1], rgba[2]);
    if (alpha < 255) {
        // The canvas holds premultiplied colour.
        const double a = alpha / 255.0;
        // Dividing by alpha undoes the premultiplication: red 64 at alpha 128 becomes 0.5. The cap
        // at 1.0 covers a channel stored larger than its alpha, which setRgbF would reject as out
        // of range. The returned colour is opaque whatever alpha was read.
        colour.setRgbF(float(std::min(colour.redF() / a, 1.0)),
                       float(std::min(colour.greenF() / a, 1.0)),
                       float(std::min(colour.blueF() / a, 1.0)));
    }
    return colour;
}
