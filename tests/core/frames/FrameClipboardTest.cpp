/*
 * Drives the clipboard, figure-range and cycle commands of hub->keys() on a single layer and
 * checks what they leave behind in frames, effect clips, messages and undo entries. A test first
 * writes keys straight into the layer, then sets the selection mode, the selected ids or frames
 * and the current key, since the commands take their input from that state. Copied content lives
 * in the process-wide Clipboard and QGuiApplication clipboards, not in the fixture. Commands that
 * ask for a range get their answer from answerRange, which has to run before the command.
 */
#include "FrameEditSupport.h"

#include "core/Clipboard.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class FrameClipboard : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        // The Clipboard instance outlives a test, so content copied by an earlier one would
        // otherwise still be there to paste.
        Clipboard::instance()->clear();
        Clipboard::instance()->contentKind = Clipboard::Nothing;
    }

    static QString systemText() { return QGuiApplication::clipboard()->text(); }

    FxClip figureClip(int id, int figure) {
        FxClip clip;
        clip.id = id;
        clip.scope = FigureScope;
        clip.figure = figure;
        return clip;
    }

    // Installs a fresh set of runners in which just message and frameRange are filled. The numbers
    // are captured by value, so the answer stays valid after this call returns and serves later
    // range questions until the next answerRange.
    void answerRange(int from, int to, int extra = 0, bool checked = false) {
        FrameDialogRunners runners;
        runners.message = [this](const QString& text) { messages.append(text); };
        runners.frameRange = [=, this](const FrameRangeRequest& request) {
            // Kept so that a test can check which limits and labels the command offered, not just
            // what it did with the answer.
            lastRequest = request;
            return std::optional<FrameRangeChoice>(FrameRangeChoice{from, to, extra, checked});
        };
        hub->keys().setFrameDialogRunners(runners);
    }

    // Keys at 0, 1, 2 ... each holding figure 1 at the given x.
    void setRun(const std::vector<double>& xs) {
        layer().frames.clear();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // The figure has id 1 at all keys, because xAtKey looks up that id and the tests
            // select it.
            Figure figure = makeFigure(1, {{1, -1}});
            figure.location = QPointF(xs[i], 0.0);
            layer().frames[int(i)] = makeFrame({figure});
        }
    }

    FrameRangeRequest lastRequest;
};

} // namespace

TEST_F(FrameClipboard, CopyClearsTheSystemClipboardOnlyWhenItCopied) {
    setKeys(layer(), {0, 3, 10, 12, 20});
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    // Mode 0 with no frames selected is the case where nothing gets copied, so text from elsewhere
    // must survive.
    hub->playback().setSelectionMode(0);
    hub->keys().copy();
    EXPECT_EQ(systemText(), QStringLiteral("from another program"));
    hub->playback().setSelectionMode(1);
    // Deliberately unsorted, and 7 is not a key of the layer. The copy is expected to sort the
    // list and drop 7, leaving 3, 10, 12.
    hub->selection().selectedFrames = {12, 3, 10, 7};
    hub->keys().copy();
    EXPECT_TRUE(systemText().isEmpty());
    const Clipboard* clipboard = Clipboard::instance();
    EXPECT_EQ(clipboard->contentKind, Clipboard::Frames);
    EXPECT_EQ(clipboard->frameKeys, (std::vector<int>{3, 10, 12}));

    hub->playback().currentKey = 20;
    hub->keys().paste();
    // The copied keys keep their distances from the first one: 3, 10, 12 pasted at 20 land on 20,
    // 27, 29. Key 20 existed already, so five keys become seven.
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 3, 10, 12, 20, 27, 29}));
    hub->keys().paste();
    EXPECT_EQ(keysOf(layer()).size(), 7u) << "pasting never empties the clipboard";
}

TEST_F(FrameClipboard, PasteInsertAtTheEndWritesOver) {
    setKeys(layer(), {0, 5});
    hub->playback().setSelectionMode(1);
    hub->selection().selectedFrames = {5};
    hub->keys().copy();
    hub->playback().currentKey = 5;
    hub->keys().pasteInsert();
    // The current key 5 is the last one, so the copy goes to the frame after it, 6.
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5, 6}));
    useAdvancedTimeline();
    // Playhead and clicked frame differ on purpose. A key at 9 and none at 2 shows that the
    // advanced timeline pastes at the clicked frame.
    goTo(2);
    timeline.setClickedFrame(9);
    hub->keys().pasteInsert();
    EXPECT_EQ(keysOf(layer()), (std::vector<int>{0, 5, 6, 9}));
}

