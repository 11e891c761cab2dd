#include "stopmotion/StopMotionControls.h"

#include "core/Commands.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

StopMotionControls::StopMotionControls(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StopMotionControls"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addStretch();
    for (const char* id : {"stopmotion_go_live", "stopmotion_capture",
                           "stopmotion_delete_last_capture"}) {
        QAction* command = Commands::instance()->find(QString::fromLatin1(id));
        if (!command)
            continue;
        auto* button = new QToolButton(this);
        button->setDefaultAction(command);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(button);
    }
    layout->addStretch();
    setMinimumHeight(36);
}

StopMotionController::StopMotionController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StopMotionCapturePanel"));
    setMinimumWidth(300);
    setMaximumWidth(340);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(tr("Connect a camera to capture frames."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
}
