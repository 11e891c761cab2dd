/*
 * Fills the application menu bar from registered commands and moves that bar out of and back into
 * the tool bar. Building runs once through a table of command ids per menu, so the menus hold the
 * actions that were registered at that moment. The recent-files submenu is the exception: it is
 * emptied and refilled each time it is about to show. Detaching and reattaching share the menu
 * layout, the detached flag and the focus proxy, and each lays the bar out again only when the
 * menu bar really moved.
 */
#include "panels/TopBar.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "project/ProjectContainer.h"
#include "project/ProjectFileService.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

void TopBar::buildMenuBar() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setAccessibleName(tr("Application menu bar"));
    // Ids are looked up while the menus are built, so a command registered after this method has
    // run does not appear in them.
    Commands* commands = Commands::instance();
    // An entry is a command id, "-" a separator; ids not registered add nothing.
    const auto fill = [commands](QMenu* menu, std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            // Only the first character is tested, so an id that begins with a dash would become a
            // separator too. Adding an existing action does not hand its ownership to the menu.
            if (id[0] == '-')
                menu->addSeparator();
            else if (QAction* action = commands->find(QString::fromLatin1(id)))
                menu->addAction(action);
        }
    };
    QMenu* file = m_menuBar->addMenu(tr("File"));
    // The entries follow the order of these calls, which is why the File menu is filled in pieces
    // around its submenus. If "new" were not registered, the separator would come first, and QMenu
    // by default hides leading, trailing and doubled separators.
    fill(file, {"new", "-", "open"});
    m_recentMenu = file->addMenu(tr("Open Recent"));
    // The submenu stays empty until it is first opened. Refilling on this signal keeps it in step
    // with files added or removed while the program runs.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TopBar::populateRecentScenesMenu);
    fill(file, {"save", "save_as", "-", "recover", "open_backups", "-", "save_library", "-"});
    // The submenu is created before its ids are looked up, so it is there even if none of them is
    // registered.
    fill(file->addMenu(tr("Import")),
         {"import_images", "import_image_sequence", "import_video",
          "rebuild_stopmotion_from_folder", "import_to_library", "import_scene"});
    fill(file, {"export_animation"});
    fill(file->addMenu(tr("Export")), {"export_frame", "export_stopmotion_sequence"});
    fill(file, {"-", "about", "check_for_updates"});
    fill(m_menuBar->addMenu(tr("Edit")), {"undo",
                                          "redo",
                                          "-",
                                          "cut",
                                          "copy",
                                          "paste",
                                          "paste_insert",
                                          "paste_after",
                                          "delete",
                                          "-",
                                          "copy_to_all_frames",
                                          "copy_to_frames",
                                          "copy_position_to_frames",
                                          "replace_in_frames",
                                          "convert_selection_to_image",
                                          "delete_from_frames",
                                          "-",
                                          "apply_rig_selection",
                                          "apply_rig_layer",
                                          "apply_rig_following",
                                          "-",
                                          "select_all",
                                          "select_all_frames",
                                          "select_frames_to_end",
                                          "select_frames_to_beginning",
                                          "-",
                                          "create_group",
                                          "frame_range_movie_clip",
                                          "all_frame_movie_clip",
                                          "split_clip",
                                          "make_unique_clip",
                                          "-",
                                          "settings",
                                          "scene_resolution"});
    fill(m_menuBar->addMenu(tr("View")), {"reset_viewer",
                                          "zoom_in",
                                          "zoom_out",
                                          "rotate_view_left",
                                          "rotate_view_right",
                                          "reset_view_rotation",
                                          "actual_size",
                                          "fx_preview",
                                          "camera_preview",
                                          "-",
                                          "toggle_middle_dots",
                                          "high_quality",
                                          "-",
                                          "onion_skin",
                                          "-",
                                          "dim",
                                          "dim_fills",
                                          "show_overlays",
                                          "-",
                                          "rule_of_thirds",
                                          "-",
                                          "hide_panels",
                                          "library_toggle",
                                          "keyframe_caddy_toggle",
                                          "morphs_panel_toggle",
                                          "motion_capture",
                                          "capture_action",
                                          "motion_path_panel_toggle",
                                          "load_reference",
                                          "-",
                                          "advanced_timeline"});
    fill(m_menuBar->addMenu(tr("Scene")), {"new_frame",
                                           "blank_frame",
                                           "add_blank_frames",
                                           "duplicate",
                                           "tween_frame",
                                           "custom_tween_frame",
                                           "insert_tweened_frames",
                                           "-",
                                           "play",
                                           "loop",
                                           "short_play",
                                           "play_fifty",
                                           "-",
                                           "first_frame",
                                           "last_frame",
                                           "prev_frame",
                                           "next_frame",
                                           "-",
                                           "mute",
                                           "-",
                                           "frame_to_background",
                                           "-",
                                           "pick_across_layers"});
    // Some ids here also stand in other menus: save_library in File, create_group, split_clip and
    // make_unique_clip in Edit, motion_capture and capture_action in View. This works because a
    // QAction may sit in several menus at once, and its enabled or checked state then shows the
    // same in each.
    fill(m_menuBar->addMenu(tr("Figure")), {"new_zelk",
                                            "-",
                                            "move_backward",
                                            "move_back",
                                            "bring_forward",
                                            "bring_front",
                                            "-",
                                            "center_figure",
                                            "flip_h",
                                            "flip_v",
                                            "-",
                                            "reset_scale",
                                            "scale_down",
                                            "scale_up",
                                            "-",
                                            "lower_alpha",
                                            "raise_alpha",
                                            "lower_fill_alpha",
                                            "raise_fill_alpha",
                                            "-",
                                            "color",
                                            "-",
                                            "save_library",
                                            "-",
                                            "new_blank_clip",
                                            "character_add_figure_clips",
                                            "character_add_to_stage",
                                            "create_group",
                                            "edit_group",
                                            "split_clip",
                                            "make_unique_clip",
                                            "-",
                                            "lip_sync",
                                            "motion_capture",
                                            "capture_action",
                                            "save_timeline_action",
                                            "-",
                                            "split_segment",
                                            "make_rubber_limb",
                                            "-",
                                            "link_tips",
                                            "unlink_tips"});
}

