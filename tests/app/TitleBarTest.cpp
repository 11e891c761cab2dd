/*
 * Checks the custom title bar at three levels: installed on a bare window, as single widgets
 * without a bar, and inside the real main window. The fixture builds a cluster and a menu bar,
 * hands both to installWindowsTitleBar, and reads the result through currentTitleBar. Installing
 * moves both widgets under the bar and removing gives them back, so much of the checking is about
 * parents and sizes before and after. State and title changes are followed by processEvents before
 * the bar is read.
 */
#include "MainWindowFixture.h"
#include "TestEnvironment.h"

#include "app/FramelessWindowAgent.h"
#include "app/TitleBar.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

namespace {

// A bare window of the test's own, so the title bar's geometry is known.
struct TitleBarFixture : ::testing::Test {
    void SetUp() override {
        window.resize(800, 400);
        cluster = new TitleBarRightCluster(&window);
        pill = new TitleBarPillButton(cluster);
        cluster->addClusterWidget(pill);
        // Made without a parent. Installing puts it under the bar and removal leaves it parentless
        // again, so the fixture deletes it itself.
        menuBar = new QMenuBar;
        menuBar->addMenu(QStringLiteral("File"));
        menuBar->addMenu(QStringLiteral("Edit"));
        window.setWindowTitle(QStringLiteral("Vexlora - scene"));
        ensureWindowAgent(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(installWindowsTitleBar(&window, cluster, menuBar));
        bar = currentTitleBar();
        ASSERT_TRUE(bar);
        QApplication::processEvents();
    }
    void TearDown() override {
        // Runs a second time after the removal test, which has already taken the bar off. The
        // cluster goes back to the window and is destroyed with it, after TearDown.
        removeWindowsTitleBar(&window, cluster);
        delete menuBar;
    }

    QMainWindow window;
    TitleBarRightCluster* cluster = nullptr;
    TitleBarPillButton* pill = nullptr;
    QMenuBar* menuBar = nullptr;
    WinTitleBarTabHost* bar = nullptr;
};

TEST_F(TitleBarFixture, TakesTheWindowsTopAndItsMenuBar) {
    EXPECT_EQ(window.menuWidget(), bar);
    EXPECT_EQ(bar->height(), 30);
    EXPECT_EQ(menuBar->parentWidget(), bar);
    EXPECT_EQ(cluster->parentWidget(), bar);
    EXPECT_TRUE(cluster->isVisible());
    EXPECT_EQ(window.contentsMargins().left(), 0);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(TitleBarFixture, MaximizeButtonShowsRestoreWhileMaximized) {
    CaptionButton* maximize = bar->maximizeButton();
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("Maximize"));
    window.setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    // The flag, the tool tip and the accessible name have to change together, and the way back to
    // normal is checked as well.
    EXPECT_TRUE(maximize->maximized);
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("Restore"));
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("Restore"));
    window.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_FALSE(maximize->maximized);
    EXPECT_EQ(maximize->toolTip(), QStringLiteral("Maximize"));
}

TEST_F(TitleBarFixture, TitleIsCentredElidedOrHidden) {
    QLabel* label = bar->titleLabel();
    // x + width - 1 is the menu bar's last pixel column, and the gap starts 13 further on. A menu
    // bar at 0 that is 80 wide gives 92.
    const int gapLeft = menuBar->x() + menuBar->width() - 1 + 13;
    const int gapRight = cluster->x() - 12;

    // Short: centred on the whole bar.
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Vexlora - scene"));
    // One pixel of slack covers the rounding when odd widths are halved.
    EXPECT_NEAR(label->geometry().center().x(), bar->width() / 2, 1);

    // Too long for the gap: elided in the middle and kept inside it.
    window.setWindowTitle(QStringLiteral("Vexlora - ") + QString(300, QLatin1Char('x')) +
                          QStringLiteral("end"));
    QApplication::processEvents();
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    // The ending survives only if the cut is made before it, which tells middle eliding from
    // eliding at the right.
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("end")));
    EXPECT_GE(label->x(), gapLeft);
    EXPECT_LE(label->x() + label->width(), gapRight);

    // A gap below 24 pixels shows no title.
    window.resize(menuBar->x() + menuBar->width() + cluster->width() + 3 * 46 + 40, 400);
    QApplication::processEvents();
    bar->layoutTitleLabel();
    // The real widths depend on font and style, so the check applies only if the gap did get that
    // small. With the menu bar ending at 80 and the cluster at 120, the gap runs from 92 to 108,
    // and 16 pixels hide the title.
    if (cluster->x() - 12 - (menuBar->x() + menuBar->width() - 1 + 13) < 24) {
        EXPECT_FALSE(label->isVisible());
    }
}

