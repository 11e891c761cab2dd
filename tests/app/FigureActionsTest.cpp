#include "ShellTest.h"

#include "TestEnvironment.h"
#include "canvas/Viewer.h"

#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "library/LibraryService.h"
#include "panels/Properties.h"
#include "panels/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// A key at 0 holding figure 1 (segments 1 and 2, 2 hanging from 1) and
// figure 2, figure 1 selected.
class FigureActionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Director* director = Director::instance();
        Frame& key = director->layers.front().frames.at(0);
        for (const int id : {1, 2}) {
            Figure figure;
            figure.id = id;
            for (const auto& [segmentId, parent] : {std::pair{1, -1}, std::pair{2, 1}}) {
                Segment segment;
                segment.id = segmentId;
                segment.parent = parent;
                segment.dx = 10.0;
                segment.updateAngleAndLength();
                figure.segments.push_back(segment);
            }
            key.figures.push_back(figure);
        }
        director->selection().selectedFrames = {0};
        director->selection().selectedFigureIds = {1};
        director->selection().selectedSegment = -1;
        director->selection().selectedSegmentPairs.clear();
    }

    Figure& figure(int id = 1) {
        return *Director::instance()->layers.front().frames.at(0).findFigure(id);
    }
    QString statusMessage() const { return window->statusBarWidget()->currentMessage(); }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
};

TEST_F(FigureActionsTest, CommandsReachTheSelection) {
    Director* director = Director::instance();
    action("scale_up")->trigger();
    EXPECT_NEAR(figure().scale, 1.1, 1e-9);
    action("reset_scale")->trigger();
    EXPECT_DOUBLE_EQ(figure().scale, 1.0);
    action("lower_alpha")->trigger();
    EXPECT_EQ(figure().effectiveColor().alpha(), 245);
    action("flip_h")->trigger();
    EXPECT_NEAR(figure().segments[0].dx, -10.0, 1e-9);

    director->selection().selectedSegment = 1;
    action("duplicate_branch")->trigger();
    EXPECT_EQ(figure().segments.size(), 4u);
    action("mirror_branch")->trigger();
    EXPECT_NEAR(figure().segments[2].dx, 10.0, 1e-9) << "the copy mirrored back";

    director->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    action("link_tips")->trigger();
    EXPECT_EQ(figure().coMoveGroups.size(), 1u);
    EXPECT_TRUE(statusMessage().startsWith(QStringLiteral("Segments linked")));
    action("unlink_tips")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("Segments unlinked."));

    action("select_all")->trigger();
    EXPECT_EQ(director->selection().selectedFigureIds, (std::vector<int>{1, 2}));
    action("split_audio")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("There is no sound clip at the playhead to split."));
    action("create_mouth")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("Select the segment that should carry the mouth."));
}

TEST_F(FigureActionsTest, LibraryAndEffectsPagesOfThePropertiesPanel) {
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Director::instance()->library, panel->library());
    action("library_toggle")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::LibraryPage);
    EXPECT_TRUE(action("library_toggle")->isChecked());
    action("library_fx")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::PropertiesPage) << "Fx leads back first";
    EXPECT_FALSE(action("library_toggle")->isChecked());
    action("library_fx")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::FxPage);
    action("library_toggle")->trigger();
    action("library_toggle")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::PropertiesPage);
    EXPECT_FALSE(action("library_toggle")->isChecked());

    // Ctrl+L saves the selected figure under the name the user gives and
    // lists it in the panel.
    QTemporaryDir storage;
    panel->library()->setRoots(QString(), storage.filePath(QStringLiteral("items")));
    LibraryService& libraries = Director::instance()->libraries();
    libraries.setLibraryFolder(storage.filePath(QStringLiteral("items")));
    libraries.setNameRunner(
        [](const QString&, const QString&) { return QStringLiteral("Walker"); });
    action("save_library")->trigger();
    EXPECT_TRUE(QFileInfo::exists(storage.filePath(QStringLiteral("items/Walker.vxlib"))));
    ASSERT_EQ(panel->library()->shownItems().size(), 1u);
    EXPECT_EQ(panel->library()->shownItems().front()->name(), QStringLiteral("Walker"));
    libraries.setNameRunner(nullptr);
    libraries.setLibraryFolder(QString());
}

