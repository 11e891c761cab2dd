/*
 * Builds the physics page and keeps it in step with the scene and the selected figure. The page
 * has two sections, one for the scene and one for a figure, and updatePhysics shows one of them
 * and fills it from the model. User edits leave as signals or go straight to PhysicsService, while
 * values coming from the model are set with signals held back, so that they do not return as
 * edits. Explosions have no list of their own here: the widgets in explosionList are the list, and
 * each edit sends the whole of it.
 */
#include "panels/Properties.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "model/Figure.h"
#include "panels/ShortcutStore.h"
#include "physics/PhysicsExplosionWidget.h"
#include "physics/PhysicsService.h"
#include "widgets/AngleWheelWidget.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/QuietSetters.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace {

// A row of a 64 px label and an expanding slider; the tooltip sits on the label.
QWidget* physicsSliderRow(QWidget* parent, const QString& text, const QString& tooltip,
                          SliderEdit*& slider, double min, double max, double step, double value,
                          bool integer) {
    // The row owns both the label and the slider; the caller gets the slider through the reference
    // parameter. That lets one call add the row to a layout and fill in a member or a local
    // pointer.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QLabel(text, row);
    label->setFixedWidth(64);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setToolTip(tooltip);
    slider = new SliderEdit(row);
    if (integer)
        slider->useIntegerInput();
    else
        slider->useDecimalInput();
    slider->setRange(min, max);
    slider->setStep(step);
    // The starting value is also the default. It is set before the caller connects anything, so
    // building a row sends no change.
    slider->setDefaultValue(value);
    slider->setValue(value);
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    slider->setMinimumWidth(80);
    layout->addWidget(label);
    layout->addWidget(slider, 1);
    return row;
}

NumericLineEdit* frameField(QWidget* parent, double max, const QString& text) {
    // Accepts whole numbers from 1 to max, since frames are counted from 1 in these fields. The
    // text passed in is the starting value.
    auto* field = new NumericLineEdit(parent);
    field->useIntegerValidator();
    field->setRange(1, max);
    field->setFixedWidth(60);
    field->setText(text);
    return field;
}

QGroupBox* physicsGroup(QWidget* parent, const QString& title) {
    auto* group = new QGroupBox(title, parent);
    // The layout is a QVBoxLayout in each of these groups, and buildPhysicsPage relies on that
    // when it casts layout() to add nested rows.
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    return group;
}

// The figure's body values: the slider row, the figure field it shows and
// the signal it sends.
struct BodySlider {
    // Label and tooltip are untranslated source texts. They sit in static tables, so tr is applied
    // when the row is built and not when the table is set up.
    const char* label;
    const char* tooltip;
    double min, max, step, value;
    // A pointer to member, so that one loop in updatePhysics can read any of the fields without a
    // case for each.
    double FigurePhysics::*field;
    // Takes the value and whether the slider is still being dragged, matching
    // SliderEdit::valueChanged, so the two connect directly.
    void (Properties::*signal)(double, bool);
};

} // namespace

