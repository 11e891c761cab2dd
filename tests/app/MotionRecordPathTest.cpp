// Recording a performance through the real window: a new stick figure is
// mapped by its shape, a fake controller's left stick turns its left upper
// arm live, a second of the test's clock becomes keys in one undo step, and
// the binding survives saving and reopening.
#include "MotionPanelFixture.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "devices/GamepadState.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

namespace {

class StickRight : public GamepadSource {
public:
    bool read(GamepadRaw& raw) override {
        raw = GamepadRaw();
        raw.leftX = 32767;
        return true;
    }
};

class MotionRecordPath : public MotionPanelTest {
protected:
    void SetUp() override {
        setGamepadSource(std::make_unique<StickRight>());
        MotionPanelTest::SetUp();
        service().setMotionClock([this] { return now; });
        service().motionOptions.countdown = false;
    }
    void TearDown() override {
        MotionPanelTest::TearDown();
        service().setMotionClock(nullptr);
        service().motionOptions = MotionOptions();
        setGamepadSource(nullptr);
    }

    static MotionService& service() { return Hub::instance()->motion(); }
    static const Layer& layer() {
        Director* director = Director::instance();
        return director->layers[std::size_t(director->currentLayer)];
    }
    static double angleIn(const Frame& frame, int segmentId) {
        for (const Figure& figure : frame.figures)
            if (const int index = figure.segmentIndex(segmentId); index >= 0)
                return std::atan2(figure.segments[std::size_t(index)].dy,
                                  figure.segments[std::size_t(index)].dx);
        return 99.0;
    }
    static double shownAngle(int segmentId) {
        Director* director = Director::instance();
        Frame shown;
        shown.figures =
            director->frames().getFiguresAt(director->playback().playhead, director->currentLayer);
        return angleIn(shown, segmentId);
    }

    qint64 now = 0;
};

} // namespace

TEST_F(MotionRecordPath, ASecondOfStickBecomesTwentyFourKeysUndoneInOneStep) {
    Director* director = Director::instance();
    director->fps = 24;
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    const std::optional<MotionBinding> mapped = service().selectedMotionBinding();
    ASSERT_TRUE(mapped) << "the new stick figure is mapped by its shape";
    const int arm = mapped->partSegment[2];
    ASSERT_GE(arm, 0);
    EXPECT_EQ(mapped->partPad[2], -1) << "a limb found by shape starts still";
    EXPECT_EQ(mapped->partSegment[4], -1) << "hands are not mapped by shape";
    service().setMotionPartPad(2, 1);

    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(shownAngle(arm)) < 1e-3; }, 5000))
        << shownAngle(arm);

    const std::size_t keysBefore = layer().frames.size();
    const double storedAngle = angleIn(layer().frames.begin()->second, arm);
    const std::size_t undoBefore = Undo::instance()->undoEntries().size();
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    while (now < 1000) {
        now += 10;
        service().motionDriveTick();
    }
    EXPECT_EQ(layer().frames.size(), keysBefore + 24);
    EXPECT_NEAR(angleIn(layer().frames.at(12), arm), 0.0, 1e-3);
    QToolButton* stop = button(panel, "Stop");
    ASSERT_TRUE(stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(service().isMotionRecording());
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoBefore + 1);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("motion-record.png")));

    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(layer().frames.size(), keysBefore);
    EXPECT_NEAR(angleIn(layer().frames.begin()->second, arm), storedAngle, 1e-9);

    service().setMotionCameraOn(false);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("take.vxproj"));
    ASSERT_TRUE(director->projectFiles().saveToFile(director->layers, false, path, false));
    const int figureId = mapped->figureId;
    director->resetScene(1920, 1080);
    director->modified = false;
    ASSERT_TRUE(service().motionBindings.empty());
    ASSERT_TRUE(director->projectFiles().openProject(path));
    ASSERT_EQ(service().motionBindings.count(figureId), 1u);
    const MotionBinding& reopened = service().motionBindings.at(figureId);
    EXPECT_EQ(reopened.partSegment, mapped->partSegment);
    EXPECT_EQ(reopened.partPad[2], 1);
}
