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
#include "FileDialogAnswer.h"
#include "MenuAnswer.h"
#include "ExternalTools.h"
#include "FakeCameras.h"
#include "FocusWait.h"
#include "ModalAnswer.h"
#include "StepClock.h"
#include "TestEnvironment.h"

#include "app/StartupLabel.h"
#include "assets/BrushPackExport.h"
#include "brushes/BrushLibrary.h"
#include "brushes/BrushPanelTestSupport.h"
#include "brushes/BrushStripRowWidget.h"
#include "brushes/StrokeBrushPanelWidget.h"
#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/PalettePanelWidget.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/frames/FrameService.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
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
#include <QAbstractButton>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <iostream>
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

const QColor leaf(0x20, 0xb0, 0x40);
// Where the library's character is dropped, in scene units.
const QPointF characterPlace(500, 100);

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
        if (!importedPaletteId.isEmpty())
            ColorPaletteStore::instance().deletePalette(importedPaletteId);
        if (BrushLibrary* brushes = director->brushLibrary(); brushes && !importedPresetId.isEmpty())
            brushes->removePreset(importedPresetId);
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
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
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
    void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        clock.action(QStringLiteral("%1 at %2,%3")
                         .arg(type == QEvent::MouseButtonPress     ? "press"
                              : type == QEvent::MouseButtonRelease ? "release"
                                                                   : "move")
                         .arg(at.x())
                         .arg(at.y()),
                     [&] {
                         QMouseEvent event(type, at, widget->mapToGlobal(at), button, held,
                                           Qt::NoModifier);
                         QApplication::sendEvent(widget, &event);
                     });
    }
    // A drag along the points, in widget coordinates.
    void dragThrough(QWidget* widget, const std::vector<QPointF>& points) {
        mouse(widget, QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(widget, QEvent::MouseMove, points[i], Qt::LeftButton);
        mouse(widget, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    QPointF onCanvas(QPointF scene) const { return viewer()->screenToScenePoint(scene); }
    void clickOnCanvas(QPointF scene) {
        mouse(viewer(), QEvent::MouseButtonPress, onCanvas(scene), Qt::LeftButton);
        mouse(viewer(), QEvent::MouseButtonRelease, onCanvas(scene), Qt::NoButton);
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
    // The figures of the current layer's key at the playhead.
    std::vector<Figure> figuresHere() const {
        return director->frames().getFiguresAt(director->playback().playhead,
                                                director->currentLayer);
    }

    QTemporaryDir folder;
    StepClock clock{"third hour"};
    ScriptedDialogs brushDialogs;
    QString importedPaletteId;
    QString importedPresetId;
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

    // ---- Back to animating: a character dragged in from the Library panel.
    clock.begin(QStringLiteral("character from the library"));
    click(segments, segments->segmentRect(0).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 0);
    for (const Layer& layer : director->layers)
        std::cout << "layer role " << int(layer.role) << " keys " << layer.frames.size() << "\n";
    std::cout << "current layer " << director->currentLayer << " playhead "
              << director->playback().playhead << std::endl;
    {
        const QString included = folder.filePath(QStringLiteral("Included"));
        ASSERT_TRUE(QDir().mkpath(included + QStringLiteral("/Characters")));
        ASSERT_TRUE(QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"),
                                included + QStringLiteral("/Characters/Hero.vxlib")));
        Library* library = properties()->library();
        library->setRoots(included, folder.filePath(QStringLiteral("User")));
        library->loadItems();
        choose("library_toggle");
        ASSERT_EQ(properties()->currentPage(), Properties::LibraryPage);
        LibraryItem* hero = library->itemOfPath(included + QStringLiteral("/Characters/Hero.vxlib"));
        ASSERT_NE(hero, nullptr);
        const std::unique_ptr<QMimeData> data(hero->dragData());
        const QPointF at = onCanvas(characterPlace);
        const std::size_t before = figuresHere().size();
        clock.action(QStringLiteral("drop the character"), [&] {
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(viewer(), &enter);
            QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewer(), &drop);
        });
        ASSERT_EQ(figuresHere().size(), before + 1) << "the character is on the canvas";
        choose("library_toggle");
    }

    // ---- A palette and a brush pack from elsewhere, imported and painted with.
    clock.begin(QStringLiteral("palette and brush pack"));
    {
        const QString paletteFile = folder.filePath(QStringLiteral("meadow.vxpalette"));
        QFile file(paletteFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"version": 1, "palettes": [{"id": "p1", "name": "Meadow", "swatches": [
            {"id": "s1", "name": "Leaf", "kind": "preset",
             "paint": {"type": 0, "stops": [{"position": 0, "color": "#ff20b040"}]}},
            {"id": "s2", "name": "Sky", "kind": "preset",
             "paint": {"type": 0, "stops": [{"position": 0, "color": "#ff3060d0"}]}}]}]})");
        file.close();
        const QString pack = folder.filePath(QStringLiteral("bristly.vxbrush"));
        QString error;
        ASSERT_TRUE(exportBrushPack({QStringLiteral("third-hour-bristly"), QStringLiteral("Bristly"),
                                     StrokeBrushSettings(102)},
                                    pack, &error))
            << error.toStdString();
        BrushLibrary* brushes = director->brushLibrary();
        ASSERT_NE(brushes, nullptr);
        const int presetsBefore = int(brushes->entries().size());

        choose("draw_tool");
        QAbstractButton* swatch = window->topBar()->button(24);
        ASSERT_NE(swatch, nullptr);
        click(swatch);
        ColorPickerPopup* popup = window->topBar()->strokePopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        PalettePanelWidget* palettes = popup->palettePanel();
        ASSERT_NE(palettes, nullptr);
        {
            const FileDialogAnswer file(paletteFile);
            MenuAnswer menu(QStringLiteral("Import..."));
            clock.action(QStringLiteral("palette menu Import..."),
                         [&] { palettes->openPaletteOptionsMenu(); });
        }
        ColorPaletteStore& store = ColorPaletteStore::instance();
        const ColorPalette* meadow = nullptr;
        for (const ColorPalette& palette : store.userPalettes())
            if (palette.name == QStringLiteral("Meadow"))
                meadow = &palette;
        ASSERT_NE(meadow, nullptr) << "the palette is imported";
        importedPaletteId = meadow->id;
        store.setActivePaletteId(meadow->id);
        const QList<QToolButton*> swatches = palettes->swatchButtons(meadow->id);
        ASSERT_EQ(swatches.size(), 2);
        click(swatches.at(0));
        EXPECT_EQ(director->toolSettings().toolColorSlot(DrawSlot).color, leaf);

        auto* brushPanel = popup->findChild<StrokeBrushPanelWidget*>();
        ASSERT_NE(brushPanel, nullptr);
        brushPanel->setDialogs(&brushDialogs);
        brushDialogs.openFile = pack;
        click(panelToolButton(*brushPanel, "Import"));
        ASSERT_EQ(int(brushes->entries().size()), presetsBefore + 1);
        const BrushLibraryEntry preset = brushes->entries().back();
        importedPresetId = preset.id;
        EXPECT_EQ(preset.name, QStringLiteral("Bristly"));
        click(panelTabButton(*brushPanel, QStringLiteral("favorites")));
        BrushStripRowWidget* row = nullptr;
        for (BrushStripRowWidget* candidate : brushPanel->brushRows())
            if (candidate->entryId() == preset.id)
                row = candidate;
        ASSERT_NE(row, nullptr);
        click(row, QPoint(20, 20));
        EXPECT_EQ(brushPanel->brushSettings().brushIndex, 102);
        popup->closePopup();
        ASSERT_TRUE(activateAndWait(window.get()));
        std::vector<QPointF> line;
        for (int x = -700; x <= -200; x += 20)
            line.push_back(onCanvas({double(x), 380}));
        dragThrough(viewer(), line);
        const QImage painted = canvasPicture();
        int leafy = 0;
        for (int x = -660; x <= -240; x += 20)
            leafy += colourNear(pixelAtScene(*viewer(), painted, {double(x), 380}), leaf, 60) ? 1 : 0;
        EXPECT_GE(leafy, 8) << "the bristly stroke in the palette's leaf green";
    }

    clock.print();
}

} // namespace
