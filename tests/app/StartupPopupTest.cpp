/*
 * Tests the startup dialog, the new-scene preset dialog and the tiles that play a preview of
 * recent projects. The dialog tests work on real files and on the user's settings, and check both
 * the dialog's result and what it leaves behind for the next one. The tile tests replace the
 * reader of preview frames with one that a test can hold up, since loading runs on a pool thread
 * and the pointer may leave, come back or see the dialog close in the meantime. The Director and
 * the settings are shared by the tests, so the dialog fixture clears them first and puts back the
 * Director's values afterwards.
 */
#include "app/StartupPopup.h"
#include "TestEnvironment.h"
#include "app/ModalDialogs.h"
#include "app/ScenePresets.h"
#include "app/StartupLabel.h"
#include "core/Director.h"
#include "core/ToolSettingsService.h"
#include "project/ProjectFileService.h"
#include "widgets/HoverPreview.h"
#include "widgets/ProjectPrompt.h"
#include "widgets/SegmentedToggle.h"
#include "io/StartFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Opens the settings anew on each call, so a test reads what is stored and not a value held since
// before. The object cannot be copied; returning it directly builds it in the caller.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

void removeKeys(const QStringList& keys) {
    QSettings settings = userSettings();
    for (const QString& key : keys)
        settings.remove(key);
    // Removing a group name such as startup also removes the keys below it. The sync writes that
    // out at once, before a dialog reads the settings.
    settings.sync();
}

// Recent projects on disk, answered file dialogs and recorded messages.
class StartupPopupTest : public ::testing::Test {
protected:
    // Starts each test as a first run: no timeline mode, no remembered size and no recent files.
    // The Director's own values are kept aside first, because it is shared with other tests.
    void SetUp() override {
        removeKeys({QStringLiteral("timeline/advancedmode"), QStringLiteral("startup")});
        Director* hub = Director::instance();
        savedRecent = hub->projectFiles().recentFiles;
        savedFolder = hub->toolSettings().lastSaveFolder;
        hub->projectFiles().recentFiles.clear();
        // Answers both file picks and messages and records them in order. An empty chosenFile acts
        // as a cancelled pick.
        hub->projectFiles().setProjectPromptRunner([this](QWidget*, const ProjectPrompt& prompt) {
            prompts.append(prompt);
            ProjectPromptAnswer answer;
            answer.path = chosenFile;
            return answer;
        });
    }
    void TearDown() override {
        Director* hub = Director::instance();
        // The runner captured this fixture, so it has to go before the fixture does.
        hub->projectFiles().setProjectPromptRunner(nullptr);
        hub->projectFiles().recentFiles = savedRecent;
        hub->toolSettings().lastSaveFolder = savedFolder;
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT is used because the function returns a value, which ASSERT does not allow. The
        // file is closed when the function returns, so callers can open it right away.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A single empty body element is enough for the dialog to accept the file as a project, while
    // plain text is refused in a test below.
    QString writeProject(const QString& name) { return writeFile(name, "<body/>"); }

    QTemporaryDir folder;
    QString chosenFile;
    QList<ProjectPrompt> prompts;
    QStringList savedRecent;
    QString savedFolder;
};

// The three dialogs end with 1 for a new project, 2 for an opened one and 0 when dismissed. They
// run in this order because the second has to find the preset that the first one stored.
TEST_F(StartupPopupTest, EndsWithTheChosenResult) {
    {
        StartupPopup popup;
        EXPECT_EQ(popup.windowTitle(), QStringLiteral("Vexlora"));
        EXPECT_EQ(popup.presetCombo()->currentIndex(), 0) << "first run: widescreen";
        popup.presetCombo()->setCurrentIndex(1);
        popup.newProjectButton()->click();
        EXPECT_EQ(popup.result(), 1);
        EXPECT_EQ(QSize(popup.sceneWidth, popup.sceneHeight), QSize(1080, 1920));
        EXPECT_EQ(userSettings().value(QStringLiteral("startup/sceneWidth")).toInt(), 1080);
        EXPECT_EQ(userSettings().value(QStringLiteral("startup/sceneHeight")).toInt(), 1920);
    }
    {
        StartupPopup popup;
        EXPECT_EQ(popup.presetCombo()->currentIndex(), 1) << "the remembered preset";
        chosenFile = writeProject(QStringLiteral("scene.vxproj"));
        popup.openProjectButton()->click();
        EXPECT_EQ(popup.result(), 2);
        EXPECT_EQ(popup.projectPath, chosenFile);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].kind, ProjectPrompt::OpenPath);
        EXPECT_EQ(prompts[0].filter, QStringLiteral("Project Files (*.vxproj)"));
        EXPECT_EQ(Director::instance()->toolSettings().lastSaveFolder, folder.path());
    }
    {
        StartupPopup popup;
        popup.show();
        QTest::keyClick(&popup, Qt::Key_Escape);
        EXPECT_EQ(popup.result(), 0);
    }
}

