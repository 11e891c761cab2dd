/*
 * Blocks until the box closes, then returns the tick without storing it.
 */
#include "core/OptionalWarning.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>

bool showOptionalWarningBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    auto* dontShow =
        new QCheckBox(QCoreApplication::translate("Director", "Don't show this again"), &box);
    box.setCheckBox(dontShow);
    box.exec();
    // Read before the box leaves scope, which deletes the check box with it.
    return dontShow->isChecked();
}
