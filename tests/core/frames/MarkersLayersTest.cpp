#include "FrameEditSupport.h"
#include "core/figures/SelectionService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"

namespace {

class Markers : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        setKeys(layer(), {0, 5, 9, 19});
    }
    std::map<int, QColor>& markers() { return director->markers; }
};

} // namespace

TEST_F(Markers, ToggleAtThePlayheadAddsGreenRemovesAndUndoes) {
    director->playback().playhead = 7;
    director->selection().selectedFrames = {5};
    director->markerCommands().toggleMarker();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{7, Qt::green}}));
    EXPECT_TRUE(director->hasMarkers);
    director->markerCommands().toggleMarker();
    EXPECT_TRUE(markers().empty());
    EXPECT_FALSE(director->hasMarkers);
    undo->undoIt();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{7, Qt::green}}));
    EXPECT_TRUE(director->hasMarkers);
}

TEST_F(Markers, FirstSelectedKeyDecidesTheToggle) {
    markers()[5] = Qt::red;
    director->selection().selectedFrames = {0, 5, 9};
    director->markerCommands().toggleMarker();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{0, Qt::green}, {5, Qt::green}, {9, Qt::green}}));
    markers() = {{5, Qt::red}};
    director->selection().selectedFrames = {5, 0, 9};
    director->markerCommands().toggleMarker();
    EXPECT_TRUE(markers().empty());
}

TEST_F(Markers, ColourCycle) {
    struct Case {
        std::optional<QColor> before;
        QColor after;
    };
    director->playback().playhead = 5;
    for (const Case& c : {Case{std::nullopt, Qt::white}, Case{QColor(Qt::white), Qt::green},
                          Case{QColor(Qt::green), Qt::red}, Case{QColor(Qt::gray), Qt::black},
                          Case{QColor(10, 20, 30), Qt::green}}) {
        markers().clear();
        if (c.before)
            markers()[5] = *c.before;
        director->markerCommands().nextMarkerColor();
        EXPECT_EQ(markers().at(5), c.after) << (c.before ? c.before->name().toStdString() : "none");
    }
}

TEST_F(Markers, ClearAllRecordsOnlyWhenThereWereMarkers) {
    director->hasMarkers = true;
    director->markerCommands().clearAllMarkers();
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(director->hasMarkers);
    markers() = {{2, Qt::blue}, {8, Qt::red}};
    director->markerCommands().clearAllMarkers();
    EXPECT_TRUE(markers().empty());
    undo->undoIt();
    EXPECT_EQ(markers(), (std::map<int, QColor>{{2, Qt::blue}, {8, Qt::red}}));
}

TEST_F(Markers, NavigationStopsAtTheEndsAndIsClampedToTheLayer) {
    markers() = {{3, Qt::green}, {10, Qt::green}, {40, Qt::green}};
    director->playback().playhead = 3;
    director->markerCommands().previousMarker();
    EXPECT_EQ(director->playback().playhead, 3) << "no wrap-around";
    director->markerCommands().nextMarker();
    EXPECT_EQ(director->playback().playhead, 10);
    EXPECT_EQ(director->playback().currentKey, 9);
    EXPECT_EQ(director->selection().selectedFrames, std::vector<int>{9});
    director->markerCommands().nextMarker();
    EXPECT_EQ(director->playback().playhead, 19) << "the layer is 20 frames long";
    director->playback().playhead = 4;
    director->markerCommands().previousMarker();
    EXPECT_EQ(director->playback().playhead, 3);
}

TEST_F(Markers, StripCellsReadMarkersByKeyIndex) {
    markers()[9] = Qt::cyan;
    EXPECT_EQ(director->markerCommands().markerColorAtIndex(2), QColor(Qt::cyan));
    EXPECT_TRUE(director->markerCommands().hasMarkerAtIndex(2));
    EXPECT_FALSE(director->markerCommands().hasMarkerAtIndex(1));
    EXPECT_EQ(director->markerCommands().markerColorAtIndex(99), QColor(Qt::black));
}

// ---- Layers
// ------------------------------------------------------------------------------------------

namespace {

class Layers : public FrameEditTest {
protected:
    // Layers named "Layer 1" .. "Layer n", each with a key at 0.
    void makeLayers(int count) {
        director->layers.clear();
        for (int i = 0; i < count; ++i) {
            Layer each;
            setKeys(each, {0});
            each.name = QStringLiteral("Layer %1").arg(i + 1);
            director->layers.push_back(each);
        }
        director->currentLayer = 0;
    }
    QStringList names() const {
        QStringList list;
        for (const Layer& each : director->layers)
            list.append(each.name);
        return list;
    }
};

} // namespace

TEST_F(Layers, AddNamesByCountAndCyclesThePalette) {
    makeLayers(3);
    director->playback().playhead = 40;
    director->selection().selectedFigureIds = {4};
    director->selection().selectedSegment = 2;
    director->layerCommands().addContentLayer();
    ASSERT_EQ(director->layers.size(), 4u);
    EXPECT_TRUE(director->selection().selectedFigureIds.empty())
        << "the previous layer's figures are not on the new one";
    EXPECT_EQ(director->selection().selectedSegment, -1);
    EXPECT_EQ(director->layers.back().name, QStringLiteral("Layer 4"));
    EXPECT_EQ(director->layers.back().color, QColor(180, 131, 221));
    EXPECT_EQ(director->currentLayer, 3);
    EXPECT_EQ(director->playback().playhead, 40);
    EXPECT_TRUE(director->modified);
    makeLayers(8);
    director->layerCommands().addContentLayer();
    EXPECT_EQ(director->layers.back().color, QColor(53, 208, 239));
    undo->undoIt();
    EXPECT_EQ(director->layers.size(), 8u) << "adding is undoable";
}

