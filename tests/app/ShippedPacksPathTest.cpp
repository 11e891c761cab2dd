// The brush and texture packs the build lays beside the program reach the
// user: installed where the program looks for them, the main window's start-up
// takes them in, the brush panel and the fill picker list them under their
// folders' tabs, and their presets are what their brushes start with.
#include "MainWindowFixture.h"

#include "assets/ShippedPacks.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "color/BrushPanelTestSupport.h"
#include "color/BrushStripRowWidget.h"
#include "color/ColorPickerPopup.h"
#include "color/FillTextureGridCellWidget.h"
#include "color/StrokeBrushPanelWidget.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "model/FillTextureSettings.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// Copies the build's Brushes and Textures folders into this process's data
// folder, one of the places the program looks (the test binary does not lie
// beside them), before the main window starts.
bool installShippedPacks() {
    const QString target = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const QString& name : {QStringLiteral("Brushes"), QStringLiteral("Textures")}) {
        const QDir source(QStringLiteral(VEXLORA_PROGRAM_DIR "/") + name);
        if (!source.exists())
            return false;
        QDirIterator files(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString copy =
                target + QLatin1Char('/') + name + QLatin1Char('/') + source.relativeFilePath(file);
            QFile::remove(copy);
            if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
                return false;
        }
    }
    return true;
}

class ShippedPacksPath : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(installShippedPacks()) << "the build lays the packs beside the program";
        MainWindowTest::SetUp();
        // The packs are read once a process: a main window of an earlier test
        // in this one read the folders before they held them.
        if (findPackFillTextureByKey(QStringLiteral("patterns/dots/dots")) < 0) {
            for (const QString& folder : shippedPackFolders(QStringLiteral("Brushes")))
                scanShippedPackFolder(folder, {QStringLiteral("*.vxbrush")}, true);
            for (const QString& folder : shippedPackFolders(QStringLiteral("Textures")))
                scanShippedPackFolder(folder, {QStringLiteral("*.vxfill")}, false);
        }
    }
    StrokeBrushPanelWidget* openBrushPanel() {
        window->drawToolPressed();
        QAbstractButton* swatch = window->topBar()->button(24);
        if (!swatch)
            return nullptr;
        QTest::mouseClick(swatch, Qt::LeftButton);
        ColorPickerPopup* popup = window->topBar()->strokePopup();
        if (!QTest::qWaitForWindowExposed(popup))
            return nullptr;
        return popup->findChild<StrokeBrushPanelWidget*>();
    }
    // The names of the rows a tab lists for shipped stamps and textures, sorted.
    static QStringList shippedRowNames(StrokeBrushPanelWidget& panel, const QString& tab) {
        QStringList names;
        QToolButton* button = panelTabButton(panel, tab);
        if (!button)
            return names;
        button->click();
        for (const BrushStripRowWidget* row : panel.brushRows()) {
            const int id = row->brushId();
            if (isBundledStampBrush(id))
                names.append(shippedStampName(id));
            else if (isPackBrushTexture(id))
                names.append(shippedBrushTextureName(id));
        }
        names.sort();
        return names;
    }
};

TEST_F(ShippedPacksPath, TheBrushPanelOffersTheShippedStampsAndTexturesWithTheirPresets) {
    StrokeBrushPanelWidget* panel = openBrushPanel();
    ASSERT_NE(panel, nullptr);
    // A folder named by a built-in word fills that tab; any other folder gets
    // a tab of its own, captioned from its name.
    EXPECT_EQ(shippedRowNames(*panel, QStringLiteral("builtin:2")),
              (QStringList{QStringLiteral("Grass"), QStringLiteral("Leaf")}));
    QToolButton* dryMedia = panelTabButton(*panel, QStringLiteral("bundled:dry_media"));
    ASSERT_NE(dryMedia, nullptr);
    EXPECT_EQ(dryMedia->text(), QStringLiteral("Dry media"));
    EXPECT_EQ(shippedRowNames(*panel, QStringLiteral("bundled:dry_media")),
              (QStringList{QStringLiteral("Chalk"), QStringLiteral("Paper grain")}));

    // Each pack's preset is its brush's starting settings: the library's
    // entries by their stamp, a one-brush pack's whatever it names.
    const int leaf = shippedStampIndexForSourceKey(QStringLiteral("nature/foliage/leaf"));
    const int chalk = shippedStampIndexForSourceKey(QStringLiteral("dry_media/chalk/chalk"));
    const int grain = findPackBrushTextureByKey(QStringLiteral("dry_media/grain/grain"));
    ASSERT_GE(leaf, 0);
    ASSERT_GE(chalk, 0);
    ASSERT_GE(grain, 0);
    EXPECT_DOUBLE_EQ(effectiveSpacing(StrokeBrushSettings(leaf)), 0.9);
    EXPECT_DOUBLE_EQ(effectiveAngleJitter(StrokeBrushSettings(leaf)), 180.0);
    EXPECT_DOUBLE_EQ(effectiveAlphaJitter(StrokeBrushSettings(chalk)), 0.3);
    EXPECT_DOUBLE_EQ(effectiveTileScale(StrokeBrushSettings(grain)), 96.0);
    // The leaf's three drawn variants came in as one stamp.
    EXPECT_EQ(stampVariantCount(leaf), 3);
}

TEST_F(ShippedPacksPath, TheFillPickerOffersTheShippedTexturesUnderTheirFolders) {
    Commands::instance()->find(QStringLiteral("new_zelk"))->trigger();
    Director* hub = Director::instance();
    hub->updateProperties();
    ASSERT_TRUE(activateAndWait(window.get()));
    Properties* properties = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(properties, nullptr);
    properties->filledGroup->setChecked(true);
    properties->fillColorButton->click();
    ColorPickerPopup* picker = properties->figureFillPopup;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    ASSERT_TRUE(picker->texturePage()->isVisible());

    const auto shownTextures = [picker](const QString& tab) {
        QStringList names;
        for (QToolButton* button : picker->textureCategoryButtons())
            if (button->property("fillTextureTabKey").toString() == tab)
                button->click();
        for (const FillTextureGridCellWidget* cell : picker->textureCells())
            if (cell->property("libraryEntryId").toString().isEmpty() &&
                isPackFillTexture(cell->property("textureIndex").toInt()))
                names.append(brushTextureName(cell->property("textureIndex").toInt()));
        return names;
    };
    EXPECT_EQ(shownTextures(QStringLiteral("bundled:paper")),
              (QStringList{QStringLiteral("Cold press"), QStringLiteral("Laid")}));
    EXPECT_EQ(shownTextures(QStringLiteral("bundled:patterns")),
              QStringList{QStringLiteral("Dots")});

    const int dots = findPackFillTextureByKey(QStringLiteral("patterns/dots/dots"));
    FillTextureSettings preset;
    ASSERT_TRUE(findPackFillPreset(dots, preset));
    EXPECT_DOUBLE_EQ(preset.scale, 48.0);
    EXPECT_TRUE(preset.tintWithFillColor);
}

} // namespace
