// The picker's texture page over real preset and tile stores in the test's
// own settings folder, with its dialogs answered from a script.
#include "assets/BrushAssetSources.h"
#include "assets/BrushCategoryIds.h"
#include "assets/FillTextureLibrary.h"
#include "assets/FillTexturePacks.h"
#include "assets/UserStoreMessages.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"
#include "color/BrushPanelTestSupport.h"
#include "color/ColorPickerPopup.h"
#include "color/FillTextureGridCellWidget.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Joins one shown picker to stores and dialogs that belong to the test. The page finds the stores
// through global pointers, which the constructor sets and the destructor clears, so two of these
// fixtures cannot be alive at once.
class TexturePage : public ::testing::Test {
protected:
    TexturePage() {
        // A store saves merged with its file: each test starts without one.
        for (const QString& store : {fillTextureLibraryFilePath(), userTileTexturesFilePath()})
            QFile::remove(store);
        brushAssetSources().fillTextures = &library;
        brushAssetSources().userTileTextures = &tiles;
        picker.setDialogs(&dialogs);
        picker.setModeOptions({true, true, true, true, 1});
        // Keeps each reported paint, whether sent during a drag or at its end, so a test can count
        // the reports and read the last one.
        QObject::connect(&picker, &ColorPickerPopup::fillPaintChanged,
                         [this](const FillPaintData& paint, bool) { reports.append(paint); });
        // The popup has to be on screen, since the tests ask child widgets whether they are
        // visible.
        picker.showAt(QPoint(0, 0));
    }
    ~TexturePage() override {
        // Loops over a copy, because each deletion takes an entry out of the list being walked.
        for (const UserTileTexture& texture : QList<UserTileTexture>(tiles.textures))
            deleteUserTileTexture(tiles, texture.brushIndex, nullptr);
        // The globals outlive the fixture, so they are cleared while the stores they point to
        // still exist.
        brushAssetSources().fillTextures = nullptr;
        brushAssetSources().userTileTextures = nullptr;
    }

    // Searches only the cells now on the page, so null can also mean that another category is
    // open. Favourites carry a preset id as well as a texture id, and an empty entry finds the
    // cells that have no preset id.
    FillTextureGridCellWidget* cell(int textureId, const QString& entry = QString()) const {
        for (FillTextureGridCellWidget* candidate : picker.textureCells())
            if (candidate->property("textureIndex").toInt() == textureId &&
                candidate->property("libraryEntryId").toString() == entry)
                return candidate;
        return nullptr;
    }
    QToolButton* category(const QString& key) const {
        for (QToolButton* button : picker.textureCategoryButtons())
            if (button->property("fillTextureTabKey").toString() == key)
                return button;
        return nullptr;
    }
    QToolButton* pageButton(const char* name) const {
        return panelToolButton(*picker.texturePage(), name);
    }
    // An own tile made from a small picture; its catalogue id.
    int importTile(const QString& name, bool preserveColors) {
        // A small picture in one colour, written to the temporary folder because the import reads
        // from a path.
        QImage image(40, 24, QImage::Format_ARGB32);
        image.fill(QColor(200, 120, 40));
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        image.save(path);
        return importTextureImage(tiles, path, name, preserveColors).brushIndex;
    }
    int textureId() const { return picker.fillPaint().texture.textureId; }
    int settingsHeight() const { return picker.textureSettingsGrid()->height(); }

    // Members are destroyed in reverse order, so the picker goes before the dialogs, tiles and
    // library it works with.
    QTemporaryDir folder;
    FillTextureLibrary library;
    UserTileTextureStore tiles;
    ScriptedDialogs dialogs;
    ColorPickerPopup picker;
    QList<FillPaintData> reports;
};

TEST_F(TexturePage, TheToggleTurnsTheFirstTextureOnAndOffAndTheSettingsGridFollows) {
    ASSERT_TRUE(picker.texturePage()->isVisible());
    // The grid heights add up by rows: 96 with no texture, 184 with a built-in one (88 more for
    // the tone rows) and 206 with an own coloured tile (22 more for the tint row).
    EXPECT_EQ(settingsHeight(), 96) << "no texture: no tint row, no tone rows";
    picker.modeButton(2)->click();
    EXPECT_EQ(textureId(), 1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.back().texture.textureId, 1);
    EXPECT_EQ(settingsHeight(), 184) << "a built-in texture has no tint row";
    EXPECT_TRUE(picker.textureSlider(7)->isVisible());
    EXPECT_TRUE(cell(1)->tile()->isChecked());

    // The same button clears the texture when one is set. That is a change of its own, so it
    // reports a second time.
    picker.modeButton(2)->click();
    EXPECT_EQ(textureId(), 0);
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.back().texture.textureId, 0);
    EXPECT_TRUE(cell(0)->tile()->isChecked()) << "the No Texture cell";
    EXPECT_EQ(settingsHeight(), 96);
    EXPECT_FALSE(picker.textureSlider(7)->isVisible());
}

