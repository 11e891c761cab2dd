#pragma once

#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QMetaType>
#include <QPointF>
#include <QString>

#include <vector>

// Keyed emitter position; for light effects the second point is the end point.
struct EmitterMotionKey {
    int frame = 0;
    double x = 0.0;
    double y = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;

    friend bool operator==(const EmitterMotionKey&, const EmitterMotionKey&) = default;
};

// Keyed particle start and end size.
struct EmitterSizeKey {
    int frame = 0;
    double a = 0.0;
    double b = 0.0;

    friend bool operator==(const EmitterSizeKey&, const EmitterSizeKey&) = default;
};

// Keyed spawn area.
struct EmitterAreaKey {
    int frame = 0;
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const EmitterAreaKey&, const EmitterAreaKey&) = default;
};

// One entry of the scene-effect stack: a filter over the whole camera image or
// a generative particle or light layer. Like FigureFx a flat value whose kind
// decides which members mean anything.
struct SceneFx {
    enum Kind {
        Invert = 0,
        Grain = 1,
        Noise = 2,
        Pixelate = 3,
        Crt = 4,
        ChromaticAberration = 5,
        Particles = 6,
        Light = 7,
        Vhs = 8,
        ColorAdjust = 9,
    };
    static constexpr int KindCount = 10;

    static QString typeName(int kind);
    // Also accepts the older names "CRT", "CrtScanlines", "VHS" and "Color";
    // unknown names give Invert.
    static int kindFromTypeName(const QString& name);
    // The interpolation an entry gets whenever its kind is assigned by the
    // project reader or by clip resolution: Linear for filters, Hold otherwise.
    static int defaultTweenType(int kind);
    // Particles and light: drawn layers with an emitter, not camera filters;
    // they stay in the scene-effect keys and never get clips.
    static bool isEmitterKind(int kind) { return kind == Particles || kind == Light; }

    // A particle or light effect emits at the frame: from its start frame to
    // its end frame (open when the end lies before the start), a perpetual
    // one for its duration.
    bool isEmitterActiveAt(int frame) const;

    // Whether this effect changes the camera picture (particles and light
    // never do: they are drawn, not filtered).
    bool hasVisibleEffect() const;
    // All thirteen colour adjustments lie within 5e-4 of 0.
    bool isNeutralColorAdjust() const;

    // Kinds outside the table never compare equal, not even to themselves.
    bool operator==(const SceneFx& other) const;

    // Sets both particle colours and makes their paints solid paints of them;
    // the swatch links stay.
    void setParticleColors(const QColor& start, const QColor& end);
    // Sets the sprite and the shape that stands for it without a sprite.
    void setParticleSprite(const QString& ref);

    int kind = Invert;
    bool enabled = true;
    int tweenType = 0;
    int clipId = -1;
    bool active = true; // runtime only: its clip covers the frame being drawn

    double grainStrength = 0.3;
    double noiseStrength = 0.4;
    double noiseSize = 10.0;
    double noiseColor = 0.7;
    double noiseEvolution = 0.0;
    double noiseEvolutionSpeed = 0.0;
    double pixelSize = 6.0;
    bool pixelateHardAlpha = false;
    double chromaAmount = 5.0;
    double crtScanlines = 0.2;
    double crtLineSpacing = 3.0;
    double crtCurvature = 0.06;
    double crtRgbFringe = 1.0;
    double crtPhase = 0.0;
    QColor crtLineColor = QColor(0, 0, 0, 255);
    double crtStrength = 1.0;
    double vhsTracking = 14.0;
    double vhsBand = 120.0;
    double vhsStagger = 14.0;
    double vhsChroma = 4.0;
    double vhsNoise = 0.22;
    double vhsDropouts = 0.55;
    double vhsFade = 0.45;
    double vhsSpeed = 1.0;
    double vhsStrength = 1.0;
    double colorExposure = 0.0;
    double colorBrightness = 0.0;
    double colorContrast = 0.0;
    double colorGamma = 0.0;
    double colorShadows = 0.0;
    double colorHighlights = 0.0;
    double colorTemperature = 0.0;
    double colorTint = 0.0;
    double colorHue = 0.0;
    double colorSaturation = 0.0;
    double colorVibrance = 0.0;
    double colorFade = 0.0;
    double colorSplit = 0.0;
    double colorStrength = 1.0;

