#pragma once

#include <QHash>
#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QString>

#include <memory>

// A sprite sheet on the GPU and the sprite revision it was built from.
struct ParticleTextureEntry {
    std::shared_ptr<QOpenGLTexture> texture;
    qint64 revision = 0;
};

// The particle renderer's GL objects; they belong to the canvas's context.
struct ParticleGLState {
    std::unique_ptr<QOpenGLShaderProgram> particleProgram;
    std::unique_ptr<QOpenGLShaderProgram> particleMergeProgram;
    std::unique_ptr<QOpenGLVertexArrayObject> particleVao;
    std::unique_ptr<QOpenGLVertexArrayObject> particleMergeVao;
    QOpenGLBuffer particleQuadBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer particleInstanceBuffer{QOpenGLBuffer::VertexBuffer};
    std::unique_ptr<QOpenGLFramebufferObject> particleMergeFbo;
    QHash<QString, ParticleTextureEntry> particleTextures;
    bool particleGlTried = false;
    bool particleGlReady = false;
};
