/*
 * Tests the panel by itself: scanning, searching, importing, renaming, deleting, and the hover
 * preview of a single item. Most tests place files below the fixture's temporary roots, call
 * panel.loadItems(), and then compare the listed items with what is on disk. nextName, answerYes
 * and chosen decide the answers to the prompts. Messages add up in told over a whole test, so
 * comparing the full list also proves that no other call reported anything. The hover test builds
 * its own items and depends on timing and a running event loop.
 */
#include "LibraryPanelFixture.h"
#include "core/Director.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "project/ProjectFileService.h"
#include "widgets/HoverPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A panel on two temporary roots whose prompts answer as the test says.
class LibraryPanel : public LibraryPanelFixture {
protected:
    // Leaves the names in the panel's order, so the expectations check sorting as well as
    // filtering.
    QStringList shownNames() const {
        QStringList names;
        for (const LibraryItem* shown : fileItems(panel.shownItems()))
            names << shown->name();
        return names;
    }
};

TEST_F(LibraryPanel, ScanListsBothRootsByCategoryAndSortsByName) {
    item(included, QStringLiteral("Props/lamp.vxlib"));
    item(included, QStringLiteral("Tree.vxlib"));
    item(user, QStringLiteral("Props/chair.vxlib"));
    item(user, QStringLiteral("Walk/walk_cycle.vxlib"));
    item(user, QStringLiteral("apple.vxlib"));
    // A valid item under a wrong suffix: its content would pass, so the suffix alone keeps it out.
    // The copy needs the user folder to exist, which the item() calls above have seen to.
    QFile::copy(seedPath(), user + QStringLiteral("/notes.txt"));
    panel.loadItems();

    // "Props" is listed twice because each root adds its own folder.
    EXPECT_EQ(selectorEntries(), (QStringList{"All", "Uncategorized", "Props", "Props", "Walk"}));
    // Sorting ignores case: "Tree" comes between "lamp" and "walk_cycle", where a plain comparison
    // would put it first.
    EXPECT_EQ(shownNames(), (QStringList{"apple", "chair", "lamp", "Tree", "walk_cycle"}));
    // The text fits both entries. Whichever is picked, the figures of both roots are shown: chair
    // from the user root and lamp from the included one.
    panel.categoryBox()->setCurrentText(QStringLiteral("Props"));
    EXPECT_EQ(shownNames(), (QStringList{"chair", "lamp"}));
    // The search looks through every category and ignores case.
    panel.searchField()->setText(QStringLiteral("WALK"));
    EXPECT_EQ(shownNames(), QStringList{"walk_cycle"});
    panel.clearSearch();
    // All five are back, not just the two of "Props", so clearing the search does not return to
    // the category chosen before it.
    EXPECT_EQ(shownNames().size(), 5);
    EXPECT_TRUE(panel.itemOfPath(included + QStringLiteral("/Tree.vxlib"))->included);
    EXPECT_FALSE(panel.itemOfPath(user + QStringLiteral("/apple.vxlib"))->included);
}

TEST_F(LibraryPanel, AScanAgainShowsOnlyWhatTheRootsHoldNow) {
    item(user, QStringLiteral("apple.vxlib"));
    item(user, QStringLiteral("pear.vxlib"));
    panel.loadItems();
    ASSERT_EQ(shownNames(), (QStringList{"apple", "pear"}));
    // The next scan may delete this item at once or later. QPointer turns null when that happens,
    // so the last check can accept either a deleted item or a hidden one.
    const QPointer<LibraryItem> apple = panel.itemOfPath(user + QStringLiteral("/apple.vxlib"));
    ASSERT_TRUE(QFile::remove(user + QStringLiteral("/apple.vxlib")));
    panel.loadItems();
    EXPECT_EQ(shownNames(), QStringList{"pear"}) << "before the old items are deleted";
    EXPECT_TRUE(!apple || apple->isHidden());
}

