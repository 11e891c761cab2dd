/*
 * Wires the view, layer and camera actions to the objects that carry them out. Each action is
 * looked up by its string id in Commands and its triggered signal is connected to the viewer, a
 * Hub service or the window itself, so Commands and Hub must be filled and m_viewer must exist
 * first. Connections add up, so a second call would make each trigger run its handler twice.
 */
#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/frames/LayerService.h"
#include "core/frames/SceneKeyService.h"

#include <QAction>

void MainWindow::bindViewAndSceneActions() {
    Hub* hub = Hub::instance();
    const auto onTrigger = [](const char* id, auto receiver, auto slot) {
        QObject::connect(Commands::instance()->find(QString::fromLatin1(id)), &QAction::triggered,
                         receiver, slot);
    };

    onTrigger("check_for_updates", this, &MainWindow::onCheckForUpdates);
    // A platform application menu places these two; the settings key is the
    // platform's own (none on Linux).
    Commands* commands = Commands::instance();
    // The actions found here are used directly, so both ids must be registered before this runs.
    commands->find(QStringLiteral("about"))->setMenuRole(QAction::AboutRole);
    QAction* settings = commands->find(QStringLiteral("settings"));
    settings->setMenuRole(QAction::PreferencesRole);
    settings->setShortcuts(QKeySequence::keyBindings(QKeySequence::Preferences));

    onTrigger("zoom_out", m_viewer, &Viewer::zoomOut);
    onTrigger("zoom_in", m_viewer, &Viewer::zoomIn);
    onTrigger("rotate_view_left", m_viewer, &Viewer::rotateViewLeft);
    onTrigger("rotate_view_right", m_viewer, &Viewer::rotateViewRight);
    onTrigger("reset_view_rotation", m_viewer, &Viewer::resetViewRotation);
    onTrigger("reset_viewer", m_viewer, &Viewer::fitViewer);

    const char* const layerIds[] = {"layer0", "layer1", "layer2"};
    // The switch ids count from 0 and their index goes to switchToLayer unchanged, so layer2
    // passes 2; the move ids below count from 1. The lambda copies the index, as the loop variable
    // is gone when the action fires.
    for (int layer = 0; layer < 3; ++layer)
        onTrigger(layerIds[layer], this,
                  [hub, layer] { hub->layerCommands().switchToLayer(layer); });
    onTrigger("move_to_layer1", &hub->layerCommands(), &LayerService::moveToLayer1);
    onTrigger("move_to_layer2", &hub->layerCommands(), &LayerService::moveToLayer2);
    onTrigger("move_to_layer3", &hub->layerCommands(), &LayerService::moveToLayer3);

    onTrigger("set_camera_tween_none", &hub->sceneKeys(), &SceneKeyService::setCameraTweenNone);
    onTrigger("set_camera_tween_linear", &hub->sceneKeys(), &SceneKeyService::setCameraTweenLinear);
    onTrigger("set_camera_tween_ease_in", &hub->sceneKeys(),
              &SceneKeyService::setCameraTweenEaseIn);
    onTrigger("set_camera_tween_ease_out", &hub->sceneKeys(),
              &SceneKeyService::setCameraTweenEaseOut);
    onTrigger("set_camera_tween_ease_in_out", &hub->sceneKeys(),
              &SceneKeyService::setCameraTweenEaseInOut);
    onTrigger("set_camera_frame", &hub->sceneKeys(), &SceneKeyService::setCameraFrame);
    onTrigger("clear_camera_frame", &hub->sceneKeys(), &SceneKeyService::clearCameraFrame);
}
