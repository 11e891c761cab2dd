/*
 * Creates the widgets for editing a segment (color, end cap, bend style, pose, deform, dynamics,
 * flips, handles) and turns their changes into signals of Properties. Building stores the widgets
 * in members and sets their starting states while nothing is connected yet; the connecting step
 * reads those same members, so it has to run second. Edits travel outward: a widget changes, a
 * direct connection or a small lambda passes the value on, and some lambdas also enable or disable
 * a related widget. The top-level pieces start hidden, apart from the end cap toggle.
 */
#include "panels/Properties.h"

#include "panels/PropertiesBuilders.h"
#include "widgets/DeferredIcon.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The list drives the toggle: its length gives the segment count and its order gives the indexes.
// Two icons make segments 0 and 1, and currentIndexChanged later reports those numbers, so
// reordering a list changes what the emitted values mean.
SegmentedToggle* makeIconToggle(QWidget* parent, std::initializer_list<const char*> icons,
                                QSize iconSize) {
    auto* toggle = new SegmentedToggle(parent);
    toggle->setSegmentCount(int(icons.size()));
    int index = 0;
    for (const char* icon : icons)
        toggle->setSegmentIcon(index++, deferredIcon(QString::fromLatin1(icon)));
    toggle->setIconSize(iconSize);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return toggle;
}

// Returns an empty row for the caller to fill through row->layout(). The row is hidden explicitly,
// so showing the page does not reveal it; the row itself has to be shown, and its children then
// appear with it.
QWidget* makeCentredRow(QWidget* parent, int spacing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter);
    row->hide();
    return row;
}

} // namespace

