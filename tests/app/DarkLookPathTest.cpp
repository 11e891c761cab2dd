// The dark look over the program's lists: every row of the libraries'
// category lists keeps a dark ground its pale text reads on.
#include "DarkLook.h"
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "core/Commands.h"
#include "library/AudioLibrary.h"
#include "library/Backgrounds.h"
#include "library/BigLibrary.h"
#include "library/CategoryLibrary.h"
#include "library/Library.h"
#include "panels/Properties.h"
#include "widgets/IconicTabBar.h"

#include <QDir>
#include <QPushButton>

#include <functional>

namespace {

// Each library is opened by the buttons a user would press, filled up to three rows and pictured.
// Two measures are then taken of each visible, unselected row: its bare ground, and its whole cell
// with the text.
TEST_F(MainWindowTest, EveryCategoryRowOfTheLibrariesIsDarkWithReadableText) {
    const DarkLook look;
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    auto* figures = window->findChild<Library*>();
    ASSERT_NE(figures, nullptr);
    // The openers run one by one in the loop below, so a library is opened only when its turn
    // comes.
    const std::pair<const char*, std::function<CategoryLibrary*()>> libraries[] = {
        {"figure-library",
         [&]() -> CategoryLibrary* {
             Commands::instance()->find(QStringLiteral("library_toggle"))->trigger();
             figures->manageButton()->click();
             return figures->bigLibrary();
         }},
        {"background-library",
         [&]() -> CategoryLibrary* {
             panel->chooseBackgroundButton->click();
             return panel->backgrounds();
         }},
        {"audio-library",
         [&]() -> CategoryLibrary* {
             panel->tabBar->setCurrentIndex(Properties::SoundPage);
             panel->chooseSoundButton->click();
             return panel->findChild<AudioLibrary*>();
         }},
    };
    for (const auto& [name, open] : libraries) {
        CategoryLibrary* library = open();
        ASSERT_NE(library, nullptr) << name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(library)) << name;
        QListWidget* rows = library->categoryList();
        // Two rows at least, so that an alternate one is drawn.
        while (rows->count() < 3)
            rows->addItem(QStringLiteral("Row %1").arg(rows->count() + 1));
        QCoreApplication::processEvents();
        // visualItemRect answers in viewport coordinates, so the viewport is pictured and not the
        // whole list, whose frame would shift the rows.
        const QImage shown = rows->viewport()->grab().toImage();
        library->grab().save(
            QDir(pictureFolder()).filePath(QStringLiteral("%1-dark.png").arg(QLatin1String(name))));
        for (int row = 0; row < rows->count(); ++row) {
            const QRect cell = rows->visualItemRect(rows->item(row));
            // A row out of view is not in the picture, and a selected one is painted with its own
            // highlight.
            if (!cell.intersects(rows->viewport()->rect()) || rows->item(row)->isSelected())
                continue;
            // The ground at the row's right end, where no text reaches.
            const auto ground =
                lightnessRange(shown, QRect(cell.right() - 12, cell.center().y() - 2, 8, 4));
            // The second value is the lightest pixel of the patch, so one pale pixel fails the
            // row. A cell ending at x 199 with its middle at y 20 is read from x 187 to 194 and y
            // 18 to 21.
            EXPECT_LT(ground.second, 90) << name << " row " << row;
            // The outermost pixels are left out, so a line on the cell's edge cannot pass for
            // text. On a ground of 40 something in the cell must be lighter than 150.
            const auto [darkest, lightest] = lightnessRange(shown, cell.adjusted(1, 1, -1, -1));
            EXPECT_GT(lightest - darkest, 110) << name << " row " << row << ": text on its ground";
        }
        library->hide();
    }
}

} // namespace
