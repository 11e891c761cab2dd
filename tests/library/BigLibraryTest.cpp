/*
 * Checks that a panel and the dialog it hands out through bigLibrary() stay in step, whichever of
 * the two changes the files. The tests put item files below the fixture's `included` and `user`
 * roots, let panel.loadItems() scan them, act on one side and then read the other side and the
 * disk. Both sides hold their own item object for the same file, and the path is what ties the two
 * together, so twins are looked up by path after a change. Prompts are answered from the shared
 * fields nextName and chosen, which must be set before the call that asks, and messages collect in
 * told.
 */
#include "LibraryPanelFixture.h"
#include "library/BigLibrary.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "widgets/HoverPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The panel and its Figure Library on two temporary roots; the dialog's
// prompts answer as the test says.
class FigureLibrary : public LibraryPanelFixture {
protected:
    // The base runs first, so the panel has its roots and runners before the dialog is fetched
    // from it. The dialog then gets runners of its own. Its yes/no runner always agrees, so
    // setting answerYes to false would not make it refuse.
    void SetUp() override {
        LibraryPanelFixture::SetUp();
        dialog = panel.bigLibrary();
        // The lambdas read the fields when they are called, not when they are set, so a test can
        // change nextName between two calls and get a different answer.
        dialog->setRunners({[this](const QString&) { return nextName; },
                            [](const QString&) { return true; },
                            [this](const QString& text, const QString&) { told << text; },
                            [this](const QString&, const QString&, const QString&) {
                                return chosen;
                            }});
    }

    // Searches all of the dialog's items, not just the shown ones, so the chosen category does not
    // matter. Gives nullptr when no twin has the path, which is how the tests see that a delete
    // arrived.
    CategoryItem* twin(const QString& path) const {
        for (CategoryItem* candidate : fileItems(dialog->items()))
            if (candidate->path() == path)
                return candidate;
        return nullptr;
    }
    // Keeps the order in which the dialog shows its items, so comparing with a list checks the
    // sorting as well.
    QStringList twinNames() const {
        QStringList names;
        for (const CategoryItem* shown : fileItems(dialog->shownItems()))
            names << shown->name();
        return names;
    }
    // Takes every item of the panel, shown or not, and sorts the names here, so that expectations
    // do not depend on the order of panel.items().
    QStringList panelNames() const {
        QStringList names;
        for (const LibraryItem* shown : fileItems(panel.items()))
            names << shown->name();
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    // Borrowed from the panel in SetUp() and not deleted here.
    BigLibrary* dialog = nullptr;
};

TEST_F(FigureLibrary, LoadGivesTheDialogATwinOfEveryItemAndTheCategories) {
    item(included, QStringLiteral("Props/lamp.vxlib"));
    item(user, QStringLiteral("Robots/robot.vxlib"));
    item(user, QStringLiteral("apple.vxlib"));
    panel.loadItems();

    // Folders of both roots end up in one list. apple.vxlib lies directly in the user root, which
    // makes it "Uncategorized".
    EXPECT_EQ(dialog->categoryTexts(), (QStringList{"All", "Props", "Robots", "Uncategorized"}));
    EXPECT_EQ(twinNames(), (QStringList{"apple", "lamp", "robot"}));
    EXPECT_TRUE(twin(included + QStringLiteral("/Props/lamp.vxlib"))->included);
    // Calls the click handler directly with the row of "Robots". This narrows shownItems() but
    // leaves items() whole.
    dialog->listItemClicked(dialog->categoryList()->findItems("Robots", Qt::MatchExactly).first());
    EXPECT_EQ(twinNames(), QStringList{"robot"});
    // Loading again replaces the twins instead of doubling them.
    panel.loadItems();
    // Counts items(), not shownItems(), so the "Robots" choice above cannot hide a doubled twin.
    EXPECT_EQ(fileItems(dialog->items()).size(), 3u);
}

TEST_F(FigureLibrary, ATwinPlaysThePreviewsOfTheItemItStandsFor) {
    const QString walk = itemWithPreviews(user + QStringLiteral("/Moves/walk.vxlib"));
    panel.loadItems();
    // twin() returns the base type, while preview() is reached through FigureItem. A cast of
    // nullptr stays nullptr, so the assert below also catches a missing twin.
    auto* shown = dynamic_cast<FigureItem*>(twin(walk));
    ASSERT_TRUE(shown);
    // No real pointer is involved: the test sets the under-mouse flag and sends the enter event
    // itself.
    shown->setAttribute(Qt::WA_UnderMouse, true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(shown, &enter);
    // The pictures arrive only while the event loop runs, so the test waits for them, at most 3000
    // ms. The count of 3 below is the red, green and blue picture from itemWithPreviews().
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->preview().loaded(); }, 3000));
    EXPECT_EQ(shown->preview().count(), 3);
    EXPECT_TRUE(shown->preview().cycling());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(shown, &leave);
    EXPECT_FALSE(shown->preview().cycling());

    // Renamed in the panel, the twin reads the moved file on its next hover.
    nextName = QStringLiteral("stroll");
    // The rename must change the twin in place. `shown` is used again below as the same object,
    // and a twin that was replaced would leave that pointer dangling.
    panel.renameItem(panel.itemOfPath(walk));
    const QString stroll = user + QStringLiteral("/Moves/stroll.vxlib");
    ASSERT_EQ(shown->path(), stroll);
    QCoreApplication::sendEvent(shown, &enter);
    // Checked straight after the event, before the event loop can deliver the new pictures. Only
    // pictures kept from walk.vxlib could make this true.
    EXPECT_FALSE(shown->preview().loaded()) << "the old file's pictures are forgotten";
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->preview().loaded(); }, 3000));
    EXPECT_EQ(shown->preview().count(), 3);
    QCoreApplication::sendEvent(shown, &leave);
}