TEST_F(FrameClipboard, FigurePasteRepointsAttachmentsAndDuplicatesEffectClips) {
    // Three roles: a parent, a child attached to it, and a figure attached to id 9, which is not
    // among the copied figures. The child's link has to follow the parent's new id, while the last
    // link has nothing to follow and becomes -1.
    Figure parent = makeFigure(1, {{1, -1}});
    Figure child = makeFigure(2, {{1, -1}});
    child.attachedFigure = 1;
    child.attachedSegment = 1;
    Figure loose = makeFigure(3, {{1, -1}});
    loose.attachedFigure = 9;
    layer().frames.clear();
    layer().frames[0] = makeFrame({parent, child, loose});
    layer().fxClips = {figureClip(1, 1)};
    // Clip id 1 is in use, so the duplicated clip must take 2.
    layer().nextFxClipId = 2;
    hub->playback().currentKey = 0;
    hub->selection().selectedFigureIds = {1, 2, 3};
    hub->playback().setSelectionMode(2);
    hub->keys().copy();
    ASSERT_EQ(Clipboard::instance()->figures.size(), 3u);

    // Emptied so that the {0} expected after the paste can come from nothing but the paste itself.
    hub->selection().selectedFrames = {};
    hub->keys().paste();
    // A reference into the layer's frames, used just until the undo; the checks after that look
    // the frame up again.
    const Frame& key = layer().frames.at(0);
    ASSERT_EQ(key.figures.size(), 6u);
    // Pasted figures are appended in their copied order, so indexes 3, 4 and 5 match parent, child
    // and loose.
    const Figure& parentCopy = key.figures[3];
    const Figure& childCopy = key.figures[4];
    EXPECT_NE(parentCopy.id, 1) << "the key holds that id already";
    EXPECT_EQ(childCopy.attachedFigure, parentCopy.id);
    EXPECT_EQ(key.figures[5].attachedFigure, -1) << "pasted without its parent";
    ASSERT_EQ(layer().fxClips.size(), 2u);
    EXPECT_EQ(layer().fxClips[1].figure, parentCopy.id);
    EXPECT_EQ(layer().fxClips[1].id, 2);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{0});

    undo->undoIt();
    EXPECT_EQ(layer().fxClips.size(), 1u) << "one step: clips and figures";
    EXPECT_EQ(layer().frames.at(0).figures.size(), 3u);
    // An empty list after one undo also proves that copying recorded no step of its own.
    EXPECT_TRUE(undo->undoEntries().empty());
    undo->redo();
    EXPECT_EQ(layer().fxClips.size(), 2u);
    EXPECT_EQ(layer().frames.at(0).figures.size(), 6u);
}

TEST_F(FrameClipboard, CutFiguresPrunesTheirEffectClips) {
    Figure kept = makeFigure(1, {{1, -1}});
    Figure cutOne = makeFigure(2, {{1, -1}});
    Figure hanging = makeFigure(3, {{1, -1}});
    hanging.attachedFigure = 2;
    layer().frames.clear();
    layer().frames[0] = makeFrame({kept, cutOne, hanging});
    // Clip 1 belongs to the figure that is cut and must go with it; clip 2 belongs to the figure
    // that stays and must survive.
    layer().fxClips = {figureClip(1, 2), figureClip(2, 1)};
    hub->playback().currentKey = 0;
    hub->selection().selectedFigureIds = {2};
    hub->playback().setSelectionMode(2);
    hub->keys().cut();
    EXPECT_EQ(layer().frames.at(0).figures.size(), 2u);
    // The figure that hung on the cut one stays in the frame but loses its link, so no attachment
    // points at a missing id.
    EXPECT_EQ(layer().frames.at(0).findFigure(3)->attachedFigure, -1);
    ASSERT_EQ(layer().fxClips.size(), 1u);
    EXPECT_EQ(layer().fxClips.front().figure, 1);
    EXPECT_EQ(Clipboard::instance()->figures.size(), 1u);
    undo->undoIt();
    EXPECT_EQ(layer().fxClips.size(), 2u) << "one step: clips and figure";
    EXPECT_TRUE(layer().frames.at(0).findFigure(2));
}

