/*
 * Builds the small widgets the motion panel is made of and updates their state without side
 * effects. The make functions hand back parented widgets whose object names serve as style sheet
 * keys, and the section label and speed row are built on makeMotionLabel. The update functions
 * write only real changes or block signals, so a panel refresh from the service's state does not
 * come back as if the user had clicked.
 */
#include "motion/MotionPanelWidgets.h"

#include "core/Hub.h"
#include "motion/MotionService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace motionpanel {

MotionService& motion() {
    return Hub::instance()->motion();
}

QToolButton* makeTransportButton(QWidget* parent, const QString& text, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(26);
    return button;
}

QToolButton* makeUtilityButton(QWidget* parent, const QString& text, const QString& tooltip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("MotionUtility"));
    button->setText(text);
    button->setToolTip(tooltip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(24);
    return button;
}

QLabel* makeMotionLabel(QWidget* parent, const QString& text, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLabel* makeSectionLabel(QWidget* parent, const QString& text) {
    return makeMotionLabel(parent, text, "MotionSection");
}

QWidget* makeSpeedRow(QWidget* parent, QSlider*& slider) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        makeMotionLabel(row, QCoreApplication::translate("QObject", "Speed"), "MotionStatus"));
    // The slider goes back to the caller through the reference; the row stays its parent, so
    // deleting the row deletes it too.
    slider = new QSlider(Qt::Horizontal, row);
    slider->setRange(0, 100);
    // The starting value lies just short of the instant end at 100.
    slider->setValue(90);
    slider->setToolTip(QCoreApplication::translate(
        "QObject", "How fast the morph moves when the key or button is pressed, and how fast it "
                   "returns when released. The right end is instant."));
    layout->addWidget(slider, 1);
    return row;
}

void setMotionChipState(QToolButton* chip, bool empty, bool faded, bool armed) {
    // setChecked would otherwise emit toggled, and a handler would take a refresh for a click.
    const QSignalBlocker block(chip);
    chip->setChecked(armed);
    // This must be read before the properties are written below. A property never set reads as
    // false, so a new chip that is neither empty nor faded needs no restyling.
    const bool restyle =
        chip->property("empty").toBool() != empty || chip->property("faded").toBool() != faded;
    chip->setProperty("empty", empty);
    chip->setProperty("faded", faded);
    if (restyle) {
        // Qt does not look at property selectors again when a dynamic property changes; taking the
        // style off and putting it on makes it do so.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
}

void setTextIfChanged(QToolButton* button, const QString& text) {
    if (button->text() != text)
        button->setText(text);
}

void selectData(QComboBox* combo, int value) {
    // Blocked so that showing a stored value does not run the handlers for a user's choice.
    const QSignalBlocker block(combo);
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace motionpanel