TEST_F(Layers, DeletingBelowTheCurrentKeepsTheSameLayerCurrent) {
    makeLayers(3);
    director->currentLayer = 1;
    director->layerCommands().deleteContentLayer(0);
    EXPECT_EQ(names(), (QStringList{"Layer 2", "Layer 3"}));
    EXPECT_EQ(director->currentLayer, 0) << "still Layer 2";
    undo->undoIt();
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_EQ(director->currentLayer, 1);
    undo->redo();
    EXPECT_EQ(director->layers[std::size_t(director->currentLayer)].name, "Layer 2");

    makeLayers(1);
    director->layerCommands().deleteContentLayer(0);
    EXPECT_EQ(director->layers.size(), 1u) << "the last layer stays";
}

TEST_F(Layers, DuplicateInsertsACopyBelowAndUndoes) {
    makeLayers(2);
    director->layerCommands().duplicateContentLayer(0);
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 1 copy", "Layer 2"}));
    EXPECT_EQ(director->currentLayer, 1);
    undo->undoIt();
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 2"}));
    undo->redo();
    EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 1 copy", "Layer 2"}));
}

TEST_F(Layers, HidingAndSwitching) {
    makeLayers(3);
    director->selection().selectedFigureIds = {4};
    director->layerCommands().toggleLayerVisibility(0);
    EXPECT_FALSE(director->layers[0].visible);
    EXPECT_EQ(director->currentLayer, 1) << "the lowest visible layer";
    EXPECT_TRUE(director->selection().selectedFigureIds.empty());
    EXPECT_FALSE(director->layerCommands().switchToLayer(0));
    EXPECT_EQ(messages, QStringList{"This layer is hidden. \nPress and hold to show the layer."});
    EXPECT_TRUE(director->layerCommands().switchToLayer(1)) << "the current layer";
    EXPECT_FALSE(director->layerCommands().switchToLayer(7));
    director->layerCommands().toggleLayerVisibility(2);
    messages.clear();
    director->layerCommands().toggleLayerVisibility(1);
    EXPECT_TRUE(director->layers[1].visible);
    EXPECT_EQ(messages, QStringList{"At least one layer needs to be visible."});
    director->layerCommands().toggleLayerVisibility(0);
    EXPECT_TRUE(director->layerCommands().switchToLayer(0));
    EXPECT_EQ(director->currentLayer, 0);
}

TEST_F(Layers, HidingIsOneUndoStepThatGivesTheCurrentLayerBack) {
    makeLayers(3);
    director->modified = false;
    director->layerCommands().toggleLayerVisibility(0);
    EXPECT_TRUE(director->modified);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_TRUE(director->layers[0].visible);
    EXPECT_EQ(director->currentLayer, 0);
    undo->redo();
    EXPECT_FALSE(director->layers[0].visible);
    EXPECT_EQ(director->currentLayer, 1);

    director->layerCommands().toggleLayerVisibility(1);
    director->layerCommands().toggleLayerVisibility(2);
    EXPECT_EQ(undo->undoEntries().size(), 2u) << "refusing the last visible layer records nothing";
}

TEST_F(Layers, MoveLayerKeepsTheCurrentLayerFollowing) {
    struct Case {
        int from, to, current, expected;
    };
    for (const Case& c : {Case{0, 2, 0, 2}, Case{0, 2, 1, 0}, Case{2, 0, 1, 2}, Case{2, 0, 0, 1},
                          Case{1, 2, 0, 0}}) {
        makeLayers(3);
        director->currentLayer = c.current;
        director->layerCommands().moveLayer(c.from, c.to);
        EXPECT_EQ(director->currentLayer, c.expected) << c.from << "->" << c.to;
        undo->undoIt();
        EXPECT_EQ(names(), (QStringList{"Layer 1", "Layer 2", "Layer 3"}));
        EXPECT_EQ(director->currentLayer, c.current);
    }
}

TEST_F(Layers, MovingFiguresToAnotherLayerIsOneStepOverBoth) {
    makeLayers(2);
    Layer& source = director->layers[0];
    Layer& target = director->layers[1];
    source.frames = {{0, makeFrame({makeFigure(1, {{1, -1}}), makeFigure(2, {{1, -1}})})},
                     {12, makeFrame({makeFigure(1, {{1, -1}})})},
                     {20, makeFrame({makeFigure(1, {{1, -1}})})}};
    target.frames = {{0, makeFrame({makeFigure(5, {{1, -1}})})}, {12, Frame()}};
    const std::string before = describeScene(*director);
    director->selection().selectedFrames = {0, 12, 20};
    director->selection().selectedFigureIds = {1};
    director->layerCommands().moveToLayer2();
    EXPECT_EQ(director->layers[0].frames.at(0).figureIds(), std::vector<int>{2});
    EXPECT_TRUE(director->layers[0].frames.at(12).figures.empty());
    EXPECT_EQ(director->layers[0].frames.at(20).figureIds(), std::vector<int>{1})
        << "layer 2 has no key at 20: the figure stays";
    EXPECT_EQ(director->layers[1].frames.at(0).figureIds(), (std::vector<int>{5, 1}));
    EXPECT_EQ(director->layers[1].frames.at(12).figureIds(), std::vector<int>{1});
    EXPECT_TRUE(director->selection().selectedFigureIds.empty());
    undo->undoIt();
    EXPECT_EQ(describeScene(*director), before);
}

TEST_F(Layers, MovingWithoutSelectedFiguresDoesNothing) {
    makeLayers(2);
    director->selection().selectedFigureIds.clear();
    director->layerCommands().moveToLayer2();
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(director->modified);
}
