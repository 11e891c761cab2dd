// The motion panel's bindings through the real window: a mouth picked on
// the stage and opened by a controller button or a held key, an expression
// row whose key is captured and then held, and a limb picked on the stage.
#include "MotionPanelFixture.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "devices/GamepadState.h"
#include "geometry/Utilities.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/LipSyncService.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A controller whose reading the test sets.
class ScriptedPad : public GamepadSource {
public:
    explicit ScriptedPad(GamepadRaw* raw)
        : m_raw(raw) {}
    bool read(GamepadRaw& raw) override {
        raw = *m_raw;
        return true;
    }

private:
    GamepadRaw* m_raw;
};

constexpr std::uint16_t buttonA = 0x1000;

class MotionInputsPath : public MotionPanelTest {
protected:
    void SetUp() override {
        setGamepadSource(std::make_unique<ScriptedPad>(&pad));
        MotionPanelTest::SetUp();
    }
    void TearDown() override {
        Hub::instance()->lipSync().setPopupRunner(nullptr);
        service().setMotionClock(nullptr);
        MotionPanelTest::TearDown();
        service().motionOptions = MotionOptions();
        setGamepadSource(nullptr);
    }

    static MotionService& service() { return Hub::instance()->motion(); }
    static const Layer& layer() {
        Director* hub = Director::instance();
        return hub->layers[std::size_t(hub->currentLayer)];
    }

    // A new stick figure selected, with the panel open.
    MotionPanel* stickFigureWithPanel() {
        action("new_zelk")->trigger();
        return openPanel();
    }

    // The segment shows a one-frame clip that has a morph channel with stops.
    static void showMorphClip(int segmentId, const QString& channel) {
        Director* hub = Director::instance();
        Group clip;
        clip.id = 9000 + segmentId;
        clip.name = channel;
        Layer layer;
        Frame frame;
        MorphChannel morph;
        morph.name = channel;
        morph.stopAt(0.5);
        morph.stopAt(1.0);
        frame.morphChannels = {morph};
        layer.frames[0] = frame;
        clip.clipLayers.push_back(layer);
        clip.mouthSetup.present = true;
        clip.mouthSetup.kind = MouthSetup::MorphChannelStops;
        clip.mouthSetup.morphChannel = channel;
        clip.mouthSetup.morphStops = {{0.5, QStringLiteral("E")}, {1.0, QStringLiteral("AI")}};
        hub->groups.push_back(clip);
        for (auto& [number, key] : hub->layers[std::size_t(hub->currentLayer)].frames)
            for (Figure& figure : key.figures)
                if (const int index = figure.segmentIndex(segmentId); index >= 0)
                    figure.segments[std::size_t(index)].segGroupId = clip.id;
        hub->clearGroupCache();
        tellLayerFramesChanged(hub->currentLayer);
    }

    // The segment shows a picture in every key of the layer; the picture's group id.
    static int showPicture(int segmentId) {
        Director* hub = Director::instance();
        Image image;
        image.id = 7001;
        QPixmap picture(60, 60);
        picture.fill(QColor(200, 150, 90));
        image.setFromPixmap(picture);
        image.pixmap = picture;
        hub->images.push_back(image);
        ImageGroup group;
        group.groupId = 71;
        group.imageIds = {image.id};
        hub->imageGroups.push_back(group);
        for (auto& [number, key] : hub->layers[std::size_t(hub->currentLayer)].frames)
            for (Figure& figure : key.figures)
                if (const int index = figure.segmentIndex(segmentId); index >= 0) {
                    Segment& segment = figure.segments[std::size_t(index)];
                    segment.imageGroupId = group.groupId;
                    segment.imageIndex = 0;
                }
        tellLayerFramesChanged(hub->currentLayer);
        return group.groupId;
    }

    // Whether the segment still shows the picture group and no strokes in the frame.
    static bool keepsPicture(const std::vector<Figure>& figures, int segmentId, int group) {
        for (const Figure& figure : figures)
            if (const int index = figure.segmentIndex(segmentId); index >= 0)
                return figure.segments[std::size_t(index)].imageGroupId == group &&
                       figure.segments[std::size_t(index)].drawingStrokes.empty();
        return false;
    }

    // Clicks the canvas where the driven figure's segment ends.
    void clickSegmentEnd(int segmentId) {
        const Figure figure = service().motionDrivenFigure();
        Director* hub = Director::instance();
        const Utilities& utilities = hub->utilities ? *hub->utilities : Utilities::instance();
        const QPointF scene = utilities.segmentPosition(figure, figure.segmentById(segmentId));
        Viewer* viewer = window->viewer();
        QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier,
                          viewer->screenToScenePoint(scene).toPoint());
    }

    static double liveMorph(int segmentId, const QString& channel) {
        const auto& weights = service().liveMotionPose().morphWeights;
        const auto found = weights.find(segmentId);
        return found == weights.end() ? -1.0 : found->second.value(channel, -1.0);
    }

    GamepadRaw pad;
};

} // namespace

