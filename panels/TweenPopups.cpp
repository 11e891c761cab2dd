/*
 * Builds three modal dialogs that collect tween settings from the user. The insert and tween-from
 * dialogs copy their controls into public result fields in the OK handler, just before accept(),
 * so a cancelled dialog leaves those fields at their defaults. The custom tween dialog works live
 * instead: each slider move updates position and asks the hub's key service for a new picture, so
 * position can differ from its default even after Cancel.
 */
#include "panels/TweenPopups.h"

#include "core/Hub.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "widgets/NumericLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QComboBox* presetBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    fillInterpolationCombo(box);
    box->setFixedWidth(130);
    return box;
}

NumericLineEdit* integerField(QWidget* parent) {
    auto* field = new NumericLineEdit(parent);
    field->useIntegerValidator();
    field->setFixedWidth(100);
    return field;
}

void setUpPopup(QDialog& dialog, const QString& title) {
    dialog.setModal(true);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.setWindowTitle(title);
}

// The OK and Cancel pair of the last grid row; both act on the press.
QPushButton* addButtons(QDialog& dialog, QGridLayout* grid, int row) {
    auto* ok = new QPushButton(QDialog::tr("OK"), &dialog);
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), &dialog);
    grid->addWidget(ok, row, 2);
    grid->addWidget(cancel, row, 3);
    // Cancel is the same everywhere and is wired here. OK is returned unwired because each dialog
    // has its own fields to copy before it accepts.
    QObject::connect(cancel, &QPushButton::pressed, &dialog, &QDialog::reject);
    return ok;
}

} // namespace

InsertTweenedFramesPopup::InsertTweenedFramesPopup(QWidget* parent)
    : QDialog(parent) {
    setUpPopup(*this, tr("Insert Tweened Frames"));
    countField = integerField(this);
    countField->setRange(1, 9999);
    countField->setText(QStringLiteral("1"));
    tweenTypeBox = presetBox(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Frames to Insert:"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(countField, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Tween Type:"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(tweenTypeBox, 1, 1, 1, 3);
    // The results are stored before accept(), since accepting ends the modal run and the caller
    // may read them straight away.
    connect(addButtons(*this, grid, 2), &QPushButton::pressed, this, [this] {
        count = int(countField->value());
        tweenType = clampTweenType(tweenTypeBox->currentIndex());
        accept();
    });
}

CustomTweenPopup::CustomTweenPopup(Hub* hub, QWidget* parent)
    : QDialog(parent)
    , hub(hub) {
    setUpPopup(*this, tr("Add Custom Tweened Frame"));
    preview = new QLabel(this);
    // The scene's proportions, fitted into 560 by 360.
    const double w = std::max(hub ? hub->sceneWidth : 1, 1);
    const double h = std::max(hub ? hub->sceneHeight : 1, 1);
    // The tighter of the two limits wins, so both sides fit. A scene of 1120 by 360 gives min(1.0,
    // 0.5) = 0.5 and a 560 by 180 preview. The floor of 1 on both sides avoids a division by zero
    // without a hub or a scene size.
    const double scale = std::min(360.0 / h, 560.0 / w);
    preview->setFixedSize(int(w * scale), int(h * scale));
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("background: black;"));
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    // Set before valueChanged is connected, so no handler runs. It has to match the default
    // position of 0.5, which the updatePreview() call at the end of the constructor draws.
    slider->setValue(50);
    auto* insert = new QPushButton(tr("Insert"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview);
    auto* row = new QHBoxLayout();
    row->addWidget(slider, 1);
    row->addWidget(insert);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(slider, &QSlider::valueChanged, this, [this](int v) {
        position = v / 100.0;
        updatePreview();
    });
    connect(insert, &QPushButton::pressed, this, [this] {
        position = slider->value() / 100.0;
        accept();
    });
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    updatePreview();
}

void CustomTweenPopup::updatePreview() {
    if (!hub)
        return;
    const QImage image = hub->keys().renderTweenPreview(position);
    // A null image leaves the last picture standing instead of blanking the label.
    if (image.isNull())
        return;
    preview->setPixmap(QPixmap::fromImage(
        image.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

TweenToFramePopup::TweenToFramePopup(QWidget* parent)
    : QDialog(parent) {
    setUpPopup(*this, tr("Tween From Frame"));
    frameField = integerField(this);
    interpolationBox = presetBox(this);
    // Matches the default of interpolation in the class.
    interpolationBox->setCurrentIndex(1);
    includeBox = new QCheckBox(tr("Include Tweened Frames"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("From Frame:"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(frameField, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Interpolation:"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(interpolationBox, 1, 1, 1, 3);
    grid->addWidget(includeBox, 2, 0, 1, 4);
    connect(addButtons(*this, grid, 3), &QPushButton::pressed, this, [this] {
        // Kept as typed, counted from 1; no conversion to a zero-based index happens here.
        fromFrame = int(frameField->value());
        interpolation = clampTweenType(interpolationBox->currentIndex());
        includeTweened = includeBox->isChecked();
        accept();
    });
}
