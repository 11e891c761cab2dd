#include "FileSizeLimit.h"
#include "ShellTest.h"

#include "TestEnvironment.h"
#include "core/Commands.h"
#include "panels/StatusBar.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsWindow.h"
#include "settings/ShortcutStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Runs the settings window through its commands; `use` works the shown
// window, then OK or Cancel closes it.
class SettingsWindowTest : public ShellTest {
protected:
    void SetUp() override {
        {
            QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                             QStringLiteral("Vexlora"));
            for (const char* key : {"ui/language", "scene/defaultcanvasgradient",
                                    "scene/defaultcanvascolor", "scene/defaultinterpolation",
                                    "settings/rememberlastframerate", "draw/stabilizationtype"})
                stored.remove(QString::fromLatin1(key));
        }
        ShellTest::SetUp();
        QFile::remove(ShortcutStore::overridesFilePath());
        answer = [this](QDialog& dialog) {
            auto& settings = static_cast<SettingsWindow&>(dialog);
            settings.setColorChooser([this](QWidget*, QColor) { return chosenColor; });
            settings.setWarningRunner([this](QWidget*, QString text) { warnings.append(text); });
            settings.show();
            shownPages.append(settings.pageStack()->currentIndex());
            if (use)
                use(settings);
            auto* buttons = settings.findChild<QDialogButtonBox*>();
            buttons->button(pressOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return settings.result();
        };
    }
    void TearDown() override {
        ShortcutStore::applyShortcuts(ShortcutStore::defaultShortcuts());
        QFile::remove(ShortcutStore::overridesFilePath());
        ShellTest::TearDown();
    }

    // The shortcut of the command with the id given in the table.
    static void assign(SettingsWindow& settings, const QString& id, const QKeySequence& keys) {
        QTableWidget* table = settings.shortcutTable();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->data(Qt::UserRole).toString() == id) {
                table->setCurrentCell(row, 0);
                settings.assignShortcut(keys);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << id.toStdString();
    }

    std::function<void(SettingsWindow&)> use;
    bool pressOk = true;
    std::optional<QColor> chosenColor;
    QStringList warnings;
    QList<int> shownPages;
};

TEST_F(SettingsWindowTest, OpensOnSceneUnlessTheShortcutCommandAsksForItsPage) {
    action("settings")->trigger();
    action("shortcuts")->trigger();
    action("settings")->trigger();
    EXPECT_EQ(shownPages, (QList<int>{0, 3, 0}));
    EXPECT_EQ(window->settingsWindow()->categoryList()->count(), SettingsWindow::pageCount);
    window->settingsWindow()->setStartPage(9);
    EXPECT_EQ(window->settingsWindow()->startPage(), 3);
    window->settingsWindow()->setStartPage(-2);
    EXPECT_EQ(window->settingsWindow()->startPage(), 0);
}

