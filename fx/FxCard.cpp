/*
 * Builds the framed card around an effect: a header, and a collapsible body whose grid is reached
 * through grid(). The eye button itself holds whether the effect is enabled, so no second flag has
 * to be kept in step. A left press or the remove button only asks by signal; the selected look
 * changes when setSelected() is called.
 */
#include "fx/FxCard.h"

#include "fx/FxDropLine.h"
#include "widgets/EyeIcon.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const flatButtonStyle =
    "QPushButton { background: transparent; border: none; padding: 0px; margin: 0px; }"
    "QPushButton:hover { background: transparent; border: none; }"
    "QPushButton:pressed { background: transparent; border: none; }";

QIcon chevronIcon(bool expanded) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(230, 230, 230), 1.35, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF down[] = {{2.16, 3.888}, {9.84, 3.888}, {6.0, 8.496}};
    const QPointF right[] = {{3.888, 2.16}, {3.888, 9.84}, {8.496, 6.0}};
    // With no brush this is a hollow triangle, pointing down for an open body and right for a
    // folded one.
    painter.drawPolygon(expanded ? down : right, 3);
    return QIcon(pixmap);
}

QIcon removeIcon() {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(3, 3), QPointF(9, 9));
    painter.drawLine(QPointF(9, 3), QPointF(3, 9));
    return QIcon(pixmap);
}

QPushButton* makeFlatButton(QWidget* parent, const QIcon& icon, const QString& tip) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFixedSize(20, 20);
    button->setIcon(icon);
    button->setIconSize(QSize(12, 12));
    button->setContentsMargins(0, 0, 0, 0);
    button->setStyleSheet(QString::fromLatin1(flatButtonStyle));
    button->setToolTip(tip);
    return button;
}

} // namespace

