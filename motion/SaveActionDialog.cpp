/*
 * Shows a modal form for saving an action, waits until the user closes it and hands the entered
 * values back as one struct, or nothing unless the dialog was accepted.
 */
#include "motion/SaveActionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

std::optional<TimelineActions::ActionFromFramesChoice> askActionFromFrames(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("TimelineActions", "Save action"));
    // The widgets are children of a dialog on the stack and go with it, so their values are read
    // out before returning.
    auto* form = new QFormLayout(&dialog);
    auto* name = new QLineEdit(&dialog);
    name->setPlaceholderText(QCoreApplication::translate("TimelineActions", "Action name"));
    name->setMinimumWidth(220);
    form->addRow(QCoreApplication::translate("TimelineActions", "Name"), name);
    auto* body = new QComboBox(&dialog);
    body->addItems({QCoreApplication::translate("TimelineActions", "Full body"),
                    QCoreApplication::translate("TimelineActions", "Upper body")});
    body->setToolTip(QCoreApplication::translate(
        "TimelineActions", "Upper body keeps the head, torso, and arms. The legs and the figure's "
                           "travel are left unchanged."));
    form->addRow(QCoreApplication::translate("TimelineActions", "Body"), body);
    auto* loop = new QCheckBox(QCoreApplication::translate("TimelineActions", "Loop"), &dialog);
    loop->setChecked(true);
    form->addRow(QString(), loop);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The button box only sends signals; without these connections neither button would close the
    // dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Index 1 is the second entry given to addItems, so the two must stay in step. The name is
    // passed on as typed and may be empty.
    return TimelineActions::ActionFromFramesChoice{name->text(), body->currentIndex() == 1,
                                                   loop->isChecked()};
}