TEST_F(TexturePage, ChoosingATextureSetsItsTileSizeUnlessTheUserChoseAScale) {
    const int own = importTile(QStringLiteral("Wood"), true);
    // Own tiles get ids from this bound upwards, which sets them apart from the built-in ones used
    // in the table below.
    ASSERT_GE(own, kFirstTextureId);
    struct Case {
        double scaleBefore;
        int texture;
        double expected;
    };
    const double builtinTile = brushTextureTileSize(2);
    // A scale of 150 counts as chosen by the user and survives a built-in texture. 128 and 0 count
    // as not chosen and give way to the texture's tile size. An own tile takes its own size even
    // over 150.
    const Case cases[] = {
        {150, 2, 150},
        {128, 2, builtinTile},
        {0, 2, builtinTile},
        {150, own, brushTextureTileSize(own)},
    };
    for (const Case& c : cases) {
        FillPaintData paint;
        paint.texture.scale = c.scaleBefore;
        // Puts the paint and the slider on the same starting scale, so no case inherits the result
        // of the one before.
        picker.setFillPaint(paint);
        picker.textureSlider(0)->setValue(c.scaleBefore);
        ASSERT_TRUE(category(textureCategoryIdForTexture(c.texture)));
        // The page holds cells for the open category only, so the tab has to be opened before the
        // cell can be found.
        category(textureCategoryIdForTexture(c.texture))->click();
        ASSERT_TRUE(cell(c.texture)) << c.texture;
        cell(c.texture)->tile()->click();
        EXPECT_EQ(picker.fillPaint().texture.scale, c.expected)
            << c.scaleBefore << " " << c.texture;
    }
    // The own tile keeps its colours: the tint row shows, the grid is full height.
    EXPECT_TRUE(picker.tintCheckBox()->isVisible());
    EXPECT_EQ(settingsHeight(), 206);
    picker.tintCheckBox()->click();
    EXPECT_TRUE(picker.fillPaint().texture.tintWithFillColor);
    category(QStringLiteral("builtin"))->click();
    cell(3)->tile()->click();
    // The tint flag belongs to own coloured tiles. Choosing a built-in texture clears it, so it
    // cannot stay on behind a hidden checkbox.
    EXPECT_FALSE(picker.fillPaint().texture.tintWithFillColor);
    EXPECT_FALSE(picker.tintCheckBox()->isVisible());
}

TEST_F(TexturePage, StarsKeepFavouritesInTheSettingsFolder) {
    picker.modeButton(2)->click();
    // Behaves like a user's edit and reaches the paint, which the next line makes sure of.
    picker.textureSlider(3)->setValueAndNotify(45);
    ASSERT_EQ(picker.fillPaint().texture.rotation, 45);

    // The selected texture's star keeps the current settings, another's its defaults.
    cell(1)->star()->click();
    cell(4)->star()->click();
    ASSERT_EQ(library.presets.size(), 2);
    EXPECT_EQ(library.presets[0].settings.rotation, 45);
    EXPECT_EQ(library.presets[1].settings.textureId, 4);
    EXPECT_EQ(library.presets[1].settings.scale, brushTextureTileSize(4));
    EXPECT_EQ(library.presets[1].name, brushTextureName(4)) << "named after the texture";
    EXPECT_TRUE(cell(1)->isFavorite());
    EXPECT_FALSE(cell(2)->isFavorite());

    // A second library reads the file again, which proves that the stars were written to disk and
    // not just kept in memory.
    FillTextureLibrary reread;
    ASSERT_TRUE(reread.loadFillTextureLibrary());
    EXPECT_EQ(reread.presets, library.presets);

    // A second click on the same star takes the favourite away again, which leaves only the preset
    // of texture 1.
    cell(4)->star()->click();
    EXPECT_EQ(library.presets.size(), 1);
    EXPECT_FALSE(cell(4)->isFavorite());

    // A paint equal to a preset opens on the favourites with that preset checked.
    const QString kept = library.presets[0].id;
    FillPaintData paint;
    paint.texture = library.presets[0].settings;
    picker.setFillPaint(paint);
    EXPECT_EQ(picker.textureCategory(), QStringLiteral("favorites"));
    EXPECT_TRUE(category(QStringLiteral("favorites"))->isChecked());
    // On the favourites page the cell is found by texture and preset id together.
    ASSERT_TRUE(cell(1, kept));
    EXPECT_TRUE(cell(1, kept)->tile()->isChecked());
    EXPECT_EQ(picker.selectedLibraryEntry(), kept);

    // In the favourites the star removes the preset and its cell.
    cell(1, kept)->star()->click();
    EXPECT_TRUE(library.presets.isEmpty());
    // That was the only preset, so the favourites page has no cells left.
    EXPECT_TRUE(picker.textureCells().isEmpty());
    // Loading again replaces the list: this library held two presets from the earlier read and
    // ends up empty.
    ASSERT_TRUE(reread.loadFillTextureLibrary());
    EXPECT_TRUE(reread.presets.isEmpty());
}

