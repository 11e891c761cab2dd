// Every window the main window opens, met as a user meets it on a desktop:
// in each workspace every menu entry, every button of the window and every
// button of the popups those open is used once, with the real dialogs, and
// each window that comes up must be on top with the keyboard focus, take a
// key, let no command act while it is open, and hand the main window back.
#include "InstalledRender.h"
#include "LargePalette.h"
#include "StoredWindowState.h"
#include "WindowProbe.h"

#include "app/MainWindow.h"
#include "app/TitleBar.h"
#include "canvas/Viewer.h"
#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/frames/PlaybackService.h"
#include "io/ExportScalePopup.h"
#include "panels/StatusBar.h"
#include "panels/TopBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QListView>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// What the crawl leaves alone, and why.
const QMap<QString, QString>& skipped() {
    // The key is a command id, compared with the object name of the menu's action; the value is
    // the reason printed in the closing list of skips.
    static const QMap<QString, QString> reasons{
        {QStringLiteral("check_for_updates"),
         QStringLiteral("asks the update server over the network")},
    };
    return reasons;
}

QString buttonName(const QAbstractButton* button) {
    // The first name that is not empty wins, so a button with both an accessible name and a tool
    // tip goes by the former. The result is also a key: the skip maps, the set of buttons done and
    // buttonNamed() compare it, so another order here changes what they match.
    for (const QString& name : {button->accessibleName(), button->toolTip(), button->text(),
                                button->objectName()}) {
        if (!name.isEmpty())
            return name;
    }
    return QString::fromLatin1(button->metaObject()->className());
}

// Guarded pointers, because using one button may delete others in the list before their turn
// comes.
QList<QPointer<QAbstractButton>> shownButtons(const QWidget* within) {
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : within->findChildren<QAbstractButton*>()) {
        // findChildren() also descends into popups and dialogs parented to the widget; comparing
        // window() leaves out the buttons of those.
        if (button->isVisible() && button->isEnabled() && button->window() == within->window())
            buttons.append(button);
    }
    return buttons;
}

} // namespace