TEST_F(MotionInputsPath, AMouthPickedOnTheStageOpensOnAControllerButtonAndAHeldKey) {
    MotionPanel* panel = stickFigureWithPanel();
    ASSERT_TRUE(panel);
    const int head = 11;
    showMorphClip(head, QStringLiteral("jaw"));
    // The set-up opens once the mouth is picked; it gives the wide stop
    // the A button.
    bool setUp = false;
    Hub::instance()->lipSync().setPopupRunner([&setUp](LipSyncPopup& popup) {
        popup.show();
        for (const LipSyncPopup::StopRow& row : popup.stopRowList())
            if (row.button && std::abs(row.position - 1.0) < 1e-6) {
                row.button->setCurrentIndex(row.button->findData(9));
                setUp = true;
            }
        popup.hide();
    });

    QTest::mouseClick(button(panel, "Mouth"), Qt::LeftButton);
    EXPECT_EQ(service().bindingEditor().motionPickFacePart(), 6);
    clickSegmentEnd(head);
    ASSERT_TRUE(service().selectedMotionBinding());
    EXPECT_EQ(service().selectedMotionBinding()->mouth, head);
    ASSERT_TRUE(setUp);
    ASSERT_TRUE(service().selectedMotionBinding());
    EXPECT_EQ(service().selectedMotionBinding()->mouth, head);
    EXPECT_EQ(service().bindingEditor().motionPickFacePart(), 0);
    EXPECT_EQ(button(panel, "Mouth")->text(), QStringLiteral("Mouth  jaw"));

    // Follow without the camera: the controller drives the morph mouth,
    // whatever the binding's mode says.
    EXPECT_TRUE(service().selectedMotionBinding()->mouthClip);
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionFollowOn());
    pad.buttons = buttonA;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(liveMorph(head, "jaw") - 1.0) < 1e-6; }, 3000));
    pad.buttons = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return liveMorph(head, "jaw") < 0.5; }, 3000));

    // A key on the other stop, held on the stage, reaches the drive
    // instead of the shortcuts.
    service().bindingEditor().setMorphStopKey(0.5, Qt::Key_J);
    Viewer* viewer = window->viewer();
    QTest::keyPress(viewer, Qt::Key_J);
    EXPECT_TRUE(service().isMotionKeyHeld(Qt::Key_J));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(liveMorph(head, "jaw") - 0.5) < 1e-6; }, 3000));
    QTest::keyRelease(viewer, Qt::Key_J);
    EXPECT_FALSE(service().isMotionKeyHeld(Qt::Key_J));
}

