// The stop-motion commands.
#include "ShellTest.h"

#include "TestSegments.h"

#include "core/Commands.h"
#include "core/ImportExportService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "library/LibraryService.h"
#include "motion/MotionPanel.h"
#include "panels/KeyframeCaddyPanel.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSections.h"
#include "stopmotion/StopMotionSession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The tests use the result at once without checking it, so every id passed here must belong to a
// registered command.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// The order matters: the expected check lists below are written by position. The host's tool
// numbers run one ahead of the index, so bypass at index 0 is tool 1, the line at index 3 is tool
// 4 and the circle at index 5 is tool 6.
const char* const pathTools[] = {"stopmotion_path_bypass", "stopmotion_path_move",
                                 "stopmotion_path",        "stopmotion_path_line",
                                 "stopmotion_path_rect",   "stopmotion_path_circle"};

// Reads all the tools rather than the active one, so a comparison also catches a second tool left
// checked.
std::vector<bool> pathToolChecks() {
    std::vector<bool> checks;
    for (const char* id : pathTools)
        checks.push_back(action(id)->isChecked());
    return checks;
}

// Adds a temporary folder for projects, a way into the stop-motion workspace, and small projects
// whose stills show by their colour which project they came from.
class StopMotionActionsTest : public ShellTest {
protected:
    // The host is a shared instance, so an overlay left showing would carry over into the next
    // test. The window is still needed here, hence the base class comes last.
    void TearDown() override {
        window->setWorkspaceMode(0);
        StopMotionHost::instance()->setPathsOverlayVisible(false);
        ShellTest::TearDown();
    }

    // The path is set before the switch, so it is in place while the mode changes. A failed ASSERT
    // returns from this helper only; the calling test goes on.
    void enterStopMotion() {
        promptPath = folder.filePath(QStringLiteral("shoot.vxproj"));
        window->setWorkspaceMode(1);
        ASSERT_EQ(window->workspaceMode(), 1);
    }

    // A saved project whose one key shows its capture, a still of one colour.
    QString shoot(const QString& name, const QColor& colour, int figureId) {
        // The scene is built in the shared Director and replaces what it held, so callers open the
        // project they want afterwards.
        Director* hub = Director::instance();
        const QString project = folder.filePath(name + QStringLiteral(".vxproj"));
        const QString images = stopMotionFolderFor(project) + QStringLiteral("/Images");
        // EXPECT rather than ASSERT, since ASSERT works only in functions that return void.
        EXPECT_TRUE(QDir().mkpath(images));
        QImage still(64, 48, QImage::Format_RGB32);
        still.fill(colour);
        EXPECT_TRUE(still.save(images + QLatin1Char('/') + capture));
        hub->resetScene(1920, 1080);
        // The segment leads to its still by ids: imageGroupId 1 names the group, the group lists
        // image 1, and the image holds the file name. Every project made here uses the same ids
        // and the same name, so joining two of them makes both clash.
        Image shot;
        shot.id = 1;
        shot.setCaptureFileName(capture);
        hub->images = {shot};
        ImageGroup group;
        group.groupId = 1;
        group.imageIds = {1};
        hub->imageGroups = {group};
        Figure figure = twoSegmentFigure(figureId, 120.0);
        figure.segments[0].imageGroupId = 1;
        hub->layers.front().frames.at(0).figures = {figure};
        hub->buildFigure(hub->layers.front().frames.at(0), 0, figureId);
        EXPECT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, project, false));
        return project;
    }

    // The picture a figure's first segment shows: its capture's still, or its own.
    static QImage stillOf(const Figure& figure) {
        // Follows the segment's group id to the first image of that group. If no group or image
        // matches, or the group is empty, the result is a null image, which the tests check with
        // isNull.
        Director* hub = Director::instance();
        const int group = figure.segments[0].imageGroupId;
        for (const ImageGroup& each : hub->imageGroups)
            if (each.groupId == group && !each.imageIds.empty())
                for (const Image& image : hub->images)
                    if (image.id == each.imageIds.front())
                        return image.captureFileName.isEmpty()
                                   ? image.pixmap.toImage()
                                   : StopMotionSession::instance()
                                         ->imageCache()
                                         .loadCapturePixmap(image.captureFileName)
                                         .toImage();
        return {};
    }

    // Shared by every project that shoot makes; only the folder and the colour tell the stills
    // apart.
    const QString capture = QStringLiteral("stopmo_0001.jpg");
    // Deleted with its contents when the fixture goes, so nothing may keep using a path in it
    // after the test.
    QTemporaryDir folder;
};

