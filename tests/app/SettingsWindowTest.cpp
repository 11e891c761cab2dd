/*
 * Drives the settings window through the program's commands and checks what it shows, what it
 * stores and what it gives back. A test puts its work in `use` and triggers a command; the
 * `answer` hook set up by the fixture then shows the window, runs `use`, clicks OK or Cancel and
 * returns the dialog's result. Message boxes and file questions go to callbacks that record them
 * and reply from fields set beforehand, so no test waits for a user. Settings, the shortcut
 * overrides file and the commands themselves outlast a single open, so the order of triggers
 * within a test matters, and the fixture resets shared state around each test.
 */
#include "FileSizeLimit.h"
#include "ShellTest.h"

#include "DarkLook.h"
#include "color/ColorPickerPopup.h"

#include "TestEnvironment.h"
#include "core/Commands.h"
#include "panels/SettingsWindow.h"
#include "panels/ShortcutKeyDelegate.h"
#include "panels/ShortcutMapFiles.h"
#include "panels/ShortcutStore.h"
#include "panels/StatusBar.h"
#include "panels/TopBar.h"
#include "settings/SceneDefaults.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The id is the string that keys the shortcut maps and that the action carries as its object name,
// so ids from the table and from stored maps can be used here as they are.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Runs the settings window through its commands; `use` works the shown
// window, then OK or Cancel closes it.
class SettingsWindowTest : public ShellTest {
protected:
    // Stored values are cleared before the base class sets up, so nothing started there can pick
    // up choices left by an earlier run. The hooks come last because they belong to the dialogs
    // the tests open.
    void SetUp() override {
        {
            // The extra scope destroys this object before the base set-up runs, and a QSettings
            // writes its pending removals to disk when it is destroyed.
            QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                             QStringLiteral("Vexlora"));
            // A removed key differs from a stored zero: with no interpolation stored, the window
            // shows index 1, which a test below relies on.
            for (const char* key : {"ui/language", "scene/defaultcanvasgradient",
                                    "scene/defaultcanvascolor", "scene/defaultinterpolation",
                                    "settings/rememberlastframerate", "draw/stabilizationtype"})
                stored.remove(QString::fromLatin1(key));
        }
        ShellTest::SetUp();
        QFile::remove(ShortcutStore::overridesFilePath());
        // Stands in for running the dialog modally. The cast is unchecked, so a test of this class
        // may let nothing but the settings window reach this hook.
        answer = [this](QDialog& dialog) {
            auto& settings = static_cast<SettingsWindow&>(dialog);
            // Each box is recorded as "title|text" before it is answered, so a test can match the
            // title by prefix and count boxes in the order they came.
            settings.setBoxRunner([this](QMessageBox& box) -> QAbstractButton* {
                boxes.append(box.windowTitle() + QLatin1Char('|') + box.text());
                // Warnings are also kept apart, so a test can demand that there were none without
                // caring about questions and notices.
                if (box.icon() == QMessageBox::Warning)
                    warnings.append(box.text());
                if (boxAnswer)
                    return boxAnswer(box);
                // Without a `boxAnswer` the default button is taken, else the first one. value(0)
                // gives null on a box with no buttons, where indexing would assert.
                return box.defaultButton() ? box.defaultButton() : box.buttons().value(0);
            });
            // Replies to file questions from the prepared fields: the filter is written back
            // through the pointer when there is one, and the path is the return value.
            settings.setFileChooser(
                [this](const SettingsWindow::FileQuestion& question, QString* filter) {
                    questions.append(question);
                    if (filter)
                        *filter = chosenFilter;
                    // Paths are used up front to back, one for each question. Once the list is
                    // empty the reply is an empty string, which is also what Qt's file dialogs
                    // return when cancelled.
                    return chosenPaths.isEmpty() ? QString() : chosenPaths.takeFirst();
                });
            // Shown before `use` runs, since the tests check visibility, click at item positions
            // and grab pictures, all of which need a laid-out window.
            settings.show();
            // Taken before `use`, which may switch pages, so the list holds the page each open
            // started on.
            shownPages.append(settings.pageStack()->currentIndex());
            if (use)
                use(settings);
            auto* buttons = settings.findChild<QDialogButtonBox*>();
            // Clicking the real button takes the same path as a user's click, so storing and
            // taking back are tested along with the edits.
            buttons->button(pressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return settings.result();
        };
    }
    // The commands are reached through one shared instance, so keys changed by a test that ended
    // with OK would still be held by the next one. They go back to the defaults, and the overrides
    // file is removed so that a later start does not read it.
    void TearDown() override {
        ShortcutStore::applyShortcuts(ShortcutStore::defaultShortcuts());
        QFile::remove(ShortcutStore::overridesFilePath());
        ShellTest::TearDown();
    }