TEST_F(MotionInputsPath, AnExpressionTakesACapturedKeyAndEasesWhileItIsHeld) {
    MotionPanel* panel = stickFigureWithPanel();
    ASSERT_TRUE(panel);
    const int torso = 1;
    showMorphClip(torso, QStringLiteral("smile"));
    QTest::mouseClick(button(panel, "Add expression"), Qt::LeftButton);
    ASSERT_TRUE(service().selectedMotionBinding());
    ASSERT_EQ(service().selectedMotionBinding()->expressions.size(), 1u);
    EXPECT_EQ(service().bindingEditor().motionPickExpression(), 0);
    // The row's chip is armed; a segment button binds it.
    QToolButton* clipChip = nullptr;
    for (QToolButton* found : panel->findChildren<QToolButton*>(QStringLiteral("MotionChip")))
        if (found->text() == QLatin1String("Clip"))
            clipChip = found;
    ASSERT_TRUE(clipChip);
    EXPECT_TRUE(clipChip->isChecked());
    QToolButton* choice = nullptr;
    for (QToolButton* found : panel->findChildren<QToolButton*>(QStringLiteral("MotionUtility")))
        if (found->text() == QLatin1String("smile"))
            choice = found;
    ASSERT_TRUE(choice);
    QTest::mouseClick(choice, Qt::LeftButton);
    EXPECT_EQ(service().selectedMotionBinding()->expressions[0].segment, torso);
    EXPECT_EQ(service().selectedMotionBinding()->expressions[0].channel, "smile");

    // "Key…" waits for a key: a chord is left to the shortcuts, an
    // auto-repeat is swallowed, K is taken.
    QComboBox* input = nullptr;
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        if (combo->findData(-20) >= 0 && combo->findData(3) >= 0)
            input = combo;
    ASSERT_TRUE(input);
    input->setCurrentIndex(input->findData(-20));
    EXPECT_TRUE(statusReads(panel, "Press a key for this expression. Escape cancels."));
    QTest::keyClick(panel, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(service().selectedMotionBinding()->expressions[0].source, -1);
    QTest::keyClick(panel, Qt::Key_K);
    EXPECT_EQ(service().selectedMotionBinding()->expressions[0].source, int(Qt::Key_K));
    EXPECT_FALSE(statusReads(panel, "Press a key for this expression. Escape cancels."));
    input = nullptr;
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        if (combo->findData(-20) >= 0 && combo->findData(3) >= 0)
            input = combo;
    ASSERT_TRUE(input);
    EXPECT_EQ(input->currentText(), QKeySequence(Qt::Key_K).toString());

    // Held on the stage while following, K eases the smile on; let go, it
    // eases back.
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    Viewer* viewer = window->viewer();
    QTest::keyPress(viewer, Qt::Key_K);
    EXPECT_TRUE(QTest::qWaitFor([&] { return liveMorph(torso, "smile") > 0.9; }, 3000));
    // The scene draws the drive's smile on the driven figure at the playhead
    // only, and not once the drive stops.
    Director* hub = Director::instance();
    const int figureId = service().motionTargetFigureId();
    const auto sceneSmile = [&](int frame) {
        return hub->clipChanges()
            .getMorphWeightsAt(frame, hub->currentLayer, figureId, torso)
            .value(QStringLiteral("smile"), 0.0);
    };
    const int playhead = hub->playback().playhead;
    EXPECT_GT(sceneSmile(playhead), 0.9);
    EXPECT_LT(sceneSmile(playhead + 1), 0.1);
    QTest::keyRelease(viewer, Qt::Key_K);
    EXPECT_TRUE(QTest::qWaitFor([&] { return liveMorph(torso, "smile") < 0.1; }, 3000));
    QTest::keyPress(viewer, Qt::Key_K);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sceneSmile(playhead) > 0.9; }, 3000));
    // Follow turned the camera on for the mapped limbs; turning it off ends
    // the whole drive.
    QToolButton* camera = button(panel, "Camera on");
    ASSERT_TRUE(camera);
    QTest::mouseClick(camera, Qt::LeftButton);
    ASSERT_FALSE(service().isMotionCameraOn());
    ASSERT_FALSE(service().isMotionFollowOn());
    EXPECT_LT(sceneSmile(playhead), 0.1);
    QTest::keyRelease(viewer, Qt::Key_K);
}

TEST_F(MotionInputsPath, ALimbAndABlinkArePickedOnTheStageAndEscapeKeepsTheBlinkKey) {
    MotionPanel* panel = stickFigureWithPanel();
    ASSERT_TRUE(panel);
    // The stick figure maps its limbs by shape; its hands stay free.
    ASSERT_TRUE(service().selectedMotionBinding());
    const int forearm = service().selectedMotionBinding()->partSegment[3];
    ASSERT_GE(forearm, 0);
    QToolButton* hand = button(panel, "Left hand");
    ASSERT_TRUE(hand);
    QTest::mouseClick(hand, Qt::LeftButton);
    EXPECT_TRUE(hand->isChecked());
    clickSegmentEnd(forearm);
    EXPECT_EQ(service().selectedMotionBinding()->partSegment[4], forearm);
    EXPECT_EQ(service().selectedMotionBinding()->partSegment[3], -1);
    EXPECT_FALSE(hand->isChecked());
    // Unarmed, a click on the stage binds nothing.
    clickSegmentEnd(forearm);
    EXPECT_EQ(service().bindingEditor().motionPickPart(), -1);
    EXPECT_EQ(service().selectedMotionBinding()->blink, -1);

    const int head = 11;
    QTest::mouseClick(button(panel, "Blink"), Qt::LeftButton);
    clickSegmentEnd(head);
    EXPECT_EQ(service().selectedMotionBinding()->blink, head);
    QComboBox* input = nullptr;
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        if (combo->isVisibleTo(panel) && combo->findData(-20) >= 0 && combo->findData(0) >= 0)
            input = combo;
    ASSERT_TRUE(input);
    input->setCurrentIndex(input->findData(-20));
    EXPECT_TRUE(statusReads(panel, "Press a key for blink. Escape cancels."));
    QTest::keyClick(panel, Qt::Key_B);
    EXPECT_EQ(service().selectedMotionBinding()->blinkPad, int(Qt::Key_B));
    EXPECT_EQ(input->itemData(1).toInt(), int(Qt::Key_B));
    EXPECT_EQ(input->currentIndex(), 1);
    input->setCurrentIndex(input->findData(-20));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(service().selectedMotionBinding()->blinkPad, int(Qt::Key_B));
    EXPECT_EQ(input->currentData().toInt(), int(Qt::Key_B));
    EXPECT_FALSE(statusReads(panel, "Press a key for blink. Escape cancels."));
}