TEST_F(StopMotionActionsTest, ViewSwitchesFollowTheSharedViewState) {
    enterStopMotion();
    StopMotionHost* host = StopMotionHost::instance();
    struct Case {
        const char* id;
        // A pointer to member lets one loop read a different flag of the host in each case.
        bool StopMotionHost::*state;
    };
    for (const Case& c : {Case{"stopmotion_flip_h", &StopMotionHost::flipHoriz},
                          Case{"stopmotion_difference", &StopMotionHost::differenceMode}}) {
        QAction* command = action(c.id);
        command->trigger();
        EXPECT_TRUE(host->*c.state) << c.id;
        // The second trigger has to lower the flag again, which also leaves the shared host with
        // both switches off for the steps below.
        command->trigger();
        EXPECT_FALSE(host->*c.state) << c.id;
    }
    // The host's own change checks the switch.
    host->setDifferenceMode(true);
    EXPECT_TRUE(action("stopmotion_difference")->isChecked());
    host->setDifferenceMode(false);

    StopMotionSession* session = StopMotionSession::instance();
    // Command and flag run in opposite directions: switching high quality on turns preferLiveView
    // off, and the second trigger turns it on again.
    action("stopmotion_high_quality")->trigger();
    EXPECT_FALSE(session->preferLiveView()) << "high quality shows the full images";
    action("stopmotion_high_quality")->trigger();
    EXPECT_TRUE(session->preferLiveView());
}

TEST_F(StopMotionActionsTest, PathToolsFollowTheOverlay) {
    StopMotionHost* host = StopMotionHost::instance();
    // Hidden explicitly, so the test starts from a known state whatever the window opened with.
    window->setMotionPathPanelVisible(false);
    ASSERT_FALSE(host->pathsOverlayVisible);
    EXPECT_FALSE(action("stopmotion_path_line")->isEnabled());

    // The motion-path window in Animation shows the overlay: bypass first.
    window->setMotionPathPanelVisible(true);
    EXPECT_TRUE(host->pathsOverlayVisible);
    EXPECT_TRUE(action("stopmotion_path_line")->isEnabled());
    EXPECT_EQ(host->activePathTool, 1);
    EXPECT_EQ(pathToolChecks(), (std::vector<bool>{true, false, false, false, false, false}));

    action("stopmotion_path_line")->trigger();
    EXPECT_EQ(host->activePathTool, 4);
    EXPECT_EQ(pathToolChecks(), (std::vector<bool>{false, false, false, true, false, false}));
    // Unchecking the active tool falls back to bypass.
    action("stopmotion_path_line")->trigger();
    EXPECT_EQ(host->activePathTool, 1);
    EXPECT_EQ(pathToolChecks(), (std::vector<bool>{true, false, false, false, false, false}));
    // A tool chosen elsewhere is mirrored.
    host->setActivePathTool(6);
    EXPECT_EQ(pathToolChecks(), (std::vector<bool>{false, false, false, false, false, true}));

    window->setMotionPathPanelVisible(false);
    EXPECT_FALSE(host->pathsOverlayVisible);
    // Tool 0 stands for no tool and differs from bypass, which is 1. That is why no command is
    // checked once the overlay is hidden, not even bypass.
    EXPECT_EQ(host->activePathTool, 0);
    EXPECT_FALSE(action("stopmotion_path_bypass")->isEnabled());
    EXPECT_EQ(pathToolChecks(), std::vector<bool>(6, false));
}

TEST_F(StopMotionActionsTest, TheOverlayFollowsTheWorkspace) {
    StopMotionHost* host = StopMotionHost::instance();
    // The overlay is expected to be shown now, hidden in mode 2, shown in mode 1 and hidden again
    // in mode 0.
    window->setMotionPathPanelVisible(true);
    ASSERT_TRUE(host->pathsOverlayVisible);
    window->setWorkspaceMode(2);
    EXPECT_FALSE(host->pathsOverlayVisible) << "Character hides the motion-path window";
    enterStopMotion();
    EXPECT_TRUE(host->pathsOverlayVisible) << "the capture panel's first page";
    window->setWorkspaceMode(0);
    EXPECT_FALSE(host->pathsOverlayVisible) << "the window stays hidden after Character";
}

