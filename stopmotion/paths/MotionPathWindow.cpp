/*
 * Holds one path panel at the top of a tool window and turns an ordinary close into a signal,
 * leaving the window itself open.
 */
#include "stopmotion/paths/MotionPathWindow.h"

#include "geometry/Utilities.h"
#include "stopmotion/paths/MotionPathPanel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

MotionPathWindow::MotionPathWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("MotionPathWindow"));
    setWindowTitle(tr("Motion Paths"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    m_panel = new MotionPathPanel(this);
    m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout->addWidget(m_panel, 0, Qt::AlignTop);
    layout->addStretch(1);
    resize(320, 480);
}

void MotionPathWindow::closeEvent(QCloseEvent* event) {
    // A close event that is ignored can call off the application's quit, so it is accepted here.
    if (isApplicationQuitting()) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeRequested();
}
