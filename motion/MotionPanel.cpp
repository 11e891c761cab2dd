#include "motion/MotionPanel.h"

#include "core/Hub.h"
#include "core/UnavailableCommand.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

MotionPanel::MotionPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MotionPanel"));
    setWindowTitle(tr("Motion Capture"));
    auto* layout = new QVBoxLayout(this);
    auto* status = new QLabel(tr("No camera is driving a figure."), this);
    status->setWordWrap(true);
    layout->addWidget(status);
    layout->addStretch();
}

void MotionPanel::refresh() {
    update();
}

void MotionPanel::showCaptureWindow() {
    reportUnavailableCommand(*Hub::instance(), tr("Capture Action"));
}

void MotionPanel::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}
