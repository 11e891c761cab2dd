/*
 * Exercises the Backgrounds dialog on two temporary roots: scanning, categories, moves, deletion,
 * import, loading and drag and drop. Tests write real image files, call open() to scan them, then
 * act and compare the rows, the messages and the files on disk. Prompts answer from nextName,
 * answerYes and chosen, while told collects messages until it is cleared. A thumbnail lies in a
 * thumbs folder beside its image, under the same file name, and has to follow when the image is
 * renamed, moved or deleted.
 */
#include "library/Backgrounds.h"
#include "OtherPrograms.h"
#include "core/Director.h"
#include "core/ToolSettingsService.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A background library on two temporary roots whose prompts answer as the
// test says.
class BackgroundLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance();
        // Only the paths are set; image() creates the folders, so a root without images does not
        // exist when the library opens.
        included = folder.filePath(QStringLiteral("beside"));
        user = folder.filePath(QStringLiteral("Documents/Vexlora/Backgrounds"));
    }

    // The suffix in relative decides the format that is written. The default size has the same
    // proportions as a 160 by 90 thumbnail.
    QString image(const QString& root, const QString& relative, QSize size = QSize(320, 180)) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        return path;
    }
    Backgrounds& open() {
        library = std::make_unique<Backgrounds>(nullptr, user, included);
        // Order of the runners: name prompt, yes/no question, message, choice of files. They read
        // the fields when called, so a test can change an answer between two actions.
        library->setRunners(
            {[this](const QString&) { return nextName; },
             [this](const QString&) { return answerYes; },
             [this](const QString& text, const QString&) { told << text; },
             [this](const QString&, const QString&, const QString&) { return chosen; }});
        return *library;
    }
    QStringList shownNames() const {
        QStringList names;
        for (const CategoryItem* item : library->shownItems())
            names << item->name();
        return names;
    }
    // Returns the first match or null. Names can repeat across categories, so a test with two
    // equal names has to search by path.
    CategoryItem* itemNamed(const QString& name) const {
        for (CategoryItem* item : library->items())
            if (item->name() == name)
                return item;
        return nullptr;
    }
    void clickCategory(const QString& text) {
        // A category present in both roots has two entries with the same text, and each of them is
        // clicked.
        for (QListWidgetItem* entry : library->categoryList()->findItems(text, Qt::MatchExactly))
            library->listItemClicked(entry);
    }

    // Comes before library so that it is destroyed later, when the dialog no longer uses the
    // folders.
    QTemporaryDir folder;
    QString included;
    QString user;
    std::unique_ptr<Backgrounds> library;
    QString nextName;
    bool answerYes = true;
    QStringList told;
    QStringList chosen;
};

TEST_F(BackgroundLibrary, ScanListsCategoriesOfBothRootsAndMakesThumbnailsOnce) {
    image(included, QStringLiteral("Sky/clouds.png"));
    image(user, QStringLiteral("Sky/sunset.jpg"), QSize(100, 300));
    image(user, QStringLiteral("beach.png"));
    // Unlike in the audio library, a folder of this name is no category and its images are not
    // listed.
    image(user, QStringLiteral("thumbs/ignored.png"));
    // Leaves an empty file with an image suffix, which cannot be decoded.
    QFile(user + QStringLiteral("/broken.png")).open(QIODevice::WriteOnly);
    open();

    // Sky stands twice because each root has a folder of that name.
    EXPECT_EQ(library->categoryTexts(), (QStringList{"All", "Sky", "Sky", "Uncategorized"}));
    EXPECT_EQ(shownNames(), (QStringList{"beach", "broken", "clouds", "sunset"}));
    EXPECT_TRUE(itemNamed(QStringLiteral("clouds"))->included);
    EXPECT_EQ(itemNamed(QStringLiteral("sunset"))->category, QStringLiteral("Sky"));
    // Wide images give 160 pixels of width, others 90 of height; an image
    // that does not load still gives an item.
    auto thumbOf = [this](const QString& name) {
        // Looks the item up by name on each call, so it also works after open() has replaced the
        // library.
        return static_cast<BackgroundItem*>(itemNamed(name))->thumbnail().size();
    };
    EXPECT_EQ(thumbOf(QStringLiteral("beach")), QSize(160, 90));
    // 100 by 300 is higher than wide, so it is scaled by 90/300 to 30 by 90.
    EXPECT_EQ(thumbOf(QStringLiteral("sunset")), QSize(30, 90));
    EXPECT_TRUE(thumbOf(QStringLiteral("broken")).isEmpty());
    // The button is the thumbnail with one pixel more on each side: 160 + 2 by 90 + 2.
    EXPECT_EQ(
        static_cast<BackgroundItem*>(itemNamed(QStringLiteral("beach")))->iconButton()->size(),
        QSize(162, 92));
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/Sky/thumbs/sunset.jpg")));

    // A kept thumbnail is read as it is, never made again.
    QImage marked(12, 7, QImage::Format_RGB32);
    // Both the odd size and the path matter: a thumbnail made again from beach.png would measure
    // 160 by 90 and not 12 by 7.
    marked.fill(Qt::red);
    ASSERT_TRUE(marked.save(user + QStringLiteral("/thumbs/beach.png")));
    open();
    EXPECT_EQ(thumbOf(QStringLiteral("beach")), QSize(12, 7));

    clickCategory(QStringLiteral("Uncategorized"));
    EXPECT_EQ(shownNames(), (QStringList{"beach", "broken"}));
    // Case does not count in the search: BEA finds beach, and broken drops out.
    library->searchField()->setText(QStringLiteral("BEA"));
    EXPECT_EQ(shownNames(), QStringList{"beach"});
    library->searchField()->setText(QStringLiteral("sunset"));
    EXPECT_TRUE(shownNames().isEmpty()) << "the search keeps to the category";
    library->clearSearch();
    EXPECT_EQ(shownNames(), (QStringList{"beach", "broken"}));
}