TEST_F(TitleBarFixture, RemovalLeavesTheClusterHiddenAndUnconstrained) {
    // The bar holds the cluster's height between 20 and 24: a hint of 15 gives 20, 22 stays, 30
    // gives 24. Asserted first, so that the size limits checked after removal are known to have
    // been lifted.
    ASSERT_EQ(cluster->height(), std::min(std::max(cluster->sizeHint().height(), 20), 24));
    removeWindowsTitleBar(&window, cluster);
    EXPECT_EQ(currentTitleBar(), nullptr);
    EXPECT_EQ(cluster->parentWidget(), &window);
    EXPECT_FALSE(cluster->isVisible());
    EXPECT_EQ(cluster->minimumSize(), QSize(0, 0));
    // QWIDGETSIZE_MAX is Qt's default maximum, meaning no limit.
    EXPECT_EQ(cluster->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(menuBar->parentWidget(), nullptr);
    EXPECT_EQ(window.contentsMargins().left(), 0); // the margins the window had
}

TEST(TitleBarPill, WidthFollowsItsText) {
    TitleBarPillButton pill;
    // The width is the text's advance plus 28, so a 40 pixel text gives 68. The height stays 22.
    EXPECT_EQ(pill.sizeHint(),
              QSize(pill.fontMetrics().horizontalAdvance(QStringLiteral("Export")) + 28, 22));
    EXPECT_EQ(pill.objectName(), QStringLiteral("TitleBarExportButton"));
    EXPECT_EQ(pill.accessibleName(), QStringLiteral("Export Animation"));
}

TEST(CaptionButtons, PaintTheirGlyphsAndHover) {
    QWidget host;
    CaptionButton close(CaptionButtonKind::Close, &host);
    close.resize(46, 30);
    // grab renders the widget without showing it, so no pointer is over the button and the idle
    // look is painted.
    const QImage idle = close.grab().toImage();
    // The cross's diagonal passes the glyph box's corner (18, 10) and its centre.
    EXPECT_EQ(idle.pixelColor(22, 14), QColor(Qt::white));
    EXPECT_EQ(idle.pixelColor(18, 10), QColor(Qt::white));
    // A pixel well outside the glyph must not have the red fill while the button is idle.
    EXPECT_NE(idle.pixelColor(2, 2), QColor(232, 17, 35));
}

// The real window with its title bar, as a user sees it.
TEST_F(MainWindowTest, ShowsItsTitleBarWithTheClusterAndMenus) {
    ASSERT_TRUE(window->titleBarInstalled());
    WinTitleBarTabHost* bar = currentTitleBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(window->menuWidget(), bar);
    EXPECT_EQ(window->titleBarCluster()->parentWidget(), bar);
    EXPECT_TRUE(bar->findChild<QMenuBar*>());
    EXPECT_EQ(bar->titleLabel()->text(), window->windowTitle());
    QApplication::processEvents();
    // A picture for a person to look at.
    EXPECT_TRUE(window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("title-bar.png"))));

    // Closing takes the bar off again, so the menu bar goes home.
    qApp->setQuitOnLastWindowClosed(false);
    // Quitting is switched off around the close, since closing the last window would otherwise
    // make the application quit in the middle of the test run.
    EXPECT_TRUE(window->close());
    qApp->setQuitOnLastWindowClosed(true);
    EXPECT_FALSE(window->titleBarInstalled());
}

} // namespace