TEST_F(StartupPopupTest, OpenRefusesWhatIsNoProject) {
    Director::instance()->toolSettings().lastSaveFolder = folder.filePath(QStringLiteral("gone"));
    // No desktop in the test's home: the first folder that exists instead.
    const QString desktop = startFolder({}, StartFolderUse::Documents);
    QDir(folder.path()).mkdir(QStringLiteral("other"));
    const QString invalid = writeFile(QStringLiteral("other/notes.vxproj"), "plain text");
    struct Case {
        QString chosen;
        QString message; // empty: no message
    };
    const std::vector<Case> cases = {
        {QString(), QString()},
        {folder.filePath(QStringLiteral("missing.vxproj")),
         QStringLiteral("Please choose a project file.")},
        {invalid, QStringLiteral("Please choose a valid project file.")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        chosenFile = c.chosen;
        StartupPopup popup;
        popup.show();
        popup.openProjectButton()->click();
        EXPECT_TRUE(popup.isVisible()) << "the dialog stays open";
        EXPECT_TRUE(popup.projectPath.isEmpty());
        // The file pick itself is the first prompt and the refusal is the second. A cancelled pick
        // therefore leaves one prompt, and a missing or invalid file leaves two.
        ASSERT_EQ(prompts.size(), c.message.isEmpty() ? 1 : 2) << qPrintable(c.chosen);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompts[1].text, c.message);
        }
    }
    // The first pick started on the desktop (the remembered folder is gone);
    // the invalid file's folder is remembered all the same.
    EXPECT_EQ(Director::instance()->toolSettings().lastSaveFolder,
              QFileInfo(invalid).absolutePath());
    chosenFile.clear();
    prompts.clear();
    // With no folder remembered, the pick has to start in the folder that startFolder gives for an
    // empty path, which was asked for at the top of the test.
    Director::instance()->toolSettings().lastSaveFolder.clear();
    StartupPopup popup;
    popup.openProjectButton()->click();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts[0].folder, desktop);
}

TEST_F(StartupPopupTest, ShowsTheProgramsLogo) {
    StartupPopup popup;
    const QList<QLabel*> labels = popup.findChildren<QLabel*>();
    // The logo has no name to look up, so it is recognised by its fixed size of 177 x 177.
    const auto logo = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->size() == QSize(177, 177);
    });
    ASSERT_NE(logo, labels.end());
    const QPixmap shown = (*logo)->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(177, 177));
    // A single colour would also give a pixmap that is not null, so the centre is compared with a
    // corner.
    EXPECT_NE(shown.toImage().pixel(88, 88), shown.toImage().pixel(0, 0)) << "a picture, not a fill";
}

