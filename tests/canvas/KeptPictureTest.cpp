// A paint that takes the kept picture paints what a whole paint paints: for
// each kind of change, the canvas painted after it is read back and compared
// with the same canvas painted whole.
#include "CanvasTestSupport.h"
#include "StraightCubic.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/Utilities.h"
#include "particles/ParticleBatch.h"
#include "render/GenerativeSceneFx.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Mode = Viewer::KeptPaintMode;

// The largest channel difference of two pictures and how many pixels differ.
struct Difference {
    int largest = 0;
    int pixels = 0;
};

Difference differenceOf(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size())
        return {255, a.width() * a.height()};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, most);
            d.pixels += most > 0 ? 1 : 0;
        }
    }
    return d;
}

// A drawing of a few wavy strokes, drawn by the GPU ink renderer.
Figure sketch(int id, QPointF at) {
    Figure figure;
    figure.id = id;
    figure.thickness = 6;
    figure.setColor(QColor(30, 30, 30));
    for (int i = 0; i < 4; ++i) {
        DrawingStroke stroke;
        for (int j = 0; j < 6; ++j)
            stroke.cubics.push_back(
                straightCubic(at + QPointF(j * 30.0, i * 25.0 + (j % 2) * 12),
                              at + QPointF(j * 30.0 + 30, i * 25.0 + 12 - (j % 2) * 12)));
        addDrawingStroke(figure, std::move(stroke), &Utilities::instance());
    }
    return figure;
}

// Discs and a drawing on the current layer, one layer below and one above,
// and a second key of the current layer for the onion skins.
std::vector<std::map<int, std::vector<Figure>>> discRows() {
    std::vector<Figure> current;
    for (int i = 0; i < 8; ++i)
        current.push_back(discFigure(10 + i, QPointF(-700 + 200 * i, 0), 70,
                                     QColor(40 + 25 * i, 160, 220 - 20 * i)));
    current.push_back(sketch(30, {-600, 250}));
    return {{{0, {discFigure(1, {-300, -250}, 160, QColor(220, 30, 30))}}},
            {{0, current}, {10, {discFigure(40, {0, -300}, 90, QColor(120, 60, 200))}}},
            {{0, {discFigure(2, {300, 250}, 160, QColor(30, 200, 30))}}}};
}

// A disc with a second disc clipped to it.
Figure maskedDisc(int id, QPointF centre) {
    Figure figure = discFigure(id, centre, 80, QColor(200, 120, 40));
    Segment child = figure.segments.front();
    child.id = 2;
    child.parent = 1;
    child.clipToParent = true;
    child.setFillColor(QColor(20, 60, 200));
    child.shape = Utilities::instance().segmentPath(figure, child);
    figure.segments.push_back(child);
    return figure;
}

// The current layer's keys at 0, 10 and 20, the playhead on 10 with an
// onion skin on each side.
void showOnionSkins(Director& hub) {
    LayerKeys& keys = hub.layers[1].frames;
    keys[20].figures = {discFigure(41, {0, 300}, 90, QColor(60, 200, 120))};
    std::swap(keys[0], keys[10]);
    tellSceneFramesChanged();
    hub.playback().playhead = hub.playback().currentKey = 10;
    DisplayService& display = hub.display();
    display.onionSourceMode = 0;
    display.showPrevOnions = display.showNextOnions = true;
    display.prevOnionCount = display.nextOnionCount = 1;
}

void selectDisc(Director& hub, int id) {
    hub.selection().selectedFigureIds = {id};
    hub.selection().selectedFrames = {0};
}

// Disc 13 of the current layer between a disc of the layer below and one of
// the layer above, both overlapping its box, and a disc of its own layer over
// it that reaches out of the box.
void layDiscsOverDisc13(Director& hub) {
    hub.layers[0].frames[0].figures = {discFigure(1, {-170, -40}, 90, QColor(220, 30, 30))};
    hub.layers[2].frames[0].figures = {discFigure(2, {-40, 50}, 80, QColor(30, 200, 30))};
    hub.layers[1].frames[0].figures.push_back(discFigure(60, {-90, -90}, 75, QColor(240, 140, 20)));
    tellSceneFramesChanged();
    selectDisc(hub, 13);
}

