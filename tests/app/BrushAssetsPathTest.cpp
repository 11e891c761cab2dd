// A stamp brush travels as the user moves it: exported from the brush panel
// as a pack, taken back in from it, drawn with, saved inside the project and
// painted from the project's own copy once this machine's stores are empty.
// A Photoshop brush file comes in through the same Import.
#include "MainWindowFixture.h"

#include "AbrTestFile.h"
#include "CanvasMouse.h"
#include "TestEnvironment.h"

#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "color/BrushPanelTestSupport.h"
#include "color/BrushStripRowWidget.h"
#include "color/ColorPickerPopup.h"
#include "color/StrokeBrushPanelWidget.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "model/Figure.h"
#include "panels/TopBar.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>

namespace {

// Drives the brush panel inside the real main window, with scripted dialogs answering its file and
// text prompts. SetUp notes which stamps and presets the stores already hold, a test adds its own,
// and TearDown removes whatever was not noted. openBrushPanel has to succeed before
// drawWithPreset, which closes the popup that openBrushPanel stored.
class BrushAssetsPath : public MainWindowTest {
protected:
    // The base runs first, then the ids are read before the test body can import anything. Ids are
    // kept rather than brush indexes because a stamp that is deleted and imported again is
    // recognised by its id.
    void SetUp() override {
        MainWindowTest::SetUp();
        Director* hub = Director::instance();
        for (const UserStamp& stamp : hub->userStamps.stamps)
            keptStampIds.append(stamp.id);
        // Without a library the list stays empty, and TearDown makes the same check before it
        // touches any preset.
        if (const BrushLibrary* library = hub->toolSettings().brushLibrary())
            for (const BrushLibraryEntry& entry : library->entries())
                keptPresetIds.append(entry.id);
    }
    // The user's stamps and presets outlive the window: what a test imported
    // would be in the next test's stores.
    void TearDown() override {
        Director* hub = Director::instance();
        UserStampStore& stamps = hub->userStamps;
        // Walks a copy of the list, because deleteUserStamp takes entries out of the one in the
        // store.
        for (const UserStamp& stamp : QList<UserStamp>(stamps.stamps))
            if (!keptStampIds.contains(stamp.id)) {
                EXPECT_TRUE(stamps.deleteUserStamp(stamp.brushIndex, nullptr));
            }
        EXPECT_TRUE(stamps.saveUserStamps());
        if (BrushLibrary* library = hub->toolSettings().brushLibrary()) {
            // A copy here too, since removePreset changes the library's own entries during the
            // walk.
            for (const BrushLibraryEntry& entry : QList<BrushLibraryEntry>(library->entries()))
                if (!keptPresetIds.contains(entry.id))
                    library->removePreset(entry.id);
            EXPECT_TRUE(library->save());
        }
        // The base goes last, so the stores are put back while the rest of the fixture is still
        // set up.
        MainWindowTest::TearDown();
    }

    // Returns null when the top bar has no such button, the popup is not exposed in time or it
    // holds no panel; callers assert on that. The scripted dialogs are handed over here, before a
    // test can press a button that would open a real one.
    StrokeBrushPanelWidget* openBrushPanel() {
        window->drawToolPressed();
        QAbstractButton* swatch = window->topBar()->button(24);
        if (!swatch)
            return nullptr;
        QTest::mouseClick(swatch, Qt::LeftButton);
        popup = window->topBar()->strokePopup();
        if (!QTest::qWaitForWindowExposed(popup))
            return nullptr;
        auto* panel = popup->findChild<StrokeBrushPanelWidget*>();
        if (panel)
            panel->setDialogs(&dialogs);
        return panel;
    }
    // A preset and the stamp it uses share one brush index, so both ids must match. Left out,
    // entryId matches only a row that has no entry id, which is how the stamp's own row is told
    // from a preset's.
    static BrushStripRowWidget* row(const StrokeBrushPanelWidget& panel, int brushId,
                                    const QString& entryId = QString()) {
        for (BrushStripRowWidget* candidate : panel.brushRows())
            if (candidate->brushId() == brushId && candidate->entryId() == entryId)
                return candidate;
        return nullptr;
    }
    // Every brush index the current key's figures and strokes draw with.
    QList<int> drawnBrushes() {
        Director* hub = Director::instance();
        QList<int> indices;
        // Without a key on the current layer the result is an empty list, so a caller's check
        // fails instead of reading through null.
        const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
        if (!key)
            return indices;
        for (const Figure& figure : key->figures) {
            // The figure's own brush is listed as well as those of its strokes. Duplicates stay
            // in, since callers only look for an index among them.
            indices.append(figure.brush->brushIndex);
            for (const Segment& segment : figure.segments)
                for (const DrawingStroke& stroke : segment.drawingStrokes)
                    indices.append(stroke.brush->brushIndex);
        }
        return indices;
    }

