#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Director.h"

#include <QAction>

void MainWindow::bindViewAndSceneActions() {
    Director* director = Director::instance();
    const auto onTrigger = [this](const char* id, auto receiver, auto slot) {
        connect(Commands::instance()->find(QString::fromLatin1(id)), &QAction::triggered, receiver,
                slot);
    };

    onTrigger("check_for_updates", this, &MainWindow::onCheckForUpdates);
    // A platform application menu places these two; the settings key is the
    // platform's own (none on Linux).
    Commands* commands = Commands::instance();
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
    for (int layer = 0; layer < 3; ++layer)
        onTrigger(layerIds[layer], director, [director, layer] { director->switchToLayer(layer); });
    onTrigger("move_to_layer1", director, &Director::moveToLayer1);
    onTrigger("move_to_layer2", director, &Director::moveToLayer2);
    onTrigger("move_to_layer3", director, &Director::moveToLayer3);

    onTrigger("set_camera_tween_none", director, &Director::setCameraTweenNone);
    onTrigger("set_camera_tween_linear", director, &Director::setCameraTweenLinear);
    onTrigger("set_camera_tween_ease_in", director, &Director::setCameraTweenEaseIn);
    onTrigger("set_camera_tween_ease_out", director, &Director::setCameraTweenEaseOut);
    onTrigger("set_camera_tween_ease_in_out", director, &Director::setCameraTweenEaseInOut);
    onTrigger("set_camera_frame", director, &Director::setCameraFrame);
    onTrigger("clear_camera_frame", director, &Director::clearCameraFrame);
}
