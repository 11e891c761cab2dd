#pragma once

#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QMetaType>
#include <QPointF>
#include <QString>

#include <vector>

// One entry of a figure's or a layer's effect stack. A flat value carrying the
// parameters of every kind at once; only the members of its own kind mean
// anything, and only those take part in equality.
struct FigureFx {
    enum Kind {
        Blur = 0,
        Glow = 1,
        Outline = 2,
        DropShadow = 3,
        Colorize = 4,
        DirectionalBlur = 5,
        LightHighlight = 6,
        ChromaKey = 7,
        TurbulentDisplace = 8,
        Pixelate = 9,
        Bloom = 10,
        Energy = 11,
        Wave = 12,
    };
    static constexpr int KindCount = 13;

    // Text form of a kind in project files and the effect catalogue.
    static QString typeName(int kind);
    // Unknown names give Blur; "Aura" and "SegmentAura" are older names of Energy.
    static int kindFromTypeName(const QString& name);

    // Particle sprites the energy effect can crawl along a segment;
    // `auraChargeSprite` indexes this list, files store the sprite id.
    static constexpr int ChargeSpriteCount = 13;
    static QString chargeSpriteId(int index);
    static QString chargeSpriteTitle(int index);
    // The untranslated title, as older files name the sprite.
    static QString chargeSpriteName(int index);
    // Ids outside the list give 0.
    static int chargeSpriteIndex(const QString& spriteId);

    bool operator==(const FigureFx& other) const;

    int kind = Blur;
    bool enabled = true;
    int clipId = -1;
    bool active = true; // runtime only: its clip covers the frame being drawn

    double blurRadius = 10.0;
    bool blurDirectional = false;
    bool blurZoom = false;
    bool blurSpin = false;
    double blurAngle = 0.0;
    double blurCenterX = 50.0;
    double blurCenterY = 50.0;

    double glowBlurRadius = 70.0;
    double glowStrength = 1.0;
    QColor glowColor = QColor(255, 0, 0);
    GradientData glowGradient = GradientData::fromColor(QColor(255, 0, 0));
    SwatchLink glowLink;

    double outlineWidth = 12.0;
    QColor outlineColor = QColor(0, 0, 0);
    GradientData outlineGradient = GradientData::fromColor(QColor(0, 0, 0));
    SwatchLink outlineLink;
    int outlinePosition = 0;

    double dropXOffset = 10.0;
    double dropYOffset = 10.0;
    QColor dropColor = QColor(128, 128, 128);
    GradientData dropGradient = GradientData::fromColor(QColor(128, 128, 128));
    SwatchLink dropLink;
    double dropBlurRadius = 0.0;
    double dropSpread = 0.0;
    bool dropInner = false;

    QColor colorizeColor = QColor(0, 0, 255);
    GradientData colorizeGradient = GradientData::fromColor(QColor(0, 0, 255));
    SwatchLink colorizeLink;
    double colorizeStrength = 0.5;

    double motionBlurLength = 30.0;
    double motionBlurAngle = 180.0;

    double lightPosX = -0.6;
    double lightPosY = -0.5;
    double lightHeight = 0.85;
    QColor lightColor = QColor(255, 255, 255);
    GradientData lightGradient = GradientData::fromColor(QColor(255, 255, 255));
    SwatchLink lightLink;
    double lightIntensity = 3.0;
    double ambientStrength = 0.08;
    double specularStrength = 0.55;
    double lightBevelRadius = 3.0;
    double lightCoverage = 0.1;
    double lightColorInfluence = 0.0;

    QColor chromaKeyColor = QColor(0, 180, 0);
    double chromaKeyTolerance = 0.25;
    double chromaKeySoftness = 0.08;

    double turbAmount = 50.0;
    double turbSize = 80.0;
    double turbOffsetX = 0.0;
    double turbOffsetY = 0.0;
    double turbSpeedX = 0.0;
    double turbSpeedY = 0.0;
    double turbComplexity = 3.0;
    double turbEvolution = 0.0;
    double turbEvolutionSpeed = 0.0;
    int turbType = 0;
    bool turbPinEdges = true;
    int turbSeed = 0;

    double waveHeight = 30.0;
    double waveWidth = 90.0;
    double wavePhase = 0.0;
    double waveSpeed = 0.0;
    double waveAngle = 0.0;

    double pixelateSize = 6.0;
    bool pixelateHardAlpha = false;

    double bloomRadius = 32.0;
    double bloomStrength = 1.0;
    double bloomThreshold = 0.0;
    QColor bloomColor = QColor(255, 255, 255);
    GradientData bloomGradient = GradientData::fromColor(QColor(255, 255, 255));
    SwatchLink bloomLink;
    bool bloomLimitOverflow = false;

    int auraMode = 0;
    int auraSegmentId = -1;
    QColor auraColor = QColor(140, 220, 255);
    GradientData auraGradient = GradientData::fromColor(QColor(140, 220, 255));
    QColor auraLightningColor = QColor(255, 244, 210);
    GradientData auraLightningGradient = GradientData::fromColor(QColor(255, 244, 210));
    int auraChargeSprite = 0;
    double auraColorVariance = 0.0;
    double auraIntensity = 1.0;
    double auraEnergy = 1.0;
    double auraSpread = 1.0;
    double auraLength = 90.0;
    int auraBranches = 2;
    double auraOrigin = 1.0;
    double auraAngle = 0.0;
    QPointF auraTarget;
    bool auraTargetSet = false;
};

Q_DECLARE_METATYPE(FigureFx)
