#pragma once

#include "InstalledRender.h"
#include "StoredWindowState.h"

#include "app/MainWindow.h"
#include "app/ModalDialogs.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "geometry/Utilities.h"
#include "model/FigureFx.h"
#include "project/ProjectFileService.h"
#include "timeline/AdvancedTimeline.h"
#include "widgets/ProjectPrompt.h"
#include "widgets/SegmentedToggle.h"

#include <QDialog>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A shown main window whose prompts and modal dialogs are answered unseen.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredWindowState();
        Director* hub = Director::instance();
        // The shape tool's variant outlives a window, as the tool does: the
        // window starts with the ellipse.
        hub->tools().shapeKind = 0;
        hub->projectFiles().setProjectPromptRunner([this](QWidget*, const ProjectPrompt& prompt) {
            prompts.append(prompt);
            ProjectPromptAnswer answer;
            answer.choice = promptChoice;
            answer.path = promptPath;
            return answer;
        });
        setModalDialogAnswerer([this](QDialog& dialog) {
            dialogs.append(dialog.metaObject()->className());
            return answer ? answer(dialog) : 0;
        });
        installed = std::make_unique<InstalledRender>(renderFormat());
        window = std::make_unique<MainWindow>();
        beforeShow(*window);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        hub->resetScene(1920, 1080);
        // The tool outlives a window: a test run after one that left, say,
        // the bone tool on would send its keys there.
        hub->tools().setActiveTool(ToolId::Move);
        hub->modified = false;
    }
    void TearDown() override {
        Director* hub = Director::instance();
        hub->modified = false;
        setApplicationQuitting(false);
        // The hub outlives the window: a workspace left open would shape the next one.
        if (window && window->workspaceSwitch())
            window->workspaceSwitch()->setCurrentIndex(0);
        window.reset();
        installed.reset();
        setModalDialogAnswerer(nullptr);
        hub->projectFiles().setProjectPromptRunner(nullptr);
    }

    // Runs on the new window before it first shows.
    virtual void beforeShow(MainWindow&) {}
    // The format of the installed renderer's context.
    virtual QSurfaceFormat renderFormat() const { return CanvasTargets::surfaceFormat(); }

    // The advanced timeline is as tall as its rows: gives the one layer that
    // many effects and expands it, so that the pane can grow.
    void addTimelineRows(int effects) {
        Director::instance()->layers.front().fxKeys[0].stack.assign(std::size_t(effects),
                                                                    FigureFx());
        window->findChild<AdvancedTimeline*>()->setLayerExpanded(0, true);
    }

    QSize sceneSize() const {
        const Director* hub = Director::instance();
        return {hub->sceneWidth, hub->sceneHeight};
    }

    std::unique_ptr<InstalledRender> installed;
    std::unique_ptr<MainWindow> window;
    std::function<int(QDialog&)> answer;
    QStringList dialogs;
    QList<ProjectPrompt> prompts;
    ProjectPromptAnswer::Choice promptChoice = ProjectPromptAnswer::Cancel;
    QString promptPath;
};