TEST_F(StartupPopupTest, TimelineModeIsStoredAtOnce) {
    StartupPopup popup;
    // SetUp removed the key, so this is the mode that a user without a stored choice gets.
    EXPECT_FALSE(popup.isAdvancedMode()) << "missing key: Simple";
    QSignalSpy changed(&popup, &StartupPopup::timelineModeChanged);

    popup.timelineToggle()->setCurrentIndex(1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_TRUE(StartupPopup::readAdvancedTimelineSetting());

    popup.timelineToggle()->setCurrentIndex(0);
    EXPECT_FALSE(StartupPopup::readAdvancedTimelineSetting());
    // Silent refers to the signal only: the setting is still written. The count of 2 comes from
    // the two changes on the toggle above.
    popup.setTimelineModeSilently(true);
    EXPECT_EQ(changed.count(), 2) << "the silent change emits nothing";
    EXPECT_TRUE(popup.isAdvancedMode());
    EXPECT_TRUE(StartupPopup::readAdvancedTimelineSetting());
    EXPECT_TRUE(StartupPopup(nullptr).isAdvancedMode()) << "a new dialog reads the key";
}

TEST_F(StartupPopupTest, RecentGridShowsTheFilesThatExist) {
    Director* hub = Director::instance();
    {
        // The one recent file does not exist on disk, so the dialog must show the same text as for
        // an empty list, spread over all three columns.
        hub->projectFiles().recentFiles = {folder.filePath(QStringLiteral("deleted.vxproj"))};
        StartupPopup popup;
        EXPECT_TRUE(popup.tiles.isEmpty());
        auto* empty = qobject_cast<QLabel*>(popup.recentGrid()->itemAtPosition(0, 0)->widget());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), QStringLiteral("No recent scenes"));
        int row, column, rowSpan, columnSpan;
        popup.recentGrid()->getItemPosition(popup.recentGrid()->indexOf(empty), &row, &column,
                                            &rowSpan, &columnSpan);
        EXPECT_EQ(columnSpan, 3);
    }
    {
        const QString first = writeProject(QStringLiteral("first.vxproj"));
        const QString third = writeProject(QStringLiteral("my.scene.vxproj"));
        hub->projectFiles().recentFiles = {first, folder.filePath(QStringLiteral("gone.vxproj")),
                                           third};
        StartupPopup popup;
        ASSERT_EQ(popup.tiles.size(), 2);
        EXPECT_EQ(popup.tiles[0]->index, 0);
        // The index is the file's place in the recent list, not the tile's place in the grid. The
        // missing file has index 1, so the second tile carries index 2 but sits in column 1
        // without a gap.
        EXPECT_EQ(popup.tiles[1]->index, 2);
        // The name ends at the first dot, so my.scene.vxproj gives my. The tooltip keeps the full
        // path.
        EXPECT_EQ(popup.tiles[1]->sceneName(), QStringLiteral("my"));
        EXPECT_EQ(popup.tiles[1]->toolTip(), third);
        EXPECT_EQ(popup.recentGrid()->itemAtPosition(0, 1)->widget(), popup.tiles[1]);

        // A file deleted while the dialog is open is not opened.
        QFile::remove(first);
        popup.tiles[0]->click();
        // The tile still exists after its file is gone, so the click itself has to check the disk.
        // The dialog stays undecided, and the next tile can still be chosen.
        EXPECT_EQ(popup.result(), 0);
        popup.tiles[1]->click();
        EXPECT_EQ(popup.result(), 2);
        EXPECT_EQ(popup.projectPath, third);
    }
    {
        hub->projectFiles().recentFiles.clear();
        for (int i = 0; i < 10; ++i)
            hub->projectFiles().recentFiles.append(
                writeProject(QStringLiteral("s%1.vxproj").arg(i)));
        StartupPopup popup;
        // Ten files exist, but the grid holds three rows of three. Tile 8 is the last one, at row
        // 8 / 3 = 2 and column 8 % 3 = 2.
        ASSERT_EQ(popup.tiles.size(), 9);
        EXPECT_EQ(popup.recentGrid()->itemAtPosition(2, 2)->widget(), popup.tiles[8]);
    }
}

