/*
 * Runs a shader program over a picture off screen and supplies test pictures and pixel measures
 * for judging the result. EffectPass::run uploads the inputs as premultiplied textures, draws one
 * fullscreen quad into a target of the source's size and reads it back. The measures work on
 * premultiplied 32 bit images, the format that run returns.
 */
#include "EffectPassFixture.h"

#include "render/RenderTargets.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>

std::unique_ptr<QOpenGLTexture> uploadPremultiplied(const QImage& picture) {
    // OpenGL takes the first row of the data as the bottom one, while QImage starts at the top,
    // hence the flip.
    const QImage bottomUp =
        picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied).mirrored();
    auto texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
    texture->setSize(bottomUp.width(), bottomUp.height());
    texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    // Size and format must be set before storage is allocated, and the pixels can be uploaded only
    // after that.
    texture->allocateStorage();
    texture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, bottomUp.constBits());
    texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    return texture;
}

QImage EffectPass::run(QOpenGLShaderProgram* program, const QImage& source,
                       const Uniforms& uniforms, const QImage& second, const char* secondName) {
    if (!program)
        return {};
    m_viewer.makeCurrent();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    QImage result;
    {
        // The target and textures live in this inner block so that they are destroyed while the
        // context is still current.
        auto target = makeRenderTarget(source.size(), 0);
        auto sourceTexture = uploadPremultiplied(source);
        std::unique_ptr<QOpenGLTexture> secondTexture;
        if (!second.isNull())
            secondTexture = uploadPremultiplied(second);
        target->bind();
        gl->glViewport(0, 0, source.width(), source.height());
        // Blending is off so that the target receives the shader's output unchanged, and the other
        // tests are off so that state left by earlier drawing cannot drop pixels.
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glDisable(GL_STENCIL_TEST);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        program->bind();
        sourceTexture->bind(0);
        program->setUniformValue("uTexture", 0);
        if (secondTexture) {
            secondTexture->bind(1);
            program->setUniformValue(secondName, 1);
        }
        // Called with the program bound and after the samplers are set, so the caller's values
        // have the last word.
        uniforms(*program);
        m_viewer.renderer.drawFullscreenQuad(program);
        program->release();
        // Binding the second texture leaves unit 1 active, so unit 0 is selected again for later
        // code.
        gl->glActiveTexture(GL_TEXTURE0);
        target->release();
        result = target->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    m_viewer.doneCurrent();
    return result;
}

int maxChannelDifference(const QImage& a, const QImage& b) {
    // 256 is more than two 8 bit channels can differ, so a size mismatch fails any sensible limit.
    if (a.size() != b.size())
        return 256;
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < pa.height(); ++y) {
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb p = pa.pixel(x, y);
            const QRgb q = pb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

int invalidPremultipliedPixels(const QImage& image) {
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int y = 0; y < premultiplied.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const int a = qAlpha(line[x]);
            // In premultiplied form no colour exceeds alpha. One step is allowed for rounding:
            // with alpha 64 a channel of 65 passes and 66 counts.
            if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > a + 1)
                ++count;
        }
    }
    return count;
}

QImage figurePicture(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // For size 64 the opaque block is 32 x 26 at (16, 16), with a half transparent strip 6 high
    // below it at y = 42.
    const int quarter = size / 4;
    painter.fillRect(QRect(quarter, quarter, size / 2, size / 2 - 6), QColor(200, 60, 40));
    painter.fillRect(QRect(quarter, quarter + size / 2 - 6, size / 2, 6), QColor(40, 120, 220, 128));
    return picture;
}

QImage halfTransparentPicture(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(230, 200, 40, 128));
    QPainter painter(&picture);
    // Source mode replaces pixels instead of blending, so the areas keep their own alphas of 64,
    // 128 and 200.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, size / 2, size), QColor(20, 220, 240, 64));
    painter.fillRect(QRect(size / 4, size / 4, size / 2, size / 2), QColor(250, 250, 250, 200));
    return picture;
}