    // Types keys into the editor of the command's row, as a user does.
    static QKeySequenceEdit* editorOf(SettingsWindow& settings, const QString& id) {
        // A negative row means the command has none in the table, as with protected commands such
        // as delete.
        const int row = settings.shortcutRowOf(id);
        // EXPECT rather than ASSERT, because googletest's fatal assertions can be used only in
        // functions that return void. The failure is recorded and the caller gets null.
        EXPECT_GE(row, 0) << "no row for " << id.toStdString();
        return row < 0 ? nullptr : settings.shortcutEditorAt(row);
    }
    // The editor reports its sequence when the recording ends, a moment
    // after the last key; unless told otherwise this waits for that.
    static void press(SettingsWindow& settings, const QString& id, Qt::Key key,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool wait = true) {
        QKeySequenceEdit* editor = editorOf(settings, id);
        if (!editor)
            return;
        // The spy exists before the key is sent, so a signal that comes early is still counted.
        QSignalSpy finished(editor, &QKeySequenceEdit::editingFinished);
        QTest::keyClick(editor, key, modifiers);
        // Without the wait the recording is still open on return, and the next key joins the same
        // sequence.
        if (wait) {
            // 3000 ms is the upper limit; wait() returns as soon as the signal arrives.
            EXPECT_TRUE(finished.wait(3000));
        }
    }
    // Presses the first combination alone: for "Ctrl+K, Ctrl+J" it would type Ctrl+K and drop the
    // rest.
    static void assign(SettingsWindow& settings, const QString& id, const QKeySequence& keys) {
        press(settings, id, keys[0].key(), keys[0].keyboardModifiers());
    }
    // Filtering hides rows and leaves them in the table, so the hidden flag decides here and
    // rowCount() still counts all of them. The ids come back in table order.
    static QStringList shownIds(SettingsWindow& settings) {
        QStringList ids;
        for (int row = 0; row < settings.shortcutTable()->rowCount(); ++row) {
            if (!settings.shortcutTable()->isRowHidden(row))
                ids.append(settings.shortcutActionAt(row)->objectName());
        }
        return ids;
    }
    // Compares the whole text, so a mnemonic "&" in a label would count as part of it. Returns
    // null when no button matches.
    static QAbstractButton* buttonNamed(QMessageBox& box, const QString& text) {
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Runs between showing and closing, on each open until it is replaced. When empty, the window
    // is just shown and closed.
    std::function<void(SettingsWindow&)> use;
    // Read after `use` has returned, and it keeps its value for later opens in the same test.
    bool pressOk = true;
    QStringList warnings;
    // Grows over all opens of a test; clear it before relying on positions in the middle of one.
    QStringList boxes;
    // Picks the button for a box; when empty, the runner falls back to the default button.
    std::function<QAbstractButton*(QMessageBox&)> boxAnswer;
    QList<SettingsWindow::FileQuestion> questions;
    // One entry for each file question, in the order the window will ask them.
    QStringList chosenPaths;
    QString chosenFilter;
    QList<int> shownPages;
};

TEST_F(SettingsWindowTest, OpensOnSceneUnlessTheShortcutCommandAsksForItsPage) {
    action("settings")->trigger();
    action("shortcuts")->trigger();
    action("settings")->trigger();
    // The third open is back on page 0, so the page asked for by the shortcut command does not
    // stick.
    EXPECT_EQ(shownPages, (QList<int>{0, 3, 0}));
    EXPECT_EQ(window->settingsWindow()->categoryList()->count(), SettingsWindow::pageCount);
    // Out-of-range pages are clamped, not refused: with four pages, 9 becomes 3 and, below, -2
    // becomes 0.
    window->settingsWindow()->setStartCategory(9);
    EXPECT_EQ(window->settingsWindow()->startCategory(), 3);
    window->settingsWindow()->setStartCategory(-2);
    EXPECT_EQ(window->settingsWindow()->startCategory(), 0);
}

// The rows are built when the page is first shown, from the keys held then.
TEST_F(SettingsWindowTest, TheShortcutsPageFirstShownLaterShowsTheKeysHeldThen) {
    // Searches the widget tree and does not ask shortcutTable(). Other tests open on Scene and
    // still reach rows through the window's accessors, so calling one here could itself bring the
    // table into being.
    const auto table = [](SettingsWindow& settings) {
        return settings.pageStack()
            ->widget(SettingsWindow::ShortcutsPage)
            ->findChild<QTableWidget*>();
    };
    // Starts as true so that the test fails if `use` is never run.
    bool builtOnScene = true;
    use = [&](SettingsWindow& settings) { builtOnScene = table(settings) != nullptr; };
    pressOk = false;
    action("settings")->trigger();
    EXPECT_FALSE(builtOnScene) << "an open on Scene builds no shortcut rows";

    // Set between two opens, past the settings window. Rows built during the first open would have
    // to be refreshed to show this key.
    action("new_frame")->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    QString shown;
    use = [&](SettingsWindow& settings) {
        QListWidget* pages = settings.categoryList();
        // A click at the item's place in the viewport, as a user changes pages; visualItemRect()
        // gives viewport coordinates.
        QTest::mouseClick(
            pages->viewport(), Qt::LeftButton, {},
            pages->visualItemRect(pages->item(SettingsWindow::ShortcutsPage)).center());
        EXPECT_EQ(settings.pageStack()->currentIndex(), int(SettingsWindow::ShortcutsPage));
        QTableWidget* rows = table(settings);
        // A failed ASSERT leaves this lambda and not the test: the window is still closed and the
        // checks after the trigger still run.
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(rows->isVisible());
        EXPECT_EQ(rows, settings.shortcutTable());
        shown = editorOf(settings, QStringLiteral("new_frame"))->keySequence().toString();
        // Edited on the page built late: recorded, and a held key is asked for.
        press(settings, QStringLiteral("new_frame"), Qt::Key_Y, Qt::ControlModifier);
        // Ctrl+Y is the second key of redo, so the question comes up. No `boxAnswer` is set, and
        // the default button lets new_frame have the key.
        EXPECT_TRUE(boxes.value(0).startsWith(QStringLiteral("Shortcut already in use|")));
        EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    };
    pressOk = true;
    action("settings")->trigger();
    EXPECT_EQ(shown, QStringLiteral("Ctrl+K"));
    EXPECT_EQ(ShortcutStore::readOverrides().value(QStringLiteral("new_frame")),
              QStringLiteral("Ctrl+Y"));
}

// Rows paint their keys; a click, or Enter on the current row, opens the one
// key editor there, and the clear mark empties the row.
TEST_F(SettingsWindowTest, ARowIsEditedThroughTheEditorOpenedOnItAndClearedByItsMark) {
    use = [this](SettingsWindow& settings) {
        QTableWidget* table = settings.shortcutTable();
        const int newFrame = settings.shortcutRowOf(QStringLiteral("new_frame"));
        const int redo = settings.shortcutRowOf(QStringLiteral("redo"));
        ASSERT_GE(newFrame, 0);
        ASSERT_GE(redo, 0);
        // Keys are drawn from the items, so an untouched table holds no editor widget at all.
        EXPECT_TRUE(table->findChildren<QKeySequenceEdit*>().isEmpty()) << "no editor until asked";
        EXPECT_EQ(table->item(redo, 1)->text(),
                  QKeySequence(QStringLiteral("Ctrl+Shift+Z")).toString(QKeySequence::NativeText));

        // Scrolled first, because the rectangle taken next is relative to the current scroll
        // position and is used for two clicks.
        table->scrollToItem(table->item(newFrame, 1));
        const QRect cell = table->visualItemRect(table->item(newFrame, 1));
        // A point near the cell's top left corner, clear of the mark that is clicked further down.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(12, 8));
        auto* editor =
            qobject_cast<QKeySequenceEdit*>(table->indexWidget(table->model()->index(newFrame, 1)));
        ASSERT_NE(editor, nullptr) << "the click opens the row's editor";
        QSignalSpy finished(editor, &QKeySequenceEdit::editingFinished);
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(finished.wait(3000));
        EXPECT_TRUE(boxes.value(0).startsWith(QStringLiteral("Shortcut already in use|")));
        EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
        // redo held two keys and just Ctrl+Y clashed, yet it loses both: a conflict takes the
        // whole list from the other command.
        EXPECT_TRUE(action("redo")->shortcuts().isEmpty());
        EXPECT_EQ(table->item(newFrame, 1)->text(),
                  QKeySequence(QStringLiteral("Ctrl+Y")).toString(QKeySequence::NativeText));
        EXPECT_TRUE(table->item(redo, 1)->text().isEmpty())
            << "the row that lost its key shows none";

        // `cell` is still valid because the table has not scrolled since it was measured; the
        // delegate works out the mark's place from it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          ShortcutKeyDelegate::clearRect(cell).center());
        EXPECT_TRUE(action("new_frame")->shortcuts().isEmpty());
        // The editor opened earlier is still on the row and must follow the change, or it would
        // show a key the command no longer holds.
        EXPECT_TRUE(editor->keySequence().isEmpty());
        EXPECT_TRUE(table->item(newFrame, 1)->text().isEmpty());

        table->setFocus();
        // Column 0 is the name column, so Enter has to open the editor in column 1 from there too.
        table->setCurrentCell(redo, 0);
        QTest::keyClick(table, Qt::Key_Return);
        // In a QDialog, a Return that no child handles presses the default button. OK would have
        // made the result 1.
        EXPECT_EQ(settings.result(), 0) << "Enter on a row opens its editor, not OK";
        EXPECT_NE(table->indexWidget(table->model()->index(redo, 1)), nullptr);
        EXPECT_EQ(table->indexWidget(table->model()->index(newFrame, 1)), nullptr)
            << "one editor at a time";
    };
    pressOk = false;
    action("shortcuts")->trigger();
    // Edits reach the actions at once, while the window is open, so Cancel has to put the old keys
    // back on both commands.
    EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("A")));
    EXPECT_EQ(action("redo")->shortcuts().size(), 2) << "Cancel gives the keys back";
}

