// Palettes as a user reaches them: the top bar's fill picker applies a
// built-in swatch, a new palette is made, filled, reordered and edited in the
// floating editor and survives a fresh load; an effect's glow colour follows
// the project colour it is linked to.
#include "FileDialogAnswer.h"
#include "FxPickerClicks.h"
#include "LargePalette.h"
#include "MainWindowFixture.h"
#include "MemoryCap.h"
#include "MenuAnswer.h"
#include "ModalAnswer.h"
#include "SwatchGridInput.h"
#include "TestEnvironment.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/LinkedColorScene.h"
#include "color/PalettePanelWidget.h"
#include "color/SwatchEditorPopup.h"
#include "color/SwatchGrid.h"
#include "color/SwatchIcon.h"
#include "core/Commands.h"
#include "core/ProjectPaletteService.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "fx/FxPaintButton.h"
#include "fx/FxService.h"
#include "fx/GlowFxWidget.h"
#include "panels/FxStacksPage.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "widgets/IconicTabBar.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QStringList swatchNames(const ColorPalette& palette) {
    QStringList names;
    for (const ColorSwatch& swatch : palette.swatches)
        names.append(swatch.name);
    return names;
}

// Opens "Edit color..." of a swatch and saves the editor with the paint and name.
void editInFloatingEditor(PalettePanelWidget* panel, SwatchGrid* grid, int index,
                          const QColor& colour, const QString& name) {
    {
        MenuAnswer answer(QStringLiteral("Edit color..."));
        rightClickSwatch(grid, index);
    }
    SwatchEditorPopup* editor = panel->swatchEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->colorEditor()->setGradient(GradientData::fromColor(colour));
    if (!name.isEmpty())
        editor->nameEdit()->setText(name);
    for (QPushButton* save : editor->findChildren<QPushButton*>())
        if (save->text() == QStringLiteral("Save"))
            save->click();
    EXPECT_FALSE(editor->isVisible());
}

} // namespace

class PalettePath : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const ColorPalette& palette : ColorPaletteStore::instance().userPalettes())
            keptPaletteIds.append(palette.id);
    }
    // The user's palettes outlive the window: a palette made again would be
    // named "Runner (2)".
    void TearDown() override {
        ColorPaletteStore& store = ColorPaletteStore::instance();
        for (const ColorPalette& palette : QList<ColorPalette>(store.userPalettes()))
            if (!keptPaletteIds.contains(palette.id)) {
                EXPECT_TRUE(store.deletePalette(palette.id));
            }
        MainWindowTest::TearDown();
    }

    QStringList keptPaletteIds;
};

