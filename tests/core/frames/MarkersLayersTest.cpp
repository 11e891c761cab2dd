/*
 * Checks timeline markers and the layer commands, with undo for the edits that record it. Marker
 * tests edit the marker map directly, run a command at the playhead or over the selected keys, and
 * compare the map; the hasMarkers flag has to agree with it. Layer tests build a short named stack
 * and check order, names, visibility and which layer is current. The current layer is stored as an
 * index, so commands that add, remove or reorder layers have to adjust it, and undo has to restore
 * it.
 */
#include "FrameEditSupport.h"
#include "core/figures/SelectionService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"

namespace {

// The keys at 0, 5, 9 and 19 give a layer of 20 frames. Their uneven spacing keeps key frames and
// key indexes apart: index 2 is frame 9.
class Markers : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        setKeys(layer(), {0, 5, 9, 19});
    }
    std::map<int, QColor>& markers() { return hub->markers; }
};

} // namespace

TEST_F(Markers, ToggleAtThePlayheadAddsGreenRemovesAndUndoes) {
    hub->playback().playhead = 7;
    hub->selection().selectedFrames = {5};
    // With one selected key the marker goes to the playhead, 7, and not to selected key 5.
    hub->markerCommands().toggleMarker();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{7, Qt::green}}));
    EXPECT_TRUE(hub->hasMarkers);
    hub->markerCommands().toggleMarker();
    EXPECT_TRUE(markers().empty());
    // The flag has to follow the map in both directions, through the toggle and through undo.
    EXPECT_FALSE(hub->hasMarkers);
    undo->undoIt();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{7, Qt::green}}));
    EXPECT_TRUE(hub->hasMarkers);
}

TEST_F(Markers, FirstSelectedKeyDecidesTheToggle) {
    markers()[5] = Qt::red;
    hub->selection().selectedFrames = {0, 5, 9};
    // The first entry of the selection has no marker, so the command sets green on the three keys,
    // overwriting the red on 5. Below, 5 comes first and has one, so the same command removes
    // instead. The order of selectedFrames therefore matters, not only its contents.
    hub->markerCommands().toggleMarker();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{0, Qt::green}, {5, Qt::green}, {9, Qt::green}}));
    markers() = {{5, Qt::red}};
    hub->selection().selectedFrames = {5, 0, 9};
    hub->markerCommands().toggleMarker();
    EXPECT_TRUE(markers().empty());
}

// Selected keys of another layer are read as this layer's key indexes, so
// two of them can name one frame; undo still gives back what was there.
TEST_F(Markers, SelectedKeysMeetingOnOneFrameUndoWhole) {
    using Edit = void (MarkerService::*)(bool);
    const std::map<int, QColor> none;
    const std::map<int, QColor> red{{5, Qt::red}};
    struct Case {
        Edit edit;
        std::map<int, QColor> before;
        std::map<int, QColor> after;
    };
    // Undo has to remember the marker from before the whole command. If frame 5 were recorded
    // again on the second visit, the stored value would be the one just written and undo would
    // return to that. Calls through a member pointer can't use default arguments, which is why the
    // bool is passed explicitly.
    for (const Case& c : {Case{&MarkerService::toggleMarker, none, {{5, Qt::green}}},
                          Case{&MarkerService::blueMarker, red, {{5, Qt::blue}}},
                          Case{&MarkerService::nextMarkerColor, red, {{5, Qt::blue}}}}) {
        markers() = c.before;
        // 5 is a key; 1 is none, so it is the key at index 1: 5 again.
        hub->selection().selectedFrames = {5, 1};
        (hub->markerCommands().*c.edit)(false);
        EXPECT_EQ(markers(), c.after);
        undo->undoIt();
        EXPECT_EQ(markers(), c.before);
        undo->redo();
        EXPECT_EQ(markers(), c.after);
    }
}

