/*
 * Drives whole drags on the track, from press through moves to release, and checks the mode and
 * drop marker in between and the keys, clips and undo entries afterwards. TrackDrag supplies the
 * event helpers and two layers with keys; SoundClipDrag adds a selected sound clip on top. A drag
 * changes its state with each move, so tests that look at that state call press, moveTo and
 * release one by one, while the others use drag(). Pressing comes first and a release or Escape
 * ends the drag.
 */
#include "SoundTracks.h"
#include "TimelinePaneSupport.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "sound/SoundService.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Layer 0 (current) has keys 0, 4 and 8, layer 1 keys 0 and 10. Rows:
// 0 layer 1, 1 layer 0, 2 camera, 3 background, 4 effects, 5 sound.
class TrackDrag : public TimelinePaneTest {
protected:
    void SetUp() override {
        TimelinePaneTest::SetUp();
        hub->layers.resize(2);
        setKeys(hub->layers[0], {0, 4, 8});
        setKeys(hub->layers[1], {0, 10});
        hub->currentLayer = 0;
        // Key 0 starts out selected, yet the drags of 4 and 8 below leave it in place: a press on
        // an unselected key makes that key the one to move.
        hub->selection().selectedFrames = {0};
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        view->refresh();
    }

    void send(QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, point, track()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        QCoreApplication::sendEvent(track(), &event);
    }
    // dx and dy are offsets inside the cell, by default its centre. Row 1, frame 4 gives (72, 42).
    static QPoint at(int row, int frame, int dy = 14, int dx = 8) {
        return {16 * frame + dx, 28 * row + dy};
    }
    void press(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    }
    void moveTo(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseMove, point, Qt::LeftButton, modifiers);
    }
    void release(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonRelease, point, Qt::NoButton, modifiers);
    }
    // Jumps to the target in a single move. With from equal to to it amounts to a plain click, as
    // SoundClipDrag::SetUp uses it.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(from, modifiers);
        moveTo(to, modifiers);
        release(to, modifiers);
    }
    // The key event goes straight to the track widget, so the test does not depend on which widget
    // has the focus.
    void escape() {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(track(), &key);
    }
    // Takes a layer index, not a row. The frames come in the order of the map, so expected lists
    // are written in ascending order.
    std::vector<int> keysOf(int layer) const {
        std::vector<int> keys;
        for (const auto& entry : hub->layers[std::size_t(layer)].frames)
            keys.push_back(entry.first);
        return keys;
    }
    // Tests compare this with a count taken beforehand, so entries left from the setup do not
    // matter.
    std::size_t undoCount() const { return undo->undoEntries().size(); }
};

} // namespace

TEST_F(TrackDrag, AKeyMoveStartsThreePixelsFromThePressAndIsOneUndoStep) {
    const std::size_t before = undoCount();
    press(at(1, 4));
    // Two pixels still count as a click with an unsteady hand; the third turns the press into a
    // move. Without the threshold a plain click could shift a key.
    moveTo(at(1, 4) + QPoint(2, 0));
    EXPECT_EQ(track()->dragMode, ATTrackContent::TrackDragMode::Pressed);
    moveTo(at(1, 4) + QPoint(3, 0));
    EXPECT_EQ(track()->dragMode, ATTrackContent::TrackDragMode::KeyMove);
    moveTo(at(1, 6));
    EXPECT_EQ(track()->dropFrame, 6);
    release(at(1, 6));
    EXPECT_EQ(keysOf(0), (std::vector<int>{0, 6, 8}));
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(track()->dragMode, ATTrackContent::TrackDragMode::None);
    // The release has to clear the drop frame as well as the mode, with -1 for no marker.
    EXPECT_EQ(track()->dropFrame, -1);
}

TEST_F(TrackDrag, AltAtReleaseCopiesWhateverTheDragShowed) {
    press(at(1, 4));
    moveTo(at(1, 12));
    EXPECT_FALSE(track()->dropCopies);
    moveTo(at(1, 12), Qt::AltModifier);
    EXPECT_TRUE(track()->dropCopies) << "the marker follows the last move's modifiers";
    // The last move has no Alt and takes the copy marker back, then the release comes with Alt.
    // Key 4 stays and 12 is added, so the modifiers of the release decide and not the marker.
    moveTo(at(1, 12));
    release(at(1, 12), Qt::AltModifier);
    EXPECT_EQ(keysOf(0), (std::vector<int>{0, 4, 8, 12}));
}

TEST_F(TrackDrag, CtrlRipplesTheOnlySelectedKeyNoEarlierThanAfterItsPreviousKey) {
    press(at(1, 8));
    moveTo(at(1, 2), Qt::ControlModifier);
    EXPECT_TRUE(track()->dropRipples);
    // The pointer is at 2, but the key before 8 is at 4, so the drop is held at 4 + 1 = 5.
    EXPECT_EQ(track()->dropFrame, 5);
    release(at(1, 2), Qt::ControlModifier);
    EXPECT_EQ(keysOf(0), (std::vector<int>{0, 4, 5}));

    // With two keys selected Ctrl does not ripple.
    hub->selection().selectedFrames = {0, 4};
    press(at(1, 4));
    moveTo(at(1, 2), Qt::ControlModifier);
    EXPECT_FALSE(track()->dropRipples);
    EXPECT_EQ(track()->dropFrame, 2);
}

