/*
 * Builds and wires small widgets for a property page: labelled rows, swatch buttons, sliders and
 * group columns. The functions keep no state; new widgets take the parent passed in, which then
 * owns them. makeLabeledRow and bindButtonToCommand leave their widget hidden, so the caller must
 * show it, for instance through setAllVisible.
 */
#include "panels/PropertiesBuilders.h"

#include "core/Commands.h"
#include "widgets/SliderEdit.h"
#include "widgets/SwatchButton.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

QWidget* makeLabeledRow(QWidget* parent, QLabel* label, QWidget* control, int labelWidth) {
    auto* row = new QWidget(parent);
    row->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    label->setParent(row);
    control->setParent(row);
    grid->addWidget(label, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(control, 0, 1);
    grid->setColumnStretch(1, 1);
    // This is only a minimum: with labelWidth 80, a label needing 95 pixels pushes its control 15
    // pixels further right than in other rows.
    grid->setColumnMinimumWidth(0, labelWidth);
    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    control->setMaximumWidth(QWIDGETSIZE_MAX);
    // The limits set on the outer control don't reach the slider inside it, so that one is widened
    // separately.
    if (auto* slider = qobject_cast<SliderEdit*>(control)) {
        slider->slider()->setMaximumWidth(QWIDGETSIZE_MAX);
        slider->slider()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    row->hide();
    return row;
}

// No wrapper widget is made here, so hiding such a row means hiding label and control
// individually.
void addLabeledRow(QBoxLayout* layout, QLabel* label, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(label, 0);
    row->addWidget(control, 1);
    layout->addLayout(row);
}

// Call it once per button, since a second call would add another connection and trigger the action
// twice per click.
void bindButtonToCommand(QPushButton* button, const QString& commandId) {
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
    QAction* action = Commands::instance()->find(commandId);
    if (!action)
        return;
    const auto follow = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    // The changed signal reports later changes only, so the current state is copied once here.
    follow();
    // The receiver objects end each connection when button or action is destroyed, so the captured
    // pointers aren't used afterwards.
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
    QObject::connect(action, &QAction::changed, button, follow);
}

// The search is recursive but finds only children that exist now, so call it after the page is
// filled.
void giveButtonsStrongFocus(QWidget* widget) {
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        button->setFocusPolicy(Qt::StrongFocus);
    for (QGroupBox* group : widget->findChildren<QGroupBox*>()) {
        if (group->isCheckable())
            group->setFocusPolicy(Qt::StrongFocus);
    }
}

QPixmap solidPixmap(QSize size, const QColor& color) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QPushButton* makeSwatchButton(QWidget* parent, const QString& toolTip,
                              const QString& accessibleName) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(48, 26);
    button->setIconSize(QSize(42, 20));
    button->setIcon(solidPixmap(QSize(30, 20), Qt::white));
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    markSwatchButton(button);
    return button;
}

QPushButton* makeSmallSwatchButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(18, 18));
    button->setIcon(solidPixmap(QSize(18, 18), Qt::magenta));
    markSwatchButton(button);
    return button;
}

SliderEdit* makeSlider(QWidget* parent, const SliderSpec& spec) {
    auto* slider = new SliderEdit(parent);
    if (spec.input == 1)
        slider->useDecimalInput();
    else if (spec.input == 2)
        slider->useIntegerInput();
    slider->setTotalWidth(spec.width);
    slider->setRange(spec.min, spec.max);
    slider->setStep(spec.step);
    // The default -1 keeps the decimals the widget already has, while 0 is passed on as a real
    // setting.
    if (spec.decimals >= 0)
        slider->setDecimals(spec.decimals);
    slider->setDefaultValue(spec.defaultValue);
    slider->setValue(spec.value);
    return slider;
}

// The constructor installs the layout on the group, which must not have one yet.
QVBoxLayout* makeGroupColumn(QGroupBox* group) {
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 6, 4, 4);
    column->setSpacing(8);
    return column;
}

void setAllVisible(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* widget : widgets)
        widget->setVisible(visible);
}