TEST_F(Markers, ColourCycle) {
    struct Case {
        std::optional<QColor> before;
        QColor after;
    };
    hub->playback().playhead = 5;
    // No marker starts at white, white goes to green and green to red. The custom colour (10, 20,
    // 30) is not one of the cycle's colours and also goes to green.
    for (const Case& c : {Case{std::nullopt, Qt::white}, Case{QColor(Qt::white), Qt::green},
                          Case{QColor(Qt::green), Qt::red}, Case{QColor(Qt::gray), Qt::black},
                          Case{QColor(10, 20, 30), Qt::green}}) {
        markers().clear();
        if (c.before)
            markers()[5] = *c.before;
        hub->markerCommands().nextMarkerColor();
        EXPECT_EQ(markers().at(5), c.after) << (c.before ? c.before->name().toStdString() : "none");
    }
}

TEST_F(Markers, ClearAllRecordsOnlyWhenThereWereMarkers) {
    // The flag is set by hand with an empty map, to show that the command corrects it even when
    // there is nothing to clear and so nothing to record.
    hub->hasMarkers = true;
    hub->markerCommands().clearAllMarkers();
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(hub->hasMarkers);
    markers() = {{2, Qt::blue}, {8, Qt::red}};
    hub->markerCommands().clearAllMarkers();
    EXPECT_TRUE(markers().empty());
    undo->undoIt();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{2, Qt::blue}, {8, Qt::red}}));
}

TEST_F(Markers, NavigationStopsAtTheEndsAndIsClampedToTheLayer) {
    // The marker at 40 lies beyond the layer's last frame, 19. Going there from 10 stops at 19.
    markers() = {{3, Qt::green}, {10, Qt::green}, {40, Qt::green}};
    hub->playback().playhead = 3;
    hub->markerCommands().previousMarker();
    EXPECT_EQ(hub->playback().playhead, 3) << "no wrap-around";
    hub->markerCommands().nextMarker();
    EXPECT_EQ(hub->playback().playhead, 10);
    // Frame 10 is an in-between, so the current key and the selection fall back to key 9, the one
    // that owns it.
    EXPECT_EQ(hub->playback().currentKey, 9);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{9});
    hub->markerCommands().nextMarker();
    EXPECT_EQ(hub->playback().playhead, 19) << "the layer is 20 frames long";
    // The playhead needn't be on a marker: from 4 the nearest earlier one is 3.
    hub->playback().playhead = 4;
    hub->markerCommands().previousMarker();
    EXPECT_EQ(hub->playback().playhead, 3);
}

TEST_F(Markers, StripCellsReadMarkersByKeyIndex) {
    markers()[9] = Qt::cyan;
    // The argument counts keys, not frames: index 2 is the key at 9. An index past the last key,
    // such as 99, gives black.
    EXPECT_EQ(hub->markerCommands().markerColorAtIndex(2), QColor(Qt::cyan));
    EXPECT_TRUE(hub->markerCommands().hasMarkerAtIndex(2));
    EXPECT_FALSE(hub->markerCommands().hasMarkerAtIndex(1));
    EXPECT_EQ(hub->markerCommands().markerColorAtIndex(99), QColor(Qt::black));
}

// ---- Layers
// ------------------------------------------------------------------------------------------

namespace {

class Layers : public FrameEditTest {
protected:
    // Layers named "Layer 1" .. "Layer n", each with a key at 0.
    void makeLayers(int count) {
        // Resets the current index as well, since one left from a longer stack could point past
        // the new end.
        hub->layers.clear();
        for (int i = 0; i < count; ++i) {
            Layer each;
            setKeys(each, {0});
            each.name = QStringLiteral("Layer %1").arg(i + 1);
            hub->layers.push_back(each);
        }
        hub->currentLayer = 0;
    }
    QStringList names() const {
        QStringList list;
        for (const Layer& each : hub->layers)
            list.append(each.name);
        return list;
    }
};

} // namespace

