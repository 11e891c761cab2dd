/*
 * Drives the background picker through real mouse clicks and checks that both a chosen picture and
 * a saved frame end up as the background at frame 0. The test first puts a picture on disk, then
 * opens the library from the properties panel, clicks that picture and finally exports a frame
 * while the library is hidden. Results are read back from the shared Director instance, not from
 * the widgets.
 */
#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "core/ImportExportService.h"
#include "core/frames/PlaybackService.h"
#include "library/Backgrounds.h"
#include "panels/Properties.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// Follows the key at the frame to its background id, then the id to the image's source path. An id
// that matches no image gives an empty string, so a comparison with a real path fails.
QString sourcePathOfBackground(const Director& hub, int frame) {
    const int id = hub.propKeyframes.backgroundKeys.at(frame).backgroundId;
    for (const Image& image : hub.images)
        if (image.id == id)
            return image.sourcePath;
    return {};
}

} // namespace

TEST_F(MainWindowTest, TheBackgroundLibraryFromPropertiesSetsTheSceneBackground) {
    Director* hub = Director::instance();
    const QString root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                         QStringLiteral("/Vexlora/Backgrounds");
    // The folder and picture must exist before the library opens, since its Hills category and the
    // item clicked below come from them.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Hills")));
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 60));
    const QString meadow = root + QStringLiteral("/Hills/meadow_path_test.png");
    ASSERT_TRUE(picture.save(meadow));

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->chooseBackgroundButton->isEnabled());
    QTest::mouseClick(panel->chooseBackgroundButton, Qt::LeftButton);
    Backgrounds* library = panel->backgrounds();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(library));
    EXPECT_EQ(library->windowTitle(), QStringLiteral("Background Library"));
    EXPECT_TRUE(
        library->categoryList()->findItems(QStringLiteral("Hills"), Qt::MatchExactly).size() == 1);
    QCoreApplication::processEvents();
    library->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("background-library.png")));

    CategoryItem* item = nullptr;
    for (CategoryItem* candidate : library->shownItems())
        if (candidate->path() == meadow)
            item = candidate;
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_FALSE(library->isVisible()) << "choosing closes the library";
    EXPECT_EQ(sourcePathOfBackground(*hub, 0), meadow);

    // A frame saved as a background joins the kept dialog's list.
    const std::size_t before = library->items().size();
    hub->exports().frameToBackground();
    // The new entry is expected last, which is why back() gives its path.
    ASSERT_EQ(library->items().size(), before + 1);
    const QString saved = library->items().back()->path();
    // The saved frame lies directly in the root, not in a category folder such as Hills.
    EXPECT_EQ(QFileInfo(saved).absolutePath(), root);
    EXPECT_EQ(library->currentCategory(), QStringLiteral("All"));
    EXPECT_EQ(sourcePathOfBackground(*hub, 0), saved);
}