TEST_F(LibraryPanel, ImportCopiesUnderAFreeNameAndRefusesWhatIsNoItem) {
    panel.loadItems();
    const QString walk =
        item(folder.filePath(QStringLiteral("elsewhere")), QStringLiteral("walk.vxlib"));
    const QString junk = folder.filePath(QStringLiteral("junk.vxlib"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an item");
    file.close();

    // walk is chosen twice, with a bad file between. The first copy keeps its name, the second
    // becomes walk_2, and the bad file does not stop the one after it.
    chosen = {walk, junk, walk};
    panel.importToLibrary();
    EXPECT_EQ(told, QStringList{"Files successfully added to the Library."});
    EXPECT_EQ(shownNames(), (QStringList{"walk", "walk_2"}));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/junk.vxlib")));
    chosen.clear();
    panel.importToLibrary();
    // told still holds the message of the first import, so only the last entry belongs to this
    // call.
    EXPECT_EQ(told.last(), QStringLiteral("No files chosen."));
}

TEST_F(LibraryPanel, RenameNumbersTakenNamesAndRefusesNamesThatLeaveTheFolder) {
    const QString tree = item(user, QStringLiteral("Trees/tree.vxlib"));
    item(user, QStringLiteral("Trees/oak.vxlib"));
    item(user, QStringLiteral("Trees/oak_1.vxlib"));
    panel.loadItems();
    LibraryItem* treeItem = panel.itemOfPath(tree);
    ASSERT_NE(treeItem, nullptr);

    // The rows build on each other, as they rename the same item in turn. "tree" becomes tree_1
    // because the item's own file counts as taken. "oak" finds oak and oak_1 taken and becomes
    // oak_2. The last two names are refused, so the file stays oak_2.
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {{"tree", "tree_1.vxlib"},
                 {"oak", "oak_2.vxlib"},
                 {"../x", "oak_2.vxlib"},
                 {"", "oak_2.vxlib"}};
    for (const auto& c : cases) {
        nextName = QString::fromLatin1(c.typed);
        panel.renameItem(treeItem);
        EXPECT_EQ(treeItem->path(), user + QStringLiteral("/Trees/") + QString::fromLatin1(c.file))
            << c.typed;
        EXPECT_TRUE(QFileInfo::exists(treeItem->path()));
        EXPECT_EQ(treeItem->category, QStringLiteral("Trees")) << "the file stays in its folder";
    }
}

TEST_F(LibraryPanel, DeleteAsksRemovesOnlyListedUserFilesAndKeepsItemsItCouldNotRemove) {
    const QString mine = item(user, QStringLiteral("mine.vxlib"));
    const QString beside = item(included, QStringLiteral("given.vxlib"));
    // In neither root, so a scan would not find it. addSavedItem() lists it all the same, which
    // gives the panel an item whose file it must refuse to delete.
    const QString outside =
        item(folder.filePath(QStringLiteral("outside")), QStringLiteral("x.vxlib"));
    panel.loadItems();
    panel.addSavedItem(outside);
    ASSERT_EQ(fileItems(panel.items()).size(), 3u);

    // Answering no ends the delete without a message: told holds only the two refusals further
    // down.
    answerYes = false;
    panel.deleteItem(panel.itemOfPath(mine));
    EXPECT_TRUE(QFileInfo::exists(mine));
    answerYes = true;
    panel.deleteItem(panel.itemOfPath(beside));
    panel.deleteItem(panel.itemOfPath(outside));
    EXPECT_EQ(told, (QStringList{"Unable to delete included figures.",
                                 "Unable to delete the file.  The file may be in use elsewhere."}));
    EXPECT_TRUE(QFileInfo::exists(beside));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(fileItems(panel.items()).size(), 3u);

    panel.deleteItem(panel.itemOfPath(mine));
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_EQ(fileItems(panel.items()).size(), 2u);
    EXPECT_EQ(panel.itemOfPath(mine), nullptr);
    // A path the panel does not list finds no item, whatever it names.
    EXPECT_EQ(panel.itemOfPath(user + QStringLiteral("/../../x.vxlib")), nullptr);
}

TEST_F(LibraryPanel, HoverPreviewWaitsThenCyclesAndDropsStaleResults) {
    LibraryItem item(nullptr);
    item.setPath(itemWithPreviews(folder.filePath(QStringLiteral("reel.vxlib"))));
    // No panel has loaded this item, so the test gives it a path and an icon itself.
    item.setIcon(QPixmap(160, 160));
    item.iconButton()->setAttribute(Qt::WA_UnderMouse, true);
    HoverPreview& preview = item.preview();

    // Passing over the icon within 220 ms reads nothing.
    emit item.iconButton()->hoverEntered();
    EXPECT_TRUE(preview.waiting());
    emit item.iconButton()->hoverLeft();
    // Longer than the 220 ms delay, and the event loop runs meanwhile. A wait that leaving had not
    // cancelled would end here and start reading.
    QTest::qWait(300);
    EXPECT_FALSE(preview.loaded());

    emit item.iconButton()->hoverEntered();
    // The limit has to cover the delay as well as reading the file.
    ASSERT_TRUE(QTest::qWaitFor([&preview] { return preview.loaded(); }, 3000));
    EXPECT_EQ(preview.count(), 3);
    EXPECT_TRUE(preview.cycling());
    emit item.iconButton()->hoverLeft();
    EXPECT_FALSE(preview.cycling());
    // Back on a loaded item, the cycle starts at once.
    emit item.iconButton()->hoverEntered();
    // Checked without running the event loop in between, so a second delay or a new read would
    // fail here.
    EXPECT_TRUE(preview.cycling());
    emit item.iconButton()->hoverLeft();

    // Pictures of a hover that ended are kept but not played.
    LibraryItem stale(nullptr);
    // The file is not read. apply() gets its picture directly, and no hover was started on this
    // item, so the picture cannot belong to a current one.
    stale.setPath(QStringLiteral("elsewhere.vxlib"));
    stale.preview().apply(-1, {QPixmap(160, 160)});
    EXPECT_TRUE(stale.preview().loaded());
    EXPECT_FALSE(stale.preview().cycling());
}

} // namespace
