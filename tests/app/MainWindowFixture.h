#pragma once

#include "FocusWait.h"
#include "InstalledRender.h"
#include "StoredWindowState.h"
#include "app/MainWindow.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "project/ProjectFileService.h"
#include "widgets/ProjectPrompt.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A fresh scene, no dialogs, and a shown window with the move tool current.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredWindowState();
        Director* hub = Director::instance();
        // The shape tool's variant outlives a window, as the tool does: the
        // window starts with the ellipse.
        hub->tools().shapeKind = 0;
        hub->projectFiles().setProjectPromptRunner([this](QWidget*, const ProjectPrompt& prompt) {
            prompts.append(prompt.text);
            ProjectPromptAnswer answer;
            answer.choice = promptChoice;
            answer.path = promptPath;
            return answer;
        });
        hub->setWarningRunner([this](QWidget*, const QString& title, const QString&) {
            warnings.append(title);
            return false;
        });
        installed = std::make_unique<InstalledRender>();
        render = &installed->render;
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(activateAndWait(window.get()));
        hub->resetScene(1920, 1080);
        hub->modified = false;
        window->moveToolPressed();
    }

    void TearDown() override {
        Director* hub = Director::instance();
        hub->modified = false;
        hub->characterCommands().characterWorkspaceActive = false;
        hub->activeCharacterPart = -1;
        window.reset();
        installed.reset();
        render = nullptr;
        hub->projectFiles().setProjectPromptRunner(nullptr);
        hub->setWarningRunner(nullptr);
    }

    // A key at the window, once it is active again: a window of another test
    // process may have taken the activation, and shortcuts need it.
    void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(activateAndWait(window.get()));
        QTest::keyClick(window.get(), key, modifiers);
    }

    std::unique_ptr<InstalledRender> installed;
    StandaloneRender* render = nullptr;
    std::unique_ptr<MainWindow> window;
    QStringList prompts;
    QStringList warnings;
    ProjectPromptAnswer::Choice promptChoice = ProjectPromptAnswer::Cancel;
    // The file the open and save dialogs choose.
    QString promptPath;
};