TEST_F(TexturePage, APackTexturesStoredSettingsWinOnlyWhenChosen) {
    QPixmap tile(32, 32);
    tile.fill(Qt::darkGreen);
    registerShippedFillCategory(QStringLiteral("Papers"));
    const int paper =
        registerBundledFillTexture(tile, QStringLiteral("Laid"), QStringLiteral("Papers"), 32, 32,
                                   false, QStringLiteral("papers/laid"));
    // Scale, rotation and contrast are set here so that the comparison after the click covers the
    // whole set of stored settings.
    FillTextureSettings stored;
    stored.textureId = paper;
    stored.scale = 300;
    stored.rotation = 30;
    stored.contrast = 1.5;
    setBundledFillTextureDefaults(stored);
    // The category was registered while the picker was open, and its tab is looked up only after
    // the picker has been hidden and shown again.
    picker.hide();
    picker.showAt(QPoint(0, 0));
    QToolButton* papers = category(QStringLiteral("bundled:Papers"));
    ASSERT_TRUE(papers) << "the new category shows once the picker shows again";

    // The scale of 64 differs from the stored 300, so the checks can tell which of the two won.
    FillPaintData loaded;
    loaded.texture.textureId = paper;
    loaded.texture.scale = 64;
    picker.setFillPaint(loaded);
    EXPECT_EQ(picker.fillPaint().texture.scale, 64) << "loading keeps the paint's settings";
    EXPECT_TRUE(papers->isChecked());
    // The texture is already the selected one, yet a click still counts as choosing it and puts
    // the stored settings in.
    cell(paper)->tile()->click();
    EXPECT_EQ(picker.fillPaint().texture, stored);
    EXPECT_EQ(picker.textureSlider(5)->editValue(), 1.5);
}