// Creates the whole page, including the hidden figure section, and connects it at the end. Until
// this has run, physicsModeToggle is null and updatePhysics returns early.
void Properties::buildPhysicsPage() {
    QWidget* content = m_pageContents[PhysicsPage];
    // The page content must already have a vertical layout; the cast does not check it.
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    // Segment 0 works in place and segment 1 inserts frames. updatePhysicsModeVisibility tests for
    // index 1, so the order matters.
    physicsModeToggle = new SegmentedToggle(content);
    physicsModeToggle->setSegmentCount(2);
    physicsModeToggle->setSegmentText(0, tr("In Place"));
    physicsModeToggle->setSegmentText(1, tr("Insert"));
    physicsModeToggle->setEqualSegmentWidths(true);
    physicsModeToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    physicsModeToggle->setToolTip(tr("In place or insert physics frames"));
    physicsModeToggle->setAccessibleName(tr("Physics mode"));

    physicsInsertRow = new QWidget(content);
    auto* insertLayout = new QHBoxLayout(physicsInsertRow);
    insertLayout->setContentsMargins(0, 0, 0, 0);
    insertLayout->setSpacing(6);
    // The limit of 2000 is repeated in onPhysicsPreviewPressed, which clamps the typed text again.
    // Change both together.
    physicsFramesEdit = frameField(physicsInsertRow, 2000, QStringLiteral("150"));
    physicsPreviewButton = new QPushButton(tr("Preview"), physicsInsertRow);
    physicsPreviewButton->setToolTip(tr("Run physics preview"));
    physicsPreviewButton->setMinimumHeight(28);
    insertLayout->addWidget(new QLabel(tr("Frames:"), physicsInsertRow));
    insertLayout->addWidget(physicsFramesEdit);
    insertLayout->addWidget(physicsPreviewButton);
    insertLayout->addStretch(1);

    physicsLiveRow = new QWidget(content);
    auto* liveLayout = new QHBoxLayout(physicsLiveRow);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    liveLayout->setSpacing(8);
    livePhysicsButton = new QPushButton(tr("Live physics"), physicsLiveRow);
    livePhysicsButton->setCheckable(true);
    livePhysicsButton->setToolTip(tr("Live physics overlay on timeline"));
    bakePhysicsButton = new QPushButton(tr("Bake"), physicsLiveRow);
    bakePhysicsButton->setToolTip(tr("Bake live physics or preview insert"));
    // Equal stretch and an expanding policy make the two buttons share the width of the row.
    for (QPushButton* button : {livePhysicsButton, bakePhysicsButton}) {
        button->setMinimumHeight(32);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        liveLayout->addWidget(button, 1);
    }

    physicsWindowRow = new QWidget(content);
    auto* windowLayout = new QVBoxLayout(physicsWindowRow);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(6);
    physicsEntireSceneCheck = new QCheckBox(tr("Entire scene"), physicsWindowRow);
    physicsEntireSceneCheck->setToolTip(tr("Simulate entire scene timeline"));
    auto* rangeLayout = new QHBoxLayout;
    // Both fields start at 1 as placeholders; updatePhysics replaces them with the range held by
    // the Hub.
    physicsStartEdit = frameField(physicsWindowRow, 999999, QStringLiteral("1"));
    physicsEndEdit = frameField(physicsWindowRow, 999999, QStringLiteral("1"));
    rangeLayout->addWidget(new QLabel(tr("Start:"), physicsWindowRow));
    rangeLayout->addWidget(physicsStartEdit);
    rangeLayout->addWidget(new QLabel(tr("End:"), physicsWindowRow));
    rangeLayout->addWidget(physicsEndEdit);
    rangeLayout->addStretch(1);
    windowLayout->addWidget(physicsEntireSceneCheck);
    windowLayout->addLayout(rangeLayout);

    auto* separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("PhysicsSettingsSeparator"));
    separator->setFrameShape(QFrame::NoFrame);
    separator->setFixedHeight(1);

    // The scene's settings, shown while no figure is selected.
    scenePhysicsSection = new QWidget(content);
    auto* sceneLayout = new QVBoxLayout(scenePhysicsSection);
    sceneLayout->setContentsMargins(0, 0, 0, 0);
    sceneLayout->setSpacing(6);
    physicsBoundsCheck = new QCheckBox(tr("Collide with world bounds"), scenePhysicsSection);
    physicsBoundsCheck->setToolTip(tr("Collide with canvas bounds"));
    QGroupBox* gravity = physicsGroup(scenePhysicsSection, tr("Gravity"));
    auto* dialRow = new QHBoxLayout;
    auto* dialLabel = new QLabel(tr("Direction"), gravity);
    dialLabel->setFixedWidth(64);
    dialLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    dialLabel->setToolTip(tr("Gravity direction in degrees (90 = down)."));
    gravityDial = new AngleWheelWidget(gravity);
    // 90 degrees points down, so ordinary gravity is both the starting angle and the one a reset
    // returns to.
    gravityDial->setDefaultAngle(90);
    gravityDial->setAngle(90);
    dialRow->addWidget(dialLabel);
    dialRow->addWidget(gravityDial);
    dialRow->addStretch(1);
    static_cast<QVBoxLayout*>(gravity->layout())->addLayout(dialRow);
    gravity->layout()->addWidget(physicsSliderRow(gravity, tr("Strength"),
                                                  tr("Scene gravity strength (1 = default)"),
                                                  gravityStrengthSlider, 0, 10, 0.05, 1, false));
    QGroupBox* explosions = physicsGroup(scenePhysicsSection, tr("Explosions"));
    auto* addRow = new QHBoxLayout;
    addExplosionButton = new QPushButton(explosions);
    addExplosionButton->setFixedSize(24, 24);
    makeGlyphButton(addExplosionButton, false, tr("Add explosion"));
    addRow->addWidget(addExplosionButton);
    addRow->addStretch(1);
    static_cast<QVBoxLayout*>(explosions->layout())->addLayout(addRow);
    explosionList = new QWidget(explosions);
    auto* listLayout = new QVBoxLayout(explosionList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    // This stretch must remain the last item: insertPhysicsExplosionWidget places new widgets
    // directly before it.
    listLayout->addStretch(1);
    explosions->layout()->addWidget(explosionList);
    sceneLayout->addWidget(physicsBoundsCheck);
    sceneLayout->addWidget(gravity);
    sceneLayout->addWidget(explosions);

    // Has to come before the layout calls below, which add figurePhysicsSection to the page.
    buildFigurePhysicsSection(content);

    layout->addWidget(physicsModeToggle);
    layout->addWidget(physicsInsertRow);
    layout->addWidget(physicsLiveRow);
    layout->addWidget(physicsWindowRow);
    layout->addSpacing(4);
    layout->addWidget(separator);
    layout->addSpacing(4);
    layout->addWidget(scenePhysicsSection);
    layout->addWidget(figurePhysicsSection);
    layout->addStretch(1);
    // The page opens on the scene's settings; updatePhysics swaps the sections once a figure is
    // shown.
    figurePhysicsSection->hide();

    // Connected after the starting values are set, so building the page changes nothing in the
    // service.
    connect(physicsModeToggle, &SegmentedToggle::currentIndexChanged, this,
            &Properties::updatePhysicsModeVisibility);
    connect(physicsPreviewButton, &QPushButton::clicked, this,
            &Properties::onPhysicsPreviewPressed);
    connect(bakePhysicsButton, &QPushButton::clicked, this, &Properties::bakeLivePhysicsSignal);
    connect(livePhysicsButton, &QPushButton::toggled, this, [this](bool on) {
        // A refused start has been explained by the Director.
        if (!Hub::instance()->physics().setLivePhysics(on))
            setCheckedQuietly(livePhysicsButton, false);
    });
    connect(physicsEntireSceneCheck, &QCheckBox::toggled, this, [this](bool entire) {
        Hub::instance()->physics().setSimulateEntireScene(entire);
        // A start and end frame have no meaning while the entire scene is simulated, so both
        // fields are locked.
        physicsStartEdit->setEnabled(!entire);
        physicsEndEdit->setEnabled(!entire);
    });
    connect(physicsStartEdit, &NumericLineEdit::valueChanged, this, [](double value, bool) {
        Hub::instance()->physics().setPhysicsStartFrame(int(value));
    });
    connect(physicsEndEdit, &NumericLineEdit::valueChanged, this,
            [](double value, bool) { Hub::instance()->physics().setPhysicsEndFrame(int(value)); });
    connect(physicsBoundsCheck, &QCheckBox::toggled, this,
            [](bool on) { Hub::instance()->physics().setPhysicsCanvasBounds(on); });
    connect(gravityDial, &AngleWheelWidget::angleChanged, this,
            &Properties::physicsGravityAngleChanged);
    connect(gravityStrengthSlider, &SliderEdit::valueChanged, this,
            &Properties::physicsGravityStrengthChanged);
    connect(addExplosionButton, &QPushButton::clicked, this,
            &Properties::onAddPhysicsExplosionClicked);
    // Brings the three mode rows into line with the toggle's starting segment, since no change
    // signal has been sent for it.
    updatePhysicsModeVisibility();
}