    // Chooses the preset from the favourites, closes the picker and draws a
    // line across the canvas with it; false when a step could not be taken.
    bool drawWithPreset(StrokeBrushPanelWidget& panel, int brushIndex, const QString& presetId) {
        panelTabButton(panel, QStringLiteral("favorites"))->click();
        BrushStripRowWidget* presetRow = row(panel, brushIndex, presetId);
        if (!presetRow)
            return false;
        QTest::mouseClick(presetRow, Qt::LeftButton, {}, QPoint(20, 20));
        // The picker is closed and the main window made active before the drag, so that the mouse
        // events go to the canvas and not to an open popup.
        popup->closePopup();
        if (!activateAndWait(window.get()))
            return false;
        window->drawToolPressed();
        std::vector<QPointF> line;
        // Forty-one points, from -300 to 300 in steps of 15, all at height 0, where inkedAlongLine
        // takes its samples.
        for (int x = -300; x <= 300; x += 15)
            line.emplace_back(x, 0);
        dragCanvasThrough(*window->viewer(), line);
        return true;
    }
    // How many of thirteen points along the line differ from the paper.
    static int inkedAlongLine(const Viewer& viewer, const QImage& canvas) {
        // The paper colour is read from the same picture, 300 units off the line, so the
        // comparison does not depend on a fixed background colour.
        const QRgb paper = pixelAtScene(viewer, canvas, {0, 300});
        int inked = 0;
        // The samples run from -240 to 240 in steps of 40 and so stay 60 units inside both ends of
        // the drawn line.
        for (int x = -240; x <= 240; x += 40)
            inked +=
                colourNear(pixelAtScene(viewer, canvas, {double(x), 0}), QColor(paper), 30) ? 0 : 1;
        return inked;
    }

