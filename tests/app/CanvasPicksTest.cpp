// The canvas of the real window: the move and edit tools pick a clip by what
// it shows, a one-layer clip fades by its layer, Ctrl+Alt picks the colour
// shown, and a press on a locked character part switches to the part under
// the pointer.
#include "ShellTest.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/Character.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "panels/StatusBar.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace {

// A left click at the scene point.
void click(Viewer& viewer, QPointF scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at = viewer.screenToScenePoint(scenePoint);
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, at, viewer.mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(&viewer, &event);
    }
}

// A limb from (0, -100) to (0, 100), bent by `curve` when not 0, showing
// clip 5: the clip of 100 doubles along it.
Figure clipLimbFigure(double curve) {
    Segment limb;
    limb.id = 1;
    limb.dy = 200;
    limb.updateAngleAndLength();
    limb.bendy = curve != 0;
    limb.curve = curve;
    limb.segGroupId = 5;
    limb.segGroupFrame = 0;
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(0, -100);
    figure.segments = {limb};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
    return figure;
}

class CanvasPicks : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        hub = Director::instance();
        viewer = window->viewer();
        window->moveToolPressed();
    }
    void TearDown() override {
        hub->groups.clear();
        hub->characters.clear();
        hub->characterCommands().characterWorkspaceActive = false;
        hub->activeCharacterPart = -1;
        // The next test in this process starts with the move tool.
        window->moveToolPressed();
        ShellTest::TearDown();
    }

    Director* hub = nullptr;
    Viewer* viewer = nullptr;
};

// Two pointing devices: a left press while the left button is still held
// picks nothing, until the release ends the first press.
TEST_F(CanvasPicks, ASecondPressBeforeTheReleaseReachesNoTool) {
    Frame& key = hub->layers.front().frames.at(0);
    key.figures = {clipLimbFigure(0), clipLimbFigure(0)};
    key.figures[0].segments.front().segGroupId = -1;
    key.figures[1].id = 2;
    key.figures[1].segments.front().segGroupId = -1;
    key.figures[1].location = QPointF(300, -100);
    for (const int id : {1, 2})
        hub->buildFigure(key, 0, id);
    const auto send = [this](QEvent::Type type, QPointF scene, Qt::MouseButtons buttons) {
        const QPointF at = viewer->screenToScenePoint(scene);
        QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewer, &event);
    };
    send(QEvent::MouseButtonPress, {0, 100}, Qt::LeftButton);
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    send(QEvent::MouseButtonPress, {300, 100}, Qt::LeftButton);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    send(QEvent::MouseButtonRelease, {0, 100}, Qt::NoButton);
    click(*viewer, {300, 100});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{2})
        << "after the release presses pick again";
}

