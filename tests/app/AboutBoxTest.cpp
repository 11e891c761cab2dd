#include "ShellTest.h"

#include "core/Commands.h"
#include "settings/AboutPopup.h"

#include <QAction>
#include <QLabel>

namespace {

using AboutBoxTest = ShellTest;

TEST_F(AboutBoxTest, AboutCommandRunsTheAboutBoxModally) {
    QString title;
    QString version;
    answer = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("aboutVersion")))
            version = label->text();
        return 0;
    };
    Commands::instance()->find(QStringLiteral("about"))->trigger();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("AboutPopup")});
    EXPECT_EQ(title, QStringLiteral("About Vexlora"));
    EXPECT_TRUE(version.startsWith(QStringLiteral("Version ")));
    // The box is made with the window and stays for the next run.
    EXPECT_NE(window->findChild<AboutPopup*>(), nullptr);
}

} // namespace