// Needs the content widget of PropertiesPage to exist, since it becomes the parent that owns the
// pieces built here. Run it once: a second run would replace the member pointers while the first
// widgets live on under the same parent.
void Properties::buildSegmentControls() {
    QWidget* content = m_pageContents[PropertiesPage];
    segmentColorGroup = new QGroupBox(tr("Segment Color"), content);
    segmentColorGroup->setToolTip(tr("Change Sement Color (E)"));
    segmentColorGroup->setCheckable(true);
    // Qt disables the children of an unticked checkable group, so the swatch button can be clicked
    // only while the group is ticked.
    segmentColorGroup->setChecked(false);
    auto* colorGrid = new QGridLayout(segmentColorGroup);
    colorGrid->addWidget(new QLabel(tr("Color: "), segmentColorGroup), 0, 0, Qt::AlignRight);
    segmentColorButton = makeSwatchButton(segmentColorGroup, tr("Open the segment color popup."),
                                          tr("Segment color"));
    colorGrid->addWidget(segmentColorButton, 0, 1, Qt::AlignLeft);
    segmentColorGroup->hide();

    // The icon order fixes the values sent by capStyleChangedSignal: 0 is round, 1 is square, 2 is
    // flat.
    capStyleToggle = makeIconToggle(
        content,
        {":/Resources/roundcap.svg", ":/Resources/squarecap.svg", ":/Resources/flatcap.svg"},
        QSize(30, 18));
    capStyleToggle->setToolTip(tr("Round, square, or flat line end cap"));
    capStyleToggle->setAccessibleName(tr("Segment end cap"));

    bendModeRow = makeCentredRow(content, 0);
    // The curl icon must stay second, because the connection for this toggle reads index 1 as
    // bendy.
    bendModeToggle = makeIconToggle(
        bendModeRow, {":/Resources/bendhill.svg", ":/Resources/bendcurl.svg"}, QSize(22, 22));
    bendModeToggle->setToolTip(tr("Line bend style"));
    bendModeToggle->setAccessibleName(tr("Line bend style"));
    bendModeRow->layout()->addWidget(bendModeToggle);
    bendModeRow->layout()->setAlignment(bendModeToggle, Qt::AlignVCenter);

    poseGroup = new QGroupBox(tr("Pose"), content);
    QVBoxLayout* pose = makeGroupColumn(poseGroup);
    // Created without a parent; pose->addLayout() below takes ownership. The two boxes belong to
    // poseGroup from the start, not to this layout.
    auto* staticRow = new QHBoxLayout;
    staticRow->setSpacing(8);
    staticCheck = new QCheckBox(tr("Static"), poseGroup);
    staticCheck->setToolTip(tr("Set Segment Static (O)"));
    smartCheck = new QCheckBox(tr("Smart"), poseGroup);
    staticRow->addWidget(staticCheck);
    staticRow->addWidget(smartCheck);
    staticRow->addStretch(1);
    pose->addLayout(staticRow);
    anchorCheck = new QCheckBox(tr("Anchor"), poseGroup);
    anchorCheck->setToolTip(tr("Set Segment as IK Anchor (Alt + A)"));
    fixedAngleCheck = new QCheckBox(tr("Fixed Angle"), poseGroup);
    fixedAngleCheck->setToolTip(tr("Keep angle during IK"));
    dontRotateChildrenCheck = new QCheckBox(tr("Don't Rotate Children"), poseGroup);
    dontRotateChildrenCheck->setToolTip(tr("Children keep their orientation"));
    lookTargetCheck = new QCheckBox(tr("Look target"), poseGroup);
    lookTargetCheck->setToolTip(
        tr("This helper moves when the clip's look pad is dragged. Put it on the "
           "zero-thickness bone that parents the pupil."));
    // Hidden on its own account, so showing poseGroup leaves this box out until it is shown
    // separately.
    lookTargetCheck->hide();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             anchorCheck, fixedAngleCheck, dontRotateChildrenCheck, lookTargetCheck})
        pose->addWidget(widget);

    deformGroup = new QGroupBox(tr("Deform"), content);
    QVBoxLayout* deform = makeGroupColumn(deformGroup);
    // Makes one taper row and returns its slider. The three rows share the maximum 10 and the
    // default 1 and differ in the minimum: Start and End stop at 0, while Middle can go down to
    // -5. The labels are also gathered in taperLabels, in the order start, middle, end.
    const auto taper = [this, deform](const QString& text, double min) {
        auto* label = new QLabel(text, deformGroup);
        taperLabels.append(label);
        // Designated initializers must follow the declaration order of the options struct; fields
        // left out keep their defaults.
        SliderEdit* slider = makeSlider(deformGroup, {.width = 150,
                                                      .min = min,
                                                      .max = 10,
                                                      .value = 1,
                                                      .defaultValue = 1,
                                                      .step = 0.1,
                                                      .input = 1});
        addLabeledRow(deform, label, slider);
        return slider;
    };
    taperStartSlider = taper(tr("Start: "), 0);
    taperMiddleSlider = taper(tr("Middle: "), -5);
    taperEndSlider = taper(tr("End: "), 0);
    squashStretchCheck = new QCheckBox(tr("Squash and Stretch"), deformGroup);
    rubberCheck = new QCheckBox(tr("Rubber"), deformGroup);
    deform->addWidget(squashStretchCheck);
    deform->addWidget(rubberCheck);
    rubberBendLabel = new QLabel(tr("Rubber Bend: "), deformGroup);
    rubberBendSlider = makeSlider(
        deformGroup,
        {.width = 128, .min = 0, .max = 6, .value = 3, .defaultValue = 3, .step = 0.1, .input = 1});
    // Matches the unticked Rubber box. The toggled handler runs only on a change, so the starting
    // state has to be set by hand.
    rubberBendSlider->setEnabled(false);
    addLabeledRow(deform, rubberBendLabel, rubberBendSlider);

    dynamicsGroup = new QGroupBox(tr("Dynamics"), content);
    dynamicsGroup->setCheckable(true);
    dynamicsGroup->setChecked(false);
    dynamicsGroup->setToolTip(tr("Secondary motion from the rest of the figure. Enable on each "
                                 "bone in a ponytail, tail, or grass chain."));
    QVBoxLayout* dynamics = makeGroupColumn(dynamicsGroup);
    // One value serves as both the starting value and the default, so Weight starts at 8 and has 8
    // as its default. The tooltip goes on label and slider alike, so hovering over either shows
    // it.
    const auto dynamic = [this, dynamics](const QString& text, double value,
                                          const QString& toolTip) {
        auto* label = new QLabel(text, dynamicsGroup);
        SliderEdit* slider = makeSlider(dynamicsGroup, {.width = 128,
                                                        .min = 0,
                                                        .max = 10,
                                                        .value = value,
                                                        .defaultValue = value,
                                                        .step = 0.1,
                                                        .input = 1});
        label->setToolTip(toolTip);
        slider->setToolTip(toolTip);
        addLabeledRow(dynamics, label, slider);
        return slider;
    };
    weightSlider = dynamic(tr("Weight: "), 8,
                           tr("How planted the bone is. Higher stays with the pose; lower flops "
                              "more."));
    tensionSlider =
        dynamic(tr("Tension: "), 4, tr("How strongly it pulls back to the posed angle."));
    dampingSlider = dynamic(tr("Damping: "), 5, QString());
    livePreviewButton = new QPushButton(tr("Live preview"), dynamicsGroup);
    livePreviewButton->setCheckable(true);
    livePreviewButton->setMinimumHeight(28);
    updateLiveDynamicsTooltip();
    dynamics->addWidget(livePreviewButton);
    setAllVisible({poseGroup, deformGroup, dynamicsGroup}, false);

    flipRow = makeCentredRow(content, 16);
    // The cast holds because makeCentredRow() creates a QHBoxLayout, and it is needed because
    // QLayout itself has no addStretch(). Changing the layout type there would break this line
    // without a compile error.
    auto* flips = static_cast<QHBoxLayout*>(flipRow->layout());
    flipVCheck = new QCheckBox(tr("Flip V"), flipRow);
    flipHCheck = new QCheckBox(tr("Flip H"), flipRow);
    // Equal stretches on both sides keep the pair of boxes centred however wide the row gets.
    flips->addStretch(1);
    flips->addWidget(flipVCheck, 0, Qt::AlignVCenter);
    flips->addWidget(flipHCheck, 0, Qt::AlignVCenter);
    flips->addStretch(1);

    adjustHandlesButton = new QPushButton(tr("Adjust Handles"), content);
    adjustHandlesButton->setObjectName(QStringLiteral("AdjustHandlesButton"));
    adjustHandlesButton->setCursor(Qt::PointingHandCursor);
    adjustHandlesButton->hide();
}