TEST_F(CanvasPicks, TheMoveAndEditToolsPickABentClipByWhatItShows) {
    // The clip's disc of radius 20, doubled to radius 40, follows the bowed
    // spine.
    Figure figure = clipLimbFigure(60);
    const SpineCacheEntry* spine =
        Utilities::instance().segmentSpine(figure, figure.segments.front());
    ASSERT_NE(spine, nullptr);
    const QPointF middle = spine->samples.smoothPath.pointAtPercent(0.5);
    // Away from the chord, where the limb's own bow holds nothing.
    const QPointF outward = middle / std::hypot(middle.x(), middle.y());
    ASSERT_GT(std::hypot(middle.x(), middle.y()), 10) << "the spine bows";
    const QPointF onDisc = middle + 20 * outward;
    const QPointF besideDisc = middle + 70 * outward;

    struct Case {
        const char* name;
        void (MainWindow::*tool)(bool);
        bool isStatic;
        QPointF point;
        bool picked;
    };
    // A static segment holds still for the move tool; the edit tool still
    // picks it.
    const Case cases[] = {
        {"move, on the disc", &MainWindow::moveToolPressed, false, onDisc, true},
        {"move, beside the disc", &MainWindow::moveToolPressed, false, besideDisc, false},
        {"edit, on the disc", &MainWindow::editToolPressed, false, onDisc, true},
        {"edit, beside the disc", &MainWindow::editToolPressed, false, besideDisc, false},
        {"move, static", &MainWindow::moveToolPressed, true, onDisc, false},
        {"edit, static", &MainWindow::editToolPressed, true, onDisc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        figure.segments.front().isStatic = c.isStatic;
        setUpLayers(*hub, {{{0, {figure}}}});
        hub->groups = {discClip(5, {Qt::red})};
        ((*window).*c.tool)(false);
        hub->selection().selectedFigureIds.clear();
        hub->canvasInput().pickedSegmentId = -1;
        click(*viewer, c.point);
        EXPECT_EQ(hub->selection().selectedFigureIds,
                  c.picked ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(hub->canvasInput().pickedSegmentId, c.picked ? 1 : -1);
    }
}

TEST_F(CanvasPicks, AOneLayerClipShowsFadedByItsLayer) {
    // The clip's only layer holds a red disc at half opacity: doubled to
    // radius 40, it lies on the scene's origin.
    setUpLayers(*hub, {{{0, {clipLimbFigure(0)}}}});
    Group clip = discClip(5, {Qt::red});
    LayerFxKey faded;
    faded.stackOpacity = 128 / 255.0;
    clip.clipLayers.front().fxKeys[0] = faded;
    hub->groups = {clip};
    const QImage canvas = paintSettled(*viewer);
    // The window's picture holds the canvas as the canvas itself read it.
    QImage shot = window->grab().toImage();
    QPainter(&shot).drawImage(QRect(viewer->mapTo(window.get(), QPoint()), viewer->size()), canvas);
    shot.save(QDir(pictureFolder()).filePath(QStringLiteral("window-faded-clip.png")));
    const QColor disc(pixelAtScene(*viewer, canvas, QPointF(0, 0)));
    const QColor page(pixelAtScene(*viewer, canvas, QPointF(0, 200)));
    // Half the red over the page.
    EXPECT_NEAR(disc.red(), (255 + page.red()) / 2, 12) << disc.name().toStdString();
    EXPECT_NEAR(disc.green(), page.green() / 2, 12) << disc.name().toStdString();
}

TEST_F(CanvasPicks, CtrlAltPicksTheShownColourForTheDrawTool) {
    const QColor red(200, 40, 30);
    setUpLayers(*hub, {{{0, {discFigure(1, QPointF(0, 0), 200, red)}}}});
    window->drawToolPressed();
    paintSettled(*viewer);
    QSignalSpy picked(hub, &Director::drawColorChanged);
    click(*viewer, QPointF(0, 0), Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(picked.count(), 1);
    const QColor colour = picked.front().front().value<QColor>();
    EXPECT_TRUE(colourNear(colour.rgb(), red, 3)) << colour.name().toStdString();
    // The pick is all the press did: nothing was drawn.
    EXPECT_EQ(hub->layers.front().frames.at(0).figures.size(), 1u);
}

TEST_F(CanvasPicks, APressOnALockedPartSwitchesToThePartUnderIt) {
    setUpLayers(*hub, {{{0, {discFigure(1, QPointF(0, 0), 20, Qt::black)}}}});
    hub->groups = {discClip(5, {Qt::red}), discClip(6, {Qt::blue})};
    Character character;
    character.id = 1;
    CharacterPart locked;
    locked.clipId = 5;
    locked.locked = true;
    CharacterPart other;
    other.clipId = 6;
    other.offset = QPointF(300, 0);
    character.parts = {locked, other};
    character.activePart = 0;
    hub->characters = {character};
    hub->activeCharacterId = 1;
    hub->activeCharacterPart = 0;
    hub->characterCommands().characterWorkspaceActive = true;

    // Beside every part: the locked part stays and says so.
    click(*viewer, QPointF(-300, 200));
    EXPECT_EQ(hub->activeCharacterPart, 0);
    EXPECT_EQ(window->statusBarWidget()->currentMessage(), QStringLiteral("This clip is locked."));
    // On the other part's disc (radius 20 about its offset).
    click(*viewer, QPointF(310, 5));
    EXPECT_EQ(hub->activeCharacterPart, 1);
    EXPECT_EQ(hub->characters.front().activePart, 1);
    // The clip handles tool switches too; another tool only hears that the part is locked.
    hub->activeCharacterPart = 0;
    window->handlesToolPressed();
    click(*viewer, QPointF(310, 5));
    EXPECT_EQ(hub->activeCharacterPart, 1);
    hub->activeCharacterPart = 0;
    window->lineToolPressed();
    click(*viewer, QPointF(310, 5));
    EXPECT_EQ(hub->activeCharacterPart, 0);
}

} // namespace
