/*
 * Asks for a scene size in a modal dialog with two number fields. setResolution fills the fields
 * and the stored size; OK runs confirm, which checks the fields and either warns and leaves the
 * dialog open or stores the new size and accepts. Cancel rejects without touching the stored size.
 */
#include "widgets/ChangeResPopup.h"

#include "model/SceneLimits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Four digits cap a side at 9999.
QLineEdit* sideField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(4);
    field->setMaximumWidth(50);
    // The validator is a child of the field and is deleted with it.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+")), field));
    return field;
}

} // namespace

ChangeResPopup::ChangeResPopup(QWidget* parent)
    : QDialog(parent)
    , widthField(sideField(this))
    , heightField(sideField(this)) {
    setWindowTitle(tr("Scene Resolution"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Width: "), this), 0, 0);
    grid->addWidget(widthField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height: "), this), 0, 2);
    grid->addWidget(heightField, 0, 3);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 0, 1, 4);
    // Both buttons act on pressed, so the dialog responds when the mouse button goes down, before
    // it is let go.
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    connect(ok, &QPushButton::pressed, this, &ChangeResPopup::confirm);
}

void ChangeResPopup::setResolution(int w, int h) {
    width = w;
    height = h;
    widthField->setText(QString::number(w));
    heightField->setText(QString::number(h));
}

void ChangeResPopup::confirm() {
    if (widthField->text().isEmpty() || heightField->text().isEmpty()) {
        QMessageBox::warning(nullptr, windowTitle(), tr("Please enter a valid size."));
        return;
    }
    // With at most four digits the number can't overflow an int. Text that doesn't convert would
    // give 0, which the lower limit below turns away.
    const int w = widthField->text().toInt(nullptr, 10);
    const int h = heightField->text().toInt(nullptr, 10);
    // 100 itself passes; 99 is refused.
    if (w < 100 || h < 100) {
        QMessageBox::warning(nullptr, windowTitle(),
                             tr("Please choose dimensions larger than 100."));
        return;
    }
    // What a project keeps when it is opened again.
    if (w > SceneLimits::maxSide || h > SceneLimits::maxSide) {
        QMessageBox::warning(
            nullptr, windowTitle(),
            tr("Please choose dimensions no larger than %1.").arg(SceneLimits::maxSide));
        return;
    }
    // Reached only when both sides have passed, so a refused entry never leaves one side changed.
    width = w;
    height = h;
    accept();
}