TEST_F(PalettePath, AFillSwatchANewPaletteAndItsEditsReachTheStore) {
    ColorPaletteStore& store = ColorPaletteStore::instance();
    store.setActivePaletteId(QStringLiteral("builtin:essentials"));
    window->drawToolPressed();
    TopBar* bar = window->topBar();
    // The draw tool fills once its fill is switched on.
    bar->button(66)->click();
    ASSERT_TRUE(bar->button(68)->isEnabled());
    bar->button(68)->click();
    ColorPickerPopup* fill = bar->fillPopup();
    PalettePanelWidget* panel = fill->palettePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fill));
    SwatchGrid* builtIn = panel->swatchGrid(QStringLiteral("builtin:essentials"));
    ASSERT_NE(builtIn, nullptr);
    ASSERT_EQ(swatchToolTip(builtIn, 2), QStringLiteral("Red"));
    clickSwatch(builtIn, 2);
    ToolSettingsService& tools = Director::instance()->toolSettings();
    EXPECT_EQ(tools.currentToolFillPaint().paint.firstColor(), QColor(0xCC, 0x45, 0x34));

    // "New palette..." names it; the current colour and a blue go in.
    {
        ModalAnswer name([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                dialog->setTextValue(QStringLiteral("Runner"));
                dialog->accept();
            }
        });
        MenuAnswer answer(QStringLiteral("New palette..."));
        panel->openPaletteOptionsMenu();
    }
    const QString id = store.activePaletteId();
    ASSERT_EQ(store.findPalette(id)->name, QStringLiteral("Runner"));
    panel->addColorButton()->click();
    fill->setGradient(GradientData::fromColor(QColor(0x32, 0x64, 0xC8)));
    panel->addColorButton()->click();
    SwatchGrid* runner = panel->swatchGrid(id);
    ASSERT_NE(runner, nullptr);
    ASSERT_EQ(runner->count(), 2);
    const QStringList added = swatchNames(*store.findPalette(id));

    // The second swatch dragged onto the first.
    EXPECT_TRUE(dropSwatchPayload(runner, 0, panel->swatchDragPayload(1)));
    EXPECT_EQ(swatchNames(*store.findPalette(id)), (QStringList{added[1], added[0]}));

    editInFloatingEditor(panel, runner, 0, QColor(0x20, 0xB0, 0x40), QStringLiteral("Leaf"));
    const ColorSwatch& leaf = store.findPalette(id)->swatches.at(0);
    EXPECT_EQ(leaf.name, QStringLiteral("Leaf"));
    EXPECT_EQ(leaf.paint.firstColor(), QColor(0x20, 0xB0, 0x40));

    // A fresh load of the store finds the palette as it was left.
    store.initialize({[id] { return id; }, {}});
    ASSERT_NE(store.findPalette(id), nullptr);
    EXPECT_EQ(swatchNames(*store.findPalette(id)), (QStringList{QStringLiteral("Leaf"), added[0]}));
    EXPECT_EQ(store.findPalette(id)->swatches.at(1).paint.firstColor(), QColor(0xCC, 0x45, 0x34));
    EXPECT_EQ(store.activePaletteId(), id);

    // A right-click on the palette list opens the same menu.
    const qsizetype palettes = store.userPalettes().size();
    {
        MenuAnswer answer(QStringLiteral("Duplicate palette..."));
        emit panel->paletteCombo()->customContextMenuRequested(QPoint(4, 4));
    }
    EXPECT_EQ(store.userPalettes().size(), palettes + 1);

    // The picture of the window with the fill picker and its palettes.
    bar->button(68)->click();
    QImage shot = window->grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(fill->frameGeometry().topLeft()), fill->grab());
    }
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("palette-panel.png"))));
}

TEST_F(PalettePath, AFullPaletteShowsInTheStrokePickerAndAClickChoosesItsSwatch) {
    constexpr int cap = ColorPaletteStore::maxPaletteSwatches;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("full.vxpalette"));
    ASSERT_TRUE(writePaletteFile(file, {largePalette(QStringLiteral("Full"), cap)}));
    ColorPaletteStore& store = ColorPaletteStore::instance();
    store.setActivePaletteId(QStringLiteral("builtin:essentials"));
    window->drawToolPressed();
    TopBar* bar = window->topBar();
    bar->button(24)->click();
    ColorPickerPopup* picker = bar->strokePopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    PalettePanelWidget* panel = picker->palettePanel();
    ASSERT_NE(panel, nullptr);
    {
        const FileDialogAnswer answer(file);
        MenuAnswer menu(QStringLiteral("Import..."));
        panel->openPaletteOptionsMenu();
    }
    const QString id = store.userPalettes().last().id;
    ASSERT_EQ(store.findPalette(id)->swatches.size(), cap);
    QComboBox* list = panel->paletteCombo();
    const int row = list->findData(id);
    ASSERT_GE(row, 0);
    const qsizetype widgets = picker->findChildren<QWidget*>().size();
    // Showing it costs a few hundred kilobytes where a widget per swatch
    // took some 33 MiB. The check runs in a process of its own; this one
    // goes on after it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(runsAloneWithinMemory(16LL * 1024 * 1024, [&] {
        list->setCurrentIndex(row);
        QCoreApplication::processEvents();
        return panel->swatchGrid(id) && panel->swatchGrid(id)->count() == cap &&
               !picker->grab().isNull();
    }));

    list->setCurrentIndex(row);
    EXPECT_EQ(store.activePaletteId(), id);
    SwatchGrid* grid = panel->swatchGrid(id);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->count(), cap);
    EXPECT_EQ(picker->findChildren<QWidget*>().size(), widgets) << "no widget per swatch";
    clickSwatch(grid, 1000);
    EXPECT_GT(panel->paletteScrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Director::instance()->toolSettings().toolColorSlot(DrawSlot).color,
              QColor::fromRgb(0xff000000u | 1000u));
    EXPECT_EQ(grid->markedIndex(), 1000);
}