// The same between the current layer's onion skins, the other layers held
// over the shown frame.
void layDiscsOverDisc13AmidOnionSkins(Director& hub) {
    layDiscsOverDisc13(hub);
    showOnionSkins(hub);
    for (const int layer : {0, 2})
        hub.layers[std::size_t(layer)].frames[20] = hub.layers[std::size_t(layer)].frames[0];
    tellSceneFramesChanged();
    hub.selection().selectedFrames = {10};
}

// The disc of another layer moved and recoloured, with the notice its edit sends.
void editDiscOfLayer(Director& hub, int layer) {
    Figure& disc = hub.layers[std::size_t(layer)].frames[0].figures.front();
    disc = discFigure(disc.id, {-60, 10}, 85, QColor(140, 40, 160));
    tellSceneFramesChanged();
    tellSceneChange(
        {SceneChange::OnionSkins | SceneChange::InkMeshes, disc.id, -1, -1, {}, layer, 0, 19});
}

// A scene effect's particle over the whole scene, with the effects preview on.
void showParticles(Director& hub, Viewer& viewer) {
    hub.display().showSceneFx = true;
    viewer.frameView.fxPreviewShown = true;
    sceneFxEvaluator() = [](const SceneFx&, int, int, std::vector<ParticleBatch>& batches) {
        ParticleInstance particle;
        particle.halfLength = particle.halfWidth = 300;
        particle.red = 1;
        particle.alpha = 0.5f;
        ParticleBatch batch;
        batch.instances = {particle};
        batches.push_back(batch);
    };
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    fx.particleEmitterId = 1;
    fx.particleRenderPlacement = 0;
    hub.propKeyframes.sceneFxKeys[0] = {fx};
}

struct Change {
    const char* name;
    // What the scene holds before the first paint.
    std::function<void(Director&, Viewer&)> scene;
    // The change between the two paints.
    std::function<void(Director&, Viewer&)> change;
    Mode expected;
};

class KeptPicture : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, discRows());
        hub->currentLayer = 1;
        hub->tools().activeTool = ToolId::Move;
        hub->selection().selectedFigureIds.clear();
        hub->selection().selectedSegment = -1;
        DisplayService& display = hub->display();
        display.showOverlays = true;
        display.showPrevOnions = display.showNextOnions = false;
        display.onionSourceMode = 1;
        display.prevOnionCount = display.nextOnionCount = 1;
        ready = showCanvas(viewer, QSize(480, 300));
    }
    void TearDown() override {
        hub->playback().playing = false;
        viewer.showCameraPreview(false);
        hub->display().showPrevOnions = hub->display().showNextOnions = false;
        hub->display().onionSourceMode = 1;
        hub->display().showSceneFx = false;
        sceneFxEvaluator() = nullptr;
        hub->propKeyframes.sceneFxKeys.clear();
    }

    // Paints until the onion composite is complete and the picture kept.
    void paintUntilKept() {
        for (int i = 0; i < 20; ++i) {
            paintCanvas(viewer);
            QCoreApplication::processEvents();
            if (viewer.onionCacheValid)
                break;
        }
        paintCanvas(viewer);
    }

    Director* hub = nullptr;
    Viewer viewer;
    bool ready = false;
};

