#include "panels/StatusBar.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"

#include <QAction>
#include <QLabel>

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_info(new QLabel(this))
    , m_frame(new QLabel(this))
    , m_fps(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    addWidget(m_info, 1);
    addPermanentWidget(m_frame);
    addPermanentWidget(m_fps);
}

void StatusBar::updateInfoText() {
    Director* director = Director::instance();
    const char* id = toolActionId(director->tools().activeTool);
    const QAction* tool = id ? Commands::instance()->find(QString::fromLatin1(id)) : nullptr;
    QString text = tool ? tr("%1 tool").arg(tool->text()) : QString();
    if (director->canvasInput().multiStrokeSession.isActive())
        text += tr(" · adding strokes to the selected drawing");
    m_info->setText(text);
}

void StatusBar::updateFrameText(const QString& text) {
    m_frame->setText(text);
}

void StatusBar::updatePlaybackFps(double currentFps, double targetFps, bool playing) {
    m_fps->setText(playing ? tr("%1 / %2 fps").arg(currentFps, 0, 'f', 1).arg(targetFps, 0, 'f', 0)
                           : QString());
}

QString StatusBar::infoText() const {
    return m_info->text();
}

QString StatusBar::frameText() const {
    return m_frame->text();
}

QString StatusBar::fpsText() const {
    return m_fps->text();
}