TEST_F(SettingsWindowTest, OkStoresEveryPageAndCancelStoresNothing) {
    use = [](SettingsWindow& settings) {
        EXPECT_EQ(settings.interpolationCombo()->currentIndex(), 1) << "Linear without a setting";
        EXPECT_EQ(settings.languageCombo()->currentIndex(), 0);
        // Chosen by the code held as item data, so the test does not depend on the order or
        // wording of the list.
        settings.languageCombo()->setCurrentIndex(settings.languageCombo()->findData("fr"));
        // The swatch opens the popup with gradients below itself; a drag's
        // steps already show on the swatch.
        QTest::mouseClick(settings.canvasColorButton(), Qt::LeftButton);
        ColorPickerPopup* popup = settings.canvasColorPopup();
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->modeOptions().allowGradient);
        EXPECT_FALSE(popup->modeOptions().allowTexture);
        // The popup starts on the first stop, so a colour picked straight away would change the
        // start of a gradient.
        EXPECT_EQ(popup->selectedStopIndex(), 0);
        // Both positions are in global coordinates, since the popup is placed on the screen and
        // the button within its window.
        EXPECT_GE(popup->pos().y(),
                  settings.canvasColorButton()
                      ->mapToGlobal(QPoint(0, settings.canvasColorButton()->height()))
                      .y());
        // The swatch is an icon, so its picture before and after is what shows whether it was
        // repainted.
        const QImage before = settings.canvasColorButton()->icon().pixmap(42, 20).toImage();
        // The popup's signal is emitted by hand in place of a real drag; what is tested is how the
        // window reacts to it.
        emit popup->gradientChanged(GradientData::fromColors(QColor(200, 30, 40),
                                                             QColor(20, 40, 200),
                                                             GradientData::LeftToRight),
                                    true);
        EXPECT_NE(settings.canvasColorButton()->icon().pixmap(42, 20).toImage(), before);
        // The chosen paint is already held by the window here, though nothing is stored before OK.
        EXPECT_EQ(settings.defaultCanvasPaint().stops.size(), 2u);
        popup->closePopup();
        settings.interpolationCombo()->setCurrentIndex(5);
        settings.rememberFrameRateBox()->setChecked(true);
        settings.stabilizationCombo()->setCurrentIndex(1);
        assign(settings, QStringLiteral("play"), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    };
    // The same `use` runs twice, first ended by Cancel and then by OK. Its opening checks on
    // interpolation and language therefore also prove that the cancelled round left nothing behind
    // in the window.
    pressOk = false;
    const SettingsStore& stored = window->settings();
    const QString colourBefore =
        stored.getSettingString(QStringLiteral("scene/defaultcanvascolor"));
    action("settings")->trigger();
    EXPECT_FALSE(stored.hasSetting(QStringLiteral("ui/language")));
    EXPECT_EQ(stored.getSettingString(QStringLiteral("scene/defaultcanvascolor")), colourBefore);
    EXPECT_FALSE(stored.getSettingBool(QStringLiteral("settings/rememberlastframerate")));
    EXPECT_EQ(action("play")->shortcut(), QKeySequence(QStringLiteral("Space")))
        << "Cancel takes the shortcut back";
    // With no shortcut ever accepted there must be no file, not even an empty one.
    EXPECT_FALSE(QFile::exists(ShortcutStore::overridesFilePath()));

    pressOk = true;
    action("settings")->trigger();
    EXPECT_EQ(stored.getSettingString(QStringLiteral("ui/language")), QStringLiteral("fr"));
    // The colour key holds the gradient's first colour in hex: 200 is c8, 30 is 1e and 40 is 28.
    EXPECT_EQ(stored.getSettingString(QStringLiteral("scene/defaultcanvascolor")),
              QStringLiteral("#c81e28"));
    // Reading the background back gives both ends of the gradient, which the single colour above
    // cannot hold.
    EXPECT_EQ(readDefaultCanvasBackground(&stored).firstColor(), QColor(200, 30, 40));
    EXPECT_EQ(readDefaultCanvasBackground(&stored).lastColor(), QColor(20, 40, 200));
    EXPECT_TRUE(readDefaultCanvasBackground(&stored).isGradient());
    EXPECT_EQ(stored.getSettingInt(QStringLiteral("scene/defaultinterpolation")), 5);
    EXPECT_TRUE(stored.getSettingBool(QStringLiteral("settings/rememberlastframerate")));
    // The choice has to reach the command as well as the stored value, or the menu and the
    // settings would disagree.
    EXPECT_TRUE(action("remember_frame_rate")->isChecked());
    EXPECT_EQ(stored.getSettingInt(QStringLiteral("draw/stabilizationtype")), 1);
    EXPECT_EQ(action("play")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    // The tooltip names the key in the platform's own spelling, hence NativeText, while the stored
    // map below uses the portable one.
    EXPECT_TRUE(action("play")->toolTip().contains(
        QKeySequence(QStringLiteral("Ctrl+Shift+K")).toString(QKeySequence::NativeText)));
    EXPECT_EQ(ShortcutStore::readOverrides(ShortcutStore::overridesFilePath())
                  .value(QStringLiteral("play")),
              QStringLiteral("Ctrl+Shift+K"));

    // The next opening shows what is stored; back to the defaults removes the file.
    use = [](SettingsWindow& settings) {
        EXPECT_EQ(settings.languageCombo()->currentData().toString(), QStringLiteral("fr"));
        EXPECT_EQ(settings.interpolationCombo()->currentIndex(), 5);
        EXPECT_EQ(settings.stabilizationCombo()->currentIndex(), 1);
        // Resetting is an edit like any other; it takes effect on disk when OK closes the window.
        settings.resetAllShortcuts();
    };
    action("settings")->trigger();
    EXPECT_FALSE(QFile::exists(ShortcutStore::overridesFilePath()));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SettingsWindowTest, StoredValuesOutsideTheChoicesShowTheFirstChoice) {
    // Neither value is among the choices offered, as can happen with a settings file written
    // elsewhere.
    window->settings().updateSettingString(QStringLiteral("ui/language"), QStringLiteral("pt_BR"));
    window->settings().updateSettingInt(QStringLiteral("draw/stabilizationtype"), 2);
    use = [](SettingsWindow& settings) {
        EXPECT_EQ(settings.languageCombo()->currentIndex(), 0);
        EXPECT_EQ(settings.stabilizationCombo()->currentIndex(), 0);
    };
    action("settings")->trigger();
    EXPECT_EQ(window->settings().getSettingString(QStringLiteral("ui/language")), QString());
    // OK stores what the window showed, so the 2 that could not be shown has been replaced by 0.
    EXPECT_EQ(window->settings().getSettingInt(QStringLiteral("draw/stabilizationtype")), 0);
}

TEST_F(SettingsWindowTest, RefusedClassicTimelineTicksTheBoxAgain) {
    Director* hub = Director::instance();
    window->setAdvancedTimeline(true, false);
    // A second entry in the layer list is enough for the switch back to the classic timeline to be
    // refused; taking it away below lets the same click succeed.
    hub->layers.push_back(hub->layers.front());
    use = [](SettingsWindow& settings) { settings.advancedTimelineBox()->setChecked(false); };
    action("settings")->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QStringLiteral("Cannot switch to Classic Timeline"));
    // Read after the window has closed: the refusal comes while OK is handled, and the box must
    // then match the mode still in use.
    EXPECT_TRUE(window->settingsWindow()->advancedTimelineBox()->isChecked());
    EXPECT_TRUE(action("advanced_timeline")->isChecked());

    // The hub is a shared instance, so the added entry also has to go before other tests use it.
    hub->layers.pop_back();
    action("settings")->trigger();
    EXPECT_FALSE(action("advanced_timeline")->isChecked());
    EXPECT_FALSE(window->getSettingBool(QStringLiteral("timeline/advancedmode")));
}

