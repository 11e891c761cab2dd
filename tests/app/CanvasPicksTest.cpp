// Presses on the canvas of the real window: the move and edit tools pick a
// clip by what it shows, Ctrl+Alt picks the colour shown, and a press on a
// locked character part switches to the part under the pointer.
#include "ShellTest.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/Character.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "panels/StatusBar.h"

#include <QMouseEvent>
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

class CanvasPicks : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        director = Director::instance();
        viewer = window->viewer();
        window->moveToolPressed();
    }
    void TearDown() override {
        director->groups.clear();
        director->characters.clear();
        director->clips().characterWorkspaceActive = false;
        director->activeCharacterPartIndex = -1;
        ShellTest::TearDown();
    }

    Director* director = nullptr;
    Viewer* viewer = nullptr;
};

TEST_F(CanvasPicks, TheMoveAndEditToolsPickABentClipByWhatItShows) {
    // A bendy limb from (0, -100) to (0, 100) showing a disc of radius 20 in
    // a clip of 100: the disc, doubled to radius 40, follows the bowed spine.
    Segment limb;
    limb.id = 1;
    limb.dy = 200;
    limb.updateAngleAndLength();
    limb.bendy = true;
    limb.curve = 60;
    limb.segGroupId = 5;
    limb.segGroupFrame = 0;
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(0, -100);
    figure.segments = {limb};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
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
        setUpLayers(*director, {{{0, {figure}}}});
        director->groups = {discClip(5, {Qt::red})};
        ((*window).*c.tool)(false);
        director->selection().selectedFigureIds.clear();
        director->canvasInput().pickedSegmentId = -1;
        click(*viewer, c.point);
        EXPECT_EQ(director->selection().selectedFigureIds,
                  c.picked ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(director->canvasInput().pickedSegmentId, c.picked ? 1 : -1);
    }
}

TEST_F(CanvasPicks, CtrlAltPicksTheShownColourForTheDrawTool) {
    const QColor red(200, 40, 30);
    setUpLayers(*director, {{{0, {discFigure(1, QPointF(0, 0), 200, red)}}}});
    window->drawToolPressed();
    paintSettled(*viewer);
    QSignalSpy picked(director, &Director::drawColorChanged);
    click(*viewer, QPointF(0, 0), Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(picked.count(), 1);
    const QColor colour = picked.front().front().value<QColor>();
    EXPECT_TRUE(colourNear(colour.rgb(), red, 3)) << colour.name().toStdString();
    // The pick is all the press did: nothing was drawn.
    EXPECT_EQ(director->layers.front().frames.at(0).figures.size(), 1u);
}

TEST_F(CanvasPicks, APressOnALockedPartSwitchesToThePartUnderIt) {
    setUpLayers(*director, {{{0, {discFigure(1, QPointF(0, 0), 20, Qt::black)}}}});
    director->groups = {discClip(5, {Qt::red}), discClip(6, {Qt::blue})};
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
    director->characters = {character};
    director->activeCharacterId = 1;
    director->activeCharacterPartIndex = 0;
    director->clips().characterWorkspaceActive = true;

    // Beside every part: the locked part stays and says so.
    click(*viewer, QPointF(-300, 200));
    EXPECT_EQ(director->activeCharacterPartIndex, 0);
    EXPECT_EQ(window->statusBarWidget()->currentMessage(), QStringLiteral("This clip is locked."));
    // On the other part's disc (radius 20 about its offset).
    click(*viewer, QPointF(310, 5));
    EXPECT_EQ(director->activeCharacterPartIndex, 1);
    EXPECT_EQ(director->characters.front().activePart, 1);
    // Another tool than move or clip handles only hears that the part is locked.
    director->activeCharacterPartIndex = 0;
    window->lineToolPressed();
    click(*viewer, QPointF(310, 5));
    EXPECT_EQ(director->activeCharacterPartIndex, 0);
}

} // namespace