// ---- First places of the floating panels
// -----------------------------------------------------------------

TEST_F(StopMotionActionsTest, FloatingPanelsFirstOpenByTheShownWindowsRightEdge) {
    // The fixture resized the window before showing it; the panels were
    // floated during construction, when the window had no size yet.
    const QPoint origin = window->pos();
    // The expected positions below are worked out from this width, so another size would make them
    // meaningless.
    ASSERT_EQ(window->width(), 1280);
    window->setFramePickerVisible(true);
    // Relative to the window, x is 1280 - 300 = 980. With a width of 260 the picker ends at 1240,
    // 40 pixels short of the right edge.
    EXPECT_EQ(window->framePicker()->pos(), origin + QPoint(1280 - 300, 80));
    EXPECT_EQ(window->framePicker()->size(), QSize(260, 420));

    window->setMotionPanelVisible(true);
    // Here x is 1280 - 380 = 900, and a width of 332 ends at 1232, which leaves 48 pixels.
    EXPECT_EQ(window->motionPanel()->pos(), origin + QPoint(1280 - 380, 72));
    EXPECT_EQ(window->motionPanel()->size(), QSize(332, 480));
    window->setMotionPanelVisible(false);
}

// Every project names its first capture alike: a scene imported from
// another project shows that project's still, copied into this project's
// captures under a name of its own, and this project's frame keeps its own.
TEST_F(StopMotionActionsTest, AnImportedScenesCapturesShowTheirOwnStills) {
    Director* hub = Director::instance();
    // Both projects are written to disk first; the one opened below then replaces the scene that
    // the second call left in the Director.
    const QString other = shoot(QStringLiteral("other"), QColor(220, 30, 30), 5);
    const QString here = shoot(QStringLiteral("here"), QColor(30, 30, 220), 1);
    // Cleared so that opening the project does not meet a scene marked as changed.
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(here));

    // The runners answer in the user's place: the first returns the other project's path, the
    // second fills in a choice and accepts.
    hub->exports().setSceneImportRunners(
        [&](const QString&, const QString&, const QString&) { return other; },
        [](int, int&, int& importTo) {
            importTo = 0;
            return true;
        });
    QStringList messages;
    hub->clips().setMessageRunner([&](const QString& text, const QString&) { messages << text; });
    action("import_scene")->trigger();
    // The runners refer to locals of this test, so they are taken out before those go.
    hub->exports().setSceneImportRunners(nullptr, nullptr);
    hub->clips().setMessageRunner(nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // The still each figure of the key shows, by the name its image keeps.
    const auto nameOf = [&](const Figure& figure) {
        // The same walk as in stillOf, but it returns the image's file name, or a null string when
        // no image is found.
        const int group = figure.segments[0].imageGroupId;
        for (const ImageGroup& each : hub->imageGroups)
            if (each.groupId == group && !each.imageIds.empty())
                for (const Image& image : hub->images)
                    if (image.id == each.imageIds.front())
                        return image.captureFileName;
        return QString();
    };
    const std::vector<Figure>& figures = hub->layers.front().frames.at(0).figures;
    // The project's own figure stays first and the imported one follows it; the indexes below rely
    // on that order.
    ASSERT_EQ(figures.size(), 2u);
    const QString ownName = nameOf(figures[0]);
    const QImage ownStill = stillOf(figures[0]);
    const QString importedName = nameOf(figures[1]);
    const QImage importedStill = stillOf(figures[1]);
    EXPECT_EQ(ownName, capture);
    EXPECT_NE(importedName, capture);
    ASSERT_FALSE(ownStill.isNull());
    ASSERT_FALSE(importedStill.isNull()) << importedName.toStdString();
    // The sample is the middle of the 64 by 48 still. JPEG does not keep colours exactly, so
    // limits are used: the own still was filled with blue 220 and has to stay above 180, while the
    // imported one was filled with red 220 and blue 30.
    EXPECT_GT(QColor(ownStill.pixel(32, 24)).blue(), 180);
    EXPECT_GT(QColor(importedStill.pixel(32, 24)).red(), 180) << "the other project's still";
    EXPECT_LT(QColor(importedStill.pixel(32, 24)).blue(), 80);
    EXPECT_TRUE(
        QFileInfo::exists(stopMotionFolderFor(here) + QStringLiteral("/Images/") + importedName))
        << "copied into this project's captures";
}

