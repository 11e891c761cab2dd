/*
 * Checks the physics bake, which simulates from the current key and writes the result as new keys,
 * both called directly and through the preview dialog. The fixture stands on key 10 of a layer
 * with keys 0, 10 and 20, beside a hidden layer. Baked keys begin where the next key stood, at 20,
 * and all that follows moves back by the number of frames: later keys, sound clips and thumbnails.
 * Runners stand in for the message box and the dialog, so a test presses the dialog's buttons
 * itself and no window waits for input.
 */
#include "core/HubTestSupport.h"

#include "core/figures/SelectionService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsPreviewDialog.h"
#include "physics/PhysicsService.h"
#include "physics/PhysicsTestScene.h"
#include "widgets/NumericLineEdit.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

class PhysicsBake : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->fps = 24;
        physics().gravityAngle = 90.0;
        physics().gravityStrength = 1.0;
        physics().canvasBounds = true;
        physics().setPhysicsMessageRunner([this](const QString& text) { messages << text; });
        // Keys 0, 10 and 20; the ball at 10 and 20, a second, hidden layer keyed at 20.
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        layer.frames[0] = makeFrame({}, Linear);
        layer.frames[10] = makeFrame({physicsBall(1, {0, -200})}, Linear);
        layer.frames[20] = makeFrame({physicsBall(1, {0, -200})}, Linear);
        // A copy, so changes to it leave the first layer alone. Adding it to the hub may move the
        // layers in memory, so the reference to the first one must not be used after that.
        Layer hidden = layer;
        hidden.visible = false;
        hidden.frames.erase(10);
        hub->layers.push_back(hidden);
        hub->playback().currentKey = 10;
        hub->selection().selectedFrames = {10};
    }
    void TearDown() override {
        // Both runners may hold references to the fixture or to locals of a finished test, so they
        // are removed before the hub is used again.
        physics().setPhysicsMessageRunner(nullptr);
        physics().setPhysicsPreviewRunner(nullptr);
        hub->soundClips.clear();
        HubTest::TearDown();
    }
    PhysicsService& physics() { return hub->physics(); }
    std::vector<int> keysOf(int layer) const {
        std::vector<int> keys;
        for (const auto& [key, frame] : hub->layers[size_t(layer)].frames)
            keys.push_back(key);
        return keys;
    }
    QStringList messages;
};

TEST_F(PhysicsBake, keysAreWrittenAfterTheCurrentKeysInBetweens) {
    // The current key 10 covers frames 10 to 19, so five baked keys take 20 to 24, and the old key
    // 20 moves to 25.
    ASSERT_TRUE(physics().bakePhysicsFrames(5, false));
    EXPECT_EQ(keysOf(0), (std::vector<int>{0, 10, 20, 21, 22, 23, 24, 25}));
    // The hidden layer is not simulated but makes the same room.
    EXPECT_EQ(keysOf(1), (std::vector<int>{0, 25}));
    const auto& frames = hub->layers.front().frames;
    // The current key was linear. It no longer blends, so the ball does not drift towards the
    // first baked key.
    EXPECT_EQ(frames.at(10).tweenType, 0);
    // Starts at the keyed height, so the first baked key must already lie below it and not repeat
    // the start.
    double lastY = -200.0;
    for (int key = 20; key <= 24; ++key) {
        EXPECT_EQ(frames.at(key).tweenType, 0);
        const double y = frames.at(key).figures.at(0).location.y();
        EXPECT_GT(y, lastY) << key;
        lastY = y;
    }
    EXPECT_EQ(hub->playback().currentKey, 20);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{20});
    EXPECT_TRUE(messages.isEmpty());
}

// The bake renders no thumbnail: the frame strip asks for the baked keys'
// ones when it shows them; the later keys keep theirs.
TEST_F(PhysicsBake, theBakeLeavesTheThumbnailsToTheFrameStrip) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    FakeRender render(log);
    hub->exports().installRender(&render);
    QPixmap later(4, 2);
    later.fill(Qt::red);
    // Belongs to the key at 20 before the bake, so it must be found under 25 afterwards.
    hub->thumbnails[20] = later;
    ASSERT_TRUE(physics().bakePhysicsFrames(5, false));
    // The viewer lives on this test's stack, so the hub must let go of it before the test ends.
    hub->viewer = nullptr;
    EXPECT_FALSE(log.calls.join(',').contains(QStringLiteral("render.frame")))
        << log.calls.join(", ").toStdString();
    for (int key = 20; key <= 24; ++key)
        EXPECT_FALSE(hub->thumbnails.count(key)) << key;
    ASSERT_TRUE(hub->thumbnails.count(25));
    EXPECT_EQ(hub->thumbnails.at(25).toImage().pixel(0, 0), QColor(Qt::red).rgb());
}