TEST_F(FrameClipboard, ForeignImagesAreBoundedInSize) {
    setKeys(layer(), {0});
    hub->playback().currentKey = 0;
    // One pixel too wide and a single pixel high: exceeding the limit on one side is enough for a
    // refusal, however small the area. The refusal must give one message and store neither figure
    // nor image.
    QGuiApplication::clipboard()->setImage(
        QImage(KeyEditService::maxPastedImageSide + 1, 1, QImage::Format_ARGB32));
    hub->keys().paste();
    EXPECT_TRUE(layer().frames.at(0).figures.empty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(hub->images.empty());

    QImage small(4, 3, QImage::Format_ARGB32);
    // QImage leaves the pixels of a newly sized image uninitialised, so they are filled before
    // use.
    small.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(small);
    hub->keys().paste();
    EXPECT_EQ(layer().frames.at(0).figures.size(), 1u);
    EXPECT_EQ(hub->images.size(), 1u);
    // The system clipboard is shared by the whole process, and a leftover image could reach a
    // later test.
    QGuiApplication::clipboard()->clear();
}

// ---- Figures across a range of keys ----------------------------------------------------

TEST_F(FrameClipboard, CopyToFramesAddsTheFiguresToTheOtherKeysInRange) {
    setKeys(layer(), {0, 10, 20, 30});
    // Figure 1 exists at 10 and 20 but not at 0 and 30, so one command meets the source key, a
    // taken id and a free id.
    layer().frames.at(10).figures = {makeFigure(1, {{1, -1}})};
    layer().frames.at(20).figures = {makeFigure(1, {{1, -1}})};
    hub->playback().currentKey = 10;
    hub->selection().selectedFigureIds = {1};
    // The dialog counts frames from 1 while keys count from 0, so 1 to 31 covers keys 0 to 30.
    answerRange(1, 31);
    hub->keys().copyToFrames();
    EXPECT_EQ(lastRequest.firstValue, 1);
    EXPECT_EQ(lastRequest.secondValue, 31);
    EXPECT_EQ(lastRequest.secondHigh, 31);
    EXPECT_EQ(layer().frames.at(0).figures.size(), 1u);
    EXPECT_EQ(layer().frames.at(0).figures.front().id, 1) << "the id is free at that frame";
    EXPECT_EQ(layer().frames.at(10).figures.size(), 1u) << "the current key is skipped";
    ASSERT_EQ(layer().frames.at(20).figures.size(), 2u);
    // Id 1 is taken at key 20, and ids must stay unique within a frame, so the copy gets another
    // one.
    EXPECT_NE(layer().frames.at(20).figures[1].id, 1);
    undo->undoIt();
    EXPECT_TRUE(layer().frames.at(0).figures.empty());
    EXPECT_EQ(layer().frames.at(20).figures.size(), 1u);

    // Set again so that the next command does not depend on what the undo left selected.
    hub->playback().currentKey = 10;
    hub->selection().selectedFigureIds = {1};
    hub->keys().copyToAllFrames();
    EXPECT_EQ(layer().frames.at(30).figures.size(), 1u);
    EXPECT_EQ(layer().frames.at(10).figures.size(), 1u);

    // A range whose start lies above its end is refused with a message. It is the first message
    // here, so the earlier commands raised none.
    answerRange(5, 2);
    hub->keys().copyToFrames();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The from frame can't be higher")));
}

TEST_F(FrameClipboard, CopyPositionMovesTheRootOfAnAttachedFigure) {
    const auto pose = [](double x) {
        Figure parent = makeFigure(1, {{1, -1}});
        parent.location = QPointF(x, 0.0);
        Figure child = makeFigure(2);
        child.segments = parent.segments;
        child.location = QPointF(x, 0.0);
        child.attachedFigure = 1;
        return makeFrame({parent, child});
    };
    layer().frames.clear();
    layer().frames[0] = pose(10.0);
    layer().frames[5] = pose(50.0);
    hub->playback().currentKey = 5;
    // The child is selected, not its parent. An attached figure gets its place from its root, so
    // the command has to move figure 1 from 10 to 50 at key 0 and bring the child along.
    hub->selection().selectedFigureIds = {2};
    answerRange(1, 6);
    hub->keys().copyPositionToFrames();
    EXPECT_DOUBLE_EQ(layer().frames.at(0).findFigure(1)->location.x(), 50.0);
    EXPECT_DOUBLE_EQ(layer().frames.at(0).findFigure(2)->location.x(), 50.0);
}

TEST_F(FrameClipboard, DeleteAndReplaceInRange) {
    setKeys(layer(), {0, 4, 8});
    for (auto& [key, frame] : layer().frames) {
        Figure figure = makeFigure(1, {{1, -1}});
        figure.location = QPointF(key, 0.0);
        // Thickness and x differ from key to key, which tells copied values from kept ones: key 4
        // has thickness 5 at x 4, key 8 has thickness 9 at x 8. Replacing from key 4 must give key
        // 8 thickness 5 and leave it at x 8.
        figure.thickness = key + 1;
        Figure hanging = makeFigure(2, {{1, -1}});
        hanging.attachedFigure = 1;
        frame.figures = {figure, hanging};
    }
    hub->playback().currentKey = 4;
    hub->selection().selectedFigureIds = {1};
    answerRange(1, 9);
    hub->keys().replaceInFrames();
    EXPECT_DOUBLE_EQ(layer().frames.at(8).findFigure(1)->thickness, 5.0);
    EXPECT_DOUBLE_EQ(layer().frames.at(8).findFigure(1)->location.x(), 8.0) << "position kept";

    // The range answer given above is used again, so keys 0, 4 and 8 all lose the figure, the
    // current key included.
    hub->keys().deleteFromFrames();
    for (const auto& [key, frame] : layer().frames) {
        EXPECT_FALSE(frame.findFigure(1)) << "key " << key;
        EXPECT_EQ(frame.findFigure(2)->attachedFigure, -1);
    }
    undo->undoIt();
    EXPECT_TRUE(layer().frames.at(4).findFigure(1));
}

// ---- Cycles ---------------------------------------------------------------------------

TEST_F(FrameClipboard, CycleWithMomentumKeepsTravelling) {
    // Keys 0 to 3 are the run to repeat. The -1 entries mark keys 4 to 11, which two repeats of
    // four keys fill exactly.
    setRun({0, 10, 20, 30, -1, -1, -1, -1, -1, -1, -1, -1});
    hub->playback().currentKey = 3;
    hub->selection().selectedFigureIds = {1};
    answerRange(1, 4, 2, true);
    hub->keys().createCycle();
    EXPECT_EQ(lastRequest.extraLabel, QStringLiteral("Repeat:"));
    EXPECT_EQ(lastRequest.secondValue, 4);
    // With momentum a pass continues where the last one ended: the run covers 30 and one more step
    // of 10 follows, so each pass adds 40. Key 4 gets 0 + 40 = 40 and key 11 gets 30 + 80 = 110.
    for (int i = 4; i < 12; ++i)
        EXPECT_DOUBLE_EQ(xAtKey(i), 40.0 + 10.0 * (i - 4)) << "index " << i;
    undo->undoIt();
    EXPECT_DOUBLE_EQ(xAtKey(11), -1.0) << "one undo step";

    answerRange(1, 4, 2, false);
    hub->keys().createCycle();
    // Key 9 is five keys past the start of the repeats, and 5 modulo 4 is 1, so it shows the x of
    // key 1.
    EXPECT_DOUBLE_EQ(xAtKey(9), 10.0) << "without momentum the run repeats";
}

TEST_F(FrameClipboard, CycleSkipsOnlyTheSkipStateAndStopsAtTheLayersLastKey) {
    setRun({0, 10, -1, -1, -1, -1});
    layer().frames.at(0).figures.front().setText(QStringLiteral("_SKIP_"));
    // The second layer reaches key 11 while the edited one ends at 5. Five repeats of two keys
    // would run up to key 11, so the walk must be limited by the edited layer's own last key.
    Layer longer;
    setKeys(longer, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    hub->layers.push_back(longer);
    hub->playback().currentKey = 1;
    hub->selection().selectedFigureIds = {1};
    answerRange(1, 2, 5, true);
    hub->keys().createCycle();
    EXPECT_DOUBLE_EQ(xAtKey(2), -1.0) << "the skip state's key is left alone";
    // The skipped state still uses up its turn: key 2 stands for key 0 and is passed over, then
    // key 3 gets 10 + 20 = 30 and key 5 gets 10 + 40 = 50.
    EXPECT_DOUBLE_EQ(xAtKey(3), 30.0) << "the walk goes on";
    EXPECT_DOUBLE_EQ(xAtKey(4), -1.0);
    EXPECT_DOUBLE_EQ(xAtKey(5), 50.0) << "not overwritten by indexes past the layer";
}

TEST_F(FrameClipboard, CycleReportsFiguresMissingFromTheRun) {
    setRun({0, 10, 20, 30});
    // The key itself stays but no longer holds figure 1, so the run 0 to 1 is incomplete. That
    // must give a message and leave no undo step.
    layer().frames.at(1).figures.clear();
    hub->playback().currentKey = 2;
    hub->selection().selectedFigureIds = {1};
    answerRange(1, 2, 1, false);
    hub->keys().createCycle();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(undo->undoEntries().empty());
    // A run needs at least two keys, so equal ends are refused as well.
    answerRange(3, 3, 1, false);
    hub->keys().createCycle();
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The to frame should be higher")));
}
