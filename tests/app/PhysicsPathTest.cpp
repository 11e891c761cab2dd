#include "FocusWait.h"
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsPreviewDialog.h"
#include "physics/PhysicsService.h"
#include "widgets/NumericLineEdit.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <string>

namespace {

class PhysicsPath : public MainWindowTest {
protected:
    void TearDown() override {
        Director::instance()->physics().setPhysicsPreviewRunner(nullptr);
        Director::instance()->physics().setLivePhysics(false);
        MainWindowTest::TearDown();
    }
    static std::vector<int> keys() {
        std::vector<int> out;
        for (const auto& [key, frame] : Director::instance()->layers.front().frames)
            out.push_back(key);
        return out;
    }
    // Keys and figure positions of every layer.
    static std::string describeLayers() {
        std::string text;
        for (const Layer& layer : Director::instance()->layers) {
            for (const auto& [key, frame] : layer.frames) {
                QString line = QString::number(key) + QLatin1Char(':');
                for (const Figure& figure : frame.figures)
                    line += QStringLiteral(" %1,%2")
                                .arg(figure.location.x(), 0, 'f', 6)
                                .arg(figure.location.y(), 0, 'f', 6);
                text += line.toStdString() + "\n";
            }
        }
        return text;
    }
    // Gravity straight down inside the canvas's walls, and a new stick figure
    // at the current key, as the New Zelk button makes it.
    static void newStickFigureToFall() {
        PhysicsService& physics = Director::instance()->physics();
        physics.gravityAngle = 90.0;
        physics.gravityStrength = 1.0;
        physics.canvasBounds = true;
        QAction* newStickFigure = Commands::instance()->find(QStringLiteral("new_zelk"));
        ASSERT_TRUE(newStickFigure);
        newStickFigure->trigger();
    }
    static const Figure& figureAt(int key) {
        return Director::instance()->layers.front().frames.at(key).figures.back();
    }
};

// A user's way through physics: a new stick figure made a body from the
// physics tab, Ctrl+Shift+P previewing and applying 24 frames, one Ctrl+Z,
// then live physics played and switched off again.
TEST_F(PhysicsPath, aStickFigureFallsAsBakedKeysAndLive) {
    Director* hub = Director::instance();
    PhysicsService& physics = hub->physics();
    ASSERT_NO_FATAL_FAILURE(newStickFigureToFall());
    const int key = hub->playback().currentKey;
    const int id = figureAt(key).id;
    hub->selection().selectedFigureIds = {id};
    hub->selection().selectedFrames = {key};
    physics.physicsEnabledChanged(true);
    ASSERT_TRUE(figureAt(key).physicsEnabled());
    const std::vector<int> keysBefore = keys();
    const double startY = figureAt(key).location.y();
    const size_t steps = Undo::instance()->undoEntries().size();

    const QString shot = QDir(pictureFolder()).filePath(QStringLiteral("physics-path.png"));
    bool shown = false;
    physics.setPhysicsPreviewRunner([&](PhysicsPreviewDialog& dialog) {
        shown = true;
        dialog.framesEdit->setText(QStringLiteral("24"));
        dialog.previewButton->click();
        dialog.lastButton->click();
        QCoreApplication::processEvents();
        window->grab().save(shot);
        dialog.applyButton->click();
    });
    keyClick(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(shown);
    EXPECT_EQ(keys().size(), keysBefore.size() + 24);
    EXPECT_GT(figureAt(keys().back()).location.y(), startY + 50.0);
    EXPECT_GT(Undo::instance()->undoEntries().size(), steps);

    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(keys(), keysBefore);
    EXPECT_DOUBLE_EQ(figureAt(key).location.y(), startY);

    // Live physics over a two-second scene: played, it shows the fall but
    // writes no key.
    hub->layers.front().frames[47] = hub->layers.front().frames.at(key);
    const std::string scene = describeLayers();
    QAction* live = Commands::instance()->find(QStringLiteral("toggle_live_physics"));
    ASSERT_TRUE(live);
    live->trigger();
    ASSERT_TRUE(physics.livePhysicsOn);
    // Standing still inside the window, the canvas repaints on the live
    // physics' own timer: nothing else tells it to.
    int repaints = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &SceneNotices::instance(), &SceneNotices::changed, [&](const SceneChange& change) {
            if (change.parts & SceneChange::Picture)
                ++repaints;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return repaints >= 3; }, 2000));
    QObject::disconnect(counting);
    hub->playback().togglePlay();
    QTest::qWait(300);
    hub->playback().stopPlaying();
    hub->setPlayheadFrame(40, true, false);
    QCoreApplication::processEvents();
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("physics-live.png")));
    const Frame simulated = hub->frames().getFrameAt(40, 0, false);
    EXPECT_GT(simulated.figures.back().location.y(), startY + 50.0);
    EXPECT_EQ(describeLayers(), scene);
    live->trigger();
    EXPECT_FALSE(physics.livePhysicsOn);
    EXPECT_EQ(describeLayers(), scene);
}