// Builds the figure's half of the page. Most sliders come from tables, and the order of those
// tables sets the order on screen. Ragdoll is made by hand, because its value is converted on the
// way in and out.
void Properties::buildFigurePhysicsSection(QWidget* content) {
    figurePhysicsSection = new QWidget(content);
    auto* layout = new QVBoxLayout(figurePhysicsSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    physicsEnabledButton = new QPushButton(tr("Disabled"), figurePhysicsSection);
    physicsEnabledButton->setCheckable(true);
    QFont bold = physicsEnabledButton->font();
    bold.setBold(true);
    physicsEnabledButton->setFont(bold);
    physicsEnabledButton->setMinimumHeight(40);
    physicsEnabledButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    physicsEnabledButton->setToolTip(tr("Enable physics for this figure"));
    auto* typeRow = new QHBoxLayout;
    auto* typeLabel = new QLabel(tr("Body type:"), figurePhysicsSection);
    typeLabel->setFixedWidth(64);
    typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bodyTypeCombo = new QComboBox(figurePhysicsSection);
    // The number stored with each item is the body type that is sent and looked up, so the items
    // can be reordered without changing their meaning.
    bodyTypeCombo->addItem(tr("Static"), 0);
    bodyTypeCombo->addItem(tr("Dynamic"), 1);
    bodyTypeCombo->addItem(tr("Kinematic"), 2);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(bodyTypeCombo, 1);
    layout->addWidget(physicsEnabledButton);
    layout->addLayout(typeRow);

    // Order counts here: the first three entries go above Ragdoll and the rest below it, and the
    // very first must stay Bounce because of the front() call further down.
    static const BodySlider body[] = {
        {QT_TR_NOOP("Bounce"),
         QT_TR_NOOP("Bounciness (restitution). Increase this to get higher rebounds."), 0, 1, 0.01,
         0.1, &FigurePhysics::restitution, &Properties::physicsRestitutionChanged},
        {QT_TR_NOOP("Friction"), QT_TR_NOOP("Surface friction, 0–1."), 0, 1, 0.01, 0.4,
         &FigurePhysics::friction, &Properties::physicsFrictionChanged},
        {QT_TR_NOOP("Weight"), QT_TR_NOOP("Figure density (affects mass)"), 0.01, 20, 0.05, 1,
         &FigurePhysics::density, &Properties::physicsDensityChanged},
        {QT_TR_NOOP("Padding"), QT_TR_NOOP("Adjust collision bounds padding"), -40, 80, 1, 0,
         &FigurePhysics::colliderPadding, &Properties::physicsColliderPaddingChanged},
        {QT_TR_NOOP("Air Drag"), QT_TR_NOOP("Linear damping (air resistance)."), 0, 5, 0.01, 0.02,
         &FigurePhysics::linearDamping, &Properties::physicsLinearDampingChanged},
        {QT_TR_NOOP("Spin Drag"), QT_TR_NOOP("Angular damping (spin resistance)."), 0, 5, 0.01,
         0.05, &FigurePhysics::angularDamping, &Properties::physicsAngularDampingChanged},
        {QT_TR_NOOP("Gravity"), QT_TR_NOOP("Figure gravity scale (0 = none)"), -3, 5, 0.05, 1,
         &FigurePhysics::gravityScale, &Properties::physicsGravityScaleChanged},
    };
    static const BodySlider motor[] = {
        {QT_TR_NOOP("Speed"), QT_TR_NOOP("Motor speed in degrees per second."), -1080, 1080, 1, 0,
         &FigurePhysics::motorSpeed, &Properties::physicsMotorSpeedChanged},
        {QT_TR_NOOP("Torque"), "", 0, 1000, 1, 0, &FigurePhysics::motorTorque,
         &Properties::physicsMotorTorqueChanged},
    };
    static const BodySlider initial[] = {
        {QT_TR_NOOP("Speed X"), QT_TR_NOOP("Starting horizontal speed in pixels per second."),
         -5000, 5000, 1, 0, &FigurePhysics::linearVelocityX,
         &Properties::physicsLinearVelocityXChanged},
        {QT_TR_NOOP("Speed Y"), QT_TR_NOOP("Starting vertical speed in pixels per second."), -5000,
         5000, 1, 0, &FigurePhysics::linearVelocityY, &Properties::physicsLinearVelocityYChanged},
        {QT_TR_NOOP("Spin"), QT_TR_NOOP("Starting spin in degrees per second."), -720, 720, 1, 0,
         &FigurePhysics::angularVelocity, &Properties::physicsAngularVelocityChanged},
    };
    // Adds one row per entry, forwards the slider to the entry's signal and records the slider
    // with its field. specs may be a whole table or a span of one.
    const auto addSliders = [this](QWidget* parent, QLayout* into, const auto& specs) {
        for (const BodySlider& spec : specs) {
            SliderEdit* slider = nullptr;
            // The call fills in slider before connect uses it. An empty tooltip, as for Torque, is
            // passed on as an empty string without a translation lookup.
            into->addWidget(physicsSliderRow(parent, tr(spec.label),
                                             *spec.tooltip ? tr(spec.tooltip) : QString(), slider,
                                             spec.min, spec.max, spec.step, spec.value, false));
            connect(slider, &SliderEdit::valueChanged, this, spec.signal);
            // updatePhysics walks this list to load a figure's values, so a slider missing from it
            // would go on showing the previous figure's number.
            m_bodySliders.push_back({slider, spec.field});
        }
    };
    // Bounce, Friction and Weight come first; after Ragdoll, subspan(3) continues with Padding and
    // ends with Gravity.
    addSliders(figurePhysicsSection, layout, std::span(body).first(3));
    // Ragdoll shows percent and sends a fraction.
    layout->addWidget(physicsSliderRow(figurePhysicsSection, tr("Ragdoll"),
                                       tr("Ragdoll amount (divided figure with joints), 0–100."),
                                       ragdollSlider, 0, 100, 1, 0, true));
    addSliders(figurePhysicsSection, layout, std::span(body).subspan(3));
    // front() is the Bounce slider, the first one added. Its table tooltip sits on the label, so
    // this one adds a text on the slider itself.
    m_bodySliders.front().slider->setToolTip(tr("Main bounce control."));
    lockRotationCheck = new QCheckBox(tr("Lock rotation"), figurePhysicsSection);
    pinnedCheck = new QCheckBox(tr("Pinned (hinged at origin)"), figurePhysicsSection);
    allowSleepCheck = new QCheckBox(tr("Sleep until touched"), figurePhysicsSection);
    allowSleepCheck->setToolTip(tr("Allow figure to sleep at rest"));
    for (QCheckBox* check : {lockRotationCheck, pinnedCheck, allowSleepCheck})
        layout->addWidget(check);
    QGroupBox* motorGroup = physicsGroup(figurePhysicsSection, tr("Motor"));
    addSliders(motorGroup, motorGroup->layout(), motor);
    QGroupBox* initialGroup = physicsGroup(figurePhysicsSection, tr("Initial State"));
    addSliders(initialGroup, initialGroup->layout(), initial);
    layout->addWidget(motorGroup);
    layout->addWidget(initialGroup);

    // The caption follows the state here for clicks. updatePhysics sets the button quietly, which
    // skips this handler, and therefore sets the caption itself.
    connect(physicsEnabledButton, &QPushButton::toggled, this, [this](bool enabled) {
        physicsEnabledButton->setText(enabled ? tr("Enabled") : tr("Disabled"));
        emit physicsEnabledChanged(enabled);
    });
    connect(bodyTypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit physicsBodyTypeChanged(bodyTypeCombo->itemData(index).toInt());
    });
    // A slider value of 45 is sent as 0.45; updatePhysics multiplies by 100 on the way back.
    connect(ragdollSlider, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        emit physicsRagdollAmountChanged(value / 100.0, dragging);
    });
    connect(lockRotationCheck, &QCheckBox::toggled, this, &Properties::physicsLockRotationChanged);
    connect(pinnedCheck, &QCheckBox::toggled, this, &Properties::physicsPinnedChanged);
    connect(allowSleepCheck, &QCheckBox::toggled, this, &Properties::physicsAllowSleepChanged);
}

