/*
 * Triggers the program's commands by id in a real window and checks what they do to the selected
 * figure, the Properties panel and the library. The fixture puts two figures on the first key and
 * selects one; the tests then change the selection through the Director and read the result back
 * from the figure, the status bar or the disk. Name, confirmation, message and file dialogs are
 * replaced by runner functions, so no box waits for an answer. These runners must be taken away
 * again, because some refer to variables of the test and the library service outlives the window.
 */
#include "ShellTest.h"

#include "TestEnvironment.h"
#include "TestSegments.h"
#include "canvas/Viewer.h"

#include "core/Commands.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"
#include "io/StartFolders.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "library/LibraryService.h"
#include "panels/Properties.h"
#include "panels/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The tests trigger the result directly, so an id that isn't registered must not be passed here.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// A key at 0 holding figure 1 (segments 1 and 2, 2 hanging from 1) and
// figure 2, figure 1 selected.
class FigureActionsTest : public ShellTest {
protected:
    // Relies on the base fixture leaving a first layer with a key at 0; at() throws if there is
    // none.
    void SetUp() override {
        ShellTest::SetUp();
        Director* hub = Director::instance();
        Frame& key = hub->layers.front().frames.at(0);
        for (const int id : {1, 2})
            key.figures.push_back(twoSegmentFigure(id));
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        // -1 means that no segment is picked; other values are segment ids, which start at 1, and
        // not positions in the segment list.
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
    }
    // The library service outlives the window: a name runner left behind by a
    // test that stopped early would answer the next test's dialogs.
    void TearDown() override {
        LibraryService& libraries = Director::instance()->libraries();
        libraries.setNameRunner(nullptr);
        // The folder a test set lies in a temporary directory that was deleted when the test body
        // ended.
        libraries.setLibraryFolder(QString());
        ShellTest::TearDown();
    }

    // Looked up anew at each call, as a command may replace or move the figure. A reference kept
    // across a trigger could dangle. The id must exist on the key at 0, since the result is
    // dereferenced unchecked.
    Figure& figure(int id = 1) {
        return *Director::instance()->layers.front().frames.at(0).findFigure(id);
    }
    QString statusMessage() const { return window->statusBarWidget()->currentMessage(); }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
};

// The commands run on one figure without a reset, so each expectation builds on the steps before
// it and reordering them changes the numbers.
TEST_F(FigureActionsTest, CommandsReachTheSelection) {
    Director* hub = Director::instance();
    action("scale_up")->trigger();
    EXPECT_NEAR(figure().scale, 1.1, 1e-9);
    action("reset_scale")->trigger();
    EXPECT_DOUBLE_EQ(figure().scale, 1.0);
    action("lower_alpha")->trigger();
    // One step down from a full alpha of 255 is 10.
    EXPECT_EQ(figure().effectiveColor().alpha(), 245);
    action("flip_h")->trigger();
    // The segment pointed along +x with a dx of 10, and the flip turns its sign. The mirror checks
    // below start from this -10.
    EXPECT_NEAR(figure().segments[0].dx, -10.0, 1e-9);

    hub->selection().selectedSegment = 1;
    action("duplicate_branch")->trigger();
    // Segment 2 hangs from segment 1, so the branch of 1 is both of them, and its copy makes four.
    EXPECT_EQ(figure().segments.size(), 4u);
    action("mirror_branch")->trigger();
    // Position 0 is segment 1, the picked one: -10 from the flip becomes 10. Position 2 is the
    // first copy and keeps -10, which shows that the mirror didn't reach the copies.
    EXPECT_NEAR(figure().segments[0].dx, 10.0, 1e-9) << "the picked branch mirrored back";
    EXPECT_NEAR(figure().segments[2].dx, -10.0, 1e-9) << "its copy as it was";

    // Each pair is a figure id followed by a segment id, so this picks both segments of figure 1.
    hub->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    action("link_tips")->trigger();
    EXPECT_EQ(figure().coMoveGroups->size(), 1u);
    EXPECT_TRUE(statusMessage().startsWith(QStringLiteral("Segments linked")));
    action("unlink_tips")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("Segments unlinked."));

    action("select_all")->trigger();
    EXPECT_EQ(hub->selection().selectedFigureIds, (std::vector<int>{1, 2}));
    // The two last commands find nothing to work on, and must say so in the status bar rather than
    // do nothing silently.
    action("split_audio")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("There is no sound clip at the playhead to split."));
    action("create_mouth")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("Select the segment that should carry the mouth."));
}

