/*
 * Lays out the frame field, the layer choice and two buttons. The answers are copied from the
 * fields into frame and importTo only by OK, so after Cancel both members keep what they held
 * before.
 */
#include "widgets/ImportScenePopup.h"

#include "widgets/NumericLineEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

ImportScenePopup::ImportScenePopup(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Import Scene"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    frameField = new NumericLineEdit(this);
    // The integer validator starts with the range 0 to 100.
    frameField->useIntegerValidator();
    frameField->setFixedWidth(100);
    frameLabel = new QLabel(tr("Import at Frame:"), this);
    layersLabel = new QLabel(tr("Import to:"), this);
    layersBox = new QComboBox(this);
    layersBox->addItems({QStringLiteral("Original Layers"), QStringLiteral("Layer 1"),
                         QStringLiteral("Layer 2"), QStringLiteral("Layer 3")});
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(frameLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(frameField, 0, 1, 1, 3);
    grid->addWidget(layersLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(layersBox, 1, 1, 1, 3);
    grid->addWidget(ok, 4, 2);
    grid->addWidget(cancel, 4, 3);
    // Return arrives here too, since clicking the default button from the keyboard also emits
    // pressed. The members are filled before accept(), which ends the dialog.
    connect(ok, &QPushButton::pressed, this, [this] {
        frame = int(frameField->value());
        importTo = layersBox->currentIndex();
        accept();
    });
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
}