TEST_F(Layers, AddNamesByCountAndCyclesThePalette) {
    // Three layers exist, so the new one is called Layer 4 and becomes current at index 3. The
    // playhead stays at 40 although the new layer is much shorter.
    makeLayers(3);
    hub->playback().playhead = 40;
    hub->selection().selectedFigureIds = {4};
    hub->selection().selectedSegment = 2;
    hub->layerCommands().addContentLayer();
    ASSERT_EQ(hub->layers.size(), 4u);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty())
        << "the previous layer's figures are not on the new one";
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    EXPECT_EQ(hub->layers.back().name, QStringLiteral("Layer 4"));
    EXPECT_EQ(hub->layers.back().color, QColor(180, 131, 221));
    EXPECT_EQ(hub->currentLayer, 3);
    EXPECT_EQ(hub->playback().playhead, 40);
    EXPECT_TRUE(hub->modified);
    // With eight layers present the ninth takes its colour from the palette by count again.
    makeLayers(8);
    hub->layerCommands().addContentLayer();
    EXPECT_EQ(hub->layers.back().color, QColor(53, 208, 239));
    undo->undoIt();
    EXPECT_EQ(hub->layers.size(), 8u) << "adding is undoable";
}

TEST_F(Layers, DeletingBelowTheCurrentKeepsTheSameLayerCurrent) {
    makeLayers(3);
    hub->currentLayer = 1;
    // Removing index 0 shifts the layers above it down by one. The current index has to drop from
    // 1 to 0 to keep pointing at Layer 2, and undo has to raise it again.
    hub->layerCommands().deleteContentLayer(0);
    EXPECT_EQ(names(), (QStringList{"Layer 2", "Layer 3"}));
    EXPECT_EQ(hub->currentLayer, 0) << "still Layer 2";
    undo->undoIt();
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_EQ(hub->currentLayer, 1);
    undo->redo();
    EXPECT_EQ(hub->layers[std::size_t(hub->currentLayer)].name, "Layer 2");

    makeLayers(1);
    // Deleting the sole remaining layer is refused, so there is at least one layer for the current
    // index to name.
    hub->layerCommands().deleteContentLayer(0);
    EXPECT_EQ(hub->layers.size(), 1u) << "the last layer stays";
}

TEST_F(Layers, DuplicateInsertsACopyBelowAndUndoes) {
    makeLayers(2);
    hub->layerCommands().duplicateContentLayer(0);
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 1 copy", "Layer 2"}));
    // The copy sits right after its source and becomes the current layer, so later edits go to the
    // copy.
    EXPECT_EQ(hub->currentLayer, 1);
    undo->undoIt();
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 2"}));
    undo->redo();
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 1 copy", "Layer 2"}));
}

TEST_F(Layers, HidingAndSwitching) {
    makeLayers(3);
    hub->selection().selectedFigureIds = {4};
    // The current layer is the one being hidden, so another has to take over. The figure selection
    // is emptied because its ids belong to the layer just left.
    hub->layerCommands().toggleLayerVisibility(0);
    EXPECT_FALSE(hub->layers[0].visible);
    EXPECT_EQ(hub->currentLayer, 1) << "the lowest visible layer";
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    // Three outcomes: a hidden layer is refused with a message, the layer that is already current
    // counts as success, and an index out of range is refused.
    EXPECT_FALSE(hub->layerCommands().switchToLayer(0));
    EXPECT_EQ(messages, QStringList{"This layer is hidden. \nPress and hold to show the layer."});
    EXPECT_TRUE(hub->layerCommands().switchToLayer(1)) << "the current layer";
    EXPECT_FALSE(hub->layerCommands().switchToLayer(7));
    hub->layerCommands().toggleLayerVisibility(2);
    // The check below compares the complete message list, so the earlier message has to go first.
    messages.clear();
    // Layers 0 and 2 are hidden by now, so hiding layer 1 would leave none visible. The call
    // leaves it visible and shows a message.
    hub->layerCommands().toggleLayerVisibility(1);
    EXPECT_TRUE(hub->layers[1].visible);
    EXPECT_EQ(messages, QStringList{"At least one layer needs to be visible."});
    hub->layerCommands().toggleLayerVisibility(0);
    EXPECT_TRUE(hub->layerCommands().switchToLayer(0));
    EXPECT_EQ(hub->currentLayer, 0);
}

