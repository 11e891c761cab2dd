/*
 * Builds a modal form that turns a typed percentage into an accepted scale and previews the
 * resulting pixel size. Edits of the field and changes of the scene size both run updateOutput,
 * which touches only the label. The accepted percentage changes only once OK passes its range
 * check, so the caller sets the scene size before showing the popup and reads the scale after
 * acceptance.
 */
#include "io/ExportScalePopup.h"

#include "io/ExportSettings.h"
#include "widgets/NumericLineEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>

ExportScalePopup::ExportScalePopup(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Export Scale"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    scaleField = new NumericLineEdit(this);
    scaleField->useIntegerValidator();
    scaleField->setDecimals(0);
    // Wider than the accepted range, so that a typed 5 reaches the warning.
    scaleField->setRange(1, 9999);
    scaleField->setValue(100);
    scaleField->setFixedWidth(100);
    outputLabel = new QLabel(this);
    outputLabel->setWordWrap(true);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Scale:"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(scaleField, 0, 1);
    grid->addWidget(new QLabel(tr("% of scene size (uniform)"), this), 0, 2);
    grid->addWidget(outputLabel, 1, 0, 1, 3);
    grid->addWidget(cancelButton, 2, 1);
    grid->addWidget(okButton, 2, 2);
    connect(scaleField, &QLineEdit::textChanged, this, &ExportScalePopup::updateOutput);
    connect(okButton, &QPushButton::pressed, this, &ExportScalePopup::onOkPressed);
    connect(cancelButton, &QPushButton::pressed, this, &QDialog::reject);
    // The field got its 100 before textChanged was connected, so the label needs this first fill.
    updateOutput();
}

void ExportScalePopup::setSceneSize(int width, int height) {
    m_sceneWidth = std::max(width, 1);
    m_sceneHeight = std::max(height, 1);
    updateOutput();
}

void ExportScalePopup::updateOutput() {
    // The preview clamps where OK refuses: for a 1920 × 1080 scene a typed 5 shows 192 × 108, the
    // size at 10 %.
    const int percent = std::clamp(int(std::lround(scaleField->value())), 10, 400);
    // The size the saved image really has: a single frame is not evened.
    const QSize out = renderedSize(m_sceneWidth, m_sceneHeight, percent / 100.0);
    outputLabel->setText(tr("Scene: %1 × %2 px\nOutput: %3 × %4 px")
                             .arg(m_sceneWidth)
                             .arg(m_sceneHeight)
                             .arg(out.width())
                             .arg(out.height()));
}

void ExportScalePopup::onOkPressed() {
    // Taken from the field again, not from the clamped preview, since a clamped value could never
    // reach the warning. A refusal leaves the popup open and the earlier percentage in place.
    const int percent = int(std::lround(scaleField->value()));
    if (percent < 10 || percent > 400) {
        QMessageBox::warning(this, tr("Export Scale"),
                             tr("Please choose a scale between 10% and 400%."));
        return;
    }
    m_scalePercent = percent;
    accept();
}