TEST(ScenePresets, RememberedSizeIsMatchedAgainstThePresets) {
    struct Case {
        QVariant width;
        QVariant height;
        int expectedIndex;
    };
    // The index is that of the preset with exactly the stored size. Nothing stored, a size that no
    // preset has, such as 1280 x 720, and a width that is not a number all fall back to 0.
    const std::vector<Case> cases = {
        {QVariant(), QVariant(), 0},      {1080, 1920, 1}, {1440, 1080, 3}, {1280, 720, 0},
        {QStringLiteral("abc"), 1080, 0},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends this settings object before the dialog is built, so the dialog
            // finds the values already stored.
            QSettings settings = userSettings();
            settings.remove(QStringLiteral("startup"));
            if (c.width.isValid()) {
                settings.setValue(QStringLiteral("startup/sceneWidth"), c.width);
                settings.setValue(QStringLiteral("startup/sceneHeight"), c.height);
            }
        }
        NewScenePresetDialog dialog;
        EXPECT_EQ(dialog.presetCombo()->currentIndex(), c.expectedIndex)
            << c.width.toString().toStdString();
        // Cancelling writes nothing and keeps the defaults.
        dialog.reject();
        EXPECT_EQ(QSize(dialog.sceneWidth, dialog.sceneHeight), QSize(1920, 1080));
        // For the first case c.width is invalid, so this also shows that cancelling did not create
        // the key.
        EXPECT_EQ(userSettings().value(QStringLiteral("startup/sceneWidth")), c.width);
    }

    NewScenePresetDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Scene"));
    EXPECT_EQ(dialog.presetCombo()->itemText(1), QStringLiteral("9:16 Vertical (1080\u00d71920)"));
    dialog.show();
    QTest::keyClick(dialog.presetCombo(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "OK is the default button";
    // The last case left the text abc as the width, so the dialog opened on preset 0. Accepting it
    // replaces that text with 1920.
    EXPECT_EQ(userSettings().value(QStringLiteral("startup/sceneWidth")).toInt(), 1920);

    QComboBox odd;
    // The first item added to an empty combo box becomes the current one, so tiny is chosen here.
    // Its 50 x 50 is not taken as a scene size, and the default is returned, as it is for the item
    // that carries no size.
    odd.addItem(QStringLiteral("tiny"), QSize(50, 50));
    odd.addItem(QStringLiteral("none"));
    EXPECT_EQ(presetSceneSize(&odd), QSize(1920, 1080));
    odd.setCurrentIndex(1);
    EXPECT_EQ(presetSceneSize(&odd), QSize(1920, 1080));
    storeRememberedPreset(&odd);
    EXPECT_EQ(userSettings().value(QStringLiteral("startup/sceneWidth")).toInt(), 1920)
        << "an item without a size is not remembered";
}

// The dialogs as the program styles them, saved for a person to look at.
TEST_F(StartupPopupTest, DialogsWearTheApplicationStyle) {
    QFile sheet(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // The style sheet and the font belong to the whole application, so both are kept here and put
    // back at the end. Otherwise later tests would measure and draw with them.
    const QString previousSheet = qApp->styleSheet();
    const QFont previousFont = QApplication::font();
    // The font has to be registered before it can be asked for by its family name.
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/fonts/Inter-Regular.ttf"));
    QFont inter(QStringLiteral("Inter"));
    inter.setPixelSize(12);
    QApplication::setFont(inter);
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    Director::instance()->projectFiles().recentFiles = {
        writeProject(QStringLiteral("walk cycle.vxproj")),
        writeProject(QStringLiteral("a rather long scene name.vxproj"))};
    const QString folderPath = pictureFolder();
    {
        StartupPopup popup;
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
        const QImage shot = popup.grab().toImage();
        EXPECT_TRUE(shot.save(QDir(folderPath).filePath(QStringLiteral("startup-dialog.png"))));
        // A point inside the button but near its corner, so that the fill is sampled and not the
        // label. On a scaled display the picture has more pixels than the dialog has units, hence
        // the device pixel ratio in the check below.
        const QPoint button = popup.newProjectButton()->mapTo(&popup, QPoint(24, 16));
        EXPECT_EQ(shot.pixelColor(button * shot.devicePixelRatio()), QColor(0x7B, 0x2C, 0xBF))
            << "the accent pill of New Project";
        EXPECT_EQ(popup.tiles.size(), 2);
        EXPECT_TRUE(popup.tiles[1]->text().endsWith(QChar(0x2026))) << "long names are elided";
    }
    {
        NewScenePresetDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(
            dialog.grab().save(QDir(folderPath).filePath(QStringLiteral("new-scene-dialog.png"))));
    }
    qApp->setStyleSheet(previousSheet);
    QApplication::setFont(previousFont);
}

// ---- Tiles and their preview reels

QImage filled(QColor color) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QColor iconCentre(const StartupLabel& tile) {
    // The icon is drawn at 140 x 76, so 70, 38 is its centre, where either the grey cover or the
    // current preview frame shows.
    return tile.icon().pixmap(QSize(140, 76)).toImage().pixelColor(70, 38);
}

class StartupTileTest : public ::testing::Test {
protected:
    // Gives the tile its own pool and a reader that the test controls. The reader runs on a pool
    // thread while the test runs on the main one, which is why the counter and the gate are atomic
    // and the reel is behind a mutex.
    void SetUp() override {
        tile = std::make_unique<StartupLabel>(QStringLiteral("scene"), nullptr, 4);
        tile->setProjectPath(QStringLiteral("/projects/scene.vxproj"));
        tile->setReelPool(&pool);
        tile->setReelReader([this](const QString&, int count) {
            // Counted before the gate, so a test can wait for loads to reach 1 and know that a
            // load is running and held up.
            ++loads;
            EXPECT_EQ(count, 10);
            while (!gate)
                QThread::msleep(2);
            std::lock_guard lock(reelMutex);
            return reel;
        });
    }
    // The gate opens first, because a reader still waiting at it would keep waitForDone from ever
    // returning. The tile goes next, and the pool is emptied last.
    void TearDown() override {
        gate = true;
        tile.reset();
        pool.waitForDone();
    }
    void enter() {
        // The pointer is not really moved; the event is sent straight to the tile and handled
        // before sendEvent returns. A test can therefore check the state right after the call.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(tile.get(), &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(tile.get(), &event);
    }
    void setReel(QList<QImage> images) {
        std::lock_guard lock(reelMutex);
        reel = std::move(images);
    }

    // The pool is declared before the gate, the mutex and the reel, so it is destroyed after them.
    // A running reader uses all three, and this is why TearDown has to drain the pool while they
    // still exist.
    QThreadPool pool;
    std::unique_ptr<StartupLabel> tile;
    std::atomic<int> loads{0};
    std::atomic<bool> gate{true}; // a load waits while closed
    std::mutex reelMutex;
    QList<QImage> reel;
};

TEST_F(StartupTileTest, CoverIsCroppedIntoARoundedGreyFallback) {
    // Without a cover the tile shows a plain grey, which the tests below use as the sign that no
    // preview frame is on screen.
    EXPECT_EQ(iconCentre(*tile), QColor(90, 90, 90));
    const QImage corner = tile->icon().pixmap(QSize(140, 76)).toImage();
    EXPECT_EQ(corner.pixelColor(0, 0).alpha(), 0) << "rounded corners";

    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    // Red covers columns 150 to 249 of 400. Scaled to the tile's height of 76 the picture is 304
    // wide, and cropping it to 140 takes 82 from each side. Red then lies from about 32 to 108, so
    // 70 is red and 3 is still blue.
    for (int x = 150; x < 250; ++x)
        for (int y = 0; y < 100; ++y)
            wide.setPixelColor(x, y, Qt::red);
    const QImage icon = makeSceneTileIcon(QPixmap::fromImage(wide)).toImage();
    EXPECT_EQ(icon.size(), QSize(140, 76));
    // Cropped to cover the height: the red middle fills the centre and the
    // sides still reach the edges, no letter-box bars.
    EXPECT_EQ(icon.pixelColor(70, 38), QColor(Qt::red));
    // Close to the top edge the picture must be red as well. Had it been fitted to the width,
    // there would be a bar here.
    EXPECT_EQ(icon.pixelColor(70, 2).blue(), 0);
    EXPECT_EQ(icon.pixelColor(3, 38), QColor(Qt::blue));
}

TEST_F(StartupTileTest, LeavingBeforeTheHoverDelayLoadsNothing) {
    setReel({filled(Qt::red)});
    enter();
    QTest::qWait(100);
    leave();
    // Leaving must stop the hover timer. This wait gives a timer that was left running the time to
    // expire and start a load.
    QTest::qWait(250);
    pool.waitForDone();
    EXPECT_EQ(loads, 0);
}

// A reel without frames still counts as loaded, so a project without a preview is read once and
// not again on each hover.
TEST_F(StartupTileTest, AnEmptyReelStopsLoading) {
    enter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->preview().loaded(); }, 2000));
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(tile->preview().cycling());
    EXPECT_EQ(iconCentre(*tile), QColor(90, 90, 90)) << "the cover stays";
    leave();
    enter();
    QTest::qWait(300);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(tile->preview().waiting());
}

