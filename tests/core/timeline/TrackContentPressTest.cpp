/*
 * Sends synthetic left-button events to the track widget and checks what a press changes in the
 * model: the current layer, the selected keys, the playhead and the selected cell of a scene or
 * opacity row. The path runs from click() through at(), which turns a row and a frame into a
 * point, to send(), and sendEvent returns after the widget has handled the event, so results can
 * be read at once. Layers are listed top down in reverse, so row 1 is layer 0.
 */
#include "TimelinePaneSupport.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <optional>

namespace {

// Layer 0 (current) has keys 0 and 4, layer 1 keys 0, 10 and 20. Rows:
// 0 layer 1, 1 layer 0, 2 camera, 3 background, 4 effects, 5 sound.
class TrackPress : public TimelinePaneTest {
protected:
    // The base SetUp comes first because hub and view are used right after it. The refresh comes
    // last, so the view is laid out for the two layers and their new keys.
    void SetUp() override {
        TimelinePaneTest::SetUp();
        hub->layers.resize(2);
        setKeys(hub->layers[0], {0, 4});
        setKeys(hub->layers[1], {0, 10, 20});
        hub->currentLayer = 0;
        hub->selection().selectedFrames = {0};
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        view->refresh();
    }

    void send(QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers) {
        // Qt tells the button that caused an event from the buttons held during it. A move is
        // caused by none, so it passes NoButton while buttons still says that the left one is
        // down; a release passes the left button with none held.
        QMouseEvent event(type, point, track()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        QCoreApplication::sendEvent(track(), &event);
    }
    // Columns are 16 pixels wide and rows 28 high, and the defaults aim at the centre: row 1,
    // frame 2 gives (40, 42). A larger dy reaches the strip at the bottom of a row.
    static QPoint at(int row, int frame, int dy = 14) { return {16 * frame + 8, 28 * row + dy}; }
    void click(int row, int frame, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int dy = 14) {
        send(QEvent::MouseButtonPress, at(row, frame, dy), Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at(row, frame, dy), Qt::NoButton, modifiers);
    }
};

struct KeyPressCase {
    const char* name;
    int row;
    int frame;
    // Index into hub->layers expected after the press, which runs opposite to the row.
    int layer;
    // Without a value the case makes no statement about the selected keys.
    std::optional<std::vector<int>> selected;
};

class KeyPress : public TrackPress, public ::testing::WithParamInterface<KeyPressCase> {};

} // namespace

TEST_P(KeyPress, MakesTheLayerCurrentSelectsAndMovesThePlayhead) {
    const KeyPressCase& c = GetParam();
    // The spies have to exist before the click, since they record just the signals sent after
    // their construction.
    QSignalSpy frames(track(), &ATTrackContent::frameSelected);
    QSignalSpy layers(track(), &ATTrackContent::activeLayerChanged);
    click(c.row, c.frame);
    EXPECT_EQ(hub->currentLayer, c.layer);
    if (c.selected) {
        EXPECT_EQ(hub->selection().selectedFrames, *c.selected);
    }
    EXPECT_EQ(hub->playback().playhead, c.frame);
    EXPECT_EQ(track()->clickedFrame, c.frame);
    ASSERT_EQ(frames.count(), 1);
    EXPECT_EQ(frames.first().first().toInt(), c.frame);
    // One signal is expected even for row 1, whose layer 0 was current already, so receivers
    // cannot take it as proof of a change.
    EXPECT_EQ(layers.count(), 1);
}

// Frame 10 lies past the last key of layer 0, so the second case fails if the press is still
// limited by the layer that was current before. Frame 30 lies past the keys of both layers, and
// the playhead must go there all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPress,
    ::testing::Values(KeyPressCase{"keyOfTheCurrentLayer", 1, 4, 0, std::vector<int>{4}},
                      // Past the end of the layer current before the press.
                      KeyPressCase{"keyOfAnotherLayer", 0, 10, 1, std::vector<int>{10}},
                      KeyPressCase{"inBetween", 1, 2, 0, std::nullopt},
                      KeyPressCase{"pastEveryEnd", 1, 30, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackPress, ShiftExtendsAndAClickInsideAMultiSelectionKeepsIt) {
    setKeys(hub->layers[0], {0, 4, 8});
    click(1, 0);
    // Shift selects from the key clicked before to this one and picks up the key at 4 in between.
    click(1, 8, Qt::ShiftModifier);
    EXPECT_EQ(hub->selection().selectedFrames, (std::vector<int>{0, 4, 8}));
    // A plain click on a selected key leaves a selection of several keys whole, which a later drag
    // of the group depends on. The playhead moves nevertheless.
    click(1, 4);
    EXPECT_EQ(hub->playback().playhead, 4);
    EXPECT_EQ(hub->selection().selectedFrames, (std::vector<int>{0, 4, 8}));
}

TEST_F(TrackPress, ARangeDragSelectsEachKeyOfTheCurrentLayerOnce) {
    // Layer 1 has more keys than layer 0: key indexes past layer 0's end must
    // not select its last key again.
    send(QEvent::MouseButtonPress, at(1, 1), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(track()->clickedFrame, 1);
    send(QEvent::MouseMove, at(1, 9), Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseButtonRelease, at(1, 9), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{4});
}

struct CameraPressCase {
    int frame;
    int selectedFrame; // -1: no cell selected
};

class CameraPress : public TrackPress, public ::testing::WithParamInterface<CameraPressCase> {};

TEST_P(CameraPress, GrabsANearKeyOrTheSpanAroundThePress) {
    // A tween on each key makes the stretches between them spans that can be pressed; after 9
    // there is no further key and so no span.
    for (int key : {2, 4, 9})
        hub->propKeyframes.cameraKeyAt(key).tweenType = 1;
    // Starting from no selection makes sure that a cell found afterwards comes from this click.
    hub->selection().timelineSelection.reset();
    click(2, GetParam().frame);
    const TimelineRowSelection& cell = hub->selection().timelineSelection;
    if (GetParam().selectedFrame < 0) {
        EXPECT_EQ(cell.kind, TimelineRowSelection::None);
        EXPECT_EQ(hub->playback().playhead, GetParam().frame)
            << "a range select moves the playhead";
        // Row and frame of the selection carry no meaning when its kind is None, so the checks
        // below are skipped.
        return;
    }
    EXPECT_EQ(cell.kind, TimelineRowSelection::ScenePropertyKey);
    EXPECT_EQ(cell.row, TimelineRowSelection::CameraRow);
    EXPECT_EQ(cell.frame, GetParam().selectedFrame);
}

// A press one frame from a key takes that key, before or after it: 8 and 10 both give 9. Frame 6
// is two away from 4 and three from 9, so the span decides and gives its left key. Frame 12 is
// near no key and in no span.
INSTANTIATE_TEST_SUITE_P(Table, CameraPress,
                         ::testing::Values(CameraPressCase{3, 2}, // between two: the earlier
                                           CameraPressCase{5, 4}, CameraPressCase{8, 9},
                                           CameraPressCase{10, 9},
                                           CameraPressCase{6, 4}, // inside the span 4..9
                                           CameraPressCase{12, -1}));

TEST_F(TrackPress, CellsOfOtherRowsSelectTheirKeys) {
    hub->layers[0].fxKeys[2];
    hub->propKeyframes.fxStackAt(6);
    hub->propKeyframes.backgroundKeyAt(8);
    // kind and selectionRow hold enum values as int so that one table serves both sorts of cell.
    // For the opacity key selectionRow is the layer index 0, although the layer is shown in row 1.
    struct Case {
        int row;
        int frame;
        int dy;
        int kind;
        int selectionRow;
        int selectedFrame;
    };
    // The first two cases press one frame to the right of their key, the last one right on it.
    const Case cases[] = {
        // The bottom strip of a collapsed layer holds its opacity keys.
        {1, 3, 26, TimelineRowSelection::LayerFxKey, 0, 2},
        {4, 7, 14, TimelineRowSelection::ScenePropertyKey, TimelineRowSelection::FxRow, 6},
        {3, 8, 14, TimelineRowSelection::ScenePropertyKey, TimelineRowSelection::BackgroundRow, 8},
    };
    for (const Case& c : cases) {
        hub->selection().timelineSelection.reset();
        click(c.row, c.frame, Qt::NoModifier, c.dy);
        const TimelineRowSelection& cell = hub->selection().timelineSelection;
        EXPECT_EQ(cell.kind, c.kind) << "row " << c.row;
        EXPECT_EQ(cell.row, c.selectionRow) << "row " << c.row;
        EXPECT_EQ(cell.frame, c.selectedFrame) << "row " << c.row;
    }
}