// On the program's dark look the table's headers read, and every row is
// named in words; the title bar's button keeps its "?".
TEST_F(SettingsWindowTest, TheShortcutTableReadsOnTheDarkLook) {
    // Lives to the end of the test, so both opens below happen under it.
    const DarkLook look;
    QStringList headers;
    QStringList unnamed;
    QString helpRow;
    use = [&](SettingsWindow& settings) {
        // Lets pending layout and painting finish before anything is grabbed.
        QApplication::processEvents();
        for (QLabel* label :
             settings.findChildren<QLabel*>(QStringLiteral("ShortcutHeaderLabel"))) {
            headers.append(label->text());
            const QImage shown = label->grab().toImage();
            // A 3 by 3 patch near the right edge, away from the text, so it measures the ground
            // alone. The second value of the pair is the lightest pixel, so all nine have to be
            // below 90.
            EXPECT_LT(lightnessRange(shown, QRect(shown.width() - 6, 2, 3, 3)).second, 90)
                << label->text().toStdString() << ": a dark ground";
            // One pixel is trimmed on each side so that a border line cannot pass for text or
            // ground.
            const auto [darkest, lightest] =
                lightnessRange(shown, shown.rect().adjusted(1, 1, -1, -1));
            // A ground of lightness 40, for example, needs text lighter than 150 to pass.
            EXPECT_GT(lightest - darkest, 110) << label->text().toStdString();
        }
        QTableWidget* table = settings.shortcutTable();
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString name = table->item(row, 0)->text();
            // \p{L} matches a letter of any script, so a translated name passes while a bare "?"
            // is reported.
            if (!name.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
                unnamed.append(name);
            if (settings.shortcutActionAt(row)->objectName() == QStringLiteral("shortcuts"))
                helpRow = name;
        }
        settings.grab().save(QDir(pictureFolder()).filePath(QStringLiteral("shortcuts-dark.png")));
    };
    pressOk = false;
    action("shortcuts")->trigger();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Action"), QStringLiteral("Shortcut")}));
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(helpRow, QStringLiteral("Keyboard Shortcuts"));
    EXPECT_EQ(window->topBar()->shortcutsButton()->text().trimmed(), QStringLiteral("?"));
    // Created after the first trigger, so the count covers the button's click alone.
    QSignalSpy opened(action("shortcuts"), &QAction::triggered);
    // The button opens the window again; emptied, `use` does not repeat the checks and append to
    // the lists above.
    use = nullptr;
    window->topBar()->shortcutsButton()->click();
    EXPECT_EQ(opened.count(), 1) << "the button runs the command";
}