namespace {

// The user's palettes file as the test found it, put back when it ends: the
// stores below grow it to tens of megabytes, which the teardown's deletions
// one by one would write again and again.
class PaletteFileKept {
public:
    PaletteFileKept() {
        QFile file(ColorPaletteStore::userPalettesFilePath());
        m_existed = file.open(QIODevice::ReadOnly);
        m_bytes = file.readAll();
    }
    ~PaletteFileKept() {
        const QString path = ColorPaletteStore::userPalettesFilePath();
        QFile::remove(path);
        QFile file(path);
        if (m_existed && file.open(QIODevice::WriteOnly))
            file.write(m_bytes);
        file.close();
        ColorPaletteStore::instance().initialize({});
    }

private:
    bool m_existed = false;
    QByteArray m_bytes;
};

// The stroke picker's palette panel, shown.
PalettePanelWidget* strokePalettes(MainWindow& window) {
    window.drawToolPressed();
    TopBar* bar = window.topBar();
    bar->button(24)->click();
    ColorPickerPopup* picker = bar->strokePopup();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
    // The popup's focus events settle before an import holds the event loop.
    QTest::qWait(150);
    return picker->palettePanel();
}

// Imports the file through the panel's menu; the messages it showed.
QStringList importThroughPanel(PalettePanelWidget& panel, const QString& file) {
    ModalAnswer boxes([](QWidget* modal) { ModalAnswer::press(modal); });
    const FileDialogAnswer answer(file);
    MenuAnswer menu(QStringLiteral("Import..."));
    panel.openPaletteOptionsMenu();
    QTest::qWait(50);
    return boxes.messages;
}

QStringList userPaletteNames() {
    QStringList names;
    for (const ColorPalette& palette : ColorPaletteStore::instance().userPalettes())
        names.append(palette.name);
    return names;
}

} // namespace

