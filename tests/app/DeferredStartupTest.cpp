#include "FocusWait.h"
#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "app/ModalDialogs.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "color/ColorEditWidgets.h"
#include "color/ColorPickerPopup.h"
#include "color/StrokeBrushPanelWidget.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"
#include "panels/TopBar.h"
#include "render/EffectTargets.h"
#include "render/FrameExport.h"
#include "render/OpenGLProbe.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DeferredStartup, CanvasHasOpenGL32UnderMesa) {
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QString reason;
    EXPECT_TRUE(checkOpenGLSupport(window.viewer(), &reason)) << reason.toStdString();
}

TEST(DeferredStartup, SkipsStartupFlowWhenAlreadyQuitting) {
    int dialogs = 0;
    setModalDialogAnswerer([&dialogs](QDialog&) { return ++dialogs, 0; });
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    setApplicationQuitting(true);
    window.runDeferredStartup();
    EXPECT_FALSE(window.startupFlowRan());

    setApplicationQuitting(false);
    window.runDeferredStartup();
    EXPECT_TRUE(window.startupFlowRan());
    EXPECT_EQ(dialogs, 1) << "the start-up dialog";
    setModalDialogAnswerer(nullptr);
}

// At rest an empty scene holds only the canvas it paints: the figure, group,
// layer and onion targets wait for a scene that draws with them, and the
// first thumbnail's targets, made at its size, go after an idle while.
TEST(DeferredStartup, AnEmptySceneAtRestHoldsOnlyWhatItPaints) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    setModalDialogAnswerer([](QDialog&) { return 0; });
    InstalledRender installed;
    const CanvasRenderer& renderer = installed.render.renderer;
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.runDeferredStartup();
    Viewer* viewer = window.viewer();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hub->thumbnails.count(0) && !hub->thumbnails.at(0).isNull(); }, 10000));
    EXPECT_EQ(hub->thumbnails.at(0).size(), QSize(128, 72));
    if (renderer.exportTargets.exportSceneFbo) {
        EXPECT_EQ(renderer.exportTargets.exportSceneFbo->size(), QSize(128, 72))
            << "the thumbnail's own size";
    }
    viewer->repaint();
    for (auto* target : {viewer->renderer.canvasTargets.mainFbo.get(),
                         viewer->renderer.canvasTargets.groupFbo.get(),
                         viewer->renderer.canvasTargets.layerCompositeFbo.get(),
                         viewer->renderer.canvasTargets.onionFbo.get(),
                         viewer->renderer.figureFx.effectTarget(ChainA),
                         viewer->renderer.exportTargets.exportSceneFbo.get(),
                         viewer->renderer.exportTargets.exportFigureFbo.get(),
                         renderer.exportTargets.exportFigureFbo.get()})
        EXPECT_FALSE(target);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !renderer.exportTargets.exportSceneFbo; },
                                FrameExport::offscreenTargetIdleMs * 3));

    // A second layer is drawn through the onion composites; their scratch
    // goes after an idle while and the finished composite stays.
    // Qt may put a repaint off while the window's last frame is still being
    // flushed, so the test waits for the paint instead of forcing it.
    hub->layers.push_back(hub->layers.front());
    viewer->update();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return viewer->renderer.canvasTargets.onionFbo &&
                   viewer->renderer.canvasTargets.onionFbo->isValid();
        },
        5000));
    EXPECT_TRUE(viewer->renderer.canvasTargets.onionScratchFbo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer->renderer.canvasTargets.onionScratchFbo; },
                                FrameExport::offscreenTargetIdleMs * 3));
    EXPECT_FALSE(viewer->renderer.canvasTargets.onionScratchMsaaFbo);
    EXPECT_TRUE(viewer->renderer.canvasTargets.onionFbo);
    hub->layers.pop_back();
    setModalDialogAnswerer(nullptr);
}

// Counts the resizes a widget gets.
struct ResizeCounter : QObject {
    int resizes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            ++resizes;
        return false;
    }
};

// Every resize of the canvas remakes its multisampled buffers: the window's
// first show sizes it once, title bar included.
TEST(DeferredStartup, TheCanvasIsSizedOnceWhenTheWindowFirstShows) {
    setModalDialogAnswerer([](QDialog&) { return 0; });
    MainWindow window;
    ResizeCounter counter;
    window.viewer()->installEventFilter(&counter);
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_TRUE(window.titleBarInstalled());
    EXPECT_EQ(counter.resizes, 1);
    setModalDialogAnswerer(nullptr);
}