TEST_F(BackgroundLibrary, CategoriesAreMadeRenamedAndDeletedWithTheirRefusals) {
    // One category lies in the included root and one in the user's, so refusals can be tried on
    // both.
    image(included, QStringLiteral("Given/x.png"));
    image(user, QStringLiteral("Full/y.png"));
    open();

    const struct {
        const char* name;
        const char* message;
    } refusals[] = {{"All", "That category name cannot be used."},
                    {"Uncategorized", "That category name cannot be used."},
                    {"Full", "That category already exists."}};
    for (const auto& refusal : refusals) {
        told.clear();
        nextName = QString::fromLatin1(refusal.name);
        library->newCategory();
        EXPECT_EQ(told, QStringList{QString::fromLatin1(refusal.message)}) << refusal.name;
    }
    // Joined to the user's root this name would lead to a folder beside Backgrounds, outside the
    // library.
    nextName = QStringLiteral("../Escape");
    library->newCategory();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Documents/Vexlora/Escape"))));

    nextName = QStringLiteral("Night");
    library->newCategory();
    // A new category gets its thumbs folder straight away.
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/Night/thumbs")).isDir());
    EXPECT_EQ(library->categoryTexts(),
              (QStringList{"All", "Full", "Given", "Night", "Uncategorized"}));

    told.clear();
    // Both categories hold an image, so both calls must be refused, each with its own message.
    library->deleteCategory(QStringLiteral("Full"));
    library->deleteCategory(QStringLiteral("Given"));
    EXPECT_EQ(told, (QStringList{"Only empty categories can be deleted.\nTo delete the category, "
                                 "move the backgrounds to another category.",
                                 "Only empty categories can be deleted.\nTo delete the category, "
                                 "move the backgrounds to another category."}));

    nextName = QStringLiteral("Day");
    // The folder is renamed as a whole, so the items in it need new paths and the thumbnail has to
    // turn up under Day as well.
    library->renameCategory(QStringLiteral("Full"));
    EXPECT_EQ(itemNamed(QStringLiteral("y"))->path(), user + QStringLiteral("/Day/y.png"));
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/Day/thumbs/y.png")));
    EXPECT_EQ(library->currentCategory(), QStringLiteral("Day"));
    told.clear();
    nextName = QStringLiteral("Dusk");
    // The new name is free, so the message can only come from the category that does not exist.
    library->renameCategory(QStringLiteral("Missing"));
    EXPECT_EQ(told, QStringList{"An error occurred."});

    // Night contains nothing but its thumbs folder, which does not stop it from counting as empty.
    // The first call is declined at the question and must leave the folder alone.
    answerYes = false;
    library->deleteCategory(QStringLiteral("Night"));
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/Night")));
    answerYes = true;
    library->deleteCategory(QStringLiteral("Night"));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Night")));
    EXPECT_EQ(library->categoryTexts(), (QStringList{"All", "Day", "Given", "Uncategorized"}));
}