// The store's file is written indented, several times the size of a small
// swatch's compact text: an import stops where the file as written still
// loads, and after a restart every palette is there, the user's own too.
TEST_F(PalettePath, AnImportUpToTheStoresCapIsAllThereAfterARestart) {
    const PaletteFileKept kept;
    ColorPaletteStore& store = ColorPaletteStore::instance();
    const QString mine = store.createPalette(QStringLiteral("Mine"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("terse.vxpalette"));
    ASSERT_TRUE(writeTersePaletteFile(file, ColorPaletteStore::maxUserPalettes,
                                      ColorPaletteStore::maxPaletteSwatches));
    PalettePanelWidget* panel = strokePalettes(*window);
    ASSERT_NE(panel, nullptr);
    const QStringList said = importThroughPanel(*panel, file);
    const QStringList before = userPaletteNames();
    ASSERT_GT(before.size(), 2);
    EXPECT_EQ(said, QStringList{QStringLiteral(
                        "Import palette: Your palettes may hold at most 512 palettes and 64 MiB "
                        "together: the import stopped there, after %1 of the file's palettes.")
                                    .arg(before.size() - 1)});

    store.initialize({});
    EXPECT_TRUE(store.loadProblem().isEmpty()) << store.loadProblem().toStdString();
    EXPECT_EQ(userPaletteNames(), before);
    EXPECT_NE(store.findPalette(mine), nullptr);
}

// A file whose list holds other things beside palettes: its palettes come in
// and the user is told how many entries were passed over.
TEST_F(PalettePath, AnImportSaysWhatItPassedOver) {
    const PaletteFileKept kept;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("mixed.vxpalette"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(R"({"palettes": [1, {"id": "m", "name": "Mixed"}, "x", {"name": "No id"}]})");
    }
    PalettePanelWidget* panel = strokePalettes(*window);
    ASSERT_NE(panel, nullptr);
    const QStringList before = userPaletteNames();
    const QStringList said = importThroughPanel(*panel, file);
    EXPECT_EQ(userPaletteNames(), before + QStringList{QStringLiteral("Mixed")});
    EXPECT_EQ(said, QStringList{QStringLiteral("Import palette: 3 entries of the file are not "
                                               "palettes and were passed over.")});
}

// A large palette file is read off the window's thread behind a progress
// dialog: the window answers meanwhile, Cancel adds nothing and says
// nothing, and a read left to finish adds the file's palettes.
TEST_F(PalettePath, APaletteFileIsReadBehindProgressThatCancels) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("padded.vxpalette"));
    ASSERT_TRUE(writeTersePaletteFile(file, 2, 8, 200LL * 1024 * 1024));
    PalettePanelWidget* panel = strokePalettes(*window);
    ASSERT_NE(panel, nullptr);
    int ticksWhileReading = 0;
    bool cancel = true;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(top)) {
                ++ticksWhileReading;
                if (auto* button = progress->findChild<QPushButton*>(); button && cancel)
                    button->click();
            }
    });
    tick.start();
    const QStringList before = userPaletteNames();
    const auto import = [&] {
        ModalAnswer boxes([](QWidget* modal) { ModalAnswer::press(modal); });
        const FileDialogAnswer answer(file);
        MenuAnswer menu(QStringLiteral("Import..."));
        panel->openPaletteOptionsMenu();
        QTest::qWait(50);
        return boxes.messages;
    };
    EXPECT_TRUE(import().isEmpty()) << "a cancel says nothing";
    EXPECT_GT(ticksWhileReading, 0) << "the window answered while the file was read";
    EXPECT_EQ(userPaletteNames(), before);

    cancel = false;
    ticksWhileReading = 0;
    EXPECT_TRUE(import().isEmpty());
    EXPECT_GT(ticksWhileReading, 0);
    EXPECT_EQ(userPaletteNames(), before + QStringList({"T0", "T1"}));
}

// A second running copy on the same home saves its palettes too: this
// window's next save keeps what that copy added, and what this window
// deleted stays deleted.
TEST_F(PalettePath, ASecondRunningCopysPalettesOutliveThisWindowsSave) {
    ColorPaletteStore& store = ColorPaletteStore::instance();
    PalettePanelWidget* panel = strokePalettes(*window);
    ASSERT_NE(panel, nullptr);
    const auto newPalette = [&](const QString& name) {
        ModalAnswer named([&name](QWidget* modal) {
            if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                dialog->setTextValue(name);
                dialog->accept();
            }
        });
        MenuAnswer answer(QStringLiteral("New palette..."));
        panel->openPaletteOptionsMenu();
        return store.activePaletteId();
    };
    const QString mine = newPalette(QStringLiteral("Mine"));
    const QString gone = newPalette(QStringLiteral("Gone"));

    // The other copy, which read the file as it is now (as this window read
    // it back after its last save), adds a palette.
    QList<ColorPalette> theirs = store.userPalettes();
    ASSERT_EQ(theirs.size(), 2);
    ColorPalette added = largePalette(QStringLiteral("Theirs"), 3);
    added.id = QStringLiteral("their-palette");
    theirs.append(added);
    ASSERT_TRUE(writePaletteFile(ColorPaletteStore::userPalettesFilePath(), theirs));

    // This window deletes a palette: a save.
    panel->paletteCombo()->setCurrentIndex(panel->paletteCombo()->findData(gone));
    ASSERT_EQ(store.activePaletteId(), gone);
    {
        ModalAnswer yes([](QWidget* modal) { ModalAnswer::press(modal); });
        MenuAnswer answer(QStringLiteral("Delete palette..."));
        panel->openPaletteOptionsMenu();
    }
    ASSERT_EQ(store.findPalette(gone), nullptr);
    EXPECT_NE(store.findPalette(QStringLiteral("their-palette")), nullptr)
        << "the window shows the other copy's palette at once";
    EXPECT_GE(panel->paletteCombo()->findData(QStringLiteral("their-palette")), 0);

    store.initialize({});
    EXPECT_NE(store.findPalette(mine), nullptr);
    EXPECT_EQ(store.findPalette(gone), nullptr);
    ASSERT_NE(store.findPalette(QStringLiteral("their-palette")), nullptr);
    EXPECT_EQ(store.findPalette(QStringLiteral("their-palette"))->swatches.size(), 3);
}

