#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <vector>

// One drawn particle: twelve floats, uploaded as they are.
struct ParticleInstance {
    float x = 0.0f; // centre, scene units
    float y = 0.0f;
    float halfLength = 0.0f; // along the particle's own x axis
    float halfWidth = 0.0f;
    float rotation = 0.0f; // radians, clockwise on screen (y grows downwards)
    float frame = 0.0f;    // sprite-sheet frame
    float lifeFraction = 0.0f;
    float reserved = 0.0f;
    float red = 1.0f; // straight colour, 0..1
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
};
static_assert(sizeof(ParticleInstance) == 12 * sizeof(float));

// A particle at the position with its extents, turn (radians), sprite frame
// and life; alpha multiplies the colour's own, kept within 0..1.
inline ParticleInstance makeParticleInstance(QPointF position, double halfLength, double halfWidth,
                                             double rotation, const QColor& colour, double alpha,
                                             double lifeFraction, float frame) {
    ParticleInstance p;
    p.x = float(position.x());
    p.y = float(position.y());
    p.halfLength = float(halfLength);
    p.halfWidth = float(halfWidth);
    p.rotation = float(rotation);
    p.frame = frame;
    p.lifeFraction = float(lifeFraction);
    p.red = float(colour.redF());
    p.green = float(colour.greenF());
    p.blue = float(colour.blueF());
    p.alpha = float(colour.alphaF() * std::clamp(alpha, 0.0, 1.0));
    return p;
}

// One draw call's worth of particles sharing a sprite and a composite mode.
struct ParticleBatch {
    enum BlendMode { Normal = 0, Additive = 1, Screen = 2 };

    QString spriteRef;
    int tintMode = 0;
    int blendMode = Normal;
    bool maxBlend = false;
    bool mergeEnabled = false;
    float mergeThreshold = 0.45f;
    float mergeSoftness = 0.06f;
    float outlineWidth = 0.0f;
    QColor outlineColor;
    float shadeAmount = 0.0f;
    double shadeOffsetX = 0.0;
    double shadeOffsetY = 0.0;
    std::vector<ParticleInstance> instances;
};

// Where camera-space particle effects sit: the camera rectangle (scene
// units, turned by its rotation in degrees) mapped to the unit square; off
// when the particles are drawn in plain scene space.
struct CameraSpaceMapping {
    // The mapping of a camera rectangle turned by `rotation` degrees about its
    // centre; off when the rectangle has no area.
    static CameraSpaceMapping of(const QRectF& cameraRect, double rotation);

    bool enabled = false;
    QRectF cameraRect;
    double rotation = 0.0;
    // Scene coordinates to the camera's unit square, its turn undone.
    QTransform sceneToUnit;
};