TEST_F(FigureLibrary, PanelDeletesAndRenamesReachTheTwins) {
    const QString walk = item(user, QStringLiteral("walk.vxlib"));
    const QString run = item(user, QStringLiteral("run.vxlib"));
    // Replaces all four runners of the panel: each rename is answered with "stroll", each question
    // with yes, and messages are dropped. nextName and told play no part in this test.
    panel.setRunners([](const QString&) { return QStringLiteral("stroll"); },
                     [](const QString&) { return true; }, [](const QString&, const QString&) {},
                     [](const QString&) { return QStringList(); });
    panel.loadItems();

    panel.renameItem(panel.itemOfPath(walk));
    const QString stroll = user + QStringLiteral("/stroll.vxlib");
    ASSERT_NE(twin(stroll), nullptr);
    // The name is the file name without its suffix, while the tooltip holds the whole path. Both
    // have to follow the rename.
    EXPECT_EQ(twin(stroll)->name(), QStringLiteral("stroll"));
    EXPECT_EQ(twin(stroll)->toolTip(), stroll);

    panel.deleteItem(panel.itemOfPath(run));
    EXPECT_EQ(twin(run), nullptr);
    EXPECT_EQ(fileItems(dialog->items()).size(), 1u);
}

TEST_F(FigureLibrary, DialogMovesRenamesAndDeletesItemsAndThePanelFollows) {
    // "robot" is at first in the user root and also in Robots, next to "robot_1". Moving the first
    // one there therefore meets two taken names.
    const QString robot = item(user, QStringLiteral("robot.vxlib"));
    item(user, QStringLiteral("Robots/robot.vxlib"));
    item(user, QStringLiteral("Robots/robot_1.vxlib"));
    const QString lamp = item(included, QStringLiteral("lamp.vxlib"));
    panel.loadItems();

    // A clash in the target folder counts on from the item's name.
    dialog->moveItem(robot, QStringLiteral("Robots"));
    // robot and robot_1 are taken in Robots, so the first free name is robot_2.
    const QString moved = user + QStringLiteral("/Robots/robot_2.vxlib");
    EXPECT_TRUE(QFileInfo::exists(moved));
    ASSERT_NE(panel.itemOfPath(moved), nullptr);
    EXPECT_EQ(panel.itemOfPath(moved)->category, QStringLiteral("Robots"));
    EXPECT_EQ(panel.itemOfPath(moved)->name(), QStringLiteral("robot_2"));

    // Dropped on "All", an item goes back to the user root as uncategorized.
    dialog->moveItem(moved, QStringLiteral("All"));
    // The name does not go back to "robot", although the first move left that name free in the
    // root. A move adds a number on a clash but does not take one away.
    const QString back = user + QStringLiteral("/robot_2.vxlib");
    ASSERT_NE(twin(back), nullptr);
    EXPECT_EQ(twin(back)->category, QStringLiteral("Uncategorized"));
    EXPECT_EQ(panel.itemOfPath(back)->category, QStringLiteral("Uncategorized"));
    // Dropped on "All" again, it already is there: file and name stay.
    dialog->moveItem(back, QStringLiteral("All"));
    ASSERT_NE(twin(back), nullptr);
    EXPECT_EQ(twin(back)->name(), QStringLiteral("robot_2"));
    // The listing would also show a second copy or a file with a new number, which looking up
    // `back` alone would miss.
    EXPECT_EQ(QDir(user).entryList({QStringLiteral("robot*.vxlib")}, QDir::Files),
              QStringList{"robot_2.vxlib"});

    // Robots/robot.vxlib lies in another folder and so is no clash: the typed name is used without
    // a number.
    nextName = QStringLiteral("Robot");
    dialog->renameItem(twin(back));
    const QString renamed = user + QStringLiteral("/Robot.vxlib");
    ASSERT_NE(panel.itemOfPath(renamed), nullptr);
    EXPECT_EQ(panel.itemOfPath(renamed)->name(), QStringLiteral("Robot"));

    // The twin must not be used after this call, so the checks below go by the path.
    dialog->deleteItem(twin(renamed));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(panel.itemOfPath(renamed), nullptr);
    EXPECT_EQ(panelNames(), (QStringList{"lamp", "robot", "robot_1"}));

    // Included figures stay where they are, each refusal with its message.
    dialog->moveItem(lamp, QStringLiteral("Robots"));
    dialog->renameItem(twin(lamp));
    dialog->deleteItem(twin(lamp));
    // told was not cleared before, so exactly three messages also means that the moves, the rename
    // and the delete above reported nothing.
    EXPECT_EQ(told, (QStringList{"Unable to move included figures.",
                                 "Unable to rename included figures.",
                                 "Unable to delete included figures."}));
    EXPECT_TRUE(QFileInfo::exists(lamp));
    EXPECT_EQ(fileItems(dialog->items()).size(), 3u);
}