TEST_F(PalettePath, TheGlowFollowsTheProjectColourItIsLinkedTo) {
    Director* hub = Director::instance();
    window->toggleFxPreview(true);
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    const int figureId = hub->effects().firstSelectedFigureId();
    ASSERT_GE(figureId, 0);
    auto* properties = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    properties->tabBar->setCurrentIndex(Properties::FxPage);
    FxStacksPage* stacks = properties->fxStacks();
    chooseInPicker(window.get(), stacks->figurePicker(), FigureFx::Glow);
    auto* glow = stacks->figureStack()->findChild<GlowFxWidget*>();
    ASSERT_NE(glow, nullptr);
    auto* colour = glow->findChild<FxPaintButton*>();
    ASSERT_NE(colour, nullptr);
    colour->button()->click();
    ColorPickerPopup* picker = colour->popup();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->palettePanel(), nullptr);

    // A new project colour from the picker: the glow links to it.
    picker->setGradient(GradientData::fromColor(QColor(250, 200, 40)));
    picker->palettePanel()->addLinkedColorButton()->click();
    ProjectPaletteService& palette = Director::instance()->palette();
    ASSERT_EQ(palette.projectPalette().swatches.size(), 1);
    const QString swatch = palette.projectPalette().swatches.front().id;
    const auto glowNow = [&] { return hub->effects().figureFxStackAtPlayhead(figureId).front(); };
    EXPECT_EQ(glowNow().glowLink.swatchId, swatch);
    // The card's button shows the linked swatch, badge and all, at once.
    EXPECT_EQ(colour->link().swatchId, swatch);
    const QSize iconSize = colour->button()->iconSize();
    EXPECT_EQ(colour->button()->icon().pixmap(iconSize).toImage(),
              makeSwatchIcon(iconSize, GradientData::fromColor(QColor(250, 200, 40)), true)
                  .pixmap(iconSize)
                  .toImage());
    paintCanvas(*window->viewer());
    const QImage yellow = readCanvas(*window->viewer());

    // Editing the swatch recolours the glow.
    PalettePanelWidget* panel = picker->palettePanel();
    SwatchGrid* linked = panel->swatchGrid(QStringLiteral("project"));
    ASSERT_EQ(linked->count(), 1);
    editInFloatingEditor(panel, linked, 0, QColor(40, 90, 250), QString());
    EXPECT_EQ(LinkedColorScene::resolvedFigureFxSlotPaint(glowNow(), LinkedColorScene::GlowSlot)
                  .firstColor(),
              QColor(40, 90, 250));
    paintCanvas(*window->viewer());
    const QImage blue = readCanvas(*window->viewer());
    EXPECT_NE(yellow, blue) << "the glow drawn follows the swatch";
    // Deleting the swatch leaves the glow as it looks, linked no more.
    ASSERT_TRUE(palette.removeProjectSwatch(swatch));
    EXPECT_FALSE(glowNow().glowLink.linked);
    EXPECT_EQ(glowNow().glowColor, QColor(40, 90, 250));
    picker->closePopup();
    // The canvas with the glow in the swatch's colour, for a person to see.
    blue.save(QDir(pictureFolder()).filePath(QStringLiteral("palette-glow.png")));
}
