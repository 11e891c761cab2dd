#pragma once

#include "DarkLook.h"
#include "ShellTest.h"
#include "app/ProgramLook.h"
#include "app/StartupLabel.h"
#include "app/StartupPopup.h"
#include "core/DisplayService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "settings/SceneDefaults.h"

#include <QSettings>

// The paper new scenes of the end-to-end paths get, so that probes tell ink
// from paper.
inline const QColor endToEndPaper(0x30, 0xa0, 0x50);

// The window of the end-to-end paths: in the program's own style and look,
// larger, no onion skins or looping, and new scenes on a known paper with
// held keys; the look and the settings go again after.
class EndToEndShell : public ShellTest {
protected:
    void SetUp() override {
        applyProgramStyleAndLook(*qApp);
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        window->resize(1400, 900);
        hub = Director::instance();
        hub->display().showPrevOnions = false;
        hub->display().showNextOnions = false;
        hub->playback().loopPlayback = false;
        // The defaults "New" takes from the settings.
        window->updateSettingString(
            defaultCanvasGradientKey(),
            backgroundGradientToXml(GradientData::fromColor(endToEndPaper)));
        window->updateSettingInt(defaultInterpolationKey(), Hold);
    }
    void TearDown() override {
        ShellTest::TearDown();
        Director::instance()->display().showPrevOnions = true;
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                           QStringLiteral("Vexlora"));
        for (const QString& key :
             {defaultCanvasGradientKey(), defaultInterpolationKey(),
              QStringLiteral("viewer/onionsourcemode"), QStringLiteral("viewer/onionenabled"),
              QStringLiteral("timeline/advancedmode")})
            settings.remove(key);
    }

    // The next start of the program: a new window whose start-up dialog
    // reopens its first recent tile, which must show `sceneName` and a cover.
    void restartFromFirstRecentTile(const QString& sceneName) {
        window.reset();
        hub->resetScene(1920, 1080);
        window = std::make_unique<MainWindow>();
        window->resize(1400, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        answer = [sceneName](QDialog& dialog) {
            auto& popup = static_cast<StartupPopup&>(dialog);
            EXPECT_EQ(popup.tiles.value(0)->sceneName(), sceneName);
            EXPECT_FALSE(popup.tiles.value(0)->cover.isNull());
            popup.tiles.value(0)->click();
            return popup.result();
        };
        window->runDeferredStartup();
        answer = nullptr;
    }

    Director* hub = nullptr;

private:
    const KeptStyleAndLook m_keptLook;
};