TEST_F(FigureActionsTest, ACopyLeavesThePickedSegmentForTheMirrorThatFollows) {
    Director* hub = Director::instance();
    // action -> the copies' dx (the originals lie along +x, 10 long)
    const struct {
        const char* id;
        std::vector<double> copies;
    } cases[] = {{"duplicate_segment", {10.0}},
                 {"duplicate_branch", {10.0, 10.0}},
                 {"dup_and_mirror_branch", {-10.0, -10.0}}};
    // Follows duplicate_branch through: originals and copies all have a dx of 10, the mirror then
    // turns the originals to -10 and the copies stay at 10. With dup_and_mirror_branch the copies
    // are already at -10 and must stay so. Had the selection moved to the copy, the originals
    // would fail the check.
    for (const auto& c : cases) {
        // A fresh figure each round, so the count starts from two segments whatever the last case
        // added.
        figure() = twoSegmentFigure(1);
        hub->selection().selectedSegment = 1;
        action(c.id)->trigger();
        EXPECT_EQ(hub->selection().selectedSegment, 1) << c.id;
        action("mirror_branch")->trigger();
        // An ASSERT, because the loop below indexes the copies behind the two originals.
        ASSERT_EQ(figure().segments.size(), 2 + c.copies.size()) << c.id;
        EXPECT_NEAR(figure().segments[0].dx, -10.0, 1e-9) << c.id << ": the picked one mirrored";
        EXPECT_NEAR(figure().segments[1].dx, -10.0, 1e-9) << c.id << ": its child mirrored";
        for (size_t i = 0; i < c.copies.size(); ++i)
            EXPECT_NEAR(figure().segments[2 + i].dx, c.copies[i], 1e-9) << c.id << " copy " << i;
    }
}

TEST_F(FigureActionsTest, LibraryAndEffectsPagesOfThePropertiesPanel) {
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    // The Director and the panel must share one library, or a figure saved by a command would not
    // show in the panel.
    EXPECT_EQ(Director::instance()->library, panel->library());
    action("library_toggle")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::LibraryPage);
    EXPECT_TRUE(action("library_toggle")->isChecked());
    // From the Library page the first trigger leads to the properties and only the second to the
    // effects.
    action("library_fx")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::PropertiesPage) << "Fx leads back first";
    EXPECT_FALSE(action("library_toggle")->isChecked());
    action("library_fx")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::FxPage);
    // Also tried from the effects page: the first trigger opens the library, the second goes back
    // to the properties and not to the effects.
    action("library_toggle")->trigger();
    action("library_toggle")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::PropertiesPage);
    EXPECT_FALSE(action("library_toggle")->isChecked());

    // Ctrl+L saves the selected figure under the name the user gives and
    // lists it in the panel.
    QTemporaryDir storage;
    // The first root holds the included items, the second the user's own. The latter must be the
    // folder given to the library service below, since the service writes the file and the panel
    // lists it.
    panel->library()->setRoots(QString(), storage.filePath(QStringLiteral("items")));
    panel->library()->loadItems();
    LibraryService& libraries = Director::instance()->libraries();
    libraries.setLibraryFolder(storage.filePath(QStringLiteral("items")));
    // Stands in for the box that asks for a name; the name given becomes the file's.
    libraries.setNameRunner(
        [](const QString&, const QString&) { return QStringLiteral("Walker"); });
    action("save_library")->trigger();
    EXPECT_TRUE(QFileInfo::exists(storage.filePath(QStringLiteral("items/Walker.vxlib"))));
    // After the built-in stick figure.
    ASSERT_EQ(panel->library()->shownItems().size(), 2u);
    EXPECT_EQ(panel->library()->shownItems().back()->name(), QStringLiteral("Walker"));
}