TEST_F(BackgroundLibrary, MovesAndRenamesNumberTakenNamesAndCarryTheirThumbnails) {
    // Land already has a hill, a dune and a dune_1, so both the move and the rename below run into
    // taken names.
    const QString hill = image(user, QStringLiteral("hill.png"));
    image(user, QStringLiteral("Land/hill.png"));
    image(user, QStringLiteral("Land/dune.png"));
    image(user, QStringLiteral("Land/dune_1.png"));
    open();
    CategoryItem* item = nullptr;
    // Two items are named hill, so the right one is found by its path.
    for (CategoryItem* candidate : library->items())
        if (candidate->path() == hill)
            item = candidate;
    ASSERT_NE(item, nullptr);

    library->moveItem(hill, QStringLiteral("Land"));
    // hill.png is taken in Land, so the file becomes hill_1.png; name, category and tool tip have
    // to change with it.
    EXPECT_EQ(item->path(), user + QStringLiteral("/Land/hill_1.png"));
    EXPECT_EQ(item->name(), QStringLiteral("hill_1"));
    EXPECT_EQ(item->category, QStringLiteral("Land"));
    EXPECT_EQ(item->toolTip(), item->path());
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/Land/thumbs/hill_1.png")));
    // The thumbnail is moved and not copied, so none is left behind in the old folder.
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/thumbs/hill.png")));

    // dune and dune_1 are both taken, so the count goes on to dune_2.
    nextName = QStringLiteral("dune");
    library->renameItem(item);
    EXPECT_EQ(item->path(), user + QStringLiteral("/Land/dune_2.png"));
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/Land/thumbs/dune_2.png")));
    // A name with a slash would point into another folder; the rename is refused and the item
    // keeps its name.
    nextName = QStringLiteral("a/b");
    library->renameItem(item);
    EXPECT_EQ(item->name(), QStringLiteral("dune_2"));

    // "All" moves back into the root, as "Uncategorized".
    library->moveItem(item->path(), QStringLiteral("All"));
    EXPECT_EQ(item->path(), user + QStringLiteral("/dune_2.png"));
    EXPECT_EQ(item->category, QStringLiteral("Uncategorized"));
    // A path no item holds moves nothing.
    const QString stranger =
        image(folder.filePath(QStringLiteral("else")), QStringLiteral("s.png"));
    // moveItem takes a path and not an item, so a file outside the library can be named here and
    // has to stay where it is.
    library->moveItem(stranger, QStringLiteral("Land"));
    EXPECT_TRUE(QFileInfo::exists(stranger));
}

TEST_F(BackgroundLibrary, DeleteRemovesFileAndThumbnailAndKeepsAnItemItCouldNotRemove) {
    const QString sea = image(user, QStringLiteral("sea.png"));
    const QString lake = image(user, QStringLiteral("lake.png"));
    open();
    // Both pointers are taken while the rows exist. Once a deletion succeeds its item is gone from
    // the list, so seaItem is not used after that.
    CategoryItem* seaItem = itemNamed(QStringLiteral("sea"));
    CategoryItem* lakeItem = itemNamed(QStringLiteral("lake"));

    answerYes = false;
    library->deleteItem(seaItem);
    EXPECT_TRUE(QFileInfo::exists(sea));
    answerYes = true;
    library->deleteItem(seaItem);
    EXPECT_FALSE(QFileInfo::exists(sea));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/thumbs/sea.png")));
    EXPECT_EQ(shownNames(), QStringList{"lake"});

    // A path that cannot be removed (here a folder in the file's place).
    ASSERT_TRUE(QFile::remove(lake));
    // QFile::remove does not remove a folder, and the one inside keeps it from being empty, so the
    // deletion fails on any account.
    ASSERT_TRUE(QDir().mkpath(lake + QStringLiteral("/inside")));
    library->deleteItem(lakeItem);
    EXPECT_EQ(told, QStringList{"Unable to delete the file.  The file may be in use elsewhere."});
    // The row stays because its path is still there; dropping it would hide something that remains
    // on disk.
    EXPECT_EQ(shownNames(), QStringList{"lake"});
}

