#include "panels/Properties.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/LayerFxState.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/StyleService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxService.h"
#include "library/Library.h"
#include "panels/ImageHandlesDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QDoubleSpinBox* makeField(QWidget* parent) {
    auto* field = new QDoubleSpinBox(parent);
    field->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    field->setDecimals(2);
    return field;
}

// Sends a move field's values to a slot: while a mouse button holds the
// field's arrows the values are a drag, which the release completes as one
// undo step.
class MoveFieldBinding : public QObject {
public:
    MoveFieldBinding(QDoubleSpinBox* field, void (FigureEditService::*slot)(double, bool))
        : QObject(field)
        , m_field(field)
        , m_slot(slot) {
        field->setKeyboardTracking(false);
        connect(field, &QDoubleSpinBox::valueChanged, this, [this](double value) {
            m_dragging = QApplication::mouseButtons() != Qt::NoButton;
            send(value, m_dragging);
        });
        field->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            send(m_field->value(), false);
        }
        return false;
    }

private:
    void send(double value, bool dragging) {
        (Director::instance()->figures().*m_slot)(value, dragging);
    }

    QDoubleSpinBox* m_field;
    void (FigureEditService::*m_slot)(double, bool);
    bool m_dragging = false;
};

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
    new MoveFieldBinding(m_segmentAngle, &FigureEditService::angleChanged);
    new MoveFieldBinding(m_segmentLength, &FigureEditService::lengthChanged);
    new MoveFieldBinding(m_figureX, &FigureEditService::xChanged);
    new MoveFieldBinding(m_figureY, &FigureEditService::yChanged);
    auto* propertiesPage = new QWidget(m_pages);
    auto* propertiesLayout = new QVBoxLayout(propertiesPage);
    m_sceneContextRow = new QWidget(propertiesPage);
    m_sceneContext = new QCheckBox(tr("Show Scene"), m_sceneContextRow);
    m_sceneContextOpacity = new QSlider(Qt::Horizontal, m_sceneContextRow);
    m_sceneContextOpacity->setRange(0, 100);
    auto* sceneRow = new QHBoxLayout(m_sceneContextRow);
    sceneRow->setContentsMargins(0, 0, 0, 0);
    sceneRow->addWidget(m_sceneContext);
    sceneRow->addWidget(m_sceneContextOpacity, 1);
    connect(m_sceneContext, &QCheckBox::toggled, this, [this](bool shown) {
        m_sceneContextOpacity->setEnabled(shown);
        Director::instance()->display().showClipEditSceneContext(shown);
    });
    connect(m_sceneContextOpacity, &QSlider::valueChanged, this, [](int percent) {
        Director::instance()->display().setClipEditSceneContextOpacity(percent);
    });
    m_sceneContextRow->hide();
    propertiesLayout->addWidget(m_sceneContextRow);
    propertiesLayout->addWidget(m_moveBox);
    m_adjustHandles = new QPushButton(tr("Adjust Handles"), propertiesPage);
    m_adjustHandles->setToolTip(tr("Place the picture's start and end handles"));
    propertiesLayout->addWidget(m_adjustHandles);
    connect(m_adjustHandles, &QPushButton::clicked, this, &Properties::openAdjustHandlesDialog);
    connect(this, &Properties::imageHandlesChangedSignal, this, [](QPointF start, QPointF end) {
        Director::instance()->styles().applyImageHandles(start, end);
    });
    propertiesLayout->addStretch(1);

    m_pages->insertWidget(PropertiesPage, propertiesPage);
    m_pages->insertWidget(EffectsPage, makeEffectsPage());
    m_pages->insertWidget(LibraryPage, m_library);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    hideMoveBox();
}

void Properties::setHandlesRunner(HandlesRunner runner) {
    m_handlesRunner = std::move(runner);
}

void Properties::openAdjustHandlesDialog() {
    QPixmap picture;
    QPointF start;
    QPointF end;
    if (!Director::instance()->styles().getImageHandles(picture, start, end))
        return;
    std::optional<std::pair<QPointF, QPointF>> saved;
    if (m_handlesRunner) {
        saved = m_handlesRunner(this, picture, start, end);
    } else {
        ImageHandlesDialog dialog(picture, start, end, this);
        if (dialog.exec() == QDialog::Accepted)
            saved = std::pair(dialog.startPoint(), dialog.endPoint());
    }
    if (saved)
        emit imageHandlesChangedSignal(saved->first, saved->second);
}

void Properties::setSceneLevel(bool scene) {
    if (!scene) {
        const DisplayService& display = Director::instance()->display();
        const QSignalBlocker boxBlocker(m_sceneContext);
        const QSignalBlocker sliderBlocker(m_sceneContextOpacity);
        m_sceneContext->setChecked(display.clipEditSceneContextShown);
        m_sceneContextOpacity->setValue(display.clipEditSceneContextOpacity);
        m_sceneContextOpacity->setEnabled(display.clipEditSceneContextShown);
    }
    m_sceneContextRow->setVisible(!scene);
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

QWidget* Properties::makeEffectsPage() {
    auto* page = new QWidget(m_pages);
    auto* notice = new QLabel(
        tr("Effect stacks can't be edited in this version yet. Effects stored in a project "
           "are kept and shown."),
        page);
    notice->setObjectName(QStringLiteral("EffectsPageNotice"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    notice->setMargin(8);

    m_layerFxOpacity = new QSlider(Qt::Horizontal, page);
    m_layerFxOpacity->setObjectName(QStringLiteral("LayerFxOpacity"));
    m_layerFxOpacity->setRange(0, 100);
    m_layerFxOpacity->setValue(100);
    // Every move while the handle is held, then one commit: one undo step.
    const auto apply = [this](bool dragging) {
        Director* director = Director::instance();
        director->effects().layerFxOpacitySet(director->currentLayer,
                                              m_layerFxOpacity->value() / 100.0, dragging);
    };
    connect(m_layerFxOpacity, &QSlider::valueChanged, this,
            [this, apply] { apply(m_layerFxOpacity->isSliderDown()); });
    connect(m_layerFxOpacity, &QSlider::sliderReleased, this, [apply] { apply(false); });

    auto* form = new QFormLayout;
    form->addRow(tr("Layer Opacity"), m_layerFxOpacity);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(notice);
    layout->addLayout(form);
    layout->addStretch(1);
    return page;
}

void Properties::showFxFrameOnly() {
    showPage(EffectsPage);
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void Properties::refreshFxWidgets() {
    Director* director = Director::instance();
    showLayerFxOpacity(
        director->layerCommands()
            .getResolvedLayerFxState(director->playback().playhead, director->currentLayer)
            .stackOpacity);
}

void Properties::showLayerFxOpacity(double stackOpacity) {
    const QSignalBlocker blocker(m_layerFxOpacity);
    m_layerFxOpacity->setValue(std::clamp(int(std::lround(stackOpacity * 100.0)), 0, 100));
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
