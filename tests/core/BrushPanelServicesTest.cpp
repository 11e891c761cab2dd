/*
 * Exercises the stroke brush panel and the services behind it against the shared hub: panel edits
 * become project presets, stored brushes and fill presets return when a main window is built, and
 * brush image changes reach the renderers. The fixture builds panels with scripted dialogs and
 * afterwards takes back the brush registrations and files a test made. A restart is imitated by
 * emptying the hub's lists, and for brushes their registrations too, before a MainWindow is
 * constructed. What the window then finds must therefore come from disk.
 */
#include "HubTestSupport.h"
#include "NullRender.h"

#include "app/MainWindow.h"
#include "assets/FillTextureLibrary.h"
#include "brushes/BrushCatalogue.h"
#include "color/BrushPanelTestSupport.h"
#include "color/StrokeBrushPanelWidget.h"
#include "core/ImportExportService.h"
#include "core/ToolSettingsService.h"

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A renderer away from the screen that only counts what it is told to drop.
class TippedRender final : public NullRender {
public:
    // Keeps the indices in call order, so a test can compare both which brushes were dropped and
    // how often.
    void invalidateBrushTexture(int brushIndex) override { invalidated.push_back(brushIndex); }
    void clearStampCache() override { ++stampCacheClears; }

    std::vector<int> invalidated;
    int stampCacheClears = 0;
};

class BrushPanelServicesTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        clearPanelSettings();
        // The presets start empty and the project unmodified, because the first test expects one
        // slider move to fill the one and raise the other.
        hub->strokeBrushPresets.clear();
        hub->modified = false;
    }

    void TearDown() override {
        // The brushes are unregistered while the lists still hold their indices. Clearing a list
        // first would leave the loop nothing to go by.
        for (const UserStamp& stamp : hub->userStamps.stamps)
            removeUserStamp(stamp.brushIndex);
        hub->userStamps.stamps.clear();
        for (const UserTileTexture& texture : hub->userTileTextures.textures)
            unregisterUserTileTextureBrush(texture.brushIndex);
        hub->userTileTextures.textures.clear();
        // The tests write real files, and a MainWindow built by a later test would load whatever
        // is left of them.
        QDir(userStampLibraryPath()).removeRecursively();
        QDir(texturesFolderPath()).removeRecursively();
        QFile::remove(userStampsFilePath());
        QFile::remove(userTileTexturesFilePath());
        QFile::remove(fillTextureLibraryFilePath());
        hub->fillTextureLibrary.presets.clear();
        // The base class tears down last, since the steps above still work through the hub.
        HubTest::TearDown();
    }

    std::unique_ptr<StrokeBrushPanelWidget> makePanel() {
        auto panel = std::make_unique<StrokeBrushPanelWidget>();
        // The panel is handed a pointer to the fixture's member, which outlives it because the
        // test body owns the panel.
        panel->setDialogs(&dialogs);
        return panel;
    }

    // The comparison is exact and case-sensitive. A name that no button carries gives null.
    static QToolButton* tool(const StrokeBrushPanelWidget& panel, const char* name) {
        for (QToolButton* button : panel.findChildren<QToolButton*>())
            if (button->accessibleName() == QLatin1String(name))
                return button;
        return nullptr;
    }

    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(BrushPanelServicesTest, PanelEditsAreTheProjectsPresets) {
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(100));
    // The slider counts in hundredths, so 150 is stored as a multiplier of 1.5.
    panel->findChild<QSlider*>(QStringLiteral("sizeMultiplierSlider"))->setValue(150);
    ASSERT_TRUE(hub->strokeBrushPresets.contains(100));
    EXPECT_DOUBLE_EQ(hub->strokeBrushPresets.value(100).sizeMultiplier, 1.5);
    EXPECT_TRUE(hub->modified);

    // What the project holds is what the panel shows for the brush.
    StrokeBrushSettings stored(104);
    // The 5 is stored through the service only. The panel is then given plain settings for brush
    // 104 and has to pick the override up from the preset.
    stored.setOverride(BrushSetting::CountPerStep, 5);
    hub->toolSettings().setStrokeBrushPreset(stored);
    panel->setBrushSettings(StrokeBrushSettings(104));
    EXPECT_EQ(panel->brushSettings().countPerStep, 5);
    EXPECT_EQ(hub->toolSettings().strokeBrushForId(104), stored);

    tool(*panel, "Reset")->click();
    // Reset drops the entry instead of storing default values: looking up an id without a preset
    // gives the plain settings for that id.
    EXPECT_EQ(hub->toolSettings().strokeBrushForId(104), StrokeBrushSettings(104));
    EXPECT_FALSE(hub->strokeBrushPresets.contains(104));
}

