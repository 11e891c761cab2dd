#include "color/FillTextureGridCellWidget.h"

#include <QSignalBlocker>
#include <QToolButton>

FillTextureGridCellWidget::FillTextureGridCellWidget(int size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(size, size);
    m_tile = new QToolButton(this);
    m_tile->setCheckable(true);
    m_tile->setAutoRaise(true);
    m_tile->setGeometry(0, 0, size, size);
    m_star = new QToolButton(this);
    m_star->setObjectName(QStringLiteral("FillTextureGridFavorite"));
    m_star->setCheckable(true);
    m_star->setAutoRaise(true);
    m_star->setFixedSize(16, 16);
    m_star->move(size - 18, 2);
    m_star->raise();
    m_star->setToolTip(tr("Add or remove favorite"));
    m_star->setStyleSheet(QStringLiteral(
        "QToolButton#FillTextureGridFavorite {  background: transparent;  border: none;  "
        "padding: 0px;  margin: 0px;  color: #aaaaaa;}QToolButton#FillTextureGridFavorite:checked "
        "{  color: #a86add;}QToolButton#FillTextureGridFavorite:hover {  color: #dddddd;}"));
    setFavorite(false);
    connect(m_tile, &QToolButton::pressed, this, [this] {
        if (onPressed)
            onPressed(this);
    });
    connect(m_star, &QToolButton::clicked, this, [this] {
        if (onFavoriteClicked)
            onFavoriteClicked(this);
    });
}

FillTextureGridCellWidget::~FillTextureGridCellWidget() = default;

void FillTextureGridCellWidget::setFavorite(bool on) {
    const QSignalBlocker blocker(m_star);
    m_star->setChecked(on);
    m_star->setText(on ? QStringLiteral("★") : QStringLiteral("☆"));
}

bool FillTextureGridCellWidget::isFavorite() const {
    return m_star->isChecked();
}