    // Holds the answers for the panel's prompts. A test sets them before it clicks, because the
    // click runs straight through the dialog.
    ScriptedDialogs dialogs;
    // Null until openBrushPanel has found the popup.
    ColorPickerPopup* popup = nullptr;
    // Takes the pictures, packs and projects a test writes, and is deleted along with the fixture.
    QTemporaryDir folder;
    QStringList keptStampIds;
    QStringList keptPresetIds;
};

TEST_F(BrushAssetsPath, AStampCarriedInAPackAndAProjectPaintsWhereItsStoreIsGone) {
    Director* hub = Director::instance();
    UserStampStore& stamps = hub->userStamps;
    BrushLibrary* library = hub->toolSettings().brushLibrary();
    ASSERT_NE(library, nullptr);
    // Presets are counted against this number, whereas the stamp checks below expect exactly one
    // and so rely on a store that starts empty.
    const int presetsBefore = int(library->entries().size());

    // A star-shaped blot on white becomes the user's stamp.
    QImage blot(48, 48, QImage::Format_RGB32);
    blot.fill(Qt::white);
    // Two bars, each covering pixels 19 to 29, cross at the middle. Pixel (24, 24) is therefore
    // black and (2, 2) white, the two places where the reopened tip is probed at the end.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (std::abs(x - 24) < 6 || std::abs(y - 24) < 6)
                blot.setPixel(x, y, qRgb(0, 0, 0));
    const QString blotFile = folder.filePath("cross.png");
    ASSERT_TRUE(blot.save(blotFile));

    StrokeBrushPanelWidget* panel = openBrushPanel();
    ASSERT_NE(panel, nullptr);
    // The image stamp button takes its answer from openFiles, the list, while Import further down
    // reads the single openFile.
    dialogs.openFiles = {blotFile};
    dialogs.enteredText = QStringLiteral("Cross");
    panelToolButton(*panel, "Image stamp")->click();
    ASSERT_EQ(stamps.stamps.size(), 1);
    // A copy, because the store's own entry disappears when the stamp is deleted below.
    const UserStamp original = stamps.stamps.front();
    ASSERT_EQ(panel->brushSettings().brushIndex, original.brushIndex);

    // Export it, then delete it from the panel.
    const QString pack = folder.filePath("cross.vxbrush");
    dialogs.saveFile = pack;
    panelToolButton(*panel, "Export")->click();
    ASSERT_TRUE(QFileInfo::exists(pack))
        << (dialogs.last("warning") ? dialogs.last("warning")->text.toStdString() : std::string());
    dialogs.menuChoice = QStringLiteral("Delete custom stamp…");
    BrushStripRowWidget* stampRow = row(*panel, original.brushIndex);
    ASSERT_NE(stampRow, nullptr);
    // Calls the row's menu handler directly; menuChoice then picks the entry by its full text,
    // ellipsis included.
    stampRow->onContextMenuRequested(stampRow, QPoint());
    ASSERT_TRUE(stamps.stamps.isEmpty());
    ASSERT_FALSE(isUserStampBrush(original.brushIndex));

    // Imported twice: the stamp comes back once, the preset twice.
    dialogs.openFile = pack;
    panelToolButton(*panel, "Import")->click();
    panelToolButton(*panel, "Import")->click();
    ASSERT_EQ(stamps.stamps.size(), 1);
    // Read from the store again: the id has to survive the trip through the pack, but the brush
    // index used from here on is the one the stamp has now.
    const UserStamp back = stamps.stamps.front();
    EXPECT_EQ(back.id, original.id);
    EXPECT_EQ(back.name, QStringLiteral("Cross"));
    ASSERT_EQ(int(library->entries().size()), presetsBefore + 2);
    // The last entry is the preset that the second import added.
    const BrushLibraryEntry preset = library->entries().back();
    EXPECT_EQ(preset.settings.brushIndex, back.brushIndex);

    // The imported preset, chosen from the favourites, draws the stroke.
    ASSERT_TRUE(drawWithPreset(*panel, back.brushIndex, preset.id));
    ASSERT_TRUE(drawnBrushes().contains(back.brushIndex));

    const QString project = folder.filePath("crosses.vxproj");
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, project, false));

    // Another machine, as far as the stores go: no stamp, no preset.
    const QList<BrushLibraryEntry> presets = library->entries();
    for (const BrushLibraryEntry& entry : presets)
        library->removePreset(entry.id);
    ASSERT_TRUE(stamps.deleteUserStamp(back.brushIndex, nullptr));
    ASSERT_TRUE(stamps.saveUserStamps());
    ASSERT_TRUE(library->save());
    // The folder goes as well as the entries, so the stamp cannot be read back from disk.
    QDir(userStampLibraryPath()).removeRecursively();
    // Empties the scene, so that what is drawn after the open can only come from the project file.
    hub->resetScene(1920, 1080);
    hub->modified = false;

    ASSERT_TRUE(hub->projectFiles().openProject(project));
    const QList<int> reopened = drawnBrushes();
    ASSERT_FALSE(reopened.isEmpty());
    // Stays -1 if no stroke uses a project stamp, and the check below then fails.
    int stamp = -1;
    for (int index : reopened)
        if (isProjectStampBrush(index))
            stamp = index;
    ASSERT_GE(stamp, 0) << "the stroke paints with the project's own stamp";
    EXPECT_TRUE(stamps.stamps.isEmpty()) << "opening writes nothing into the user's store";
    // The picture's darkness has become opacity: the black middle must be nearly opaque and the
    // white corner fully clear.
    const QImage tip = stampVariantPixmap(stamp, 0).toImage();
    ASSERT_FALSE(tip.isNull());
    EXPECT_GT(qAlpha(tip.pixel(tip.width() / 2, tip.height() / 2)), 200) << "the cross's middle";
    EXPECT_EQ(qAlpha(tip.pixel(2, 2)), 0) << "its white corner";

    Viewer* viewer = window->viewer();
    const QImage canvas = paintSettled(*viewer);
    // The saved pictures are for looking at; the result of saving them is not checked.
    canvas.save(QDir(pictureFolder()).filePath(QStringLiteral("brush-assets-path-reopened.png")));
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("brush-assets-path-window.png")));
    EXPECT_GE(inkedAlongLine(*viewer, canvas), 8) << "the stroke shows along its line";
    // Project stamps are registered apart from the user's store, which is all that TearDown
    // cleans, so they are taken out here.
    unregisterProjectStampBrushes();
}