TEST_F(Layers, HidingIsOneUndoStepThatGivesTheCurrentLayerBack) {
    makeLayers(3);
    hub->modified = false;
    hub->layerCommands().toggleLayerVisibility(0);
    EXPECT_TRUE(hub->modified);
    // Hiding also changes the current layer, and both belong to one entry. Otherwise one undo
    // would show the layer again but leave the current index at 1.
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_TRUE(hub->layers[0].visible);
    EXPECT_EQ(hub->currentLayer, 0);
    undo->redo();
    EXPECT_FALSE(hub->layers[0].visible);
    EXPECT_EQ(hub->currentLayer, 1);

    // Hiding layer 1 adds the second entry and leaves layer 2 as the last visible one, which can't
    // be hidden.
    hub->layerCommands().toggleLayerVisibility(1);
    hub->layerCommands().toggleLayerVisibility(2);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "refusing the last visible layer records nothing";
}

TEST_F(Layers, MoveLayerKeepsTheCurrentLayerFollowing) {
    struct Case {
        int from, to, current, expected;
    };
    // The target is the index the layer ends up at. Moving 0 to 2 takes a current layer 0 along to
    // 2, while a current layer 1 slides down to 0. Moving 2 to 0 pushes the layers below up by
    // one, so 1 becomes 2 and 0 becomes 1. In the last case the current layer lies outside the
    // moved range and keeps its index.
    for (const Case& c : {Case{0, 2, 0, 2}, Case{0, 2, 1, 0}, Case{2, 0, 1, 2}, Case{2, 0, 0, 1},
                          Case{1, 2, 0, 0}}) {
        makeLayers(3);
        hub->currentLayer = c.current;
        hub->layerCommands().moveLayer(c.from, c.to);
        EXPECT_EQ(hub->currentLayer, c.expected) << c.from << "->" << c.to;
        undo->undoIt();
        EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 2", "Layer 3"}));
        EXPECT_EQ(hub->currentLayer, c.current);
    }
}

TEST_F(Layers, MovingFiguresToAnotherLayerIsOneStepOverBoth) {
    makeLayers(2);
    Layer& source = hub->layers[0];
    Layer& target = hub->layers[1];
    source.frames = {{0, makeFrame({makeFigure(1, {{1, -1}}), makeFigure(2, {{1, -1}})})},
                     {12, makeFrame({makeFigure(1, {{1, -1}})})},
                     {20, makeFrame({makeFigure(1, {{1, -1}})})}};
    // The target has keys at 0 and 12 but none at 20, and its key at 12 is blank. That covers
    // joining existing figures, filling an empty key and finding no key at all.
    target.frames = {{0, makeFrame({makeFigure(5, {{1, -1}})})}, {12, Frame()}};
    // A text form of the whole scene, so that the comparison after undo covers both layers at once
    // and not just the figure ids.
    const std::string before = describeScene(*hub);
    hub->selection().selectedFrames = {0, 12, 20};
    hub->selection().selectedFigureIds = {1};
    hub->layerCommands().moveToLayer2();
    EXPECT_EQ(hub->layers[0].frames.at(0).figureIds(), std::vector<int>{2});
    // The source key stays as a blank key after its last figure has left, so the timing of the
    // layer doesn't change.
    EXPECT_TRUE(hub->layers[0].frames.at(12).figures.empty());
    EXPECT_EQ(hub->layers[0].frames.at(20).figureIds(), std::vector<int>{1})
        << "layer 2 has no key at 20: the figure stays";
    // The moved figure is added after the ones already there, which keeps figure 5 first.
    EXPECT_EQ(hub->layers[1].frames.at(0).figureIds(), (std::vector<int>{5, 1}));
    EXPECT_EQ(hub->layers[1].frames.at(12).figureIds(), std::vector<int>{1});
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    undo->undoIt();
    EXPECT_EQ(describeScene(*hub), before);
}

TEST_F(Layers, MovingWithoutSelectedFiguresDoesNothing) {
    makeLayers(2);
    hub->selection().selectedFigureIds.clear();
    hub->layerCommands().moveToLayer2();
    // With no figures selected the command must leave no trace: no undo entry, and the scene isn't
    // marked as modified.
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(hub->modified);
}