// googletest builds a new fixture for each test, so the folder, the window, the probe and its
// faults start fresh. The Director is one instance for the whole process, which is why SetUp and
// TearDown both put its fields back.
class WindowCrawl : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with window, probe and installed all null.
        XServerView display;
        if (!display.windowManagerRuns())
            GTEST_SKIP() << "needs a window manager: ctest runs it as "
                            "app.WindowCrawl.underAWindowManager";
        forgetStoredWindowState();
        Director* hub = Director::instance();
        hub->tools().shapeKind = 0;
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("picked"));
        QDir(folder.path()).mkpath(QStringLiteral("saves"));
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("picked.png"))));
        installed = std::make_unique<InstalledRender>();
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // ReturnInTheExportScaleFieldPressesOk counts on this size: half of 1920 x 1080 is the 960
        // x 540 it expects of the saved picture.
        hub->resetScene(1920, 1080);
        hub->tools().setActiveTool(ToolId::Move);
        hub->modified = false;
        // A play started from a menu or button runs until stopped (looping,
        // once the loop button had its turn): it opens no window, and stops.
        QObject::connect(&playStopper, &QTimer::timeout, [hub] {
            if (hub->playback().playing)
                hub->playback().stopPlaying();
        });
        playStopper.start(100);
        // Made last: it keeps a plain pointer to the window, watches the commands that exist by
        // now, and starts looking for new windows 20 ms later. The three paths are what it enters
        // in dialogs that open a file, pick a folder or save.
        probe = std::make_unique<WindowProbe>(
            window.get(), folder.filePath(QStringLiteral("picked.png")),
            folder.filePath(QStringLiteral("picked")), folder.filePath(QStringLiteral("saves")));
    }

    void TearDown() override {
        Director* hub = Director::instance();
        playStopper.stop();
        // Goes before the window it points to, and before the workspace changes below, so that
        // nothing in the teardown is met or noted as a fault.
        probe.reset();
        hub->modified = false;
        // The window is null where SetUp skipped before making it.
        if (window && window->workspaceSwitch())
            window->workspaceSwitch()->setCurrentIndex(0);
        window.reset();
        installed.reset();
    }

    std::string reachedText() const {
        QStringList lines;
        for (const WindowProbe::Reached& reached : probe->reached())
            lines.append(reached.opener + QStringLiteral(" -> ") + reached.window);
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // Where a click changes nothing: the status bar, else the canvas (the
    // move tool on an empty spot), as the workspace shows them.
    QWidget* quietSpot() const {
        // Looked up anew at each check, since the workspace decides which of the two is visible;
        // with neither, the middle of the main window itself is clicked.
        for (QWidget* spot : {static_cast<QWidget*>(window->statusBarWidget()),
                              static_cast<QWidget*>(window->viewer())}) {
            if (spot && spot->isVisible())
                return spot;
        }
        return window.get();
    }

    // After each use the main window takes input again, once a window was met.
    void afterUse(qsizetype windowsBefore) {
        // A popup kept open for its buttons would take the click as its own
        // close: the check waits until it has closed.
        const QWidget* kept = probe->keptWindow();
        // A use that opened nothing leaves the number of windows met unchanged and gets no extra
        // click.
        if (probe->reached().size() > windowsBefore && !(kept && kept->isVisible()))
            probe->checkMainWindowTakesInput(quietSpot());
    }

    // One use from start to end. beginOpener() must come first: it notes which windows are already
    // visible and clears the menu plan, so a plan set before it would be lost. settle() then
    // returns once everything that opened has been answered, or after its time limit.
    void use(const QString& opener, const QStringList& plan, const std::function<void()>& open) {
        const qsizetype before = probe->reached().size();
        probe->beginOpener(opener);
        probe->setMenuPlan(plan);
        open();
        probe->settle();
        afterUse(before);
    }

    // Every entry of the menu the opener shows, and of its submenus.
    void crawlMenu(const QString& where, const QStringList& path,
                   const std::function<void()>& open) {
        // This first use only reads the menu. The first element of the path is the menu that
        // open() itself shows, so it is left out of the plan: {File, Export} gives the plan
        // {Export}, and the probe lists the submenu it reaches once the plan is used up. For
        // {File} the plan is empty and the menu is listed at once.
        use(where + path.join(QStringLiteral(" > ")), path.mid(1), open);
        // A copy, because every use below begins with beginOpener(), which empties the probe's own
        // list.
        const QList<WindowProbe::Entry> entries = probe->lastMenuEntries();
        for (const WindowProbe::Entry& entry : entries) {
            const QStringList entryPath = path + QStringList{entry.text};
            if (entry.submenu) {
                crawlMenu(where, entryPath, open);
                continue;
            }
            // By command id, an entry met in several workspaces counts once; an entry without an
            // id is told apart by its path, such as "File > Export > Name".
            const QString key = entry.id.isEmpty() ? entryPath.join(QStringLiteral(" > ")) : entry.id;
            seen.insert(key);
            if (skipped().contains(entry.id)) {
                skips[key] = skipped().value(entry.id);
                continue;
            }
            if (!entry.enabled) {
                // Being off here is not yet a skip: the entry may be on in another workspace, so
                // the test decides after the last one.
                offIn[key].append(workspaceName);
                continue;
            }
            // The state is read before the use, to be compared with the state after it. An entry
            // for which no command is found counts as unchecked and is not put back.
            QAction* command = Commands::instance()->find(entry.id);
            const bool checked = command && command->isChecked();
            use(where + entryPath.join(QStringLiteral(" > ")), entryPath.mid(1), open);
            reachedEntries.insert(key);
            // A toggle goes back as it was, so that what follows starts alike.
            if (command && command->isCheckable() && command->isChecked() != checked) {
                // The way back is an opener of its own: a window that comes up when the toggle is
                // triggered again is met and checked as well.
                const qsizetype before = probe->reached().size();
                probe->beginOpener(where + entryPath.join(QStringLiteral(" > ")) +
                                   QStringLiteral(" (again)"));
                command->trigger();
                probe->settle();
                afterUse(before);
            }
        }
    }

    void crawlMenuBar(const QString& where) {
        // Each use opens the top menu again from the bar, because the one before it closed the
        // menu, either by choosing an entry or after listing it.
        QMenuBar* bar = window->topBar()->menuBar();
        for (QAction* top : bar->actions()) {
            if (!top->menu() || !top->isVisible())
                continue;
            // The mnemonic marker is taken out of the title, which serves only as the first part
            // of the names in the log.
            crawlMenu(where, {top->text().remove(QLatin1Char('&'))},
                      [bar, top] { bar->setActiveAction(top); });
        }
    }

    // Opens the File menu and follows the entries; what opens is met, and
    // nothing a user would find wrong may be noted.
    void chooseFromFileMenu(const QStringList& entries) {
        // Here the whole list is the plan, as the bar opens the first level itself. Unlike use(),
        // this sends no click to the main window afterwards.
        probe->beginOpener(QStringLiteral("File > ") + entries.join(QStringLiteral(" > ")));
        probe->setMenuPlan(entries);
        QMenuBar* bar = window->topBar()->menuBar();
        // The first menu of the bar is taken to be File, whatever its title; if it were another,
        // the probe would note the first entry as gone.
        bar->setActiveAction(bar->actions().front());
        probe->settle();
        EXPECT_TRUE(probe->faults().isEmpty())
            << probe->faults().join(QLatin1Char('\n')).toStdString();
    }

    void click(QAbstractButton* button) {
        // The click goes to a point on the screen, not to the widget, so a window lying over the
        // button gets it instead.
        probe->click(button->mapToGlobal(button->rect().center()));
    }

    // Every button of the window, those a use shows too (by name: rows are
    // made anew); a popup one opens has its own buttons used in turn, the
    // popup opened again where one closed it.
    void crawlButtons(const QString& where) {
        // Local to the call, so the same button is used again in each workspace. Two buttons that
        // share a name count as one, and only the first found is used.
        QSet<QString> done;
        for (;;) {
            QPointer<QAbstractButton> button;
            QString name;
            // Listed anew in every round, since a use can add, remove or disable buttons. The
            // crawl ends when no shown button has a name still to be done.
            for (const QPointer<QAbstractButton>& shown : shownButtons(window.get())) {
                name = where + QStringLiteral("button \"%1\"").arg(buttonName(shown));
                // The segments of the workspace switch are left out: a click there would leave the
                // workspace being crawled, and enterWorkspace() does the switching.
                if (!window->workspaceSwitch()->isAncestorOf(shown) && !done.contains(name)) {
                    button = shown;
                    break;
                }
            }
            if (!button)
                return;
            // Noted before the use, so a button that leads to a fault or disappears is not tried a
            // second time.
            done.insert(name);
            if (dynamic_cast<const CaptionButton*>(button.data())) {
                skips[name] = captionSkips.value(buttonName(button));
                continue;
            }
            // Without this the probe would answer the popup with Escape, and its buttons could not
            // be used. It stays on through crawlPopup(), because reopen() needs a popup opened
            // again to be kept too.
            probe->keepNextPopupOpen(true);
            use(name, {}, [this, button] { click(button); });
            QPointer<QWidget> popup = probe->keptWindow();
            if (popup)
                crawlPopup(name, button, popup);
            probe->keepNextPopupOpen(false);
            // afterUse() passed over the check while the popup was open, so it is made here, after
            // the popup is closed.
            if (popup) {
                probe->closeKeptWindow();
                probe->checkMainWindowTakesInput(quietSpot());
            }
            // A button can switch the workspace as a side effect; the rest of the round would then
            // be logged under the wrong name.
            if (window->workspaceMode() != workspace)
                window->workspaceSwitch()->setCurrentIndex(workspaceSegment);
        }
    }

    // Makes sure the popup is open before its next button is used. It succeeds only if the opener
    // brings back the same object; for a popup built anew it returns false, and crawlPopup()
    // leaves out the buttons that remain.
    bool reopen(QAbstractButton* opener, const QPointer<QWidget>& popup) {
        if (popup && popup->isVisible())
            return true;
        // Also forgets a popup that closed by itself: the probe keeps a popup only while it holds
        // no other.
        probe->closeKeptWindow();
        probe->beginOpener(QStringLiteral("reopening"));
        click(opener);
        probe->settle();
        return popup && popup->isVisible() && probe->keptWindow() == popup;
    }

    void crawlPopup(const QString& where, QAbstractButton* opener, const QPointer<QWidget>& popup) {
        // The list is made once, while the popup is first open; buttons that appear in it later
        // are not used.
        for (const QPointer<QAbstractButton>& inner : shownButtons(popup)) {
            if (!opener || !reopen(opener, popup))
                return;
            // An earlier button of the popup may have deleted, hidden or disabled this one.
            if (!inner || !inner->isVisible() || !inner->isEnabled())
                continue;
            const QString name = where + QStringLiteral(" > \"%1\"").arg(buttonName(inner));
            if (popupSkips.contains(buttonName(inner))) {
                skips[name] = popupSkips.value(buttonName(inner));
                continue;
            }
            // With an empty plan, a menu opened by this button is only listed and closed. The loop
            // below then clicks the button again for each entry, with that entry as the plan.
            use(name, {}, [this, inner] { click(inner); });
            const QList<WindowProbe::Entry> entries = probe->lastMenuEntries();
            for (const WindowProbe::Entry& entry : entries) {
                // reopen() may clear the probe's list of entries, so the loop runs over a copy.
                // Submenus inside popups are not followed.
                if (entry.submenu || !entry.enabled || !reopen(opener, popup) || !inner)
                    continue;
                use(name + QStringLiteral(" > ") + entry.text, {entry.text},
                    [this, inner] { click(inner); });
            }
        }
    }

    void enterWorkspace(int segment) {
        workspaceSegment = segment;
        probe->beginOpener(QStringLiteral("the workspace switch"));
        window->workspaceSwitch()->setCurrentIndex(segment);
        probe->settle();
        // The segment and the mode are numbered differently, segment 2 being mode 1, so both are
        // kept: the mode tells whether the workspace changed, the segment brings it back.
        workspace = window->workspaceMode();
        workspaceName = window->workspaceSwitch()->segmentText(segment);
    }

    QTemporaryDir folder;
    QTimer playStopper;
    std::unique_ptr<InstalledRender> installed;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowProbe> probe;
    int workspace = 0;
    int workspaceSegment = 0;
    QString workspaceName;
    // Menu entries by command id (or path): where each was off, skipped, reached.
    QSet<QString> seen;
    // From key to the names of the workspaces where the entry was off.
    QMap<QString, QStringList> offIn;
    // From the name of a menu entry or button to the reason it was not used.
    QMap<QString, QString> skips;
    QSet<QString> reachedEntries;
    // The title bar's caption buttons, left alone, and why.
    QMap<QString, QString> captionSkips{
        {QStringLiteral("Minimize"), QStringLiteral("takes the window off the screen")},
        {QStringLiteral("Maximize"), QStringLiteral("changes only the window's size")},
        {QStringLiteral("Close"), QStringLiteral("ends the program")}};
    // Buttons of popups left alone, by name, and why.
    QMap<QString, QString> popupSkips{
        {QStringLiteral("Pick a color from the screen"),
         QStringLiteral("starts a pick that takes the next click anywhere")}};
};