TEST_F(SettingsWindowTest, OkStoresEveryPageAndCancelStoresNothing) {
    chosenColor = QColor(200, 30, 40);
    use = [](SettingsWindow& settings) {
        EXPECT_EQ(settings.interpolationCombo()->currentIndex(), 1) << "Linear without a setting";
        EXPECT_EQ(settings.languageCombo()->currentIndex(), 0);
        settings.languageCombo()->setCurrentIndex(settings.languageCombo()->findData("fr"));
        settings.canvasColorButton()->click();
        settings.interpolationCombo()->setCurrentIndex(5);
        settings.rememberFrameRateBox()->setChecked(true);
        settings.stabilizationCombo()->setCurrentIndex(1);
        assign(settings, QStringLiteral("play"), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    };
    pressOk = false;
    const SettingsStore& stored = window->settings();
    const QString colourBefore = stored.getSettingString(QStringLiteral("scene/defaultcanvascolor"));
    action("settings")->trigger();
    EXPECT_FALSE(stored.hasSetting(QStringLiteral("ui/language")));
    EXPECT_EQ(stored.getSettingString(QStringLiteral("scene/defaultcanvascolor")), colourBefore);
    EXPECT_FALSE(stored.getSettingBool(QStringLiteral("settings/rememberlastframerate")));
    EXPECT_EQ(action("play")->shortcut(), QKeySequence(QStringLiteral("Space")))
        << "Cancel takes the shortcut back";
    EXPECT_FALSE(QFile::exists(ShortcutStore::overridesFilePath()));

    pressOk = true;
    action("settings")->trigger();
    EXPECT_EQ(stored.getSettingString(QStringLiteral("ui/language")), QStringLiteral("fr"));
    EXPECT_EQ(stored.getSettingString(QStringLiteral("scene/defaultcanvascolor")),
              QStringLiteral("#c81e28"));
    EXPECT_EQ(readDefaultCanvasBackground(&stored).firstColor(), QColor(200, 30, 40));
    EXPECT_EQ(stored.getSettingInt(QStringLiteral("scene/defaultinterpolation")), 5);
    EXPECT_TRUE(stored.getSettingBool(QStringLiteral("settings/rememberlastframerate")));
    EXPECT_TRUE(action("remember_frame_rate")->isChecked());
    EXPECT_EQ(stored.getSettingInt(QStringLiteral("draw/stabilizationtype")), 1);
    EXPECT_EQ(action("play")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    EXPECT_TRUE(action("play")->toolTip().contains(QKeySequence(QStringLiteral("Ctrl+Shift+K"))
                                                       .toString(QKeySequence::NativeText)));
    EXPECT_EQ(ShortcutStore::readOverrides(ShortcutStore::overridesFilePath())
                  .value(QStringLiteral("play")),
              QStringLiteral("Ctrl+Shift+K"));

    // The next opening shows what is stored; back to the defaults removes the file.
    use = [](SettingsWindow& settings) {
        EXPECT_EQ(settings.languageCombo()->currentData().toString(), QStringLiteral("fr"));
        EXPECT_EQ(settings.interpolationCombo()->currentIndex(), 5);
        EXPECT_EQ(settings.stabilizationCombo()->currentIndex(), 1);
        settings.resetAllShortcuts();
    };
    action("settings")->trigger();
    EXPECT_FALSE(QFile::exists(ShortcutStore::overridesFilePath()));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SettingsWindowTest, StoredValuesOutsideTheChoicesShowTheFirstChoice) {
    window->settings().updateSettingString(QStringLiteral("ui/language"), QStringLiteral("pt_BR"));
    window->settings().updateSettingInt(QStringLiteral("draw/stabilizationtype"), 2);
    use = [](SettingsWindow& settings) {
        EXPECT_EQ(settings.languageCombo()->currentIndex(), 0);
        EXPECT_EQ(settings.stabilizationCombo()->currentIndex(), 0);
    };
    action("settings")->trigger();
    EXPECT_EQ(window->settings().getSettingString(QStringLiteral("ui/language")), QString());
    EXPECT_EQ(window->settings().getSettingInt(QStringLiteral("draw/stabilizationtype")), 0);
}

TEST_F(SettingsWindowTest, RefusedClassicTimelineTicksTheBoxAgain) {
    Director* director = Director::instance();
    window->setAdvancedTimeline(true, false);
    director->layers.push_back(director->layers.front());
    use = [](SettingsWindow& settings) { settings.advancedTimelineBox()->setChecked(false); };
    action("settings")->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QStringLiteral("Cannot switch to Classic Timeline"));
    EXPECT_TRUE(window->settingsWindow()->advancedTimelineBox()->isChecked());
    EXPECT_TRUE(action("advanced_timeline")->isChecked());

    director->layers.pop_back();
    action("settings")->trigger();
    EXPECT_FALSE(action("advanced_timeline")->isChecked());
    EXPECT_FALSE(window->getSettingBool(QStringLiteral("timeline/advancedmode")));
}

TEST_F(SettingsWindowTest, PicturesOfThePages) {
    const QDir folder(pictureFolder());
    use = [&folder](SettingsWindow& settings) {
        const char* const names[] = {"scene", "playback", "drawing", "shortcuts"};
        for (int page = 0; page < SettingsWindow::pageCount; ++page) {
            settings.categoryList()->setCurrentRow(page);
            EXPECT_EQ(settings.pageStack()->currentIndex(), page);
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
    const auto bytesOf = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf();
    ASSERT_GT(before.size(), 200);
    const bool remembered = action("remember_frame_rate")->isChecked();
    {
        // The disk fills up halfway through the new settings file.
        const FileSizeLimit full(rlim_t(before.size() / 2));
        action("remember_frame_rate")->trigger();
    }
    EXPECT_EQ(bytesOf(), before) << "the old file, whole";
    EXPECT_TRUE(window->statusBarWidget()->currentMessage().startsWith(
        QStringLiteral("The settings could not be saved to ")))
        << window->statusBarWidget()->currentMessage().toStdString();
    EXPECT_EQ(window->settings().getSettingBool(QStringLiteral("settings/rememberlastframerate")),
              !remembered)
        << "the choice stands for the next write";
    action("remember_frame_rate")->trigger();
}

} // namespace
