#include "panels/TweenPopups.h"

#include "core/Director.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "panels/NumericLineEdit.h"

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

} // namespace

InsertTweenedFramesPopup::InsertTweenedFramesPopup(QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Insert Tweened Frames"));
    auto* grid = new QGridLayout(this);
    countField = new NumericLineEdit(this);
    countField->setRange(1, 9999);
    countField->setText(QStringLiteral("1"));
    countField->setFixedWidth(100);
    typeBox = presetBox(this);
    grid->addWidget(new QLabel(QStringLiteral("Frames to Insert:"), this), 0, 0);
    grid->addWidget(countField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tween Type:"), this), 1, 0);
    grid->addWidget(typeBox, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(ok, 2, 2);
    grid->addWidget(cancel, 2, 3);
    connect(ok, &QPushButton::clicked, this, [this] {
        count = countField->intValue();
        tweenType = clampTweenType(typeBox->currentIndex());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CustomTweenPopup::CustomTweenPopup(Director* director, QWidget* parent)
    : QDialog(parent)
    , m_director(director) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Add Custom Tweened Frame"));
    auto* layout = new QVBoxLayout(this);
    preview = new QLabel(this);
    const double w = std::max(director ? director->sceneWidth : 1, 1);
    const double h = std::max(director ? director->sceneHeight : 1, 1);
    const double s = std::min(560.0 / w, 360.0 / h);
    preview->setFixedSize(int(s * w), int(s * h));
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("background: black;"));
    layout->addWidget(preview);
    auto* row = new QHBoxLayout();
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    slider->setValue(50);
    auto* insert = new QPushButton(QStringLiteral("Insert"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addWidget(slider, 1);
    row->addWidget(insert);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(slider, &QSlider::valueChanged, this, &CustomTweenPopup::updatePreview);
    connect(insert, &QPushButton::clicked, this, [this] {
        value = slider->value() / 100.0;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updatePreview();
}

void CustomTweenPopup::updatePreview() {
    value = slider->value() / 100.0;
    if (!m_director)
        return;
    const QImage image = m_director->keys().renderTweenPreview(value);
    if (image.isNull())
        return;
    preview->setPixmap(QPixmap::fromImage(
        image.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

TweenToFramePopup::TweenToFramePopup(QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Tween From Frame"));
    auto* grid = new QGridLayout(this);
    fromField = new NumericLineEdit(this);
    fromField->setFixedWidth(100);
    typeBox = presetBox(this);
    typeBox->setCurrentIndex(1);
    includeTweenedBox = new QCheckBox(tr("Include Tweened Frames"), this);
    grid->addWidget(new QLabel(tr("From Frame:"), this), 0, 0);
    grid->addWidget(fromField, 0, 1);
    grid->addWidget(new QLabel(tr("Interpolation:"), this), 1, 0);
    grid->addWidget(typeBox, 1, 1);
    grid->addWidget(includeTweenedBox, 2, 0, 1, 4);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    grid->addWidget(ok, 3, 2);
    grid->addWidget(cancel, 3, 3);
    connect(ok, &QPushButton::clicked, this, [this] {
        fromKey = fromField->intValue();
        interpolation = clampTweenType(typeBox->currentIndex());
        includeTweened = includeTweenedBox->isChecked();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