// Faults are collected over the whole crawl and checked once at the end, so one bad window does
// not hide those after it. What was reached and skipped is printed first, whatever the result.
TEST_F(WindowCrawl, EveryWindowComesUpOnTopTakesKeysAndHandsTheMainWindowBack) {
    for (int segment = 0; segment < window->workspaceSwitch()->segmentCount(); ++segment) {
        enterWorkspace(segment);
        const QString where = workspaceName + QStringLiteral(": ");
        crawlMenuBar(where);
        crawlButtons(where);
    }
    window->workspaceSwitch()->setCurrentIndex(0);

    for (const WindowProbe::Reached& reached : probe->reached())
        std::printf("reached: %s -> %s\n", qPrintable(reached.opener), qPrintable(reached.window));
    for (const QString& entry : seen) {
        // What was seen but neither reached nor skipped was off wherever it was met. An entry off
        // in one workspace and used in another counts as reached and is not listed here.
        if (!reachedEntries.contains(entry) && !skips.contains(entry))
            skips[entry] = QStringLiteral("off in ") + offIn.value(entry).join(QStringLiteral(", "));
    }
    for (auto it = skips.cbegin(); it != skips.cend(); ++it)
        std::printf("skipped: %s: %s\n", qPrintable(it.key()), qPrintable(it.value()));
    // The first number counts meetings, not different windows: a dialog opened from two entries
    // counts twice. The skips include buttons as well as menu entries.
    std::printf("windows reached: %d; menu entries reached: %d; skipped: %d\n",
                int(probe->reached().size()), int(reachedEntries.size()), int(skips.size()));
    EXPECT_TRUE(probe->faults().isEmpty()) << probe->faults().join(QLatin1Char('\n')).toStdString();
}