TEST_F(SettingsWindowTest, PicturesOfThePages) {
    const QDir folder(pictureFolder());
    use = [&folder](SettingsWindow& settings) {
        // Matched to the pages by index, so a new page needs a name here or the loop reads past
        // the end.
        const char* const names[] = {"scene", "playback", "drawing", "shortcuts"};
        for (int page = 0; page < SettingsWindow::pageCount; ++page) {
            settings.categoryList()->setCurrentRow(page);
            EXPECT_EQ(settings.pageStack()->currentIndex(), page);
            // The page just switched to has to be laid out and painted before it is grabbed.
            QApplication::processEvents();
            const QString file =
                folder.filePath(QStringLiteral("settings-%1.png").arg(names[page]));
            EXPECT_TRUE(settings.grab().save(file)) << file.toStdString();
        }
    };
    pressOk = false;
    action("settings")->trigger();
}

TEST_F(SettingsWindowTest, ASettingTheDiskHasNoRoomForIsSaidAndTheFileKept) {
    const QString path = window->settings().fileName();
    // Gives an empty array when the file cannot be opened, which the size check below turns into a
    // failure.
    const auto bytesOf = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf();
    // Makes sure the limit really cuts the write short: a file of 300 bytes would be limited to
    // 150.
    ASSERT_GT(before.size(), 200);
    const bool remembered = action("remember_frame_rate")->isChecked();
    {
        // The disk fills up halfway through the new settings file.
        const FileSizeLimit full(rlim_t(before.size() / 2));
        // The limit ends with this scope, so the reading below and the last trigger run without
        // it.
        action("remember_frame_rate")->trigger();
    }
    // Compared byte for byte: a write that went straight into the old file would have left a cut
    // or mixed one.
    EXPECT_EQ(bytesOf(), before) << "the old file, whole";
    EXPECT_TRUE(window->statusBarWidget()->currentMessage().startsWith(
        QStringLiteral("The settings could not be saved to ")))
        << window->statusBarWidget()->currentMessage().toStdString();
    // The value in memory has changed although the disk still has the old one, so a later write
    // can carry it.
    EXPECT_EQ(window->settings().getSettingBool(QStringLiteral("settings/rememberlastframerate")),
              !remembered)
        << "the choice stands for the next write";
    // Flips the setting back with the limit gone.
    action("remember_frame_rate")->trigger();
}

