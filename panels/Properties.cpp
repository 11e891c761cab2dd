#include "panels/Properties.h"

#include "core/Director.h"
#include "core/UnavailableCommand.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>

namespace {

QDoubleSpinBox* makeField(QWidget* parent) {
    auto* field = new QDoubleSpinBox(parent);
    field->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    field->setDecimals(2);
    return field;
}

void setQuietly(QDoubleSpinBox* field, double value) {
    const QSignalBlocker blocker(field);
    field->setValue(value);
}

} // namespace

Properties::Properties(QWidget* parent)
    : QWidget(parent)
    , m_moveBox(new QWidget(this)) {
    m_segmentAngle = makeField(m_moveBox);
    m_segmentLength = makeField(m_moveBox);
    m_figureX = makeField(m_moveBox);
    m_figureY = makeField(m_moveBox);
    m_moveForm = new QFormLayout(m_moveBox);
    m_moveForm->addRow(tr("Angle"), m_segmentAngle);
    m_moveForm->addRow(tr("Length"), m_segmentLength);
    m_moveForm->addRow(tr("X"), m_figureX);
    m_moveForm->addRow(tr("Y"), m_figureY);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_moveBox);
    layout->addStretch(1);
    hideMoveBox();
}

void Properties::showMoveFields(bool segment) {
    m_moveBox->setVisible(true);
    m_moveForm->setRowVisible(m_segmentAngle, segment);
    m_moveForm->setRowVisible(m_segmentLength, segment);
    m_moveForm->setRowVisible(m_figureX, !segment);
    m_moveForm->setRowVisible(m_figureY, !segment);
}

void Properties::showSegmentMoveFields() {
    showMoveFields(true);
}

void Properties::showFigureMoveFields() {
    showMoveFields(false);
}

void Properties::hideMoveBox() {
    m_moveBox->setVisible(false);
}

void Properties::setSegmentAngleField(double degrees) {
    setQuietly(m_segmentAngle, degrees);
}

void Properties::setSegmentLengthField(double length) {
    setQuietly(m_segmentLength, length);
}

void Properties::setFigureXField(double x) {
    setQuietly(m_figureX, x);
}

void Properties::setFigureYField(double y) {
    setQuietly(m_figureY, y);
}

void Properties::closePopups() {
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->isWindow() && child->windowType() == Qt::Popup && child->isVisible())
            child->close();
    }
}

// The panel has no effects or library page in this version.
void Properties::toggleFx() {
    reportUnavailableCommand(*Director::instance(), tr("The effects page"));
}

void Properties::toggleLibraryTab() {
    reportUnavailableCommand(*Director::instance(), tr("The library page"));
}