// A project saved before the mouth's mode could be chosen stores "Drawings"
// with every binding. Its head shows a clip whose mouth set-up drives the
// morph "jaw", and the controller's A button holds the jaw open: opened
// again, A still moves the morph.
TEST_F(MotionInputsPath, AnOlderProjectsMorphMouthMovesOnTheControllersButton) {
    Director* hub = Director::instance();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mouth.vxproj"));
    ASSERT_TRUE(QFile::copy(
        testDataFolder() + QStringLiteral("/project/drawings-mode-morph-mouth.vxproj"), path));
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(path))
        << prompts.join(QLatin1Char('\n')).toStdString();
    const Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
    ASSERT_FALSE(layer.frames.empty());
    ASSERT_FALSE(layer.frames.begin()->second.figures.empty());
    hub->selection().selectedFigureIds = {layer.frames.begin()->second.figures.back().id};
    hub->updateProperties();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(service().selectedMotionBinding());
    const MotionBinding binding = *service().selectedMotionBinding();
    EXPECT_TRUE(binding.mouthClip) << "the file says Drawings";
    ASSERT_EQ(binding.mouth, 11);

    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionFollowOn());
    pad.buttons = buttonA;
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(liveMorph(11, "jaw") - 1.0) < 1e-6; }, 3000))
        << liveMorph(11, "jaw");
    pad.buttons = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return liveMorph(11, "jaw") < 0.5; }, 3000));
}

// A generated mouth goes only where lip sync would draw it: the mouth
// set-up says why a picture head refuses it, and the live drive (a
// controller button, a held key) and a take leave the picture on every key.
TEST_F(MotionInputsPath, AGeneratedMouthLeavesAPictureHeadAsItIs) {
    Director* hub = Director::instance();
    MotionPanel* panel = stickFigureWithPanel();
    ASSERT_TRUE(panel);
    const int head = 11;
    const int group = showPicture(head);
    bool setUp = false;
    hub->lipSync().setPopupRunner([&](LipSyncPopup& popup) {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        QTest::mouseClick(popup.generatedButton, Qt::LeftButton);
        setUp = true;
        EXPECT_FALSE(service().selectedMotionBinding()->mouthLips);
        EXPECT_FALSE(popup.applyButton->isEnabled());
        EXPECT_TRUE(popup.applyReason->text().contains(QStringLiteral("picture would be replaced")))
            << popup.applyReason->text().toStdString();
        QTest::mouseClick(popup.cancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(button(panel, "Mouth"), Qt::LeftButton);
    clickSegmentEnd(head);
    ASSERT_TRUE(setUp);
    ASSERT_EQ(service().selectedMotionBinding()->mouth, head);
    EXPECT_TRUE(keepsPicture(layer().frames.at(0).figures, head, group));

    // A binding that asks for generated lips anyway, as an older project may.
    const int figureId = service().motionTargetFigureId();
    MotionBinding& binding = service().motionBindings.at(figureId);
    binding.mouthLips = true;
    binding.mouthOpenClosed = true;
    const auto shown = [&] {
        return hub->frames().getFiguresAt(hub->playback().playhead, hub->currentLayer);
    };
    QTest::mouseClick(button(panel, "Follow"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionFollowOn());
    struct Route {
        const char* name;
        int input;
    };
    for (const Route& route : {Route{"controller button", 9}, Route{"held key", int(Qt::Key_J)}}) {
        SCOPED_TRACE(route.name);
        binding.mouthOpenButton = route.input;
        if (route.input == 9)
            pad.buttons = buttonA;
        else
            QTest::keyPress(window->viewer(), Qt::Key_J);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return service().liveMotionPose().hasLips &&
                       service().liveMotionPose().text == QLatin1String("Open");
            },
            3000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(keepsPicture(shown(), head, group)) << "the stage shows the picture";
        pad.buttons = 0;
        if (route.input != 9)
            QTest::keyRelease(window->viewer(), Qt::Key_J);
    }

    // A take with the mouth opening writes keys that keep the picture.
    qint64 now = 0;
    service().setMotionClock([&now] { return now; });
    service().motionOptions.countdown = false;
    binding.mouthOpenButton = 9;
    pad.buttons = buttonA;
    const std::size_t keysBefore = layer().frames.size();
    QTest::mouseClick(button(panel, "Record"), Qt::LeftButton);
    ASSERT_TRUE(service().isMotionRecording());
    for (; now < 300; now += 10)
        service().motionDriveTick();
    QTest::mouseClick(button(panel, "Stop"), Qt::LeftButton);
    ASSERT_FALSE(service().isMotionRecording());
    pad.buttons = 0;
    ASSERT_GT(layer().frames.size(), keysBefore + 2);
    for (const auto& [number, key] : layer().frames)
        EXPECT_TRUE(keepsPicture(key.figures, head, group)) << "key " << number;
}
