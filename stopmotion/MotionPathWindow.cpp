#include "stopmotion/MotionPathWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

MotionPathWindow::MotionPathWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MotionPathWindow"));
    setWindowTitle(tr("Motion Paths"));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(tr("Draw timing paths on the canvas with the path tools."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
}

void MotionPathWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}