namespace {

// Takes the first visible match by the name buttonName() gives, whether or not the button is
// enabled, and returns null if there is none.
QAbstractButton* buttonNamed(const QWidget* within, const QString& name) {
    for (QAbstractButton* button : within->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && buttonName(button) == name)
            return button;
    }
    return nullptr;
}

} // namespace

TEST_F(WindowCrawl, ThePaletteImportOfTheColourPopupTakesTheFileTypedIntoItsDialog) {
    const QString file = folder.filePath(QStringLiteral("typed.vxpalette"));
    ASSERT_TRUE(writePaletteFile(file, {largePalette(QStringLiteral("Typed"), 3)}));
    ColorPaletteStore& store = ColorPaletteStore::instance();
    // The store is shared by the process and may already hold palettes, so the test compares with
    // this count rather than with a fixed one.
    const qsizetype palettesBefore = store.userPalettes().size();
    window->drawToolPressed();
    QAbstractButton* strokeButton = window->topBar()->button(24);
    ASSERT_TRUE(strokeButton && strokeButton->isVisible());

    probe->beginOpener(QStringLiteral("the stroke colour button"));
    probe->keepNextPopupOpen(true);
    click(strokeButton);
    probe->settle();
    ColorPickerPopup* picker = window->topBar()->strokePopup();
    // Shows that the button opened this popup and that the probe left it open instead of answering
    // it.
    ASSERT_EQ(probe->keptWindow(), picker);
    QAbstractButton* options = buttonNamed(picker, QStringLiteral("Palette options"));
    ASSERT_NE(options, nullptr);

    // The picker is visible at this point, so beginOpener() counts it as known and only the menu
    // and the file dialog are met as new.
    probe->beginOpener(QStringLiteral("Palette options > Import..."));
    // Takes the place of the picture from SetUp as the path the probe enters in a dialog that
    // opens a file.
    probe->setPickedFile(file);
    probe->setMenuPlan({QStringLiteral("Import...")});
    click(options);
    probe->settle();
    EXPECT_TRUE(probe->faults().isEmpty()) << probe->faults().join(QLatin1Char('\n')).toStdString();
    // Ends the test on failure, because last() below must not be called on an empty list.
    ASSERT_EQ(store.userPalettes().size(), palettesBefore + 1);
    EXPECT_EQ(store.userPalettes().last().name, QStringLiteral("Typed"));
    const QString id = store.userPalettes().last().id;
    EXPECT_TRUE(picker->isVisible()) << "the picker comes back for the palette imported";
    probe->closeKeptWindow();
    probe->checkMainWindowTakesInput(quietSpot());
    EXPECT_TRUE(probe->faults().isEmpty()) << probe->faults().join(QLatin1Char('\n')).toStdString();
    // The store outlives the fixture, so the imported palette is taken out again.
    EXPECT_TRUE(store.deletePalette(id));
}