TEST_F(SettingsWindowTest, CtrlKOnAddFrameIsStoredAtOkAndReadByTheNextStart) {
    const QList<QKeySequence> redo = action("redo")->shortcuts();
    ASSERT_EQ(redo.size(), 2);
    use = [](SettingsWindow& settings) {
        // Keys typed in one go make one combination, the first.
        press(settings, QStringLiteral("new_frame"), Qt::Key_F4, Qt::NoModifier, false);
        // The first press did not wait, so this key lands in the same recording. F4 followed by
        // Ctrl+K is cut down to F4.
        press(settings, QStringLiteral("new_frame"), Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(editorOf(settings, QStringLiteral("new_frame"))->keySequence(),
                  QKeySequence(QStringLiteral("F4")));
        EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("F4")));
        // Pressed again on its own, now that the earlier recording has ended, so it replaces F4.
        press(settings, QStringLiteral("new_frame"), Qt::Key_K, Qt::ControlModifier);
    };
    action("settings")->trigger();
    // The whole list is compared, which also proves that F4 is gone and not kept as a second key.
    EXPECT_EQ(action("new_frame")->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+K")});
    EXPECT_TRUE(
        action("new_frame")
            ->toolTip()
            .endsWith(QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText) +
                      ')'));
    const ShortcutStore::ShortcutMap stored = ShortcutStore::readOverrides();
    EXPECT_EQ(stored.value(QStringLiteral("new_frame")), QStringLiteral("Ctrl+K"));
    // redo was not edited, yet the map holds it, with both keys joined by "; ". Keeping just the
    // first would lose Ctrl+Y at the next start.
    EXPECT_EQ(stored.value(QStringLiteral("redo")), QStringLiteral("Ctrl+Shift+Z; Ctrl+Y"));

    // The next start of the program reads the file.
    window.reset();
    // The old window is destroyed beforehand. Assigning straight over it would build the new one
    // while the old one still existed.
    window = std::make_unique<MainWindow>();
    EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(action("redo")->shortcuts(), redo) << "the second key of redo survives";

    // Cancel takes an edit back and leaves the file alone.
    const QByteArray file = [] {
        // The raw bytes are kept, so even a rewrite with the same meaning but another layout would
        // be noticed.
        QFile stored(ShortcutStore::overridesFilePath());
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }();
    use = [](SettingsWindow& settings) {
        press(settings, QStringLiteral("new_frame"), Qt::Key_J, Qt::ControlModifier);
        EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));
        // Two changes in a row, an edit and a reset to A. Cancel must go back to Ctrl+K, the key
        // held at opening, and not to the default or the step before.
        settings.resetAllShortcuts();
    };
    pressOk = false;
    action("settings")->trigger();
    EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(action("redo")->shortcuts(), redo);
    QFile after(ShortcutStore::overridesFilePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), file);
}

TEST_F(SettingsWindowTest, AKeyHeldElsewhereIsAskedForAndReservedKeysAreRefused) {
    QString question;
    boxAnswer = [&question](QMessageBox& box) -> QAbstractButton* {
        // Other boxes are not under test here and get their first button.
        if (box.windowTitle() != QStringLiteral("Shortcut already in use"))
            return box.buttons().value(0);
        question = box.text();
        return buttonNamed(box, QStringLiteral("Cancel"));
    };
    use = [this, &question](SettingsWindow& settings) {
        const QString newFrame = QStringLiteral("new_frame");
        // Cancel in the question: nothing changes, the editor shows A again.
        press(settings, newFrame, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(editorOf(settings, newFrame)->keySequence(), QKeySequence(QStringLiteral("A")));
        EXPECT_EQ(editorOf(settings, newFrame)->keySequence(), QKeySequence(QStringLiteral("A")));
        EXPECT_EQ(action("redo")->shortcuts().size(), 2);

        // Continue: redo loses both keys (the second matched) and its editor empties.
        boxAnswer = [](QMessageBox& box) -> QAbstractButton* {
            // Swapped in between two presses, so the same key on the same row is now answered the
            // other way.
            return box.windowTitle() == QStringLiteral("Shortcut already in use")
                       ? buttonNamed(box, QStringLiteral("Continue"))
                       : box.buttons().value(0);
        };
        press(settings, newFrame, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(action("redo")->shortcuts().isEmpty());
        EXPECT_TRUE(editorOf(settings, QStringLiteral("redo"))->keySequence().isEmpty());
        EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));

        // Emptied so that positions 0 and 1 below belong to the next two presses.
        boxes.clear();
        press(settings, newFrame, Qt::Key_Backspace);
        // Escape has to reach the editor as a key to record; taken by the dialog, it would close
        // the window in the middle of the test.
        press(settings, newFrame, Qt::Key_Escape);
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Shortcut in use|")));
        EXPECT_TRUE(boxes[0].contains(QLatin1String("reserved for Delete")));
        EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Shortcut reserved|")));
        // A refused key leaves the earlier one in place, both on the command and, below, in the
        // editor.
        EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
        EXPECT_EQ(editorOf(settings, newFrame)->keySequence(), QKeySequence("Ctrl+Y"));
        EXPECT_LT(settings.shortcutRowOf(QStringLiteral("delete")), 0) << "protected: no row";
    };
    pressOk = false;
    action("settings")->trigger();
    EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("A")));
    EXPECT_EQ(action("redo")->shortcuts().size(), 2) << "Cancel gives both keys back";
}