// Expects buildSegmentControls() to have run, and should itself run once, as a second call would
// deliver each signal twice. The toggled signals also fire when code changes a box. Blocking a
// box's signals while setting it avoids that, but skips the handler too, so any enabling or
// disabling done there must then be done by the caller.
void Properties::connectSegmentControls() {
    connect(segmentColorGroup, &QGroupBox::toggled, this, &Properties::toggleUseSegmentColor);
    connect(segmentColorButton, &QPushButton::clicked, this, &Properties::showSegmentColorPopup);
    connect(capStyleToggle, &SegmentedToggle::currentIndexChanged, this,
            &Properties::capStyleChangedSignal);
    // Index 1 (curl) sends true; index 0 (hill) sends false.
    connect(bendModeToggle, &SegmentedToggle::currentIndexChanged, this,
            [this](int index) { emit segmentBendyChangedSignal(index == 1); });
    // Static and Smart exclude each other.
    connect(staticCheck, &QCheckBox::toggled, this, [this](bool on) {
        emit staticChangedSignal(on);
        // Smart is disabled but not unticked, so a tick already set there survives.
        smartCheck->setEnabled(!on);
    });
    connect(smartCheck, &QCheckBox::toggled, this, [this](bool on) {
        emit smartChangedSignal(on);
        // Code should tick at most one of the two: setChecked() works on disabled boxes, and
        // ticking both would leave both disabled.
        staticCheck->setEnabled(!on);
    });
    connect(anchorCheck, &QCheckBox::toggled, this, &Properties::anchorChangedSignal);
    connect(fixedAngleCheck, &QCheckBox::toggled, this, &Properties::fixedAngleChangedSignal);
    connect(dontRotateChildrenCheck, &QCheckBox::toggled, this,
            &Properties::dontRotateChildrenChangedSignal);
    connect(lookTargetCheck, &QCheckBox::toggled, this, &Properties::lookTargetChangedSignal);
    // Connected directly, so changes made during a drag are passed on as well, unlike the sound
    // effect sliders, which wait for the release.
    connect(taperStartSlider, &SliderEdit::valueChanged, this,
            &Properties::taperStartChangedSignal);
    connect(taperMiddleSlider, &SliderEdit::valueChanged, this,
            &Properties::taperMiddleChangedSignal);
    connect(taperEndSlider, &SliderEdit::valueChanged, this, &Properties::taperEndChangedSignal);
    connect(squashStretchCheck, &QCheckBox::toggled, this, &Properties::stretchChangedSignal);
    connect(rubberCheck, &QCheckBox::toggled, this, [this](bool on) {
        // The slider is switched before the signal goes out, so a directly connected slot already
        // finds it in its new state.
        rubberBendSlider->setEnabled(on);
        emit rubberChangedSignal(on);
    });
    connect(rubberBendSlider, &SliderEdit::valueChanged, this,
            &Properties::rubberBendChangedSignal);
    connect(dynamicsGroup, &QGroupBox::toggled, this, [this](bool enabled) {
        emit dynamicsChangedSignal(enabled);
        // QGroupBox disables its children when unticked, before it emits toggled. This line turns
        // the button back on, so it stays usable after dynamics is switched off.
        livePreviewButton->setEnabled(true);
    });
    connect(weightSlider, &SliderEdit::valueChanged, this,
            &Properties::dynamicsWeightChangedSignal);
    connect(tensionSlider, &SliderEdit::valueChanged, this,
            &Properties::dynamicsTensionChangedSignal);
    connect(dampingSlider, &SliderEdit::valueChanged, this,
            &Properties::dynamicsDampingChangedSignal);
    connect(livePreviewButton, &QPushButton::toggled, this, &Properties::liveDynamicsRequested);
    connect(flipVCheck, &QCheckBox::toggled, this, &Properties::flippedVChangedSignal);
    connect(flipHCheck, &QCheckBox::toggled, this, &Properties::flippedHChangedSignal);
    connect(adjustHandlesButton, &QPushButton::released, this,
            &Properties::openAdjustHandlesDialog);
}