// A body type the physics tab does not offer, as an older or another
// program's file may hold it, moves as a dynamic body under live physics:
// the stick figure falls and comes to rest standing on the floor, where a
// dynamic one does, rather than sunk into it.
TEST_F(PhysicsPath, aFigureOfAnotherBodyTypeFallsAsADynamicOne) {
    Director* hub = Director::instance();
    PhysicsService& physics = hub->physics();
    ASSERT_NO_FATAL_FAILURE(newStickFigureToFall());
    const int key = hub->playback().currentKey;
    hub->layers.front().frames[47] = hub->layers.front().frames.at(key);
    QAction* live = Commands::instance()->find(QStringLiteral("toggle_live_physics"));
    ASSERT_TRUE(live);
    // The figure's place at frame 40, shown frame by frame from its key.
    const auto restingY = [&](int bodyType) {
        for (const int at : {key, 47}) {
            Figure& figure = hub->layers.front().frames.at(at).figures.back();
            figure.setPhysicsEnabled(true);
            figure.setPhysicsBodyType(bodyType);
        }
        tellSceneFramesChanged();
        hub->setPlayheadFrame(key, true, false);
        live->trigger();
        EXPECT_TRUE(physics.livePhysicsOn);
        for (int frame = key + 1; frame <= 40; ++frame) {
            hub->setPlayheadFrame(frame, true, false);
            QCoreApplication::processEvents();
        }
        const double y = hub->frames().getFrameAt(40, 0, false).figures.back().location.y();
        live->trigger();
        return y;
    };
    const double startY = hub->layers.front().frames.at(key).figures.back().location.y();
    const double dynamic = restingY(1);
    EXPECT_GT(dynamic, startY + 50.0) << "it fell";
    EXPECT_NEAR(restingY(5), dynamic, 1.0);
}

// Ctrl+P starts the live dynamics preview: the stick figure's dynamic arm
// swings in the wind at the playhead without a key written; Escape ends it.
TEST_F(PhysicsPath, liveDynamicsSwingInTheWindUntilEscape) {
    Director* hub = Director::instance();
    PhysicsService& physics = hub->physics();
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const int key = hub->playback().currentKey;
    Figure& figure = hub->layers.front().frames.at(key).figures.back();
    Segment& arm = figure.segments.back();
    arm.dynamics = true;
    arm.editDynamicsTuning().weight = 2.0;
    const double rest = arm.angle;
    hub->staticWindAngle = 0.0;
    hub->staticWindStrength = 2.0;
    tellSceneFramesChanged();
    const std::string scene = describeLayers();

    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(physics.liveDynamicsOn);
    // A loaded machine may delay the preview's first ticks: wait for the swing.
    const auto swung = [&] {
        const std::vector<Figure> shown = hub->frames().getFiguresAt(key, 0);
        return !shown.empty() && std::abs(shown.back().segments.back().angle - rest) > 0.01;
    };
    EXPECT_TRUE(QTest::qWaitFor(swung, 10000)) << "the arm swings";
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("live-dynamics.png")));

    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(physics.liveDynamicsOn);
    EXPECT_EQ(describeLayers(), scene) << "the preview keys nothing";
    hub->staticWindStrength = 0.0;
}

} // namespace
