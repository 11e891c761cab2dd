/*
 * Connects actions, looked up by id among the shared Commands, to the code that carries them out.
 * Figure and style edits go through two tables of member pointers, while the rest are connected
 * one by one to a Hub service, to a lambda or to a slot of the window. The actions must already be
 * registered and the Hub services reachable when this runs, because both are looked up during the
 * binding.
 */
#include "app/MainWindow.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "library/LibraryService.h"
#include "motion/MotionService.h"
#include "panels/Properties.h"
#include "sound/SoundService.h"

#include <QAction>

#include <utility>

void MainWindow::bindFigureAndLibraryActions() {
    Hub* hub = Hub::instance();
    // An id that finds no action would hand connect a null sender, for which Qt prints a warning
    // and makes no connection, so a misspelt id shows up at run time and not at compile time.
    const auto find = [](const char* id) {
        return Commands::instance()->find(QString::fromLatin1(id));
    };
    // The member pointer type fixes the signature: each slot takes the bool that triggered
    // carries. A method with other parameters can't join the table and needs its own connect.
    const std::pair<const char*, void (FigureEditService::*)(bool)> commands[] = {
        {"reset_scale", &FigureEditService::resetScale},
        {"scale_down", &FigureEditService::scaleDown},
        {"scale_up", &FigureEditService::scaleUp},
        {"dup_and_mirror_branch", &FigureEditService::dupAndMirrorBranch},
        {"mirror_branch", &FigureEditService::mirrorBranch},
        {"duplicate_branch", &FigureEditService::duplicateBranch},
        {"duplicate_segment", &FigureEditService::duplicateSegment},
        {"flip_seg_v", &FigureEditService::flipSegV},
        {"flip_seg_h", &FigureEditService::flipSegH},
        {"flip_h", &FigureEditService::flipH},
        {"flip_v", &FigureEditService::flipV},
    };
    // connect copies the slot pointer, so the table may go out of scope when the function returns.
    for (const auto& [id, slot] : commands)
        connect(find(id), &QAction::triggered, &hub->figures(), slot);
    const std::pair<const char*, void (StyleService::*)(bool)> styleCommands[] = {
        {"raise_fill_alpha", &StyleService::raiseFillAlpha},
        {"lower_fill_alpha", &StyleService::lowerFillAlpha},
        {"raise_alpha", &StyleService::raiseAlpha},
        {"lower_alpha", &StyleService::lowerAlpha},
    };
    for (const auto& [id, slot] : styleCommands)
        connect(find(id), &QAction::triggered, &hub->styles(), slot);
    // The colour commands open the Properties panel's popups for what is
    // selected; the panel is made after the actions are bound.
    connect(find("color"), &QAction::triggered, this, [this] { m_properties->pickColor(); });
    connect(find("gradient"), &QAction::triggered, this,
            [this] { m_properties->pickGradientColor(); });
    connect(find("select_all"), &QAction::triggered, &hub->selection(),
            &SelectionService::selectAll);
    connect(find("create_mouth"), &QAction::triggered, &hub->motion().faceClips(),
            &FaceClips::createMouth);
    connect(find("create_eyes"), &QAction::triggered, &hub->motion().faceClips(),
            &FaceClips::createEyes);
    connect(find("save_library"), &QAction::triggered, &hub->libraries(),
            &LibraryService::saveToLibraryCommand);
    // The lambda drops triggered's bool and calls a method without arguments. It holds a copy of
    // the hub pointer, and having the window as context ends the connection when the window is
    // destroyed.
    connect(find("link_tips"), &QAction::triggered, this,
            [hub] { hub->figures().linkSelectedSegments(); });
    connect(find("unlink_tips"), &QAction::triggered, this,
            [hub] { hub->figures().unlinkSelectedSegments(); });
    connect(find("split_audio"), &QAction::triggered, this,
            [hub] { hub->sound().splitSoundAtPlayhead(); });
    connect(find("library_fx"), &QAction::triggered, this, &MainWindow::toggleFx);
    connect(find("library_toggle"), &QAction::triggered, this, &MainWindow::toggleLibrary);
    connect(find("load_reference"), &QAction::triggered, this, &MainWindow::openReferenceWindow);
    connect(find("settings"), &QAction::triggered, this, &MainWindow::showSettings);
    connect(find("about"), &QAction::triggered, this, &MainWindow::onAbout);
    connect(find("shortcuts"), &QAction::triggered, this, &MainWindow::showShortcutPopup);
}
