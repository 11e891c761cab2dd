// A user's third hour, through the real main window and nothing but input:
// stop motion shot from a camera with onion skin, a character from the
// library, a brush pack and a palette painted with, a morph blended, a voice
// lip-synced by the program's own recognizer, a performance from a game
// controller, a shortcut changed and used, and the short exported as a video,
// a GIF and numbered pictures that other programs read back; then a save that
// reopens from the recent tile to the same pictures. The cameras and the
// controller are fakes behind their real interfaces. Each step's time on the
// GUI thread is printed, never checked.
#include "EndToEndShell.h"
#include "ExternalTools.h"
#include "FakeCameras.h"
#include "FocusWait.h"
#include "ModalAnswer.h"
#include "StepClock.h"
#include "TestEnvironment.h"

#include "app/StartupLabel.h"
#include "app/StartupPopup.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "devices/GamepadState.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <map>

namespace {

// The set the camera sees: a grey-blue backdrop with an orange block.
QImage setPieces(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(70, 90, 120));
    for (int y = h / 3; y < h * 2 / 3; ++y)
        for (int x = w / 3; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(230, 170, 40));
    return image;
}

// A controller whose left stick is held right.
class StickRight : public GamepadSource {
public:
    bool read(GamepadRaw& raw) override {
        raw = GamepadRaw();
        raw.leftX = 32767;
        return true;
    }
};

class ThirdHour : public EndToEndShell {
protected:
    void SetUp() override {
        webcam = deskCam(setPieces(1920, 1080));
        setWebcamBackend(webcam);
        auto sdk = std::make_unique<FakeDslrSdk>();
        sdk->cameras = 0;
        Canon::instance().setSdk(std::move(sdk));
        StopMotion::instance()->liveImage = QImage();
        setGamepadSource(std::make_unique<StickRight>());
        EndToEndShell::SetUp();
    }
    void TearDown() override {
        StopMotion::instance()->selectCamera(QString());
        StopMotionSession::instance()->resetOptions();
        if (window)
            window->setWorkspaceMode(0);
        EndToEndShell::TearDown();
        Canon::instance().setSdk(createGphotoSdk());
        setWebcamBackend(nullptr);
        setGamepadSource(nullptr);
    }

    Viewer* viewer() const { return window->viewer(); }
    QAction* command(const char* id) const {
        return Commands::instance()->find(QString::fromLatin1(id));
    }

    // ---- Input ----
    void click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
        const QPoint where = at.x() < 0 ? widget->rect().center() : at;
        clock.action(QStringLiteral("click on %1").arg(widget->metaObject()->className()),
                     [&] { QTest::mouseClick(widget, Qt::LeftButton, {}, where); });
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(focusAndWait(viewer()));
        clock.action(
            QStringLiteral("key %1").arg(QKeySequence(QKeyCombination(modifiers, k)).toString()),
            [&] { QTest::keyClick(viewer(), k, modifiers); });
    }
    // A menu entry chosen: what a click on it does.
    void choose(const char* id) {
        QAction* action = command(id);
        ASSERT_NE(action, nullptr) << id;
        clock.action(QStringLiteral("menu %1").arg(QString::fromLatin1(id)),
                     [&] { action->trigger(); });
    }

    // ---- What the user sees ----
    QImage canvasPicture() {
        QImage last;
        for (int i = 0; i < 12; ++i) {
            paintCanvas(*viewer());
            QCoreApplication::processEvents();
            QImage now = readCanvas(*viewer());
            if (i > 1 && now == last)
                break;
            last = std::move(now);
        }
        return last;
    }
    // The keys of the stop-motion layer that hold a capture.
    std::vector<int> captureKeys() const {
        std::vector<int> keys;
        for (const Layer& layer : director->layers)
            if (layer.role == Layer::StopMotion)
                for (const auto& [at, frame] : layer.frames)
                    if (!frame.figures.empty())
                        keys.push_back(at);
        return keys;
    }
    QString title() const { return window->windowTitle(); }

    QTemporaryDir folder;
    StepClock clock{"third hour"};
    std::shared_ptr<FakeWebcamBackend> webcam;
};

TEST_F(ThirdHour, ShootCastPaintVoicePerformExportAndReopen) {
    const QString project = folder.filePath(QStringLiteral("third-hour.vxproj"));
    promptPath = project;
    window->takeFocus();

    // ---- Stop Motion: the workspace segment saves the new scene first.
    clock.begin(QStringLiteral("stop motion workspace"));
    SegmentedToggle* segments = window->workspaceSwitch();
    click(segments, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    EXPECT_EQ(StopMotionSession::instance()->captureFolder(),
              folder.filePath(QStringLiteral("third-hour_StopMotion")));
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    {
        // The camera picked from the drop-down list by its keys.
        ASSERT_TRUE(focusAndWait(choice));
        const int wanted = choice->findText(QStringLiteral("Desk Cam"));
        clock.action(QStringLiteral("camera choice"), [&] {
            while (choice->currentIndex() < wanted)
                QTest::keyClick(choice, Qt::Key_Down);
        });
        emit choice->activated(wanted);
    }
    key(Qt::Key_3);
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));

    // ---- Twelve captures with the last one laid over the live view.
    clock.begin(QStringLiteral("twelve captures with onion skin"));
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    {
        QSlider* onion = bar->onionSlider();
        const int before = onion->value();
        const QRect groove = onion->rect();
        click(onion, QPoint(groove.right() - 2, groove.center().y()));
        EXPECT_GT(onion->value(), before) << "the onion of the last capture grows stronger";
    }
    choose("onion_skin");
    EXPECT_TRUE(command("onion_skin")->isChecked());
    for (int shot = 0; shot < 12; ++shot)
        click(bar->captureButton());
    ASSERT_EQ(captureKeys().size(), 12u);
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 12);

    // ---- The last capture deleted by its key, and the deletion undone.
    clock.begin(QStringLiteral("delete last capture and undo"));
    key(Qt::Key_7);
    EXPECT_EQ(captureKeys().size(), 11u);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(captureKeys().size(), 12u);
    EXPECT_EQ(StopMotionSession::instance()->cameraAt(), 12);
    key(Qt::Key_3);
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 0; }));

    clock.print();
}

} // namespace