TEST_P(KeptPicture, PaintsWhatAWholePaintPaints) {
    ASSERT_TRUE(ready);
    const Change& row = GetParam();
    // The scenes are laid out by hand, with no notice to the canvas.
    if (row.scene) {
        row.scene(*hub, viewer);
        viewer.invalidateOnionSkins();
    }
    paintUntilKept();
    row.change(*hub, viewer);
    paintCanvas(viewer);
    EXPECT_EQ(viewer.keptPaintMode, row.expected);
    // A whole paint may take a few to bring the onion composite back.
    if (row.expected == Mode::Whole)
        paintUntilKept();
    const QImage kept = readCanvas(viewer);
    const CanvasHandleLists handles = viewer.frameRenderer.handleLists;

    viewer.keptPicture.drop();
    viewer.invalidateOnionSkins();
    paintUntilKept();
    const QImage whole = readCanvas(viewer);

    const Difference d = differenceOf(kept, whole);
    EXPECT_LE(d.largest, 2) << d.pixels << " pixels differ";
    EXPECT_EQ(handles.figureOriginHandles, viewer.frameRenderer.handleLists.figureOriginHandles);
    EXPECT_EQ(handles.jointHandles, viewer.frameRenderer.handleLists.jointHandles);
    EXPECT_EQ(handles.selectedFigureJointHandles,
              viewer.frameRenderer.handleLists.selectedFigureJointHandles);
}

