#pragma once

#include "GLCanvasFixture.h"

#include <QImage>
#include <QOpenGLShaderProgram>

#include <QOpenGLTexture>

#include <functional>
#include <memory>

// Runs one full-screen effect program of a canvas over premultiplied pictures
// and reads the target back. Pictures are uploaded bottom row first, so the
// texture coordinate v grows upwards on the picture as in the canvas.
class EffectPass {
public:
    using Uniforms = std::function<void(QOpenGLShaderProgram&)>;

    explicit EffectPass(Viewer& viewer)
        : m_viewer(viewer) {}

    // source is bound as uTexture (unit 0); second, when not null, as the
    // sampler secondName (unit 1). The result has the source's size.
    QImage run(QOpenGLShaderProgram* program, const QImage& source, const Uniforms& uniforms,
               const QImage& second = QImage(), const char* secondName = nullptr);

private:
    Viewer& m_viewer;
};

// A premultiplied texture of the picture, bottom row first, linear, clamped.
std::unique_ptr<QOpenGLTexture> uploadPremultiplied(const QImage& picture);
// The largest channel difference between two pictures of one size.
int maxChannelDifference(const QImage& a, const QImage& b);
// Pixels whose colour exceeds their alpha by more than rounding allows.
int invalidPremultipliedPixels(const QImage& image);
// A transparent square picture with an opaque square and a half-transparent
// band under it.
QImage figurePicture(int size = 48);
// A picture of only half-transparent colours.
QImage halfTransparentPicture(int size = 32);