// Insert mode shows the frame count and preview row; in-place mode shows the live, bake and range
// rows instead.
void Properties::updatePhysicsModeVisibility() {
    // Allows a call before the rows have been built.
    if (!physicsInsertRow || !physicsLiveRow || !physicsWindowRow)
        return;
    const bool insert = physicsModeToggle->currentIndex() == 1;
    physicsInsertRow->setVisible(insert);
    physicsLiveRow->setVisible(!insert);
    physicsWindowRow->setVisible(!insert);
}

// The field is read as text and may hold something that is not a number. That counts as 0 and is
// clamped to 1, while 5000 becomes 2000.
void Properties::onPhysicsPreviewPressed() {
    bool parsed = false;
    const int frames = physicsFramesEdit->text().toInt(&parsed, 10);
    emit physicsPreviewRequestedSignal(std::clamp(parsed ? frames : 0, 1, 2000));
}

// Creates an explosion with starting values at the current frame, adds its widget and sends the
// new list. The model is not written here; it is left to whoever receives the signal.
void Properties::onAddPhysicsExplosionClicked() {
    Hub* hub = Hub::instance();
    PhysicsExplosion explosion;
    explosion.id = hub->physics().takeNextPhysicsExplosionId();
    explosion.power = 1.0;
    explosion.radius = 0.35;
    explosion.cutoff = 0.25;
    const PlaybackService& playback = hub->playback();
    // During playback the frame on screen counts, otherwise the playhead, and never less than 0.
    explosion.frame = std::max(playback.playing ? playback.displayedFrame : playback.playhead, 0);
    explosion.frameSet = true;
    // The Hub's list does not hold the new explosion yet, so with two present this one is numbered
    // 3.
    insertPhysicsExplosionWidget(explosion, int(hub->explosions.size()) + 1);
    // Must follow the insertion, because the list that is sent is read back from the widgets.
    emitPhysicsExplosions();
}