// The rows stay between opens; what each shows is the command's key now.
TEST_F(SettingsWindowTest, EachOpenShowsTheKeysAsTheyAreNow) {
    const QString newFrame = QStringLiteral("new_frame");
    // Spells out a missing row, so that it cannot be mistaken for a command without a key in the
    // joined text below.
    const auto shownKey = [](SettingsWindow& settings, const QString& id) {
        const int row = settings.shortcutRowOf(id);
        return row < 0 ? QStringLiteral("no row")
                       : settings.shortcutEditorAt(row)->keySequence().toString();
    };
    QStringList seen;
    // Runs on the first two opens and adds two entries each time, new_frame and then redo.
    use = [&](SettingsWindow& settings) {
        seen.append(shownKey(settings, newFrame));
        seen.append(shownKey(settings, QStringLiteral("redo")));
    };
    pressOk = false;
    action("settings")->trigger();
    // Kept for its address alone, to tell at the end whether the row is still the same object.
    QTableWidgetItem* firstRow = window->settingsWindow()->shortcutTable()->item(0, 0);

    // Changed while the dialog was closed: by an imported map and by code.
    ShortcutStore::importShortcuts({{newFrame, QStringLiteral("Ctrl+K")}});
    // An empty list takes both keys away, so the next open must show an empty editor and not the
    // old text.
    action("redo")->setShortcuts({});
    action("settings")->trigger();

    // Changed in the dialog and cancelled: the next open shows the key kept.
    use = [&](SettingsWindow& settings) {
        press(settings, newFrame, Qt::Key_J, Qt::ControlModifier);
        EXPECT_EQ(shownKey(settings, newFrame), QStringLiteral("Ctrl+J"));
    };
    // The third open adds nothing to `seen`; its edit is cancelled and the fourth open shows what
    // is left.
    action("settings")->trigger();
    use = [&](SettingsWindow& settings) { seen.append(shownKey(settings, newFrame)); };
    action("settings")->trigger();

    // First open: A and Ctrl+Shift+Z. Second: Ctrl+K and nothing, hence the two bars in a row.
    // Last: Ctrl+K, with the cancelled Ctrl+J gone.
    EXPECT_EQ(seen.join(QLatin1Char('|')), QStringLiteral("A|Ctrl+Shift+Z|Ctrl+K||Ctrl+K"));
    EXPECT_EQ(window->settingsWindow()->shortcutTable()->item(0, 0), firstRow)
        << "the rows are kept, not built again";
}

TEST_F(SettingsWindowTest, RowsFilterByNameKeyAndCategory) {
    use = [](SettingsWindow& settings) {
        // Spaces around the text and its case are ignored, so this still finds "Add Frame".
        settings.nameSearchEdit()->setText(QStringLiteral("  ADD FRAME "));
        EXPECT_TRUE(shownIds(settings).contains(QStringLiteral("new_frame")));
        EXPECT_FALSE(shownIds(settings).contains(QStringLiteral("redo")));
        // Cleared because the name and key filters apply together.
        settings.nameSearchEdit()->clear();

        QLineEdit* keys = settings.keySearchEdit();
        // A key typed without modifiers finds each shortcut that contains it, whatever its
        // modifiers.
        QTest::keyClick(keys, Qt::Key_Z);
        QStringList shown = shownIds(settings);
        EXPECT_TRUE(shown.contains(QStringLiteral("redo"))) << "Ctrl+Shift+Z holds Z";
        EXPECT_FALSE(shown.contains(QStringLiteral("new_frame")));
        // With a modifier the combination has to match as a whole, and it replaces the Z typed
        // before.
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(shownIds(settings).contains(QStringLiteral("redo")))
            << "Ctrl+Z is no key of redo";
        // A modifier pressed alone is no key yet and must not disturb the search.
        QTest::keyClick(keys, Qt::Key_Shift);
        EXPECT_EQ(keys->text(), QKeySequence("Ctrl+Z").toString(QKeySequence::NativeText));
        // Backspace empties the whole field, since deleting one character would leave half a key
        // name.
        QTest::keyClick(keys, Qt::Key_Backspace);
        EXPECT_TRUE(keys->text().isEmpty());
        QTest::keyClick(keys, Qt::Key_A);
        // Escape clears the field as well, and the full row count below proves that no filter is
        // left.
        QTest::keyClick(keys, Qt::Key_Escape);
        EXPECT_EQ(shownIds(settings).size(), settings.shortcutTable()->rowCount());

        // The list's rows follow the order of categoryFilterIds(), so the index found there
        // selects the category.
        const int view = int(ShortcutStore::categoryFilterIds().indexOf(QStringLiteral("view")));
        settings.shortcutCategoryList()->setCurrentRow(view);
        settings.nameSearchEdit()->setText(QStringLiteral("zoom"));
        const QStringList zoomed = shownIds(settings);
        // Without a match the loop below would pass while checking nothing.
        ASSERT_FALSE(zoomed.isEmpty());
        for (const QString& id : zoomed)
            EXPECT_EQ(ShortcutStore::categoryIdOf(id), QStringLiteral("view")) << id.toStdString();
        settings.resetAllShortcuts();
        EXPECT_EQ(shownIds(settings), zoomed) << "Reset All keeps the filters";
    };
    pressOk = false;
    action("settings")->trigger();
}