// A figure showing a capture, saved to the Figure Library from one project
// and dropped in another whose capture has the same name: the item carries
// its still, and the drop shows it as a picture of the receiving project's
// own, not that project's capture of the same name. An item
// whose still could not be read when it was saved leaves it out and says so.
TEST_F(StopMotionActionsTest, ALibraryItemsCaptureShowsItsOwnStillInAnotherProject) {
    Director* hub = Director::instance();
    LibraryService& libraries = hub->libraries();
    libraries.setLibraryFolder(folder.filePath(QStringLiteral("library")));
    QString itemName;
    // Returns whatever itemName holds at the time, so saveFrom has to set it before it triggers
    // the command.
    libraries.setNameRunner([&itemName](const QString&, const QString&) { return itemName; });
    QStringList messages;
    hub->clips().setMessageRunner([&](const QString& text, const QString&) { messages << text; });
    const auto saveFrom = [&](const QString& name, bool stillOnDisk) {
        // Built anew on each call, so the still is back on disk even if an earlier call removed
        // it.
        const QString other = shoot(QStringLiteral("other"), QColor(220, 30, 30), 5);
        // Removed after the project was saved but before it is opened, so the project still names
        // a capture whose file is gone.
        if (!stillOnDisk)
            QFile::remove(stopMotionFolderFor(other) + QStringLiteral("/Images/") + capture);
        hub->modified = false;
        EXPECT_TRUE(hub->projectFiles().openProject(other));
        // The save command works on the selection: 5 is the id given to the figure above, and 0
        // the frame it stands in.
        hub->selection().selectedFigureIds = {5};
        hub->selection().selectedFrames = {0};
        itemName = name;
        action("save_library")->trigger();
        return folder.filePath(QStringLiteral("library/") + name + QStringLiteral(".vxlib"));
    };
    const QString carried = saveFrom(QStringLiteral("carried"), true);
    // This call also removes the still from the other project's folder. The red picture expected
    // from the first item further down therefore cannot come from there; the item has to carry it.
    const QString bare = saveFrom(QStringLiteral("bare"), false);
    ASSERT_TRUE(QFileInfo::exists(carried));
    ASSERT_TRUE(QFileInfo::exists(bare));
    // Saving gives no message, even for the item without its still. The notice is expected when
    // that item is dropped.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    const QString here = shoot(QStringLiteral("here"), QColor(30, 30, 220), 1);
    hub->modified = false;
    ASSERT_TRUE(hub->projectFiles().openProject(here));
    // Taken after opening, which loads another scene, and held by reference so that its size shows
    // each drop.
    const std::vector<Figure>& figures = hub->layers.front().frames.at(0).figures;
    ASSERT_GT(libraries.addFigureFromLibrary(carried, QPointF(600, 300)), 0);
    ASSERT_EQ(figures.size(), 2u);
    // Both projects used group 1, so an unchanged id would make the dropped figure show the
    // receiving project's picture.
    EXPECT_NE(figures[1].segments[0].imageGroupId, figures[0].segments[0].imageGroupId);
    const QImage ownStill = stillOf(figures[0]);
    ASSERT_FALSE(ownStill.isNull()) << "the receiving project's own capture";
    EXPECT_GT(QColor(ownStill.pixel(32, 24)).blue(), 180);
    const QImage droppedStill = stillOf(figures[1]);
    ASSERT_FALSE(droppedStill.isNull());
    EXPECT_GT(QColor(droppedStill.pixel(32, 24)).red(), 180) << "the item's own still";
    EXPECT_LT(QColor(droppedStill.pixel(32, 24)).blue(), 80);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    ASSERT_GT(libraries.addFigureFromLibrary(bare, QPointF(900, 300)), 0);
    ASSERT_EQ(figures.size(), 3u);
    // The receiving project has a capture of the same name, so a null image shows that the figure
    // did not pick that one up either.
    EXPECT_TRUE(stillOf(figures[2]).isNull()) << "no still of another project";
    // Exactly one message in all: the complete item added none, and the incomplete one reports
    // once.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Stop-motion stills left out")))
        << messages.front().toStdString();

    // The services belong to the shared Director and outlive this test, while the runners refer to
    // its locals and the library folder lies in the temporary folder.
    hub->clips().setMessageRunner(nullptr);
    libraries.setNameRunner(nullptr);
    libraries.setLibraryFolder(QString());
}

} // namespace
