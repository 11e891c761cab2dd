/*
 * Lays out a modal prompt with two integer fields and a hidden third field, check box and note.
 * The opener configures it before exec(); pressing OK copies the fields into plain integers, which
 * the opener reads after the dialog has closed.
 */
#include "panels/FrameRangePopup.h"

#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

NumericLineEdit* integerField(QWidget* parent) {
    auto* field = new NumericLineEdit(parent);
    field->useIntegerValidator();
    field->setFixedWidth(100);
    return field;
}

} // namespace

FrameRangePopup::FrameRangePopup(QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    fromField = integerField(this);
    toField = integerField(this);
    extraField = integerField(this);
    fromLabel = new QLabel(tr("From Frame:"), this);
    toLabel = new QLabel(tr("To Frame:"), this);
    extraLabel = new QLabel(tr("Extra"), this);
    option = new QCheckBox(tr("Extra"), this);
    note = new QLabel(this);
    note->setWordWrap(true);

    // Four columns: fields span the last three, while OK and Cancel take one each. The rows for
    // the third field, check box and note are hidden below, and hidden widgets take no room in the
    // grid.
    auto* grid = new QGridLayout(this);
    grid->addWidget(fromLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(fromField, 0, 1, 1, 3);
    grid->addWidget(toLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(toField, 1, 1, 1, 3);
    grid->addWidget(extraLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(extraField, 2, 1, 1, 3);
    grid->addWidget(option, 3, 0, 1, 4, Qt::AlignLeft);
    grid->addWidget(note, 4, 0, 1, 4);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    grid->addWidget(ok, 5, 2);
    grid->addWidget(cancel, 5, 3);
    extraLabel->hide();
    extraField->hide();
    option->hide();
    note->hide();
    // The numbers are stored before accept() ends exec(), so they are ready when the opener
    // continues. After Cancel they keep their earlier values, 0 in a new popup, so the exec()
    // result must be checked first.
    connect(ok, &QPushButton::pressed, this, [this] {
        from = int(fromField->value());
        to = int(toField->value());
        extra = int(extraField->value());
        accept();
    });
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
}

void FrameRangePopup::setExtraText(const QString& text) {
    note->setText(text);
    note->setVisible(!text.isEmpty());
}
