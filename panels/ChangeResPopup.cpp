/*
 * Asks for a width and a height in two spin boxes. The getters read the fields directly, so they
 * return edited values even after Cancel; callers must check the dialog's result first.
 */
#include "panels/ChangeResPopup.h"

#include "project/SceneInfoXml.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

QSpinBox* sideField(int value, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    // The range comes before the value: a new spin box allows 0 to 99 and would cut 1920 down to
    // 99.
    field->setRange(SceneLimits::minSide, SceneLimits::maxSide);
    field->setValue(value);
    field->setSuffix(QStringLiteral(" px"));
    return field;
}

} // namespace

ChangeResPopup::ChangeResPopup(int width, int height, QWidget* parent)
    : QDialog(parent)
    , m_width(sideField(width, this))
    , m_height(sideField(height, this)) {
    setWindowTitle(tr("Scene Resolution"));
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Width"), m_width);
    layout->addRow(tr("Height"), m_height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

int ChangeResPopup::sceneWidth() const {
    return m_width->value();
}

int ChangeResPopup::sceneHeight() const {
    return m_height->value();
}