TEST_F(TrackDrag, AClipChangeKeyStaysBetweenItsNeighbouringFullKeys) {
    setKeys(hub->layers[0], {0, 4, 10});
    hub->layers[0].frames[4].clipOnlyChange = true;
    view->refresh();
    const std::size_t before = undoCount();
    press(at(1, 4));
    // A key with clipOnlyChange enters its own drag mode on the press itself, before any move, and
    // reports its target in dragToFrame where the other key moves use dropFrame.
    ASSERT_EQ(track()->dragMode, ATTrackContent::TrackDragMode::CellKeyMove);
    // The full keys at 0 and 10 bound the drag. Frame 14 is held at 9 and frame 0 at 1, so the
    // change can neither land on a neighbour nor pass it.
    moveTo(at(1, 14));
    EXPECT_EQ(track()->dragToFrame, 9) << "one frame before the next full key";
    moveTo(at(1, 0));
    EXPECT_EQ(track()->dragToFrame, 1) << "one frame after the previous full key";
    moveTo(at(1, 7));
    // The ghost is the row's own diamond, lighter: the layer's colour shows.
    const QColor layer =
        hub->layers[0].color.isValid() ? hub->layers[0].color : QColor(53, 208, 239);
    // The two steps are applied one after the other because lighter() caps the brightness and
    // lowers the saturation instead; a single larger factor need not give the same colour.
    const QColor ghost = layer.lighter(150).lighter(130);
    // Grabbed while the button is still down, since the ghost belongs to the running drag.
    const QColor shown = track()->grab().toImage().pixelColor(at(1, 7));
    // The channel differences are summed and may reach 40, which leaves room for blending with
    // what lies underneath.
    EXPECT_LE(std::abs(shown.red() - ghost.red()) + std::abs(shown.green() - ghost.green()) +
                  std::abs(shown.blue() - ghost.blue()),
              40)
        << shown.name().toStdString() << " vs " << ghost.name().toStdString();
    release(at(1, 7));
    // The key has to arrive with its flag set, otherwise the move would turn a clip change into a
    // full key.
    EXPECT_TRUE(hub->layers[0].frames.contains(7));
    EXPECT_TRUE(hub->layers[0].frames.at(7).clipOnlyChange);
    EXPECT_FALSE(hub->layers[0].frames.contains(4));
    EXPECT_EQ(undoCount(), before + 1);
}

// Row 2 stands for the camera keys, any other row for the opacity keys of layer 0. keysAfter lists
// all keys of that track once the drag is over.
struct NearKeyCase {
    const char* name;
    int row;
    int pressFrame;
    int dy;
    int dropFrame;
    std::vector<int> keysAfter;
};

class TrackNearKey : public TrackDrag, public ::testing::WithParamInterface<NearKeyCase> {};

TEST_P(TrackNearKey, APressNextToAKeyDragsThatKey) {
    const NearKeyCase& c = GetParam();
    // The scene starts with its camera key at 0, which the drags leave alone.
    for (int key : {0, 2, 4, 9})
        hub->propKeyframes.cameraKeyAt(key);
    hub->layers[0].fxKeys[2];
    hub->layers[0].fxKeys[4];
    view->refresh();
    // Press and drop use the same height inside the row, so an opacity drag stays in the bottom
    // strip.
    drag(at(c.row, c.pressFrame, c.dy), at(c.row, c.dropFrame, c.dy));
    std::vector<int> keys;
    if (c.row == 2) {
        for (const auto& entry : hub->propKeyframes.cameraKeys)
            keys.push_back(entry.first);
    } else {
        for (const auto& entry : hub->layers[0].fxKeys)
            keys.push_back(entry.first);
    }
    EXPECT_EQ(keys, c.keysAfter);
}