INSTANTIATE_TEST_SUITE_P(
    EachChange, KeptPicture,
    ::testing::Values(
        Change{"toolSwitch", [](Director& d, Viewer&) { selectDisc(d, 12); },
               [](Director& d, Viewer&) { d.tools().activeTool = ToolId::Edit; }, Mode::Overlays},
        Change{"hover", nullptr,
               [](Director&, Viewer& v) {
                   const QPointF at(200, 150);
                   QMouseEvent move(QEvent::MouseMove, at, v.mapToGlobal(at), Qt::NoButton,
                                    Qt::NoButton, Qt::NoModifier);
                   QCoreApplication::sendEvent(&v, &move);
               },
               Mode::Overlays},
        Change{"selection", nullptr, [](Director& d, Viewer&) { selectDisc(d, 13); },
               Mode::Overlays},
        Change{"recolour", [](Director& d, Viewer&) { selectDisc(d, 13); },
               [](Director& d, Viewer&) { d.styles().setColor(QColor(250, 200, 20)); },
               Mode::EditBox},
        Change{"move", [](Director& d, Viewer&) { selectDisc(d, 13); },
               [](Director& d, Viewer&) { d.figures().nudge(25, 10, false); }, Mode::EditBox},
        Change{"recolourADrawing", [](Director& d, Viewer&) { selectDisc(d, 30); },
               [](Director& d, Viewer&) { d.styles().setColor(QColor(200, 30, 160)); },
               Mode::EditBox},
        Change{"editInAMaskedLayer",
               [](Director& d, Viewer&) {
                   d.layers[1].frames[0].figures.push_back(maskedDisc(50, {0, 250}));
                   tellSceneFramesChanged();
                   selectDisc(d, 12);
               },
               [](Director& d, Viewer&) { d.styles().setColor(QColor(250, 200, 20)); },
               Mode::Whole},
        Change{"layerEffects",
               [](Director& d, Viewer&) { d.layers[1].fxKeys[0].stackOpacity = 0.5; },
               [](Director& d, Viewer&) { d.tools().activeTool = ToolId::Edit; }, Mode::Whole},
        Change{"playback", nullptr, [](Director& d, Viewer&) { d.playback().playing = true; },
               Mode::Whole},
        Change{"cameraClip", nullptr, [](Director&, Viewer& v) { v.showCameraPreview(true); },
               Mode::Whole},
        Change{"onionSkinToolSwitch", [](Director& d, Viewer&) { showOnionSkins(d); },
               [](Director& d, Viewer&) { d.tools().activeTool = ToolId::Edit; }, Mode::Overlays},
        Change{"onionSkinRecolour",
               [](Director& d, Viewer&) {
                   showOnionSkins(d);
                   selectDisc(d, 14);
                   d.selection().selectedFrames = {10};
               },
               [](Director& d, Viewer&) { d.styles().setColor(QColor(250, 200, 20)); },
               Mode::EditBox},
        // The layers below and above the edited disc overlap its box.
        Change{"recolourBetweenLayers", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { d.styles().setColor(QColor(250, 200, 20)); },
               Mode::EditBox},
        Change{"moveBetweenLayers", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { d.figures().nudge(40, 30, false); }, Mode::EditBox},
        Change{"moveBetweenLayersWithOnionSkins",
               [](Director& d, Viewer&) { layDiscsOverDisc13AmidOnionSkins(d); },
               [](Director& d, Viewer&) { d.figures().nudge(-40, 30, false); }, Mode::EditBox},
        // An edit in another layer draws again the composite that layer lies in.
        Change{"editTheLayerAbove", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { editDiscOfLayer(d, 2); }, Mode::Whole},
        Change{"editTheLayerBelow", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { editDiscOfLayer(d, 0); }, Mode::Whole},
        Change{"editTheLayerAboveAmidOnionSkins",
               [](Director& d, Viewer&) { layDiscsOverDisc13AmidOnionSkins(d); },
               [](Director& d, Viewer&) { editDiscOfLayer(d, 2); }, Mode::Whole},
        Change{"editTheLayerBelowAmidOnionSkins",
               [](Director& d, Viewer&) { layDiscsOverDisc13AmidOnionSkins(d); },
               [](Director& d, Viewer&) { editDiscOfLayer(d, 0); }, Mode::Whole},
        // A switch of the current layer composes the others from their kept pictures.
        Change{"layerSwitchUp", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { d.layerCommands().switchToLayer(2); }, Mode::Whole},
        Change{"layerSwitchDown", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { d.layerCommands().switchToLayer(0); }, Mode::Whole},
        Change{"layerSwitchAmidOnionSkins",
               [](Director& d, Viewer&) { layDiscsOverDisc13AmidOnionSkins(d); },
               [](Director& d, Viewer&) { d.layerCommands().switchToLayer(2); }, Mode::Whole},
        // The layer edited while current is drawn again once it is not.
        Change{"editWhileCurrentThenSwitchBack",
               [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer& v) {
                   d.layerCommands().switchToLayer(2);
                   paintCanvas(v);
                   selectDisc(d, 2);
                   d.figures().nudge(-60, 20, false);
                   d.styles().setColor(QColor(20, 20, 120));
                   paintCanvas(v);
                   d.layerCommands().switchToLayer(1);
               },
               Mode::Whole},
        // The layers' pictures move with their places.
        Change{"deleteALayerThenSwitch", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer& v) {
                   d.layerCommands().deleteContentLayer(0);
                   paintCanvas(v);
                   d.layerCommands().switchToLayer(1);
               },
               Mode::Whole},
        Change{"hideALayer", [](Director& d, Viewer&) { layDiscsOverDisc13(d); },
               [](Director& d, Viewer&) { d.layerCommands().toggleLayerVisibility(2); },
               Mode::Whole},
        Change{"showALayer",
               [](Director& d, Viewer&) {
                   layDiscsOverDisc13(d);
                   d.layerCommands().toggleLayerVisibility(0);
               },
               [](Director& d, Viewer&) { d.layerCommands().toggleLayerVisibility(0); },
               Mode::Whole},
        Change{"skinDeformation",
               [](Director& d, Viewer&) {
                   Figure& disc = d.layers[1].frames[0].figures[3];
                   disc.segments.front().setSkinBones({{2, {0, 0}, {40, 0}}});
                   tellSceneFramesChanged();
                   selectDisc(d, 11);
               },
               [](Director& d, Viewer&) { d.styles().setColor(QColor(250, 200, 20)); },
               Mode::Whole},
        Change{"generativeEffects", [](Director& d, Viewer& v) { showParticles(d, v); },
               [](Director& d, Viewer&) { d.tools().activeTool = ToolId::Edit; }, Mode::Whole}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

} // namespace