TEST_F(BackgroundLibrary, ImportReencodesNewImagesAndRefusesLibraryOnesAndClashes) {
    image(user, QStringLiteral("Sky/kept.png"));
    const QString outside =
        image(folder.filePath(QStringLiteral("desk")), QStringLiteral("Mountain.PNG"));
    // Another file with the same name from a second folder, so that the names clash at the
    // destination.
    const QString clash =
        image(folder.filePath(QStringLiteral("desk2")), QStringLiteral("Mountain.PNG"));
    QFile bad(folder.filePath(QStringLiteral("desk/bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Plain text under an image suffix, so only decoding can show that it is no picture.
    bad.write("no picture");
    bad.close();
    open();
    // Starts in another category, so that the change to All after the import can be seen.
    clickCategory(QStringLiteral("Sky"));

    // The first image goes into the root. kept.png is already in the library and is passed over in
    // silence, the text file is refused as unreadable, and the last one finds Mountain.PNG taken,
    // which makes two messages.
    chosen = {outside, user + QStringLiteral("/Sky/kept.png"), bad.fileName(), clash};
    library->importButtonPressed();
    EXPECT_EQ(told,
              (QStringList{"bad.png is no image that can be read.",
                           "The destination folder already has a file called Mountain.PNG."}));
    EXPECT_EQ(library->currentCategory(), QStringLiteral("All"));
    // Rows sort without regard to case, so kept comes before Mountain.
    EXPECT_EQ(shownNames(), (QStringList{"kept", "Mountain"}));
    EXPECT_FALSE(QImageReader(user + QStringLiteral("/Mountain.PNG")).read().isNull());
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/thumbs/Mountain.PNG")));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/bad.png")));
    // The folder remembered is that of the first chosen file, desk, and not desk2 of the last.
    EXPECT_EQ(Director::instance()->toolSettings().lastBrowseFolder,
              folder.filePath(QStringLiteral("desk")));

    // A frame saved straight into the root is only registered.
    clickCategory(QStringLiteral("Sky"));
    const QString saved = image(user, QStringLiteral("frame_1.png"));
    // The file already lies where an import would put it, so its own presence must not count as a
    // clash.
    EXPECT_TRUE(library->importBackground(saved, true));
    EXPECT_EQ(library->currentCategory(), QStringLiteral("All"));
    EXPECT_EQ(shownNames(), (QStringList{"frame_1", "kept", "Mountain"}));
}

TEST_F(BackgroundLibrary, LoadSetsTheBackgroundWithoutListingTheImage) {
    Director::instance()->resetScene(640, 360);
    const QString pond = image(folder.filePath(QStringLiteral("desk")), QStringLiteral("pond.png"));
    open();
    library->show();
    QString answer = folder.filePath(QStringLiteral("desk/missing.png"));
    // The lambda holds answer by reference, so the second click gets the new path without another
    // runner.
    library->setFileRunner(
        [&answer](const QString&, const QString&, const QString&) { return answer; });
    library->loadButton()->click();
    EXPECT_TRUE(library->isVisible()) << "an image that does not load keeps the dialog open";
    answer = pond;
    library->loadButton()->click();
    EXPECT_FALSE(library->isVisible());
    // Loading copies nothing into the library: there is no new row, and the scene's image names
    // the original file as its source.
    EXPECT_TRUE(library->items().empty());
    EXPECT_EQ(Director::instance()->images.back().sourcePath, pond);
}

