#include "panels/Properties.h"

#include "core/Commands.h"
#include "library/Library.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStackedWidget>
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
    , m_pages(new QStackedWidget(this))
    , m_library(new Library(this))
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
    auto* propertiesPage = new QWidget(m_pages);
    auto* propertiesLayout = new QVBoxLayout(propertiesPage);
    propertiesLayout->addWidget(m_moveBox);
    propertiesLayout->addStretch(1);

    auto* effectsPage = new QLabel(
        tr("Effect stacks can't be edited in this version yet. Effects stored in a project "
           "are kept and shown."),
        m_pages);
    effectsPage->setObjectName(QStringLiteral("EffectsPageNotice"));
    effectsPage->setWordWrap(true);
    effectsPage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    effectsPage->setMargin(8);

    m_pages->insertWidget(PropertiesPage, propertiesPage);
    m_pages->insertWidget(EffectsPage, effectsPage);
    m_pages->insertWidget(LibraryPage, m_library);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    hideMoveBox();
}

int Properties::currentPage() const {
    return m_pages->currentIndex();
}

void Properties::showPage(int page) {
    m_pages->setCurrentIndex(page);
    // The library switch carried by the bars follows the page.
    if (QAction* toggle = Commands::instance()->find(QStringLiteral("library_toggle"));
        toggle && toggle->isChecked() != (page == LibraryPage)) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(page == LibraryPage);
    }
}

void Properties::toggleFx() {
    showPage(currentPage() == PropertiesPage ? EffectsPage : PropertiesPage);
}

void Properties::toggleLibraryTab() {
    showPage(currentPage() == LibraryPage ? PropertiesPage : LibraryPage);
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