FxCard::FxCard(const QString& title, QWidget* parent)
    : QWidget(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_cardFrame = new QFrame(this);
    m_cardFrame->setObjectName(QStringLiteral("fxCard"));
    m_cardFrame->setFrameShape(QFrame::NoFrame);
    m_cardFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The border is 2 pixels wide in both states and merely transparent when unselected, so
    // selecting a card does not shift its contents. Naming the object keeps the rule off other
    // frames inside the card.
    m_cardFrame->setStyleSheet(
        QStringLiteral("QFrame#fxCard { border: 2px solid transparent; border-radius: 6px; }"
                       "QFrame#fxCard[selected=\"true\"] { border: 2px solid #00c8f0; }"));
    outer->addWidget(m_cardFrame);
    // Outside every layout, so showing it never moves the rows.
    m_dropLine = new FxDropLine(this);

    auto* frameLayout = new QVBoxLayout(m_cardFrame);
    frameLayout->setContentsMargins(2, 2, 2, 4);
    frameLayout->setSpacing(4);
    m_header = new QHBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    frameLayout->addLayout(m_header);

    m_collapseButton = makeFlatButton(this, chevronIcon(true), tr("Collapse/expand"));
    auto* titleLabel = new QLabel(title, this);
    QFont font = titleLabel->font();
    font.setWeight(QFont::Bold);
    titleLabel->setFont(font);
    // Presses on the title fall through to the card, where mousePressEvent asks for selection.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // An explicit minimum replaces the one from the text, so a long title can be cut short in a
    // narrow panel instead of widening the card.
    titleLabel->setMinimumWidth(24);

    m_visibilityButton = new QToolButton(this);
    m_visibilityButton->setObjectName(QStringLiteral("fxVisibilityButton"));
    m_visibilityButton->setCheckable(true);
    // Set before the toggled connection is made, so a new card starts enabled without emitting
    // changed().
    m_visibilityButton->setChecked(true);
    m_visibilityButton->setAutoRaise(true);
    // A click on the eye leaves the keyboard focus where it was.
    m_visibilityButton->setFocusPolicy(Qt::NoFocus);
    m_visibilityButton->setCursor(Qt::PointingHandCursor);
    m_visibilityButton->setFixedSize(20, 20);
    m_visibilityButton->setIconSize(QSize(14, 14));
    m_visibilityButton->setContentsMargins(0, 0, 0, 0);
    m_visibilityButton->setToolTip(QWidget::tr("Show or hide this effect"));
    m_visibilityButton->setAccessibleName(QWidget::tr("Effect visibility"));
    m_visibilityButton->setIcon(eyeIcon(true));
    // The button is checked for as long as the effect is on, so the checked states are listed too;
    // otherwise the style could draw them with a background.
    m_visibilityButton->setStyleSheet(QStringLiteral(
        "QToolButton#fxVisibilityButton, QToolButton#fxVisibilityButton:hover,"
        "QToolButton#fxVisibilityButton:pressed, QToolButton#fxVisibilityButton:checked,"
        "QToolButton#fxVisibilityButton:checked:hover"
        " { background: transparent; border: none; padding: 0px; margin: 0px; }"));

    auto* removeButton = makeFlatButton(this, removeIcon(), tr("Remove effect"));

    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(36, 18);
    // Any pixmap is stretched to 36 by 18, so one that is not twice as wide as high looks
    // distorted.
    m_iconLabel->setScaledContents(true);
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_editingBadge = new QLabel(this);
    m_editingBadge->setFixedSize(8, 8);
    m_editingBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_editingBadge->setToolTip(tr("Editing on canvas"));
    m_editingBadge->setStyleSheet(
        QStringLiteral("QLabel { background: #00c8f0; border-radius: 4px; }"));
    m_editingBadge->hide();

    m_header->addWidget(m_collapseButton);
    m_header->addWidget(m_iconLabel);
    m_header->addWidget(titleLabel);
    m_header->addSpacing(4);
    m_header->addWidget(m_editingBadge);
    m_header->addStretch(1);
    m_header->addWidget(m_visibilityButton);
    m_header->addWidget(removeButton);

    // Separator and grid both belong to this one widget, so hiding it folds everything below the
    // header.
    m_body = new QWidget(m_cardFrame);
    m_body->setContentsMargins(0, 0, 0, 0);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(4);
    auto* separator = new QWidget(m_body);
    separator->setFixedHeight(1);
    separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(QStringLiteral("background-color:rgb(120, 120, 120);"));
    bodyLayout->addWidget(separator);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(2, 2, 2, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    // Column 1 takes the spare width, leaving the other columns at the size their widgets ask for.
    m_grid->setColumnStretch(1, 1);
    bodyLayout->addLayout(m_grid);
    frameLayout->addWidget(m_body);

    // Fires for setChecked() as well as for clicks, so setting the state from code also emits
    // changed() unless the card's signals are blocked.
    connect(m_visibilityButton, &QToolButton::toggled, this, [this](bool on) {
        m_visibilityButton->setIcon(eyeIcon(on));
        emit changed();
    });
    connect(m_collapseButton, &QPushButton::clicked, this, &FxCard::toggleCollapsed);
    connect(removeButton, &QPushButton::clicked, this, &FxCard::removeRequested);
}

// The widgets and layouts behind the raw pointers are owned through Qt's parent links and go with
// the card.
FxCard::~FxCard() = default;

void FxCard::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_editingBadge->setVisible(selected);
    m_cardFrame->setProperty("selected", selected);
    // Qt does not reapply a style sheet when a dynamic property changes, so the [selected="true"]
    // rule takes effect only after this unpolish and polish.
    m_cardFrame->style()->unpolish(m_cardFrame);
    m_cardFrame->style()->polish(m_cardFrame);
    m_cardFrame->update();
}

bool FxCard::isEffectEnabled() const {
    return m_visibilityButton->isChecked();
}

void FxCard::setEffectEnabled(bool enabled) {
    // Emits toggled only when the state differs. A caller loading an effect blocks the card first,
    // which holds back changed() while the button still changes.
    m_visibilityButton->setChecked(enabled);
    m_visibilityButton->setIcon(eyeIcon(enabled));
}

void FxCard::mousePressEvent(QMouseEvent* event) {
    // The card does not select itself; whoever handles the signal answers through setSelected().
    if (event->button() == Qt::LeftButton)
        emit selectRequested();
    // QWidget's handler ignores the press, so it travels on to the parent widget.
    QWidget::mousePressEvent(event);
}

void FxCard::insertGrip(QWidget* grip) {
    // Index 0 puts the grip left of the chevron, though the header was filled earlier.
    m_header->insertWidget(0, grip, 0, Qt::AlignVCenter);
}

void FxCard::toggleCollapsed() {
    // Asks whether the body would show if the card did. isVisible() would be false for an open
    // body in a hidden panel, and the toggle would then expand it again instead of folding it.
    const bool expand = !m_body->isVisibleTo(this);
    m_body->setVisible(expand);
    m_collapseButton->setIcon(chevronIcon(expand));
    // Sent last, so a handler already finds the body and the chevron in their new state.
    if (m_selectsOnCollapse)
        emit selectRequested();
}
