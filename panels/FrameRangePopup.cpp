#include "panels/FrameRangePopup.h"

#include "panels/NumericLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

FrameRangePopup::FrameRangePopup(QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* grid = new QGridLayout(this);
    firstLabel = new QLabel(tr("From Frame:"), this);
    secondLabel = new QLabel(tr("To Frame:"), this);
    extraLabel = new QLabel(tr("Extra"), this);
    firstField = new NumericLineEdit(this);
    secondField = new NumericLineEdit(this);
    extraField = new NumericLineEdit(this);
    checkBox = new QCheckBox(tr("Extra"), this);
    note = new QLabel(this);
    note->setWordWrap(true);
    grid->addWidget(firstLabel, 0, 0);
    grid->addWidget(firstField, 0, 1, 1, 2);
    grid->addWidget(secondLabel, 1, 0);
    grid->addWidget(secondField, 1, 1, 1, 2);
    grid->addWidget(extraLabel, 2, 0);
    grid->addWidget(extraField, 2, 1, 1, 2);
    grid->addWidget(checkBox, 3, 0, 1, 3);
    grid->addWidget(note, 4, 0, 1, 3);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    ok->setDefault(true);
    grid->addWidget(ok, 5, 1);
    grid->addWidget(cancel, 5, 2);
    setExtraRowShown(false);
    setCheckBoxShown(false);
    note->hide();
    connect(ok, &QPushButton::clicked, this, [this] {
        from = firstField->intValue();
        to = secondField->intValue();
        extra = extraField->intValue();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrameRangePopup::setExtraText(const QString& text) {
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

void FrameRangePopup::setSecondRowShown(bool shown) {
    secondLabel->setVisible(shown);
    secondField->setVisible(shown);
}

void FrameRangePopup::setExtraRowShown(bool shown) {
    extraLabel->setVisible(shown);
    extraField->setVisible(shown);
}

void FrameRangePopup::setCheckBoxShown(bool shown) {
    checkBox->setVisible(shown);
}