TEST_F(StartupTileTest, HoverCyclesTheReelAndALateDeliveryWaits) {
    setReel({filled(Qt::red), filled(Qt::green)});
    // The gate is closed before the pointer enters, so the load is certain to be still running
    // when the pointer leaves. With a hover delay of 0 it starts without the usual wait.
    gate = false;
    tile->preview().setHoverDelay(0);
    enter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads == 1; }, 2000));
    // Left while the reel loads: the frames are kept, not shown.
    leave();
    gate = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->preview().loaded(); }, 2000));
    EXPECT_EQ(tile->preview().count(), 2);
    EXPECT_FALSE(tile->preview().cycling());
    EXPECT_EQ(iconCentre(*tile), QColor(90, 90, 90));

    // The next hover cycles at once, without reading the file again.
    enter();
    EXPECT_TRUE(tile->preview().cycling());
    // Seeing green and then red shows that the picture keeps changing and is not stuck on one
    // frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconCentre(*tile) == QColor(Qt::green); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconCentre(*tile) == QColor(Qt::red); }, 1000));
    leave();
    EXPECT_EQ(iconCentre(*tile), QColor(90, 90, 90));
    EXPECT_EQ(loads, 1);
}

TEST_F(StartupTileTest, ReenteringDuringALoadShowsTheFramesOnArrival) {
    setReel({filled(Qt::green)});
    gate = false;
    tile->preview().setHoverDelay(0);
    enter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads == 1; }, 2000));
    leave();
    enter();
    // With no hover delay, 20 ms are enough for the second enter to ask for a load. The count must
    // stay at 1, because the first load is still held at the gate.
    QTest::qWait(20);
    EXPECT_EQ(loads, 1) << "one load per tile in flight";
    gate = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->preview().cycling(); }, 2000));
    // The pointer is over the tile when the frames arrive, so they are shown without another enter
    // event, and a reel of one frame is enough.
    EXPECT_EQ(iconCentre(*tile), QColor(Qt::green));
}

