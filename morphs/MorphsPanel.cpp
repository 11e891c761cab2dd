#include "morphs/MorphsPanel.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"

#include <QLabel>
#include <QVBoxLayout>

MorphsPanel::MorphsPanel(QWidget* parent)
    : DockablePanel(tr("Morphs"), parent) {
    setObjectName(QStringLiteral("MorphsPanel"));
    setMinimumWidth(180);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    bodyLayout()->addWidget(m_status);
    bodyLayout()->addStretch();
    refresh();
}

void MorphsPanel::refresh() {
    const Hub* director = Hub::instance();
    m_status->setText(director->selection().selectedFigureIds.empty()
                          ? tr("Select a clip to see its morphs.")
                          : tr("The selected figure's morphs."));
}