// The panel lists the user's items and the included ones by category; a
// saved figure shows up in it, is found by a search, given a new name, and
// placed by dragging it onto the canvas.
TEST_F(FigureActionsTest, ASavedFigureIsFoundInThePanelAndDraggedToTheCanvas) {
    QTemporaryDir documents;
    const QString included = documents.filePath(QStringLiteral("Included"));
    const QString user = documents.filePath(QStringLiteral("Documents/Vexlora/Library"));
    // The folder below the included root becomes the category of the items in it, here "Props".
    ASSERT_TRUE(QDir().mkpath(included + QStringLiteral("/Props")));
    ASSERT_TRUE(QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"),
                            included + QStringLiteral("/Props/lamp.vxlib")));
    Library* library = properties()->library();
    library->setRoots(included, user);
    QStringList told;
    // In order: the new name for a rename, the consent to a deletion, the receiver of messages,
    // and the file chooser, which this test doesn't need.
    library->setRunners([](const QString&) { return QStringLiteral("Runner"); },
                        [](const QString&) { return true; },
                        [&told](const QString& text, const QString&) { told << text; }, nullptr);
    library->loadItems();
    EXPECT_TRUE(QFileInfo(user).isDir()) << "loading makes the user folder";
    QStringList entries;
    for (int i = 0; i < library->categoryBox()->count(); ++i)
        entries << library->categoryBox()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"All", "Uncategorized", "Props"}));

    LibraryService& libraries = Director::instance()->libraries();
    libraries.setNameRunner([](const QString&, const QString&) { return QStringLiteral("walk"); });
    library->addButton()->click();
    // The rename further down asks the panel's own runner, which answers "Runner", so the
    // service's is no longer needed.
    libraries.setNameRunner(nullptr);
    ASSERT_TRUE(QFileInfo::exists(user + QStringLiteral("/walk.vxlib")));
    // Beside the built-in stick figure.
    ASSERT_EQ(library->shownItems().size(), 3u);
    EXPECT_EQ(library->shownItems()[0]->name(), QStringLiteral("lamp"));
    EXPECT_EQ(library->shownItems()[1]->name(), QStringLiteral("Stick Figure"));
    EXPECT_EQ(library->shownItems()[2]->name(), QStringLiteral("walk"));

    // In capitals, so the search has to find "walk" regardless of case.
    library->searchField()->setText(QStringLiteral("WALK"));
    ASSERT_EQ(library->shownItems().size(), 1u);
    // This pointer is used to the end of the test, so neither the changing filter nor the rename
    // may replace the item object.
    LibraryItem* walk = library->shownItems().front();
    library->categoryBox()->setCurrentText(QStringLiteral("Props"));
    // The name "lamp" doesn't match the search typed before, so choosing a category lists that
    // category and isn't narrowed by the search.
    EXPECT_EQ(library->shownItems().size(), 1u);
    EXPECT_EQ(library->shownItems().front()->name(), QStringLiteral("lamp"));
    // Escape cancels the search too, though the services hold no order for it.
    action("cancel")->trigger();
    EXPECT_TRUE(library->searchField()->text().isEmpty());

    // The included item stays; the user's one takes the new name.
    LibraryItem* lamp = library->itemOfPath(included + QStringLiteral("/Props/lamp.vxlib"));
    ASSERT_NE(lamp, nullptr);
    // Neither call may touch an included item; each reports its refusal through the message
    // runner.
    library->renameItem(lamp);
    library->deleteItem(lamp);
    EXPECT_EQ(told, (QStringList{"Unable to rename included figures.",
                                 "Unable to delete included figures."}));
    library->renameItem(walk);
    EXPECT_EQ(walk->path(), user + QStringLiteral("/Runner.vxlib"));
    EXPECT_TRUE(QFileInfo::exists(walk->path()));

    // Pressing the icon drags the bare path; the canvas places the item there.
    const std::unique_ptr<QMimeData> data(walk->dragData());
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().front().toString(), walk->path()) << "a bare path, no file URL";
    Viewer* viewer = Director::instance()->viewer;
    // Counted just before the drop, so the check doesn't depend on how many figures the fixture
    // adds.
    const std::size_t before = Director::instance()->layers.front().frames.at(0).figures.size();
    const QPointF at(viewer->width() / 2.0, viewer->height() / 2.0);
    // The drag is played with hand-made events, enter first and then drop, as a real one would
    // arrive. They only point to the mime data, which therefore has to live until both have been
    // handled.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &drop);
    EXPECT_EQ(Director::instance()->layers.front().frames.at(0).figures.size(), before + 1);

    // The command is a toggle, so triggering it with the page already open would close it before
    // the picture is taken.
    if (properties()->currentPage() != Properties::LibraryPage)
        action("library_toggle")->trigger();
    // Lets pending layout and paint work finish before the grab.
    QApplication::processEvents();
    library->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("library-panel.png")));

    library->deleteItem(walk);
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Runner.vxlib")));
    EXPECT_EQ(library->items().size(), 2u) << "lamp and the stick figure";
    // The message runner holds a reference to the local list, and the panel lives on until the
    // window is torn down.
    library->setRunners(nullptr, nullptr, nullptr, nullptr);
}

} // namespace