TEST_F(WindowCrawl, ReturnOnAFileChosenInTheImageSequenceListImportsItInsteadOfCapturing) {
    enterWorkspace(2);
    ASSERT_EQ(window->workspaceMode(), 1) << "the Stop Motion workspace";
    const std::size_t layersBefore = Director::instance()->layers.size();
    // The file chosen in the list, as a click there leaves it, and Return.
    probe->setAnswer([this](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        // This is the object name of the list in Qt's own file dialog. For any other window the
        // function returns false, and the probe gives its usual answer.
        auto* list = dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
        if (!list)
            return false;
        dialog->setDirectory(folder.path());
        QModelIndex picked;
        // The dialog's model reads the folder in the background, so the row may be absent at
        // first; each pass asks for the root and its rows anew.
        const bool listed = QTest::qWaitFor(
            [&] {
                const QModelIndex root = list->rootIndex();
                for (int row = 0; row < list->model()->rowCount(root); ++row) {
                    const QModelIndex index = list->model()->index(row, 0, root);
                    if (index.data().toString() == QStringLiteral("picked.png"))
                        picked = index;
                }
                return picked.isValid();
            },
            5000);
        if (!listed)
            return false;
        // Must come before visualRect(): a row scrolled out of sight has a rectangle outside the
        // viewport, and the click would land elsewhere.
        list->scrollTo(picked);
        probe->click(list->viewport()->mapToGlobal(list->visualRect(picked).center()));
        // Return has to go to the list and not to the file name field, as that is the case under
        // test.
        if (!QTest::qWaitFor([list] { return list->hasFocus(); }, 5000))
            return false;
        probe->typeKey(Qt::Key_Return);
        // Tells the probe the window is answered; otherwise it would enter its own path and press
        // Return again.
        return true;
    });
    // The text must equal the menu's to the character, here with the single ellipsis sign rather
    // than three dots.
    chooseFromFileMenu({QStringLiteral("Import"), QStringLiteral("Import Image Sequence…")});
    EXPECT_GT(Director::instance()->layers.size(), layersBefore) << "the picture imported";
}