// The panel lists the user's items and the included ones by category; a
// saved figure shows up in it, is found by a search, given a new name, and
// placed by dragging it onto the canvas.
TEST_F(FigureActionsTest, ASavedFigureIsFoundInThePanelAndDraggedToTheCanvas) {
    QTemporaryDir documents;
    const QString included = documents.filePath(QStringLiteral("Included"));
    const QString user = documents.filePath(QStringLiteral("Documents/Vexlora/Library"));
    ASSERT_TRUE(QDir().mkpath(included + QStringLiteral("/Props")));
    ASSERT_TRUE(QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"),
                            included + QStringLiteral("/Props/lamp.vxlib")));
    Library* library = properties()->library();
    library->setRoots(included, user);
    QStringList told;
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
    libraries.setNameRunner(nullptr);
    ASSERT_TRUE(QFileInfo::exists(user + QStringLiteral("/walk.vxlib")));
    ASSERT_EQ(library->shownItems().size(), 2u);
    EXPECT_EQ(library->shownItems()[0]->name(), QStringLiteral("lamp"));
    EXPECT_EQ(library->shownItems()[1]->name(), QStringLiteral("walk"));

    library->searchField()->setText(QStringLiteral("WALK"));
    ASSERT_EQ(library->shownItems().size(), 1u);
    LibraryItem* walk = library->shownItems().front();
    library->categoryBox()->setCurrentText(QStringLiteral("Props"));
    EXPECT_EQ(library->shownItems().size(), 1u);
    EXPECT_EQ(library->shownItems().front()->name(), QStringLiteral("lamp"));
    library->clearSearch();

    // The included item stays; the user's one takes the new name.
    LibraryItem* lamp = library->itemOfPath(included + QStringLiteral("/Props/lamp.vxlib"));
    ASSERT_NE(lamp, nullptr);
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
    const std::size_t before = Director::instance()->layers.front().frames.at(0).figures.size();
    const QPointF at(viewer->width() / 2.0, viewer->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &drop);
    EXPECT_EQ(Director::instance()->layers.front().frames.at(0).figures.size(), before + 1);

    if (properties()->currentPage() != Properties::LibraryPage)
        action("library_toggle")->trigger();
    QApplication::processEvents();
    library->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("library-panel.png")));

    library->deleteItem(walk);
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Runner.vxlib")));
    EXPECT_EQ(library->items().size(), 1u);
    library->setRunners(nullptr, nullptr, nullptr, nullptr);
}

class ReferencePlayersTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(images.isValid());
        for (int i = 1; i <= 3; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(QColor(i * 60, 0, 0));
            const QString path = images.filePath(QStringLiteral("shot%1.png").arg(i));
            ASSERT_TRUE(image.save(path));
            files.append(path);
        }
        ReferenceWindow::setMediaChooser([this](QWidget*, const QString&) { return chosen; });
        ReferenceWindow::setNoticeRunner(
            [this](QWidget*, const QString& text) { notices.append(text); });
    }
    void TearDown() override {
        ReferenceWindow::setMediaChooser(nullptr);
        ReferenceWindow::setNoticeRunner(nullptr);
        ShellTest::TearDown();
    }

    QTemporaryDir images;
    QStringList files;
    QStringList chosen;
    QStringList notices;
};

TEST_F(ReferencePlayersTest, EachLoadOpensAPlayerThatClosesOnItsOwnRequest) {
    action("load_reference")->trigger();
    EXPECT_TRUE(window->referenceWindows().isEmpty()) << "nothing chosen: no player";

    chosen = {files[2], files[0], files[1]};
    action("load_reference")->trigger();
    chosen = {files[0]};
    action("load_reference")->trigger();
    ASSERT_EQ(window->referenceWindows().size(), 2);
    ReferenceWindow* sequence = window->referenceWindows()[0];
    ReferenceWindow* still = window->referenceWindows()[1];
    EXPECT_EQ(sequence->mode(), 2);
    EXPECT_EQ(sequence->frameCount(), 3);
    EXPECT_EQ(still->mode(), 1);
    EXPECT_TRUE(sequence->isVisible());
    EXPECT_EQ(still->pos() - sequence->pos(), QPoint(28, 28)) << "each further one a step aside";

    sequence->close();
    EXPECT_EQ(window->referenceWindows().size(), 1);
    EXPECT_FALSE(window->getSettingValue(QStringLiteral("reference/floatgeometry")).isNull());
    EXPECT_EQ(sequence->mode(), 0);
}

TEST_F(ReferencePlayersTest, VideosAndUnreadableFilesAreRefusedWithANotice) {
    const QString video = images.filePath(QStringLiteral("take.mp4"));
    const QString broken = images.filePath(QStringLiteral("broken.png"));
    for (const QString& path : {video, broken}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not media");
    }
    for (const QStringList& selection :
         {QStringList{video}, QStringList{video, files[0]}, QStringList{broken}}) {
        chosen = selection;
        action("load_reference")->trigger();
    }
    EXPECT_TRUE(window->referenceWindows().isEmpty());
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Video references are not available")));
    EXPECT_EQ(notices[1], QStringLiteral("Select either a single video or image file(s)."));
    EXPECT_EQ(notices[2], QStringLiteral("No readable image files were found."));
}

TEST_F(ReferencePlayersTest, SequenceStepsPlaysAndFreesItsExtractedFrames) {
    ReferenceWindow player;
    ASSERT_TRUE(player.loadFrames(files));
    EXPECT_EQ(player.windowTitle(), QStringLiteral("Reference \u2014 shot1.png (3 frames)"));
    player.goToFrame(7);
    EXPECT_EQ(player.currentFrame(), 2) << "clamped to the last frame";
    player.togglePlay();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.currentFrame(), 0) << "play from the end starts over";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 3000));
    EXPECT_EQ(player.currentFrame(), 2) << "playback stops at the last frame";

    player.clearMedia();
    EXPECT_EQ(player.mode(), 0);
    EXPECT_EQ(player.frameCount(), 0);
}

} // namespace