// An item written elsewhere, a plain body without a cover, shows in the
// window's Library page with the first thumbnail its body stores.
TEST_F(FigureActionsTest, AnItemWithoutACoverShowsItsStoredThumbnailInTheLibrary) {
    QTemporaryDir documents;
    const QString user = documents.filePath(QStringLiteral("Documents/Vexlora/Library"));
    ASSERT_TRUE(QDir().mkpath(user));
    // One flat colour, so scaling the thumbnail can't change the pixel compared at the end.
    QImage blue(160, 160, QImage::Format_ARGB32);
    blue.fill(QColor(30, 60, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    const QString path = QDir(user).filePath(QStringLiteral("drawn.vxlib"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The picture is stored as base64 text inside the body, and the item has nothing else to show.
    file.write("<body><Thumbnails><Thumb_0><Thumbnail>" + png.toBase64() +
               "</Thumbnail></Thumb_0></Thumbnails></body>");
    // Closed before the library loads, so that the whole text has reached the disk.
    file.close();

    Library* library = properties()->library();
    library->setRoots(QString(), user);
    library->loadItems();
    action("library_toggle")->trigger();
    ASSERT_EQ(properties()->currentPage(), Properties::LibraryPage);
    LibraryItem* item = library->itemOfPath(path);
    ASSERT_TRUE(item);
    // Showing the page takes turns of the event loop; this runs them until the item is visible or
    // the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item->isVisible(); }));
    const QImage icon = item->iconButton()->grab().toImage();
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(30, 60, 200));
    item->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("library-thumbnail.png")));
    // The page lays the whole library out, not a widget left at its first size.
    EXPECT_GT(library->width(), properties()->width() * 3 / 4);
    EXPECT_GT(library->height(), properties()->height() / 2);
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("library-page.png")));
    action("library_toggle")->trigger();
}

// The window's import starts where the last browse ended and remembers the
// folder of the first file chosen; a folder gone since starts on the Desktop.
TEST_F(FigureActionsTest, ImportToLibraryStartsInTheLastBrowseFolderAndRemembersIt) {
    QTemporaryDir documents;
    const QString user = documents.filePath(QStringLiteral("Library"));
    const QString source = documents.filePath(QStringLiteral("from"));
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"),
                            source + QStringLiteral("/lamp.vxlib")));
    Library* library = properties()->library();
    library->setRoots(QString(), user);
    ToolSettingsService& settings = Director::instance()->toolSettings();
    // No desktop in the test's home: the first folder that exists.
    const QString first = startFolder({}, StartFolderUse::Documents);
    ASSERT_TRUE(QFileInfo(first).isDir());
    settings.lastBrowseFolder = documents.filePath(QStringLiteral("gone"));
    QStringList startedIn;
    QStringList told;
    // The chooser notes the folder it is started in and picks the same file each time.
    library->setRunners(
        nullptr, nullptr, [&told](const QString& text, const QString&) { told << text; },
        [&](const QString& folder) {
            startedIn << folder;
            return QStringList{source + QStringLiteral("/lamp.vxlib")};
        });
    QAction* import = action("import_to_library");
    ASSERT_NE(import, nullptr);
    import->trigger();
    import->trigger();
    // The first import falls back from the missing folder to an existing one; the second starts
    // where the first found its file.
    EXPECT_EQ(startedIn, (QStringList{first, source}));
    EXPECT_EQ(settings.lastBrowseFolder, source);
    EXPECT_EQ(told, (QStringList(2, QStringLiteral("Files successfully added to the Library."))));
    // The same file imported twice doesn't overwrite the first copy: the second gets a number,
    // lamp_2.
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/lamp_2.vxlib")));
    // The runners refer to local variables that end with this test.
    library->setRunners(nullptr, nullptr, nullptr, nullptr);
    // The remembered folder is deleted with the temporary directory, and the settings belong to
    // the Director rather than to this test.
    settings.lastBrowseFolder.clear();
}