TEST_F(BackgroundLibrary, FilesDroppedOnTheDialogAreImported) {
    const QString desk = folder.filePath(QStringLiteral("desk"));
    const QString river = image(desk, QStringLiteral("river.webp"));
    const QString text = desk + QStringLiteral("/notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    open();
    // One object serves all the events: what the last call of enter puts in is also what the drop
    // below carries.
    QMimeData data;
    const auto enter = [&](const QList<QUrl>& urls) {
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so an accepted event can only be the work of a handler.
        event.ignore();
        QApplication::sendEvent(library.get(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(enter({}));
    EXPECT_FALSE(enter({QUrl::fromLocalFile(text)}));
    // One image among the files is enough for the drag to be accepted; the text file is left out
    // at the drop.
    EXPECT_TRUE(enter({QUrl::fromLocalFile(river), QUrl::fromLocalFile(text)}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(library.get(), &drop);
    EXPECT_EQ(shownNames(), QStringList{"river"});
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/river.webp")));
}

// Qt writes no GIF: a dropped one is kept as its own bytes with a thumbnail
// that reads back, and a file that is no image says so.
TEST_F(BackgroundLibrary, ADroppedGifIsKeptAsItsOwnFile) {
    const QString desk = folder.filePath(QStringLiteral("desk"));
    QDir().mkpath(desk);
    const QString gif = desk + QStringLiteral("/flicker.gif");
    // Makes a GIF of two frames, red and then blue, so the colour of the thumbnail tells which
    // frame it came from.
    ASSERT_TRUE(runOtherProgram(QStringLiteral("convert"),
                                {QStringLiteral("-delay"), QStringLiteral("10"),
                                 QStringLiteral("-size"), QStringLiteral("64x36"),
                                 QStringLiteral("xc:red"), QStringLiteral("xc:blue"), gif}));
    const QString broken = desk + QStringLiteral("/broken.gif");
    {
        // The block closes the file, so its bytes are on disk before the dialog reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Has the opening bytes of a GIF but no frame, so a check of the signature alone would let
        // it through.
        file.write("GIF89a and nothing more");
    }
    open();
    for (const QString& path : {gif, broken}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(library.get(), &enter);
        // Both files are accepted on entering, the broken one too; its contents are judged only at
        // the drop.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(library.get(), &drop);
    }
    EXPECT_EQ(shownNames(), QStringList{"flicker"}) << told.join('\n').toStdString();
    const QString kept = user + QStringLiteral("/flicker.gif");
    QFile source(gif), copy(kept);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    // Saving the decoded picture again would lose the second frame, so the bytes themselves must
    // match.
    EXPECT_EQ(copy.readAll(), source.readAll());
    const QImage thumbnail(user + QStringLiteral("/thumbs/flicker.gif"));
    // 64 by 36 is smaller than a thumbnail and is scaled up by 2.5 to 160 by 90.
    EXPECT_EQ(thumbnail.size(), QSize(160, 90));
    EXPECT_EQ(thumbnail.pixel(80, 45), qRgb(255, 0, 0)) << "the first frame";
    EXPECT_EQ(told, QStringList{QStringLiteral("broken.gif is no image that can be read.")});
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/broken.gif")));
}

TEST_F(BackgroundLibrary, CategoryEntriesTakeItemsOfOtherCategoriesOnly) {
    image(user, QStringLiteral("Sky/moon.png"));
    image(user, QStringLiteral("Land/rock.png"));
    const QString sun = image(user, QStringLiteral("sun.png"));
    open();
    library->show();
    Categories* list = library->categoryList();
    CategoryItem* moon = itemNamed(QStringLiteral("moon"));
    // Plays a drop without a real drag: it asks the list for the target and, unless that is empty,
    // emits the signal itself. An empty target means refusal. Without a second argument the item
    // is moon.
    const auto dropOn = [&](const QString& entryText, CategoryItem* item = nullptr) {
        const QListWidgetItem* entry = list->findItems(entryText, Qt::MatchExactly).first();
        // dragData() hands over an object that the caller owns here, so it is freed at the end of
        // each call.
        const std::unique_ptr<QMimeData> data((item ? item : moon)->dragData());
        const QString target = list->dropTarget(data.get(), entry);
        if (!target.isEmpty())
            emit list->moveItemSignal(data->urls().first().toString(), target);
        return !target.isEmpty();
    };
    EXPECT_FALSE(dropOn(QStringLiteral("Sky")));
    EXPECT_EQ(moon->category, QStringLiteral("Sky")) << "its own category does nothing";
    EXPECT_TRUE(dropOn(QStringLiteral("Land")));
    // The signal has to reach the library and move the file, not merely change the entry.
    EXPECT_EQ(moon->path(), user + QStringLiteral("/Land/moon.png"));
    EXPECT_EQ(moon->category, QStringLiteral("Land"));
    // An uncategorized item already is in "All": neither entry takes it, and
    // a move there keeps its file and name.
    CategoryItem* loose = itemNamed(QStringLiteral("sun"));
    ASSERT_TRUE(loose);
    EXPECT_FALSE(dropOn(QStringLiteral("All"), loose));
    EXPECT_FALSE(dropOn(QStringLiteral("Uncategorized"), loose));
    // Calls the library directly, past the list's refusal, so moveItem has to recognise by itself
    // that there is nothing to do.
    library->moveItem(sun, QStringLiteral("All"));
    EXPECT_EQ(loose->path(), sun);
    EXPECT_EQ(loose->name(), QStringLiteral("sun"));
    // If the item's own file counted as a clash, the move would give it the next free name,
    // sun_1.png.
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/sun_1.png")));
    // A file of another kind is refused everywhere.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.txt")))});
    // Row 1 is the first entry after All, so it is a category and would take an image from
    // elsewhere.
    EXPECT_TRUE(list->dropTarget(&text, list->item(1)).isEmpty());
}

} // namespace