void TopBar::populateRecentScenesMenu() {
    // Clearing also deletes the entries of the last filling, since the menu owns them, and their
    // connections go with them. Without it every opening would append the list again.
    m_recentMenu->clear();
    Hub* hub = Hub::instance();
    hub->projectFiles().loadRecentFiles();
    // A copy of the list, taken after the load so that it holds what the load left there.
    const QStringList paths = hub->projectFiles().recentFiles;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A file that is gone is left out of the menu, but its path stays in the service's list,
        // so it shows again once the file is back.
        if (!info.exists())
            continue;
        // The text is the file name up to its first dot, so "walk.v2.xyz" reads "walk". Files of
        // the same name in different folders get the same text; the entry still opens its own
        // path.
        QAction* entry = m_recentMenu->addAction(info.baseName());
        entry->setToolTip(path);
        // The path is captured by value because the loop variable is gone by the time of the
        // click. The file is checked again then, as it may have changed since the menu was filled;
        // if the check fails, the click does nothing.
        connect(entry, &QAction::triggered, this, [path] {
            if (isValidProjectFile(path))
                Hub::instance()->projectFiles().openProject(path);
        });
    }
    // Reached with an empty list as well as with one whose files are all missing. The disabled
    // entry tells the user why there is nothing to pick.
    if (m_recentMenu->isEmpty())
        m_recentMenu->addAction(tr("(No Recent Scenes)"))->setEnabled(false);
}

QMenuBar* TopBar::detachMenuBar() {
    if (!m_menuBar || !m_menuLayout)
        return nullptr;
    // Set even when the bar is already out, so a repeated call changes nothing more and returns
    // the same menu bar.
    m_menuDetached = true;
    if (m_menuLayout->indexOf(m_menuBar) >= 0) {
        m_menuLayout->removeWidget(m_menuBar);
        // From here the menu bar has no parent and is hidden, as Qt hides a widget whose parent
        // changes. The caller has to give it a new parent, or delete it, and show it.
        m_menuBar->setParent(nullptr);
        m_separatorHolder->hide();
        // Otherwise focus given to the tool bar would go on to a widget that is no longer inside
        // it. A proxy set to some other widget is left alone.
        if (focusProxy() == m_menuBar)
            setFocusProxy(nullptr);
        relayout();
    }
    return m_menuBar;
}

void TopBar::reattachMenuBar() {
    if (!m_menuBar || !m_menuLayout)
        return;
    m_menuDetached = false;
    // Already in the layout: adding it again or a further relayout is not needed, only the flag
    // above had to be put right.
    if (m_menuLayout->indexOf(m_menuBar) >= 0)
        return;
    // The title bar may have styled it.
    m_menuBar->setStyleSheet(QString());
    // Adding it to the layout also takes it back from the parent it had meanwhile.
    m_menuLayout->addWidget(m_menuBar);
    // Needed because the change of parent left it hidden.
    m_menuBar->show();
    // Undoes the clearing done on detach and replaces whatever proxy was set in between.
    setFocusProxy(m_menuBar);
    relayout();
}