TEST_F(WindowCrawl, ReturnInTheExportScaleFieldPressesOk) {
    probe->setAnswer([this](QWidget* window) {
        auto* popup = qobject_cast<ExportScalePopup*>(window);
        // The file dialog that follows the popup comes through here too; false leaves it to the
        // probe, which enters a path in the saves folder.
        if (!popup)
            return false;
        // A click in the field selects its number, as a user's does.
        probe->click(popup->scaleField->mapToGlobal(popup->scaleField->rect().center()));
        if (!QTest::qWaitFor([popup] { return popup->scaleField->hasFocus(); }, 5000))
            return false;
        probe->typeKey(Qt::Key_5);
        probe->typeKey(Qt::Key_0);
        // Exactly "50" also shows that the click selected the old number: had it not, the digits
        // would have been added to it.
        if (!QTest::qWaitFor([popup] { return popup->scaleField->text() == QStringLiteral("50"); },
                             5000))
            return false;
        probe->typeKey(Qt::Key_Return);
        return true;
    });
    chooseFromFileMenu({QStringLiteral("Export"), QStringLiteral("Export Current Frame")});
    // The folder is new for each test, so the one file in it comes from this export.
    const QStringList saved = QDir(folder.filePath(QStringLiteral("saves"))).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1) << "the file dialog came after OK; reached: " << reachedText();
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("saves/") + saved.front())).size(),
              QSize(960, 540));
}