TEST_F(TexturePage, OwnTilesComeInAndGoFromThePage) {
    // Wider than the import keeps: the tile is halved to 1024 by 256, which holds the 4 to 1
    // shape, and the message gives the new size.
    QImage image(2048, 512, QImage::Format_ARGB32);
    image.fill(QColor(90, 140, 60));
    const QString path = folder.filePath(QStringLiteral("Moss.png"));
    ASSERT_TRUE(image.save(path));
    dialogs.openFile = path;
    // The import adds the tile, selects it and opens its category in one step, as the checks below
    // show one by one.
    pageButton("Texture")->click();
    ASSERT_EQ(tiles.textures.size(), 1);
    const int moss = tiles.textures.front().brushIndex;
    EXPECT_EQ(textureId(), moss);
    EXPECT_EQ(picker.textureCategory(), QStringLiteral("custom"));
    ASSERT_TRUE(cell(moss));
    EXPECT_TRUE(cell(moss)->tile()->isChecked());
    ASSERT_TRUE(dialogs.last("information"));
    EXPECT_EQ(dialogs.last("information")->text, QStringLiteral("Imported Moss (1024×256)."));
    EXPECT_EQ(picker.closeHoldCount(), 0) << "every hold released";
    UserTileTextureStore reread;
    ASSERT_TRUE(reread.loadUserTileTextures());
    EXPECT_EQ(reread.textures.size(), 1);

    // A preset of it goes with it; deleting the tile in use clears the texture.
    cell(moss)->star()->click();
    ASSERT_EQ(library.presets.size(), 1);
    // Emptied here, so the last report read below must come from the deletion.
    reports.clear();
    dialogs.menuChoice = QStringLiteral("Delete custom texture…");
    // The context menu signal is sent by hand, and the scripted dialogs answer the menu with the
    // choice set above.
    emit cell(moss)->tile()->customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(tiles.textures.isEmpty());
    EXPECT_TRUE(library.presets.isEmpty());
    EXPECT_EQ(textureId(), 0);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.back().texture.textureId, 0);
    // With the last own tile gone the page leaves that category and goes back to the built-in
    // textures.
    EXPECT_EQ(picker.textureCategory(), QStringLiteral("builtin"));
    EXPECT_FALSE(cell(moss));
    ASSERT_TRUE(reread.loadUserTileTextures());
    EXPECT_TRUE(reread.textures.isEmpty());

    // A file that is no picture leaves everything as it was.
    const QString junk = folder.filePath(QStringLiteral("junk.png"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    dialogs.openFile = junk;
    // The file has a picture's name but not its content, so the failure comes from reading it. The
    // store must stay empty and a warning must appear.
    pageButton("Texture")->click();
    EXPECT_TRUE(tiles.textures.isEmpty());
    ASSERT_TRUE(dialogs.last("warning"));
    EXPECT_EQ(dialogs.last("warning")->title, QStringLiteral("Import Custom Texture"));
}

TEST_F(TexturePage, FillPacksTravelAndSayWhatTheyBrought) {
    // The library is still empty, so the command stops at a message before it asks for a file.
    pageButton("Export")->click();
    ASSERT_TRUE(dialogs.last("information"));
    EXPECT_EQ(dialogs.last("information")->text,
              QStringLiteral("There are no saved fill texture presets to export."));
    EXPECT_FALSE(dialogs.last("save")) << "no file dialog for an empty library";

    // All three share one texture and differ only by name, so the import must not fold them into
    // one. The message lists them in this order.
    for (const char* name : {"Linen", "Bark", "Sand"}) {
        FillTextureSettings settings;
        settings.textureId = 2;
        library.createPreset(settings, QString::fromLatin1(name));
    }
    dialogs.saveFile = folder.filePath(QStringLiteral("mine.vxfill"));
    pageButton("Export")->click();
    ASSERT_TRUE(QFile::exists(dialogs.saveFile));

    // Emptied in memory, so the three presets counted next were brought in by the import.
    library.presets.clear();
    dialogs.openFile = dialogs.saveFile;
    pageButton("Import")->click();
    ASSERT_EQ(library.presets.size(), 3);
    EXPECT_EQ(dialogs.last("information")->text,
              QStringLiteral("Imported 3 preset(s).\n\nLinen\nBark\nSand"));
    FillTextureLibrary reread;
    ASSERT_TRUE(reread.loadFillTextureLibrary());
    EXPECT_EQ(reread.presets.size(), 3);

    // A pack with no presets says so; a broken one warns and adds nothing.
    library.presets.clear();
    const QString empty = folder.filePath(QStringLiteral("empty.vxfill"));
    // The pack is written by calling the export function directly, because the page's own button
    // refuses an empty library.
    FillTextureLibrary none;
    QString error;
    ASSERT_TRUE(exportFillTexturePack(none, empty, &error)) << error.toStdString();
    dialogs.openFile = empty;
    pageButton("Import")->click();
    EXPECT_EQ(dialogs.last("information")->text,
              QStringLiteral("No fill texture presets were imported."));
    const QString broken = folder.filePath(QStringLiteral("broken.vxfill"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts with the ZIP signature and then breaks off, so the import has to cope with an archive
    // that ends early. The space after \x04 also ends the hex escape.
    file.write("PK\x03\x04 truncated");
    file.close();
    dialogs.openFile = broken;
    pageButton("Import")->click();
    ASSERT_TRUE(dialogs.last("warning"));
    EXPECT_EQ(dialogs.last("warning")->title, QStringLiteral("Import Fill Texture Pack"));
    EXPECT_TRUE(library.presets.isEmpty());
    // The failed import must give back its hold too, or the popup would no longer close on a press
    // outside.
    EXPECT_EQ(picker.closeHoldCount(), 0);
}

TEST_F(TexturePage, SavingAPresetAsksForANameAndAddsIt) {
    picker.modeButton(2)->click();
    // The spaces around the name are trimmed before it is stored. The second name below has
    // nothing left after trimming, so it is refused.
    dialogs.enteredText = QStringLiteral("  Coarse  ");
    pageButton("Save preset")->click();
    ASSERT_EQ(library.presets.size(), 1);
    EXPECT_EQ(library.presets[0].name, QStringLiteral("Coarse"));
    EXPECT_TRUE(picker.selectedLibraryEntry().isEmpty()) << "the new preset is not selected";
    EXPECT_TRUE(cell(1)->isFavorite());
    dialogs.enteredText = QStringLiteral("   ");
    pageButton("Save preset")->click();
    EXPECT_EQ(library.presets.size(), 1) << "a blank name adds nothing";
}

} // namespace

// A store whose file cannot be written (a folder stands where it goes): the
// page says so instead of claiming the import.
TEST_F(TexturePage, ATileStoreThatCannotBeSavedSaysSo) {
    // A file left at this path would keep the folder from being made. The inner folder means that
    // the outer one is not empty, so it cannot be removed as an empty folder.
    QFile::remove(userTileTexturesFilePath());
    ASSERT_TRUE(QDir().mkpath(userTileTexturesFilePath() + QStringLiteral("/blocked")));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(90, 140, 60));
    const QString path = folder.filePath(QStringLiteral("Moss.png"));
    ASSERT_TRUE(image.save(path));
    dialogs.openFile = path;
    pageButton("Texture")->click();
    // The tile stays usable in memory though its file could not be written. The user gets a
    // warning in place of the success message.
    ASSERT_EQ(tiles.textures.size(), 1);
    EXPECT_FALSE(dialogs.last("information"));
    ASSERT_TRUE(dialogs.last("warning"));
    EXPECT_EQ(dialogs.last("warning")->text, unsavedTexturesMessage());
    // The fixture's constructor removes plain files only, so a folder left here would also block
    // the store in the tests that follow.
    QDir(userTileTexturesFilePath()).removeRecursively();
}

// The same for the fill preset store: every change that writes it warns, and
// the change still holds for the session.
TEST_F(TexturePage, AFillPresetStoreThatCannotBeSavedSaysSo) {
    // The pack is made while the store can still be written. Only then is the library emptied and
    // its file replaced by a folder.
    for (const char* name : {"Linen", "Bark"}) {
        FillTextureSettings settings;
        settings.textureId = 2;
        library.createPreset(settings, QString::fromLatin1(name));
    }
    const QString pack = folder.filePath(QStringLiteral("two.vxfill"));
    QString error;
    ASSERT_TRUE(exportFillTexturePack(library, pack, &error)) << error.toStdString();
    library.presets.clear();
    QFile::remove(fillTextureLibraryFilePath());
    ASSERT_TRUE(QDir().mkpath(fillTextureLibraryFilePath() + QStringLiteral("/blocked")));

    // Gives the "Save preset" case a texture to save.
    picker.modeButton(2)->click();
    dialogs.enteredText = QStringLiteral("Coarse");
    dialogs.openFile = pack;
    const struct {
        const char* title;
        std::function<void()> act;
        // The counts run on from case to case: the star makes 1, the saved preset 2, and the
        // pack's two presets 4. The cases therefore depend on their order.
        int presets;
    } cases[] = {
        {"Favorite Fill Textures", [this] { cell(4)->star()->click(); }, 1},
        {"Save Fill Texture Preset", [this] { pageButton("Save preset")->click(); }, 2},
        {"Import Fill Texture Pack", [this] { pageButton("Import")->click(); }, 4},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(library.presets.size(), c.presets) << c.title;
        ASSERT_TRUE(dialogs.last("warning")) << c.title;
        // The title differs in each case, so a warning left from the case before cannot pass for a
        // new one.
        EXPECT_EQ(dialogs.last("warning")->title, QString::fromLatin1(c.title));
        // Looks for the message inside the text, which leaves room for a command to say more in
        // the same warning.
        EXPECT_TRUE(dialogs.last("warning")->text.contains(unsavedFillPresetsMessage())) << c.title;
    }
    EXPECT_FALSE(dialogs.last("information")) << "the import is not claimed as saved";
    // Clears the path for later tests, whose setup can remove a file there but not a folder.
    QDir(fillTextureLibraryFilePath()).removeRecursively();
}
