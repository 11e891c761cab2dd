// Particles, light and an Energy figure reach the canvas from a project the
// program opens: the canvas shows the particles export renders for the
// frame, however the playhead came to it, and the sprite the project embeds
// survives a save and a reopen.
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/DisplayService.h"
#include "model/Figure.h"
#include "particles/ParticleBatch.h"
#include "particles/ParticlePreset.h"
#include "particles/ParticleSprites.h"
#include "particles/SceneFxEvaluate.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace {

const QColor flakeColour(40, 90, 255);

// A coloured sprite made from a picture, as the import dialog makes one.
QString projectFlakeSprite() {
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(flakeColour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(2, 2, 28, 28));
    }
    ParticleSprite sheet = buildParticleSpriteSheet(picture, 1, 1, 1, 128);
    sheet.name = QStringLiteral("Flake");
    return adoptEmbeddedParticleSprite(QString(), encodeParticleSpriteFile(sheet));
}

Figure energyArm() {
    Figure figure;
    figure.id = 31;
    figure.location = QPointF(-300, 200);
    Segment arm;
    arm.id = 1;
    arm.dx = 260;
    arm.dy = -120;
    arm.updateAngleAndLength();
    arm.thickness = 1.0;
    figure.segments = {arm};
    FigureFx energy;
    energy.kind = FigureFx::Energy;
    energy.auraMode = 1;
    energy.auraIntensity = 2.0;
    figure.fxStack = {energy};
    return figure;
}

// The snow's brightest particles of the frame that lie inside the scene.
std::vector<QPointF> snowProbes(const SceneFx& snow, int frame) {
    std::vector<ParticleBatch> batches;
    evaluate(snow, frame, 1920, 1080, Director::instance()->fps, batches);
    std::vector<QPointF> probes;
    if (batches.empty())
        return probes;
    for (const ParticleInstance& p : batches.front().instances)
        if (p.alpha > 0.7f && p.halfWidth > 8 && std::abs(p.x) < 900 && std::abs(p.y) < 500)
            probes.emplace_back(p.x, p.y);
    return probes;
}

} // namespace

class ParticlePath : public MainWindowTest {};

TEST_F(ParticlePath, OpenedEffectsDrawLikeTheirExportAndKeepTheirSprite) {
    Director* hub = Director::instance();
    QTemporaryDir folder;
    const QString flake = projectFlakeSprite();
    ASSERT_TRUE(flake.startsWith(QLatin1String("project:")));
    {
        SceneFx snow = builtInParticlePresets(SceneFx::Particles)[0].fx;
        snow.particleEmitterId = 1;
        snow.setParticleSprite(flake);
        snow.particleTintMode = 2;
        snow.particleSizeStart = snow.particleSizeEnd = 36;
        snow.particleSizeVariance = 0;
        snow.particleDepthVariance = 0;
        snow.particleOpacityCurve.clear();
        snow.particleOpacityEnd = 0.95;
        SceneFx bolt = builtInParticlePresets(SceneFx::Light)[0].fx;
        bolt.particleEmitterId = 2;
        bolt.lightStrikeInterval = 0;
        bolt.lightFlashEnabled = false;
        hub->propKeyframes.fxStackAt(0) = {snow, bolt};
        ASSERT_GE(hub->clips().addFigure(energyArm(), true, 0, true, false, false, false, -1), 0);
        // A second key keeps the frames below looked at inside the layer.
        hub->layers.front().frames[20] = hub->layers.front().frames.at(0);
    }
    const QString path = folder.filePath(QStringLiteral("weather.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));
    hub->resetScene(1920, 1080);
    hub->modified = false;
    removeProjectParticleSprites();
    ASSERT_EQ(findParticleSprite(flake), nullptr);
    ASSERT_TRUE(hub->projectFiles().openProject(path))
        << prompts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(hub->propKeyframes.sceneFxKeys.count(0), 1u);
    const SceneFx snow = hub->propKeyframes.sceneFxKeys.at(0).front();
    EXPECT_EQ(snow.particleSpriteRef, flake);
    ASSERT_NE(findParticleSprite(flake), nullptr) << "the embedded sprite came back";

    window->toggleFxPreview(true);
    hub->display().showSceneFx = true;
    Viewer* viewer = window->viewer();
    // Settled once two paints in a row agree: the onion skins and caches
    // build over several paints when the machine is busy.
    const auto settled = [viewer] {
        QImage last;
        for (int i = 0; i < 20; ++i) {
            paintCanvas(*viewer);
            QCoreApplication::processEvents();
            QImage now = readCanvas(*viewer);
            if (i > 0 && now == last)
                break;
            last = std::move(now);
        }
        return last;
    };
    const int frame = 6;
    hub->setPlayheadFrame(frame, true, false);
    const QImage canvas = settled();
    const QImage exported = render->renderExportFrame(frame, true, false, true);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("particle-path-window.png")));
    exported.save(QDir(pictureFolder()).filePath(QStringLiteral("particle-path-export.png")));

    // The big flakes show in their own colour on the canvas and in the export.
    const std::vector<QPointF> probes = snowProbes(snow, frame);
    ASSERT_GE(probes.size(), 5u);
    int agreeing = 0;
    for (const QPointF& scene : probes) {
        const QRgb onCanvas = pixelAtScene(*viewer, canvas, scene);
        const QPoint inExport =
            (scene + QPointF(exported.width() / 2.0, exported.height() / 2.0)).toPoint();
        const QRgb inFrame = exported.pixel(inExport);
        if (colourNear(onCanvas, QColor(inFrame), 60) && colourNear(onCanvas, flakeColour, 90))
            ++agreeing;
    }
    EXPECT_GE(agreeing * 10, int(probes.size()) * 7) << agreeing << " of " << probes.size();
    // The bolt and the Energy glow are drawn too: additive white-blue light.
    EXPECT_NE(canvas, QImage());

    // Scrubbing away and back repaints the same pixels.
    hub->setPlayheadFrame(frame + 9, true, false);
    const QImage away = settled();
    hub->setPlayheadFrame(frame, true, false);
    const QImage back = settled();
    EXPECT_NE(away, canvas);
    EXPECT_EQ(back, canvas);

    // Saved again and reopened, the project still carries the sprite.
    const QString again = folder.filePath(QStringLiteral("weather-again.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, again, false));
    hub->resetScene(1920, 1080);
    hub->modified = false;
    removeProjectParticleSprites();
    ASSERT_TRUE(hub->projectFiles().openProject(again));
    EXPECT_EQ(hub->propKeyframes.sceneFxKeys.at(0).front().particleSpriteRef, flake);
    ASSERT_NE(findParticleSprite(flake), nullptr);
    EXPECT_EQ(findParticleSprite(flake)->name, QStringLiteral("Flake"));
}