void Properties::insertPhysicsExplosionWidget(const PhysicsExplosion& explosion, int displayIndex) {
    auto* widget = new PhysicsExplosionWidget(*Hub::instance(), displayIndex, explosionList);
    // Filled before it is connected, so loading the values does not count as an edit.
    widget->setExplosion(explosion);
    auto* list = static_cast<QVBoxLayout*>(explosionList->layout());
    // Inserts ahead of the trailing stretch: with two widgets the layout counts 3 items, and the
    // new one goes in at index 2.
    list->insertWidget(std::max(list->count() - 1, 0), widget);
    connect(widget, &PhysicsExplosionWidget::changed, this, &Properties::emitPhysicsExplosions);
    connect(widget, &PhysicsExplosionWidget::removeRequested, this,
            &Properties::onPhysicsExplosionRemoveRequested);
}

// Works as a slot of the widget that asks to be removed, found through sender(). A direct call has
// no such sender and does nothing.
void Properties::onPhysicsExplosionRemoveRequested() {
    auto* widget = qobject_cast<PhysicsExplosionWidget*>(sender());
    if (!widget)
        return;
    // Taking the widget out of the layout is what drops it from the list, since explosionWidgets
    // reads the layout. It has to happen before the emit, or the removed explosion would be sent
    // again.
    explosionList->layout()->removeWidget(widget);
    widget->hide();
    // The widget is still in the middle of its own signal, so it cannot be deleted on the spot.
    widget->deleteLater();
    emitPhysicsExplosions();
}

