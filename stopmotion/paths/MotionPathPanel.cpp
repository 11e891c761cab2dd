#include "stopmotion/paths/MotionPathPanel.h"

#include <QLabel>
#include <QVBoxLayout>

MotionPathPanel::MotionPathPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MotionPathPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(tr("Draw timing paths on the canvas with the path tools."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
}

void MotionPathPanel::ensureToolToggle() {}