TEST_F(SettingsWindowTest, MapsGoOutAndComeInAndTheCheatSheetIsSavedOnlyWhenWritten) {
    const QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("keys"));
    {
        QFile map(folder.filePath(QStringLiteral("in.csv")));
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        // One usable row, one for a protected command and ten ids that do not exist: twelve in
        // all, each kind counted in the report below.
        map.write("action_id,shortcut\nnew_frame,Ctrl+K\ndelete,F2\n");
        for (int n = 0; n < 10; ++n)
            map.write(QStringLiteral("gone_%1,F3\n").arg(n).toUtf8());
    }
    chosenFilter = QStringLiteral("CSV spreadsheet (*.csv)");
    // In the order of the calls in `use`: export, import, a sheet in a folder that does not exist,
    // and a sheet that can be written.
    chosenPaths = {base, folder.filePath(QStringLiteral("in.csv")),
                   folder.filePath(QStringLiteral("no/such/folder/sheet")),
                   folder.filePath(QStringLiteral("sheet"))};
    use = [](SettingsWindow& settings) {
        settings.exportShortcuts();
        settings.importShortcutMapFile();
        settings.saveCheatSheetPdf();
        settings.saveCheatSheetPdf();
    };
    action("settings")->trigger();
    QFile exported(base + QStringLiteral(".csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << "the CSV filter adds .csv";
    // Exported before the import, so the row still has A; its columns are id, key, name and
    // category.
    EXPECT_TRUE(exported.readAll().contains("\nnew_frame,A,Add Frame,playback\n"));
    EXPECT_EQ(action("new_frame")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));

    // Export notice, import question, import report, failed sheet and saved sheet.
    ASSERT_EQ(boxes.size(), 5) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Exported|")));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Import shortcuts|Import 12 ")));
    // 1 + 1 + 10 accounts for the twelve rows read. Eight of the unknown ids are named and the
    // other two are counted.
    EXPECT_EQ(boxes[2], QStringLiteral("Imported|Imported 1 shortcut assignment(s).\n"
                                       "1 reserved shortcut(s) were left unchanged.\n"
                                       "10 unknown action id(s) were skipped.\n"
                                       "gone_0, gone_1, gone_2, gone_3, gone_4, gone_5, gone_6, "
                                       "gone_7, …and 2 more"));
    EXPECT_EQ(boxes[3], QStringLiteral("Settings|Could not write the shortcut cheat sheet."));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("no/such/folder/sheet.pdf"))));
    EXPECT_TRUE(boxes[4].startsWith(QStringLiteral("Saved|")));
    QFile pdf(folder.filePath(QStringLiteral("sheet.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so the content is checked and not just the name.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(SettingsWindowTest, ACutShortMapIsRefusedAndCancelKeepsEveryKey) {
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keys.json"));
    const QList<QKeySequence> redoKeys = action("redo")->shortcuts();
    ASSERT_GE(redoKeys.size(), 2);
    // The same path twice: the first reply is where the map is exported, the second is where it is
    // imported from.
    chosenPaths = {path, path};
    use = [&path](SettingsWindow& settings) {
        settings.exportShortcuts();
        QFile map(path);
        // ReadWrite keeps the content, where WriteOnly would empty the file and leave nothing to
        // halve.
        ASSERT_TRUE(map.open(QIODevice::ReadWrite));
        map.resize(map.size() / 2);
        // Closed before the import, which opens the file by its path.
        map.close();
        settings.importShortcutMapFile();
    };
    pressOk = false;
    action("settings")->trigger();
    // The export's notice is box 0 and the refusal box 1; no import question appears, so the file
    // is turned down before anything is asked.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes[1], QStringLiteral("Import failed|The file is not valid JSON."));
    // redo has two keys, so a partial import that dropped the second would show here.
    EXPECT_EQ(action("redo")->shortcuts(), redoKeys);
    EXPECT_FALSE(QFileInfo::exists(ShortcutStore::overridesFilePath()));
}

TEST_F(SettingsWindowTest, TheCheatSheetListsEveryCategoryWithItsCommandsByName) {
    use = [](SettingsWindow& settings) {
        const QString html = settings.cheatSheetHtml();
        qsizetype last = 0;
        // Listed in the order the sheet must have them. A missing heading gives -1, which cannot
        // be greater than `last`, so it fails too.
        for (const char* heading : {">Playback</h2>", ">Editing</h2>", ">View</h2>"}) {
            const qsizetype at = html.indexOf(QLatin1String(heading));
            EXPECT_GT(at, last) << heading;
            last = at;
        }
        // delete has no row in the table because its key cannot be changed, but a reader of the
        // sheet still needs to see it.
        EXPECT_TRUE(html.contains(QLatin1String("<tr><td>Delete</td><td>")))
            << "protected commands are listed";
        EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>Add Frame</td><td>A</td></tr>")));
    };
    pressOk = false;
    action("settings")->trigger();
}

} // namespace