// Returns the widgets in layout order, which is also the order of the explosions. The stretch item
// has no widget and fails the cast, so it is skipped; without a list the result is empty.
QList<PhysicsExplosionWidget*> Properties::explosionWidgets() const {
    QList<PhysicsExplosionWidget*> widgets;
    QLayout* list = explosionList ? explosionList->layout() : nullptr;
    for (int i = 0; list && i < list->count(); ++i)
        if (auto* widget = qobject_cast<PhysicsExplosionWidget*>(list->itemAt(i)->widget()))
            widgets.append(widget);
    return widgets;
}

void Properties::emitPhysicsExplosions() {
    // While widgets are being filled from the model their change signals are ignored here.
    // Otherwise a half-updated list would be sent back and overwrite the model.
    if (m_explosionSync || !explosionList)
        return;
    std::vector<PhysicsExplosion> explosions;
    for (const PhysicsExplosionWidget* widget : explosionWidgets())
        explosions.push_back(widget->explosion());
    emit physicsExplosionsChanged(explosions);
}

// Matches widgets to explosions by position. When the counts agree the widgets are reused, so an
// edit in progress does not lose its widget; when they differ, after an addition or removal
// elsewhere, the list is rebuilt.
void Properties::syncPhysicsExplosionWidgets() {
    const std::vector<PhysicsExplosion>& explosions = Hub::instance()->explosions;
    const QList<PhysicsExplosionWidget*> widgets = explosionWidgets();
    if (widgets.size() != qsizetype(explosions.size())) {
        rebuildPhysicsExplosionWidgets();
        return;
    }
    m_explosionSync = true;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        // Numbers shown to the user start at 1, positions at 0.
        widgets[i]->setDisplayNumber(int(i) + 1);
        widgets[i]->setExplosion(explosions[std::size_t(i)]);
    }
    m_explosionSync = false;
}