// The key lands on the frame under the pointer, without the offset of the press: pressing 10 and
// dropping on 12 moves key 9 to 12, not to 11. In cameraBetween the press at 3 takes key 2, which
// goes to 6 and leaves {0, 4, 6, 9}.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackNearKey,
    ::testing::Values(NearKeyCase{"cameraOnTheKey", 2, 9, 14, 12, {0, 2, 4, 12}},
                      NearKeyCase{"cameraOneRight", 2, 10, 14, 12, {0, 2, 4, 12}},
                      NearKeyCase{"cameraOneLeft", 2, 8, 14, 12, {0, 2, 4, 12}},
                      // Between keys two frames apart the earlier one wins.
                      NearKeyCase{"cameraBetween", 2, 3, 14, 6, {0, 4, 6, 9}},
                      // A collapsed layer's bottom strip holds its opacity keys.
                      NearKeyCase{"opacityOneRight", 1, 5, 26, 7, {2, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// One ten-frame sound clip from frame 2 at 12 fps in the Sound row (row 5):
// its box spans x 32 to 191.
class SoundClipDrag : public TrackDrag {
protected:
    void SetUp() override {
        TrackDrag::SetUp();
        SoundKey sound;
        sound.soundFile = QStringLiteral("tone.wav");
        // The silent track is cached under the clip's file name and gives the clip its length of
        // ten frames.
        hub->sound().cacheSoundTrack(sound.soundFile, silentFrames(10, hub->fps));
        clipId = hub->soundClips.addClip(2, sound);
        view->refresh();
        // A first click selects the clip, which unlocks its left edge and fades.
        drag(at(5, 6, 20), at(5, 6, 20));
    }
    // Looks the clip up on each call, so the value read after a drag or an undo is the current
    // one. The id has to name an existing clip, since the result is dereferenced unchecked.
    const SoundClip& clip() const { return *hub->sound().soundClipById(clipId); }
    int clipId = -1;
};

} // namespace

TEST_F(SoundClipDrag, TheBodyMovesTheClipAsOneUndoStep) {
    ASSERT_EQ(clip().startFrame, 2);
    const std::size_t before = undoCount();
    press(at(5, 6, 20));
    // Two moves check that live changes are not recorded one by one. The pointer travels from 6 to
    // 9, so the clip shifts by 3 from its start at 2 and keeps its distance to the pointer.
    moveTo(at(5, 8, 20));
    moveTo(at(5, 9, 20));
    EXPECT_EQ(clip().startFrame, 5) << "changed live";
    release(at(5, 9, 20));
    EXPECT_EQ(undoCount(), before + 1);
    undo->undoIt();
    EXPECT_EQ(clip().startFrame, 2);
}

TEST_F(SoundClipDrag, EdgesKeepToTheSourceAndTheLeftEdgeKeepsTheEnd) {
    // The right edge cannot grow past the end of the sound.
    drag({190, 28 * 5 + 20}, at(5, 30, 20));
    EXPECT_EQ(hub->sound().soundClipFrameCount(clipId), 10);
    // The frame under the pointer becomes the last one: 2 to 7 makes 6 frames.
    drag({190, 28 * 5 + 20}, at(5, 7, 20));
    EXPECT_EQ(hub->sound().soundClipFrameCount(clipId), 6);
    // Trimming the start keeps the end frame (2 + 6) in place.
    drag({33, 28 * 5 + 20}, at(5, 5, 20));
    EXPECT_EQ(clip().startFrame, 5);
    EXPECT_EQ(clip().startFrame + hub->sound().soundClipFrameCount(clipId), 8);
}

TEST_F(SoundClipDrag, AFadeDraggedPastTheOtherEndTakesTheWholeClip) {
    // At 12 fps ten frames last 833 ms after rounding, the longest fade the clip can hold.
    const int clipMs = int(std::lround(10 * 1000.0 / hub->fps));
    // Set directly in the model, and longer than the fade that the second drag leaves.
    hub->soundClips.findById(clipId)->fadeInRamp = 400;
    // Offset 5 is near the top of the clip, where the fade handle is gripped; the body drags use
    // offset 20. The handle of an unset fade sits at the left end, x 32.
    drag({32, 28 * 5 + 5}, at(5, 30, 5));
    EXPECT_EQ(clip().fadeIn, clipMs);
    // With the fade over the whole clip the handle is at its right end, 32 + 160. Frame 3 is one
    // frame after the start, so the fade shrinks to 83 ms and the ramp of 400 has to shrink with
    // it.
    drag({32 + 160, 28 * 5 + 5}, at(5, 3, 5));
    EXPECT_EQ(clip().fadeIn, int(std::lround(1 * 1000.0 / hub->fps)));
    EXPECT_LE(clip().fadeInRamp, clip().fadeIn) << "the ramp never exceeds its fade";
}

TEST_F(SoundClipDrag, EscapeRestoresTheClipsAsPressedAndRecordsNothing) {
    const std::size_t before = undoCount();
    press(at(5, 6, 20));
    moveTo(at(5, 12, 20));
    // Confirms that the clip did move, from 2 by 6 frames, so that the restore after Escape is a
    // real one.
    ASSERT_EQ(clip().startFrame, 8);
    escape();
    EXPECT_EQ(clip().startFrame, 2);
    EXPECT_EQ(track()->dragMode, ATTrackContent::TrackDragMode::None);
    // The button comes up after the cancelled drag. This late release must neither move the clip
    // again nor add an undo entry.
    release(at(5, 12, 20));
    EXPECT_EQ(undoCount(), before);
    EXPECT_EQ(clip().startFrame, 2);
}
