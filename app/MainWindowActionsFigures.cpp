#include "app/MainWindow.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "panels/Properties.h"

#include <QAction>

#include <utility>

void MainWindow::bindFigureAndLibraryActions() {
    Director* director = Director::instance();
    const auto find = [](const char* id) {
        return Commands::instance()->find(QString::fromLatin1(id));
    };
    const std::pair<const char*, void (Director::*)(bool)> commands[] = {
        {"reset_scale", &Director::resetScale},
        {"scale_down", &Director::scaleDown},
        {"scale_up", &Director::scaleUp},
        {"raise_fill_alpha", &Director::raiseFillAlpha},
        {"lower_fill_alpha", &Director::lowerFillAlpha},
        {"raise_alpha", &Director::raiseAlpha},
        {"lower_alpha", &Director::lowerAlpha},
        {"gradient", &Director::pickGradientColor},
        {"color", &Director::pickColor},
        {"dup_and_mirror_branch", &Director::dupAndMirrorBranch},
        {"mirror_branch", &Director::mirrorBranch},
        {"duplicate_branch", &Director::duplicateBranch},
        {"duplicate_segment", &Director::duplicateSegment},
        {"create_mouth", &Director::createMouth},
        {"create_eyes", &Director::createEyes},
        {"flip_seg_v", &Director::flipSegV},
        {"flip_seg_h", &Director::flipSegH},
        {"flip_h", &Director::flipH},
        {"flip_v", &Director::flipV},
        {"save_library", &Director::saveToLibraryCommand},
        {"select_all", &Director::selectAll},
    };
    for (const auto& [id, slot] : commands)
        connect(find(id), &QAction::triggered, director, slot);
    connect(find("link_tips"), &QAction::triggered, director,
            [director] { director->linkSelectedSegments(); });
    connect(find("unlink_tips"), &QAction::triggered, director,
            [director] { director->unlinkSelectedSegments(); });
    connect(find("split_audio"), &QAction::triggered, this,
            [director] { director->splitAudioAtPlayhead(); });
    connect(find("library_fx"), &QAction::triggered, this, &MainWindow::toggleFx);
    connect(find("library_toggle"), &QAction::triggered, this, &MainWindow::toggleLibrary);
    connect(find("load_reference"), &QAction::triggered, this, &MainWindow::openReferenceWindow);
    connect(find("settings"), &QAction::triggered, this, &MainWindow::showSettings);
    connect(find("about"), &QAction::triggered, this, &MainWindow::onAbout);
    connect(find("shortcuts"), &QAction::triggered, this, &MainWindow::showShortcutPopup);
}