TEST_F(BrushAssetsPath, APhotoshopBrushFileImportsAsAStampWhosePresetDraws) {
    Director* hub = Director::instance();
    UserStampStore& stamps = hub->userStamps;
    BrushLibrary* library = hub->toolSettings().brushLibrary();
    ASSERT_NE(library, nullptr);
    const int presetsBefore = int(library->entries().size());

    // A version 6 file: one round sampled tip and its preset with a wide spacing.
    QByteArray disc(40 * 40, '\0');
    // Pixels less than 18 from (20, 20) are filled, so the disc reaches from 3 to 37 and keeps a
    // clear margin on each side.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 18 * 18)
                disc[y * 40 + x] = char(255);
    // The tip is stored under the key dot-tip and the preset names the same key, which is what
    // ties the two blocks together.
    const QByteArray file = abr::blockFile(
        1,
        abr::sampBlock({{"dot-tip", abr::tip(40, 40, disc, 8, 1)}}) +
            abr::block("desc", abr::descriptor({{"Brsh", abr::list({abr::brushEntry(
                                                             "Dots", "dot-tip", 40,
                                                             {{"Wtdg", abr::boolean(true)}})})}})));
    const QString path = folder.filePath("Dots.abr");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closed before the import, so that buffered bytes have reached the file.
    out.close();

    StrokeBrushPanelWidget* panel = openBrushPanel();
    ASSERT_NE(panel, nullptr);
    dialogs.openFile = path;
    panelToolButton(*panel, "Import")->click();
    // The text after the check is evaluated only when the check fails, that is when there is a
    // warning to read.
    ASSERT_EQ(dialogs.last("warning"), nullptr) << dialogs.last("warning")->text.toStdString();
    ASSERT_NE(dialogs.last("information"), nullptr);
    EXPECT_TRUE(dialogs.last("information")->text.startsWith(QStringLiteral("Imported 1 preset")));
    EXPECT_TRUE(dialogs.last("information")->text.contains(QStringLiteral("wet edges")));
    ASSERT_EQ(stamps.stamps.size(), 1);
    const UserStamp stamp = stamps.stamps.front();
    EXPECT_EQ(stamp.name, QStringLiteral("Dots"));
    ASSERT_EQ(int(library->entries().size()), presetsBefore + 1);
    const BrushLibraryEntry preset = library->entries().back();
    EXPECT_EQ(preset.settings.brushIndex, stamp.brushIndex);
    EXPECT_NEAR(effectiveSpacing(preset.settings), 0.4, 1e-9);

    // The stamp is listed among the custom brushes.
    panelTabButton(*panel, QStringLiteral("custom"))->click();
    // Looked up without an entry id, so this must be the stamp's own row and not the preset's.
    EXPECT_NE(row(*panel, stamp.brushIndex), nullptr);

    ASSERT_TRUE(drawWithPreset(*panel, stamp.brushIndex, preset.id));
    ASSERT_TRUE(drawnBrushes().contains(stamp.brushIndex));

    Viewer* viewer = window->viewer();
    const QImage canvas = paintSettled(*viewer);
    canvas.save(QDir(pictureFolder()).filePath(QStringLiteral("brush-assets-path-abr.png")));
    // Six of the thirteen samples are enough to show a stroke along the line rather than a single
    // dab, and leave room for samples that miss a dot.
    EXPECT_GE(inkedAlongLine(*viewer, canvas), 6) << "the imported dots show along the stroke";
}

} // namespace