    // Particles; the emitter id and the frame range also serve light effects.
    // Positions are scene-normalised: -1 top or left edge, 1 bottom or right.
    int particleEmitterId = 0;
    int particleStartFrame = 0;
    int particleEndFrame = -1; // -1 runs forever
    double particleEmitRate = 12.0;
    int particleBurstCount = 0;
    int particleMaxCount = 300;
    double particlePosX = 0.0;
    double particlePosY = -1.0;
    double particleAreaWidth = 0.0;
    double particleAreaHeight = 0.0;
    double particleSpeedMin = 1.0;
    double particleSpeedMax = 4.0;
    double particleDirectionDeg = 90.0;
    double particleSpreadDeg = 45.0;
    double particleLifeMin = 18.0;
    double particleLifeMax = 42.0;
    double particleGravityX = 0.0;
    double particleGravityY = 0.12;
    double particleWindX = 0.0;
    double particleWindY = 0.0;
    double particleTurbulence = 0.0;
    double particleTurbulenceScale = 0.25;
    QColor particleColor = QColor(150, 210, 255, 220);
    GradientData particleColorGradient = GradientData::fromColor(QColor(150, 210, 255, 220));
    SwatchLink particleColorLink;
    QColor particleColorEnd = QColor(150, 210, 255, 0);
    GradientData particleColorEndGradient = GradientData::fromColor(QColor(150, 210, 255, 0));
    SwatchLink particleColorEndLink;
    int particleShape = 0;
    int particleRenderPlacement = 2; // 0 below all layers, 1 at particleRenderLayer, 2 above
    int particleRenderLayer = 0;
    double particleStreakLength = 1.8;
    double particleSizeStart = 6.0;
    double particleSizeEnd = 0.0;
    double particleSizeVariance = 0.25;
    double particleColorVariance = 0.0;
    double particleOpacityStart = 1.0;
    double particleOpacityEnd = 0.0;
    bool particleIsPerpetual = false;
    int particlePerpetualDurationFrames = 0;
    int particlePreWarmFrames = 0;
    QString particleSpriteRef;
    int particleFrameMode = 0;
    double particleFlipbookFps = 12.0;
    int particleFrame = 0;
    int particleTintMode = 0;
    int particleBlendMode = 0;
    double particleRotationDeg = 0.0;
    double particleRotationVariance = 0.0;
    double particleSpinMin = 0.0;
    double particleSpinMax = 0.0;
    bool particleAlignToVelocity = false;
    double particleStretchByVelocity = 0.0;
    double particleDrag = 0.0;
    double particleSwayAmount = 0.0;
    double particleSwayFrequency = 0.04;
    double particleDepthVariance = 0.0;
    bool particleGroundEnabled = false;
    double particleGroundY = 0.9;
    int particleSplashCount = 0;
    double particleSplashSize = 2.0;
    std::vector<QPointF> particleSizeCurve;
    std::vector<QPointF> particleOpacityCurve;
    std::vector<QPointF> particleColorCurve;
    double particleStretchStart = 1.0;
    double particleStretchEnd = 1.0;
    std::vector<QPointF> particleStretchCurve;
    bool particleMergeEnabled = false;
    double particleMergeThreshold = 0.45;
    double particleMergeSoftness = 0.06;
    double particleOutlineWidth = 0.0;
    GradientData particleOutlineGradient = GradientData::fromColor(QColor(20, 20, 24));
    SwatchLink particleOutlineLink;
    double particleShadeAmount = 0.0;
    double particleShadeOffsetX = 3.0;
    double particleShadeOffsetY = 5.0;

    int lightMode = 0;
    double lightStartX = 0.0;
    double lightStartY = -0.9;
    double lightEndX = 0.05;
    double lightEndY = 0.5;
    int lightDetail = 6;
    double lightJaggedness = 0.3;
    int lightBranches = 3;
    double lightBranchLength = 0.35;
    int lightRegenFrames = 2;
    int lightStrikeFrames = 6;
    int lightStrikeInterval = 0;
    double lightFlicker = 0.5;
    bool lightArcCircle = false;
    double lightArcRadius = 0.25;
    double lightPulseRadius = 0.35;
    double lightRingWidth = 14.0;
    int lightPulsePeriod = 30;
    double lightOrbRadius = 40.0;
    double lightOrbPulse = 0.3;
    double lightCoreWidth = 3.0;
    double lightGlowWidth = 22.0;
    double lightIntensity = 1.0;
    GradientData lightCoreGradient = GradientData::fromColor(QColor(255, 255, 255));
    SwatchLink lightCoreLink;
    GradientData lightGlowGradient = GradientData::fromColor(QColor(120, 170, 255));
    SwatchLink lightGlowLink;
    bool lightSparksEnabled = false;
    int lightSparkCount = 14;
    double lightSparkSpeed = 5.0;
    double lightSparkLife = 14.0;
    double lightSparkSize = 3.0;
    bool lightFlashEnabled = false;
    double lightFlashStrength = 0.35;
    int lightFlashFrames = 4;

    std::vector<EmitterMotionKey> emitterMotion;
    std::vector<EmitterSizeKey> emitterSize;
    std::vector<EmitterAreaKey> emitterArea;
};

inline bool isEmitterFx(const SceneFx& fx) {
    return SceneFx::isEmitterKind(fx.kind);
}

Q_DECLARE_METATYPE(SceneFx)
