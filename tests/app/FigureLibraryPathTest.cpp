/*
 * Drives the figure library through the main window in two tests. The first imports a file in the
 * modal library dialog, adds a category and moves the item into it, looking the item up by path in
 * the Library panel as it goes, so dialog and panel must stay in step. The second takes the
 * built-in item's drag data and sends it to the canvas as a drag enter followed by a drop, then
 * counts the figures in the first layer's frame 0.
 */
#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "library/BigLibrary.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "core/Commands.h"
#include "canvas/Viewer.h"
#include "model/Figure.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QDropEvent>

#include <memory>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

TEST_F(MainWindowTest, ManageOpensTheFigureLibraryAndItsChangesReachThePanel) {
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("manage_path_walk.vxlib"));
    // The copy's distinctive base name is what identifies the imported item among the dialog's
    // other items below.
    ASSERT_TRUE(
        QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"), source));
    auto* panel = window->findChild<Library*>();
    ASSERT_NE(panel, nullptr);
    BigLibrary* dialog = panel->bigLibrary();
    QStringList told;
    // These callbacks stand in for the dialog's prompts, so nothing blocks waiting for a user. Two
    // of them capture locals by reference, which is why the runners are cleared before the test
    // returns.
    dialog->setRunners({[](const QString&) { return QStringLiteral("ManagePathWalks"); },
                        [](const QString&) { return true; },
                        [&told](const QString& text, const QString&) { told << text; },
                        [&source](const QString&, const QString&, const QString&) {
                            return QStringList{source};
                        }});

    // The panel is a page of the Properties panel.
    Commands::instance()->find(QStringLiteral("library_toggle"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->manageButton()));
    panel->manageButton()->click();
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Figure Library"));
    EXPECT_TRUE(dialog->isModal());

    QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
    CategoryItem* twin = nullptr;
    for (CategoryItem* candidate : dialog->shownItems())
        if (candidate->name().startsWith(QStringLiteral("manage_path_walk")))
            twin = candidate;
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(panel->itemOfPath(twin->path()), nullptr) << "the panel lists the imported item";

    dialog->newCategory();
    EXPECT_TRUE(panel->categoryBox()->findText(QStringLiteral("ManagePathWalks")) >= 0);
    // Keep the old path before the move: afterwards twin->path() is expected to give the new
    // location, and the old file must be gone.
    const QString imported = twin->path();
    dialog->moveItem(imported, QStringLiteral("ManagePathWalks"));
    LibraryItem* moved = panel->itemOfPath(twin->path());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->category, QStringLiteral("ManagePathWalks"));
    EXPECT_FALSE(QFileInfo::exists(imported));
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();

    QCoreApplication::processEvents();
    dialog->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("figure-library.png")));
    dialog->hide();
    dialog->setRunners({});
    // Deletes the whole folder holding the moved file, not just the file.
    QDir(QFileInfo(moved->path()).absolutePath()).removeRecursively();
}

// A new install's Library page is not empty: it offers the built-in stick
// figure, which cannot be deleted, and its drag dropped on the canvas places
// one figure.
TEST_F(MainWindowTest, TheLibraryPageOffersTheStickFigureFromTheFirstStart) {
    auto* panel = window->findChild<Library*>();
    ASSERT_NE(panel, nullptr);
    LibraryItem* item = panel->itemOfPath(QStringLiteral("zelk"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), QStringLiteral("Stick Figure"));
    EXPECT_TRUE(item->included) << "built in, so never deleted or renamed";

    Director* hub = Director::instance();
    const std::size_t before = hub->layers.front().frames.at(0).figures.size();
    // The events only borrow the mime data, so this owner has to outlive both sends.
    const std::unique_ptr<QMimeData> data(item->dragData());
    Viewer* viewer = window->viewer();
    const QPointF at = viewer->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    // Qt normally delivers a drop only after an accepted enter; sending events directly skips that
    // gate, so the test asserts it itself.
    QApplication::sendEvent(viewer, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the canvas takes the item";
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &drop);
    const std::vector<Figure>& figures = hub->layers.front().frames.at(0).figures;
    ASSERT_EQ(figures.size(), before + 1);
    EXPECT_GT(figures.back().segments.size(), 5u) << "the jointed stick figure";
}