void Properties::rebuildPhysicsExplosionWidgets() {
    m_explosionSync = true;
    // Runs over a separate list of pointers, so taking items out of the layout does not disturb
    // the loop. The old widgets leave the layout at once, which keeps them out of explosionWidgets
    // while they wait for deletion.
    for (PhysicsExplosionWidget* widget : explosionWidgets()) {
        explosionList->layout()->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    const std::vector<PhysicsExplosion>& explosions = Hub::instance()->explosions;
    for (std::size_t i = 0; i < explosions.size(); ++i)
        insertPhysicsExplosionWidget(explosions[i], int(i) + 1);
    m_explosionSync = false;
}

// Loads the page from the model. In figure mode it fills the figure section and returns; otherwise
// it fills the scene section and ignores the figure.
void Properties::updatePhysics(bool figureMode, const Figure& figure) {
    if (!physicsModeToggle)
        return; // built when its page first shows
    Hub* hub = Hub::instance();
    PhysicsService& physics = hub->physics();
    setCheckedQuietly(physicsEntireSceneCheck, hub->simulateEntireScene);
    // Set here as well as in the toggled handler, because the quiet setter above does not trigger
    // that handler.
    physicsStartEdit->setEnabled(!hub->simulateEntireScene);
    physicsEndEdit->setEnabled(!hub->simulateEntireScene);
    for (auto [field, value] : {std::pair{physicsStartEdit, hub->physicsRangeStart},
                                std::pair{physicsEndEdit, hub->physicsRangeEnd}}) {
        // Blocked so that loading the range does not write it back to the service. Values outside
        // 1 to 999999 are shown at the nearest limit.
        const QSignalBlocker blocker(field);
        field->setValue(std::clamp(value, 1, 999999));
    }
    scenePhysicsSection->setVisible(!figureMode);
    figurePhysicsSection->setVisible(figureMode);
    setCheckedQuietly(livePhysicsButton, physics.livePhysicsOn);
    if (figureMode) {
        setCheckedQuietly(physicsEnabledButton, figure.physicsEnabled());
        physicsEnabledButton->setText(figure.physicsEnabled() ? tr("Enabled") : tr("Disabled"));
        setValueQuietly(ragdollSlider, figure.physicsRagdollAmount() * 100.0);
        // A body type without a matching item leaves the combo at its present choice.
        if (const int index = bodyTypeCombo->findData(figure.physicsBodyType()); index >= 0) {
            const QSignalBlocker blocker(bodyTypeCombo);
            bodyTypeCombo->setCurrentIndex(index);
        }
        // Each stored member pointer picks its value out of the figure's physics data. A slider
        // added through addSliders is therefore covered without a change here.
        for (const BodySliderField& body : m_bodySliders)
            setValueQuietly(body.slider, figure.physics.get().*body.field);
        setCheckedQuietly(lockRotationCheck, figure.physicsLockedRotation());
        setCheckedQuietly(pinnedCheck, figure.physicsPinned());
        setCheckedQuietly(allowSleepCheck, figure.physicsAllowSleep());
        return;
    }
    {
        const QSignalBlocker blocker(gravityDial);
        gravityDial->setAngle(physics.gravityAngle);
    }
    setValueQuietly(gravityStrengthSlider, physics.gravityStrength);
    setCheckedQuietly(physicsBoundsCheck, physics.canvasBounds);
    syncPhysicsExplosionWidgets();
}

// Reflects a state decided elsewhere: the button is set without sending toggled, then enabled and
// given its current tooltip. Before the button has been built, the call does nothing.
void Properties::updateLiveDynamicsButton(bool on) {
    if (!livePreviewButton)
        return;
    setCheckedQuietly(livePreviewButton, on);
    livePreviewButton->setEnabled(true);
    updateLiveDynamicsTooltip();
}

void Properties::updateLiveDynamicsTooltip() {
    if (!livePreviewButton)
        return;
    // The text is put together on each call, so the tooltip picks up the shortcut held by the
    // command at that moment.
    livePreviewButton->setToolTip(ShortcutStore::textWithShortcut(
        tr("Move the figure on the stage to test these settings. Does not change keys. Escape "
           "turns it off."),
        Commands::instance()->find(QStringLiteral("toggle_live_dynamics"))));
}
