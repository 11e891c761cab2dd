/*
 * Builds the title row and an empty body that subclasses fill through bodyLayout(). The panel
 * never docks, floats or hides itself: its buttons only emit requests, and the owner answers,
 * calling setDocked() to record the new place.
 */
#include "widgets/DockablePanel.h"

#include "widgets/PanelIcons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

DockablePanel::DockablePanel(const QString& title, QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    auto* titleRow = m_titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(title, this), 1);
    m_dockButton = new QToolButton(this);
    m_dockButton->setAutoRaise(true);
    auto* closeButton = new QToolButton(this);
    closeButton->setAutoRaise(true);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setToolTip(tr("Close this panel"));
    titleRow->addWidget(m_dockButton);
    titleRow->addWidget(closeButton);
    layout->addLayout(titleRow);

    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);

    connect(m_dockButton, &QToolButton::clicked, this, &DockablePanel::dockToggleRequested);
    connect(closeButton, &QToolButton::clicked, this, &DockablePanel::closeRequested);
    // Called last because it fills in the dock button, which has no icon or tool tip before.
    setDocked(false);
}

void DockablePanel::setDocked(bool docked) {
    m_docked = docked;
    setProperty("docked", docked);
    // Style sheet rules that test a property are matched again only when the widget is repolished.
    style()->unpolish(this);
    style()->polish(this);
    m_dockButton->setIcon(makeFloatDockIcon(docked));
    m_dockButton->setToolTip(docked ? tr("Float this panel") : tr("Dock this panel"));
}

void DockablePanel::addTitleButton(QToolButton* button) {
    button->setAutoRaise(true);
    // Inserting at the dock button's current index keeps added buttons in call order.
    m_titleRow->insertWidget(m_titleRow->indexOf(m_dockButton), button);
}

void DockablePanel::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}