TEST_F(BrushPanelServicesTest, UserStoresSavedByTheDirectorAreLoadedAtTheNextStart) {
    // A stamp imported through the panel is saved by the Director.
    QTemporaryDir dir;
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString file = dir.filePath(QStringLiteral("blot.png"));
    ASSERT_TRUE(image.save(file));
    auto panel = makePanel();
    // The scripted answers must be in place before the click, because the import runs inside it
    // and the stamp is expected right after.
    dialogs.openFiles = {file};
    dialogs.enteredText = QStringLiteral("Blot");
    tool(*panel, "Image stamp")->click();
    ASSERT_EQ(hub->userStamps.stamps.size(), 1);
    // A copy, because the list is emptied below while the id and the brush index are still needed
    // for comparison.
    const UserStamp stamp = hub->userStamps.stamps[0];

    // A tile texture, as an import leaves it.
    const QString tileId = QStringLiteral("weave");
    QImage tile(16, 8, QImage::Format_ARGB32);
    tile.fill(Qt::gray);
    // Saving an image does not create missing folders, so the folder of the tile image is made
    // first.
    QDir().mkpath(QFileInfo(tileImagePath(tileId)).absolutePath());
    ASSERT_TRUE(tile.save(tileImagePath(tileId), "PNG"));
    // The brush index in the record is the one the registration returns, so the two agree. The 16
    // and 8 repeat the size of the image above.
    const UserTileTexture texture{tileId,
                                  QStringLiteral("Weave"),
                                  registerUserTileTextureBrush(QPixmap::fromImage(tile), -1,
                                                               QStringLiteral("Weave"), 16, 8,
                                                               true),
                                  16,
                                  8,
                                  true};
    hub->userTileTextures.textures = {texture};
    // This list was filled by hand, so it is saved explicitly; the stamp was already stored by the
    // panel's import.
    ASSERT_TRUE(hub->toolSettings().saveUserTileTextures());

    // The next start: nothing registered, nothing listed, until the window binds.
    removeUserStamp(stamp.brushIndex);
    // Registrations and lists both have to go, or the checks below could pass on what was left in
    // memory. The saved files stay.
    unregisterUserTileTextureBrush(texture.brushIndex);
    hub->userStamps.stamps.clear();
    hub->userTileTextures.textures.clear();
    panel.reset();
    {
        // Constructing the window must be enough to load both stores, as no event loop runs before
        // the checks.
        MainWindow window;
        ASSERT_EQ(hub->userStamps.stamps.size(), 1);
        EXPECT_EQ(hub->userStamps.stamps[0].id, stamp.id);
        EXPECT_EQ(hub->userStamps.stamps[0].brushIndex, stamp.brushIndex);
        EXPECT_TRUE(isUserStampBrush(stamp.brushIndex));
        EXPECT_EQ(hub->userTileTextures.textures, QList<UserTileTexture>{texture});
        EXPECT_TRUE(isUserTileTexture(texture.brushIndex));
    }
}

TEST_F(BrushPanelServicesTest, FillTexturePresetsSavedByTheDirectorAreLoadedAtTheNextStart) {
    FillTextureSettings settings;
    settings.textureId = 3;
    settings.rotation = 15.0;
    // The generated id is kept so that the whole preset can be compared after loading.
    const QString id = hub->fillTextureLibrary.createPreset(settings, QStringLiteral("Linen"));
    ASSERT_TRUE(hub->toolSettings().saveFillTextureLibrary());

    // Only the list in memory is emptied, so the single preset found later was read from the saved
    // file.
    hub->fillTextureLibrary.presets.clear();
    MainWindow window;
    ASSERT_EQ(hub->fillTextureLibrary.presets.size(), 1);
    EXPECT_EQ(hub->fillTextureLibrary.presets[0],
              (FillTexturePreset{id, QStringLiteral("Linen"), settings}));
}

TEST_F(BrushPanelServicesTest, BrushImageChangesReachTheCanvas) {
    // Without a canvas there is nothing to drop.
    brushPanelServices().invalidateBrushTexture(kFirstStampId);
    brushPanelServices().clearStampCache();

    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    // Only the presence of a key matters here, so a null texture is enough. The entry for the next
    // id shows that invalidating one brush leaves its neighbour alone.
    viewer.renderer.stampTipTextureCache[kFirstStampId] = nullptr;
    viewer.renderer.stampTipTextureCache[kFirstStampId + 1] = nullptr;
    viewer.renderer.stampLayoutCache[1] = StampLayoutEntry();
    brushPanelServices().invalidateBrushTexture(kFirstStampId);
    EXPECT_FALSE(viewer.renderer.stampTipTextureCache.contains(kFirstStampId));
    EXPECT_TRUE(viewer.renderer.stampTipTextureCache.contains(kFirstStampId + 1));
    brushPanelServices().clearStampCache();
    EXPECT_TRUE(viewer.renderer.stampLayoutCache.empty());

    // With a renderer of its own installed, the canvas's tips and layouts
    // still go, and the installed renderer's too.
    TippedRender installed;
    hub->exports().installRender(&installed);
    viewer.renderer.stampTipTextureCache[kFirstStampId] = nullptr;
    viewer.renderer.stampLayoutCache[1] = StampLayoutEntry();
    brushPanelServices().invalidateBrushTexture(kFirstStampId);
    brushPanelServices().clearStampCache();
    // The renderer is a local of this test, so it is taken out of the hub before it is destroyed.
    hub->exports().installRender(nullptr);
    EXPECT_FALSE(viewer.renderer.stampTipTextureCache.contains(kFirstStampId));
    EXPECT_TRUE(viewer.renderer.stampLayoutCache.empty());
    // One entry is expected although the brush was invalidated three times in this test: the first
    // two calls came before this renderer was installed.
    EXPECT_EQ(installed.invalidated, std::vector<int>{kFirstStampId});
    EXPECT_EQ(installed.stampCacheClears, 1);
    // The viewer is a local too, and the hub must not keep pointing at it.
    hub->viewer = nullptr;
}
