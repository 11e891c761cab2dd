/*
 * Hosts one MotionPathPanel at the top and never closes by itself: a close request is turned down
 * and passed on as the closeRequested signal.
 */
#include "stopmotion/MotionPathWindow.h"

#include "stopmotion/paths/MotionPathPanel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

MotionPathWindow::MotionPathWindow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MotionPathWindow"));
    setWindowTitle(tr("Motion Paths"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new MotionPathPanel(this));
    layout->addStretch();
}

void MotionPathWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}
