// Keys that arrive while Ctrl+S waits for its save: the Save command renders
// the file's preview reel in turns of the event loop and then waits for the
// writing thread in a nested loop, so the window goes on taking input.
#include "EndToEndShell.h"
#include "FocusWait.h"

#include "app/StartupPopup.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/figures/SelectionService.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class SaveWaitPath : public EndToEndShell {};

TEST_F(SaveWaitPath, ASecondSaveIsRefusedAndAnEditWaitsForTheNextSave) {
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        popup.newProjectButton()->click();
        return popup.result();
    };
    window->runDeferredStartup();
    // Two keys with a disc each, so that the reel has pictures to render.
    auto& frames = hub->layers.front().frames;
    frames[0].figures = {discFigure(1, QPointF(-300, 0), 80, QColor(200, 40, 40))};
    frames[6].figures = {discFigure(1, QPointF(300, 0), 80, QColor(200, 40, 40))};
    hub->selection().selectedFigureIds = {1};
    hub->refreshAfterEdit(0, true);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wait.vxproj"));
    promptPath = path;
    prompts.clear();
    QSignalSpy status(hub, &Director::transientStatusMessage);

    // Runs inside the first save's wait: Ctrl+S again, then Delete.
    bool ranDuringSave = false;
    bool secondSaveStarted = false;
    std::size_t figuresAfterDelete = 99;
    QTimer::singleShot(0, window.get(), [&] {
        ranDuringSave = hub->projectFiles().saveInProgress();
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        secondSaveStarted = prompts.size() > 1;
        QTest::keyClick(window->viewer(), Qt::Key_Delete);
        figuresAfterDelete = hub->layers.front().frames.at(0).figures.size();
    });
    ASSERT_TRUE(activateAndWait(window.get()));
    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);

    // Ctrl+S returns once its save is written.
    ASSERT_TRUE(ranDuringSave) << "the keys came while the save waited";
    EXPECT_FALSE(hub->projectFiles().saveInProgress());
    EXPECT_EQ(prompts.size(), 1) << "one path prompt, for the first save";
    EXPECT_FALSE(secondSaveStarted);
    QStringList shown;
    for (const QList<QVariant>& message : status)
        shown << message.at(0).toString();
    EXPECT_EQ(shown.count(QStringLiteral("Please wait until the project has been saved.")), 1)
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(figuresAfterDelete, 0u) << "the edit key worked during the wait";

    // The file holds the scene as it was at the first press; the window
    // shows the later edit as unsaved.
    ProjectLoadState saved;
    ASSERT_TRUE(loadProjectFile(path, saved));
    ASSERT_FALSE(saved.layers.empty());
    ASSERT_TRUE(saved.layers.front().frames.count(0));
    EXPECT_EQ(saved.layers.front().frames.at(0).figures.size(), 1u);
    EXPECT_TRUE(hub->modified);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlora - wait*"));

    // The next Ctrl+S saves the edit; another test's window may have taken
    // the activation meanwhile, and an inactive window takes no shortcut.
    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlora - wait"));
    ProjectLoadState resaved;
    ASSERT_TRUE(loadProjectFile(path, resaved));
    EXPECT_TRUE(resaved.layers.front().frames.at(0).figures.empty());
}

} // namespace
