#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "library/BigLibrary.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "core/Commands.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

TEST_F(MainWindowTest, ManageOpensTheFigureLibraryAndItsChangesReachThePanel) {
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("manage_path_walk.vxlib"));
    ASSERT_TRUE(
        QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"), source));
    auto* panel = window->findChild<Library*>();
    ASSERT_NE(panel, nullptr);
    BigLibrary* dialog = panel->bigLibrary();
    QStringList told;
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
    QDir(QFileInfo(moved->path()).absolutePath()).removeRecursively();
}
