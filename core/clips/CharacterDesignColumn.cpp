/*
 * Builds a column with a title and a slot that stays hidden until a panel is embedded. Embedding
 * re-parents the panel into the slot, after releasing a different one, and releasing hides the
 * slot again. The host is held through a QPointer, so a panel destroyed elsewhere reads as null
 * here.
 */
#include "core/clips/CharacterDesignColumn.h"

#include <QLabel>
#include <QVBoxLayout>

CharacterDesignColumn::CharacterDesignColumn(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CharacterDesignColumn"));
    setMinimumWidth(200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(new QLabel(tr("Character"), this));
    m_slot = new QWidget(this);
    m_slotLayout = new QVBoxLayout(m_slot);
    m_slotLayout->setContentsMargins(0, 0, 0, 0);
    m_slot->hide();
    layout->addWidget(m_slot, 1);
    layout->addStretch();
}

void CharacterDesignColumn::embedMorphsPanel(QWidget* panel) {
    if (!panel)
        return;
    if (m_hosted && m_hosted != panel)
        releaseMorphsPanel();
    panel->setParent(m_slot);
    panel->setWindowFlags(Qt::Widget);
    if (m_slotLayout->indexOf(panel) < 0)
        m_slotLayout->addWidget(panel, 1);
    m_hosted = panel;
    m_slot->show();
    // Needed because QWidget::setParent() hides the widget it moves.
    panel->show();
}

void CharacterDesignColumn::releaseMorphsPanel() {
    if (m_hosted)
        m_slotLayout->removeWidget(m_hosted);
    m_hosted = nullptr;
    m_slot->hide();
}
