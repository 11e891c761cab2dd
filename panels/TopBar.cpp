#include "panels/TopBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

TopBar::TopBar(QWidget* parent)
    : QWidget(parent)
    , m_rigFrameLabel(new QLabel(this))
    , m_moveDragMode(new QComboBox(this))
    , m_attachFigure(new QPushButton(this))
    , m_joinFigures(new QPushButton(this))
    , m_splitFigure(new QPushButton(tr("Split Figure"), this))
    , m_tempRoot(new QPushButton(this))
    , m_changeRoot(new QPushButton(tr("Change Root"), this)) {
    m_moveDragMode->addItems({tr("Move"), tr("Rotate"), tr("Solo Rotate"), tr("Free")});
    m_attachFigure->setCheckable(true);
    m_joinFigures->setCheckable(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* row :
         std::initializer_list<QWidget*>{m_rigFrameLabel, m_moveDragMode, m_attachFigure,
                                         m_joinFigures, m_splitFigure, m_tempRoot, m_changeRoot})
        layout->addWidget(row);
    layout->addStretch(1);
    hideAllToolOptions();
}

void TopBar::beginBatchUpdate() {
    if (m_batchDepth++ == 0)
        setUpdatesEnabled(false);
}

void TopBar::endBatchUpdate() {
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth > 0)
        return;
    setUpdatesEnabled(true);
    if (m_relayoutPending) {
        m_relayoutPending = false;
        requestRelayout();
    }
    update();
}

void TopBar::requestRelayout() {
    if (m_batchDepth > 0) {
        m_relayoutPending = true;
        return;
    }
    if (layout())
        layout()->activate();
    updateGeometry();
}

void TopBar::hideAllToolOptions() {
    for (QWidget* row :
         std::initializer_list<QWidget*>{m_rigFrameLabel, m_moveDragMode, m_attachFigure,
                                         m_joinFigures, m_splitFigure, m_tempRoot, m_changeRoot})
        row->setVisible(false);
    requestRelayout();
}

void TopBar::setRigFrameLabel(int count) {
    m_rigFrameLabel->setText(count < 2 ? tr("Rig: this frame") : tr("Rig: %1 frames").arg(count));
}

void TopBar::setMoveDragMode(bool visible, bool rotate, bool solo, bool free) {
    const QSignalBlocker blocker(m_moveDragMode);
    m_moveDragMode->setVisible(visible);
    m_moveDragMode->setCurrentIndex(free ? 3 : solo ? 2 : rotate ? 1 : 0);
    requestRelayout();
}

void TopBar::setAttachFigureState(bool visible, bool active, bool attached, bool enabled) {
    const QSignalBlocker blocker(m_attachFigure);
    m_attachFigure->setVisible(visible);
    m_attachFigure->setEnabled(enabled);
    m_attachFigure->setChecked(active);
    if (active) {
        m_attachFigure->setText(tr("Cancel"));
        m_attachFigure->setToolTip(tr("Cancel the current attach figure workflow"));
    } else if (attached) {
        m_attachFigure->setText(tr("Detach Figure"));
        m_attachFigure->setToolTip(tr("Detach attached figure"));
    } else {
        m_attachFigure->setText(tr("Attach Figure"));
        m_attachFigure->setToolTip(tr("Attach figure to another"));
    }
    requestRelayout();
}

void TopBar::setJoinFiguresState(bool visible, bool active, bool enabled) {
    const QSignalBlocker blocker(m_joinFigures);
    m_joinFigures->setVisible(visible);
    m_joinFigures->setEnabled(enabled);
    m_joinFigures->setChecked(active);
    m_joinFigures->setText(active ? tr("Cancel") : tr("Join Figures"));
    m_joinFigures->setToolTip(active ? tr("Cancel the current join figures workflow")
                                     : tr("Join two figures into one"));
    requestRelayout();
}

void TopBar::setSplitFigureState(bool visible, bool enabled) {
    m_splitFigure->setVisible(visible);
    m_splitFigure->setEnabled(enabled);
    requestRelayout();
}

void TopBar::setTempRootState(bool visible, bool active, bool enabled) {
    m_tempRoot->setVisible(visible);
    m_tempRoot->setEnabled(enabled);
    m_tempRoot->setText(active ? tr("Clear Temp Root") : tr("Set Temp Root"));
    m_tempRoot->setToolTip(active ? tr("Clear the temporary root for the selected figure")
                                  : tr("Set temporary figure root"));
    requestRelayout();
}

void TopBar::setChangeRootState(bool visible, bool enabled) {
    m_changeRoot->setVisible(visible);
    m_changeRoot->setEnabled(enabled);
    requestRelayout();
}

void TopBar::setColorButtonSwatch(const GradientData& paint, bool fill) {
    m_options.colorSwatch = paint;
    m_options.colorSwatchFill = fill;
    update();
}

void TopBar::refreshColorSwatches() {
    update();
}