// The colour pickers build their brush list when one that shows it first
// opens; one opened right after start lists every brush, and the pickers
// that never show it never build it.
TEST(DeferredStartup, ABrushListOpenedRightAfterStartIsComplete) {
    setModalDialogAnswerer([](QDialog&) { return 0; });
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TopBar* bar = window.topBar();
    EXPECT_EQ(bar->strokePopup()->findChild<StrokeBrushPanelWidget*>(), nullptr);
    EXPECT_EQ(bar->fillPopup()->findChild<StrokeBrushPanelWidget*>(), nullptr);

    ASSERT_TRUE(activateAndWait(&window));
    window.drawToolPressed();
    QAbstractButton* swatch = bar->button(24);
    ASSERT_TRUE(swatch && swatch->isVisible());
    QTest::mouseClick(swatch, Qt::LeftButton);
    ColorPickerPopup* popup = bar->strokePopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    auto* shown = popup->findChild<StrokeBrushPanelWidget*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_GE(popup->width(), shown->preferredWidth()) << "the popup fits the list it built";
    // Built at once for the same brush, so both show its category whatever
    // tab an earlier test left chosen.
    StrokeBrushPanelWidget eager;
    eager.setBrushSettings(shown->brushSettings());
    EXPECT_FALSE(shown->brushRows().isEmpty());
    EXPECT_EQ(shown->brushRows().size(), eager.brushRows().size());
    EXPECT_EQ(shown->brushSettings().brushIndex,
              Director::instance()->toolSettings().activeToolColorSlot().brush.brushIndex)
        << "the settings given before the list existed";
    popup->closePopup();
    EXPECT_EQ(bar->fillPopup()->findChild<StrokeBrushPanelWidget*>(), nullptr);
    setModalDialogAnswerer(nullptr);
}

// The colour pickers make their rows when first opened: none has any after
// start, and one opened from its swatch shows its stop's colour in full.
TEST(DeferredStartup, AColourPickerOpenedFromItsSwatchIsComplete) {
    setModalDialogAnswerer([](QDialog&) { return 0; });
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (ColorPickerPopup* picker : window.findChildren<ColorPickerPopup*>()) {
        if (!picker->isEmbedded()) {
            EXPECT_EQ(picker->findChild<SaturationValuePicker*>(), nullptr);
        }
    }

    ASSERT_TRUE(activateAndWait(&window));
    window.drawToolPressed();
    TopBar* bar = window.topBar();
    ColorPickerPopup* popup = bar->strokePopup();
    QAbstractButton* swatch = bar->button(24);
    ASSERT_TRUE(swatch && swatch->isVisible());
    QTest::mouseClick(swatch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The swatch loads the stroke's paint as it opens the picker.
    const QColor colour =
        popup->gradient().stops.empty() ? QColor(Qt::black) : popup->gradient().stops.front().color;
    const QWidget* controls[] = {popup->saturationValuePicker(), popup->hueSlider(),
                                 popup->alphaSlider(), popup->hexField()};
    for (const QWidget* control : controls)
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
    const QColor hsv = colour.toHsv();
    EXPECT_EQ(popup->saturationValuePicker()->value, hsv.value());
    EXPECT_EQ(popup->alphaSlider()->value(), colour.alpha());
    EXPECT_GE(popup->width(), popup->saturationValuePicker()->width());
    popup->closePopup();
    setModalDialogAnswerer(nullptr);
}

// Qt initialises and paints the canvas while its window is being shown, before
// anyone can see it; the canvas makes its targets and programs on the first
// paint of the shown window instead, and a stroke drawn right after start
// shows on it in full.
TEST(DeferredStartup, TheCanvasBuildsItsProgramsWhenItsWindowShows) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    setModalDialogAnswerer([](QDialog&) { return 0; });
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    Viewer* viewer = window.viewer();
    ASSERT_NE(viewer->context(), nullptr) << "initialised inside show()";
    EXPECT_FALSE(viewer->renderer.textureCompositeProgram);
    EXPECT_FALSE(viewer->renderer.stampProgram);
    EXPECT_FALSE(viewer->renderer.inkProgram);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return viewer->renderer.textureCompositeProgram != nullptr; }, 5000))
        << "the shown window paints the canvas";
    EXPECT_TRUE(viewer->renderer.stampProgram && viewer->renderer.inkProgram);

    ASSERT_TRUE(activateAndWait(&window));
    window.takeFocus();
    QTest::keyClick(&window, Qt::Key_B);
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
    const auto mouse = [viewer](QEvent::Type type, QPointF scenePoint, Qt::MouseButtons held) {
        const QPointF at = viewer->screenToScenePoint(scenePoint);
        QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &event);
    };
    mouse(QEvent::MouseButtonPress, QPointF(-300, 0), Qt::LeftButton);
    for (int x = -280; x <= 300; x += 20)
        mouse(QEvent::MouseMove, QPointF(x, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(300, 0), Qt::NoButton);
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key && key->figures.size() == 1u);

    const QImage canvas = paintSettled(*viewer);
    // The window's picture holds the canvas as the canvas itself read it.
    QImage shot = window.grab().toImage();
    QPainter(&shot).drawImage(QRect(viewer->mapTo(&window, QPoint()), viewer->size()), canvas);
    shot.save(QDir(pictureFolder()).filePath(QStringLiteral("deferred-startup-first-stroke.png")));
    const QColor stroke(pixelAtScene(*viewer, canvas, QPointF(0, 0)));
    const QColor page(pixelAtScene(*viewer, canvas, QPointF(0, 200)));
    EXPECT_GT(std::abs(qGray(stroke.rgb()) - qGray(page.rgb())), 80)
        << stroke.name().toStdString() << " on " << page.name().toStdString();
    setModalDialogAnswerer(nullptr);
}

TEST(DeferredStartup, ViewerWithoutContextReportsWhy) {
    Viewer viewer; // never shown: no context yet
    QString reason;
    EXPECT_FALSE(checkOpenGLSupport(&viewer, &reason));
    EXPECT_EQ(reason, QStringLiteral("No OpenGL context is available."));
}

} // namespace