TEST_F(PhysicsBake, nothingToSimulateIsReported) {
    // The second layer is hidden already, so none is left to simulate. Showing the first again
    // leads to the other refusal, a visible layer whose figures have no physics.
    hub->layers[0].visible = false;
    EXPECT_FALSE(physics().bakePhysicsFrames(5, false));
    hub->layers[0].visible = true;
    for (auto& [key, frame] : hub->layers[0].frames) {
        for (Figure& figure : frame.figures)
            figure.setPhysicsEnabled(false);
    }
    // Taken after the figures were changed, so the comparison covers the refused bake alone.
    const std::string before = describeScene(*hub);
    EXPECT_FALSE(physics().bakePhysicsFrames(5, false));
    EXPECT_EQ(messages,
              QStringList({"No visible and unlocked layers are available for physics generation.",
                           "No visible and unlocked layers contain physics-enabled figures at the "
                           "current frame."}));
    EXPECT_EQ(describeScene(*hub), before);
}

TEST_F(PhysicsBake, cancelRestoresTheSceneExactly) {
    // A clip after the bake moves with the keys while the preview stands.
    const int clip = hub->soundClips.addClip(30, SoundKey{});
    const std::string before = describeScene(*hub);
    hub->modified = false;
    int previewed = 0;
    physics().setPhysicsPreviewRunner([&](PhysicsPreviewDialog& dialog) {
        EXPECT_EQ(dialog.framesEdit->text(), "150");
        // There is nothing to apply until a preview has been made.
        EXPECT_FALSE(dialog.applyButton->isEnabled());
        // The first preview of 30 frames must be taken back before the second is made. If they
        // stacked, the clip would stand at 30 + 30 + 5 = 65 and not at 35.
        dialog.framesEdit->setText("30");
        dialog.previewButton->click();
        dialog.framesEdit->setText("5");
        dialog.previewButton->click();
        // Previews never stack: only the second one's keys are there.
        previewed = int(hub->layers.front().frames.size());
        EXPECT_EQ(hub->soundClips.findById(clip)->startFrame, 35);
        EXPECT_TRUE(dialog.applyButton->isEnabled());
        EXPECT_EQ(dialog.firstBakedFrame(), 20);
        EXPECT_EQ(dialog.lastBakedFrame(), 24);
        dialog.cancelButton->click();
    });
    physics().generatePhysicsFrames();
    // Three old keys and five baked ones.
    EXPECT_EQ(previewed, 8);
    EXPECT_EQ(describeScene(*hub), before);
    EXPECT_EQ(hub->playback().currentKey, 10);
    // The scene counts as unchanged after a cancel, although the preview had written keys into it.
    EXPECT_FALSE(hub->modified);
    EXPECT_FALSE(physics().previewActive);
}

TEST_F(PhysicsBake, applyKeepsTheBakeAsOneUndoStep) {
    const int clip = hub->soundClips.addClip(30, SoundKey{});
    const std::string before = describeScene(*hub);
    // Counted after the clip was added, so a higher number later must come from the bake.
    const size_t entries = undo->undoEntries().size();
    physics().setPhysicsPreviewRunner([](PhysicsPreviewDialog& dialog) {
        dialog.framesEdit->setText("5");
        dialog.previewButton->click();
        dialog.applyButton->click();
    });
    physics().generatePhysicsFrames();
    EXPECT_EQ(keysOf(0).size(), 8u);
    EXPECT_EQ(hub->soundClips.findById(clip)->startFrame, 35);
    EXPECT_TRUE(hub->modified);
    EXPECT_GT(undo->undoEntries().size(), entries);
    // One undo takes back keys and clip together, and one redo brings both back.
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
    undo->redo();
    EXPECT_EQ(keysOf(0).size(), 8u);
    EXPECT_EQ(hub->soundClips.findById(clip)->startFrame, 35);
}

TEST_F(PhysicsBake, thePanelsCountPreviewsAtOnce) {
    QString shown;
    physics().setPhysicsPreviewRunner([&](PhysicsPreviewDialog& dialog) {
        shown = dialog.framesEdit->text();
        // The preview was posted for the dialog's event loop.
        QCoreApplication::processEvents();
        // Forty frames starting at 20 end at 59.
        EXPECT_EQ(dialog.lastBakedFrame(), 20 + 40 - 1);
        dialog.cancelButton->click();
    });
    physics().previewPhysicsFramesFromPanel(40);
    EXPECT_EQ(shown, "40");
    physics().setPhysicsPreviewRunner([&](PhysicsPreviewDialog& dialog) {
        shown = dialog.framesEdit->text();
        // Opened without a count the dialog makes no preview by itself, and -1 stands for no baked
        // frame. The 40 from the panel is not carried over either: the field is back at 150.
        EXPECT_EQ(dialog.lastBakedFrame(), -1);
    });
    physics().generatePhysicsFrames();
    EXPECT_EQ(shown, "150");
}

} // namespace