TEST_F(FigureLibrary, DialogCategoryChangesReachThePanelSelector) {
    // An empty folder beside the program is enough to make "Props" a category and to block the
    // name for a new one.
    QDir().mkpath(included + QStringLiteral("/Props"));
    const QString robot = item(user, QStringLiteral("Robots/robot.vxlib"));
    panel.loadItems();

    // One name for each reason to refuse: "All" is reserved, "Props" exists only in the included
    // root and "Robots" only in the user root.
    const struct {
        const char* name;
        const char* message;
    } refused[] = {{"All", "That category name cannot be used."},
                   {"Props", "That category already exists."},
                   {"Robots", "That category already exists."}};
    for (const auto& c : refused) {
        // Cleared for each name, so that the comparison sees the message of this call alone.
        told.clear();
        nextName = QString::fromLatin1(c.name);
        dialog->newCategory();
        EXPECT_EQ(told, QStringList{QString::fromLatin1(c.message)}) << c.name;
    }

    nextName = QStringLiteral("Walks");
    dialog->newCategory();
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Walks")).isDir());
    EXPECT_TRUE(selectorEntries().contains(QStringLiteral("Walks")));

    nextName = QStringLiteral("Bots");
    // Renames the folder on disk, so the path of each file in it changes too. The panel's item
    // must be found at the new path, with nothing left at the old one.
    dialog->renameCategory(QStringLiteral("Robots"));
    const QString renamed = user + QStringLiteral("/Bots/robot.vxlib");
    ASSERT_NE(panel.itemOfPath(renamed), nullptr);
    EXPECT_EQ(panel.itemOfPath(renamed)->category, QStringLiteral("Bots"));
    EXPECT_FALSE(selectorEntries().contains(QStringLiteral("Robots")));
    EXPECT_TRUE(selectorEntries().contains(QStringLiteral("Bots")));
    EXPECT_FALSE(QFileInfo::exists(robot));

    // "Walks" holds no figure, so it may go, and its folder goes with it.
    dialog->deleteCategory(QStringLiteral("Walks"));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Walks")));
    EXPECT_FALSE(selectorEntries().contains(QStringLiteral("Walks")));

    // A category beside the program is refused as such, even while it holds
    // figures; a user category with a figure is refused as not empty.
    item(included, QStringLiteral("Props/lamp.vxlib"));
    // lamp.vxlib was copied in after the first scan, so the panel and the dialog learn of it only
    // by loading again.
    panel.loadItems();
    told.clear();
    dialog->deleteCategory(QStringLiteral("Props"));
    dialog->deleteCategory(QStringLiteral("Bots"));
    EXPECT_EQ(told, (QStringList{"Unable to delete default categories.",
                                 "Only empty categories can be deleted.\nTo delete the category, "
                                 "move the figure to another category."}));
}

TEST_F(FigureLibrary, ImportGoesThroughThePanelAndShowsAll) {
    panel.loadItems();
    // Lies outside both roots, so it can show up only if the import copies it.
    const QString walk =
        item(folder.filePath(QStringLiteral("elsewhere")), QStringLiteral("walk.vxlib"));
    const QString junk = folder.filePath(QStringLiteral("junk.vxlib"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an item");
    file.close();

    // One real item and one file that only has the right suffix. The second is left out without
    // stopping the first.
    chosen = {walk, junk};
    dialog->importButtonPressed();
    EXPECT_EQ(twinNames(), QStringList{"walk"});
    EXPECT_EQ(panelNames(), QStringList{"walk"});
    EXPECT_EQ(dialog->currentCategory(), QStringLiteral("All"));
    // The runners of the panel and of the dialog both write to told. Empty means that neither
    // reported anything, not even the success message that panel.importToLibrary() gives.
    EXPECT_TRUE(told.isEmpty());
}

} // namespace