TEST_F(StartupTileTest, ClosingTheDialogDuringALoadDropsTheDelivery) {
    // The reader below holds both flags by reference from a pool thread. They are declared before
    // the dialog, so they are destroyed after it and after the load it waits for.
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    Director::instance()->projectFiles().recentFiles.clear();
    auto popup = std::make_unique<StartupPopup>();
    // The dialog is the tile's parent and deletes it. The tile loads on the dialog's own pool, so
    // closing the dialog covers both the tile and its running load.
    auto* slow = new StartupLabel(QStringLiteral("slow"), popup.get(), 0);
    slow->setProjectPath(QStringLiteral("/projects/slow.vxproj"));
    slow->setReelPool(popup->reelPool());
    slow->setReelReader([&](const QString&, int) {
        started = true;
        while (!release)
            QThread::msleep(5);
        return QList<QImage>{filled(Qt::red)};
    });
    slow->preview().setHoverDelay(0);
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(slow, &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    // One load per tile in flight: another expiry starts none.
    slow->preview().entered();
    QTest::qWait(20);
    EXPECT_TRUE(slow->preview().reading());

    // This has to come before the reset. The reset waits for the reader, and the reader loops
    // until release is set, so the other order would never end.
    release = true;
    popup.reset(); // waits for the running load; its delivery finds no tile
    // A delivery queued for the main thread would run now, after its tile is gone. The test passes
    // if it gets through this without touching the deleted tile.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
