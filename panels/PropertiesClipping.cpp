/*
 * Builds the clip controls and the morphs group, turns their changes into signals, and runs the
 * canvas pick that chooses a clip target. State comes in through updateClipToParent, which fills
 * the target list with signals blocked, and goes out through the handlers set up in
 * connectClippingControls. The current segment's id, stored on each update, ties the two to the
 * pick: it tells the canvas which segment is being clipped and rejects that segment as its own
 * target. The build method has to run before the connect and update methods, which use its widgets
 * unchecked.
 */
#include "panels/Properties.h"

#include "canvas/Viewer.h"
#include "canvas/handles/EffectHandles.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/HeaderGroupBox.h"
#include "widgets/PanelIcons.h"
#include "widgets/QuietSetters.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/XYPadWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

void Properties::buildClippingControls() {
    // Each widget gets a parent inside this page, so Qt deletes them with it and the members are
    // plain, non-owning pointers.
    QWidget* content = m_pageContents[PropertiesPage];
    clippingGroup = new QGroupBox(tr("Clipping"), content);
    QVBoxLayout* column = makeGroupColumn(clippingGroup);
    clipToSegmentCheck = new QCheckBox(tr("Clip to Segment"), clippingGroup);
    clipToSegmentCheck->setToolTip(
        tr("Clip this segment to a another. Ancestor uses the nearest Clip Region. A chosen "
           "segment uses that shape, including a sibling."));
    clipTargetRow = new QWidget(clippingGroup);
    auto* targetRow = new QHBoxLayout(clipTargetRow);
    targetRow->setContentsMargins(0, 0, 0, 0);
    targetRow->setSpacing(4);
    clipTargetCombo = new QComboBox(clipTargetRow);
    clipTargetCombo->setToolTip(tr("Ancestor follows the nearest Clip Region up the chain. Choose "
                                   "a segment to clip to that shape instead."));
    clipPickButton = new QPushButton(tr("Pick"), clipTargetRow);
    clipPickButton->setToolTip(tr("Click a segment on the figure."));
    targetRow->addWidget(new QLabel(tr("Target:"), clipTargetRow));
    targetRow->addWidget(clipTargetCombo, 1);
    targetRow->addWidget(clipPickButton);
    // This row depends on clipToSegmentCheck, which starts unchecked, so it starts hidden. The
    // rows under clipRegionCheck follow the same rule, and the toggled handlers keep box and rows
    // in step afterwards.
    clipTargetRow->hide();
    drawOverCheck = new QCheckBox(tr("Draw Over"), clippingGroup);
    drawOverCheck->setToolTip(tr("Paint over this clip's clipped children"));
    ignoreFillOnlyCheck = new QCheckBox(tr("Ignore Fill Only"), clippingGroup);
    ignoreFillOnlyCheck->setToolTip(tr("Draw over this clip region's outline. Fill only keeps that "
                                       "outline on top of other clipped segments."));
    ignoreFillOnlyCheck->hide();
    clipRegionCheck = new QCheckBox(tr("Clip Region"), clippingGroup);
    clipRegionCheck->setToolTip(tr("Use this segment's geometry to clip descendants that have "
                                   "'Clip to Parent' enabled"));
    maskOnlyCheck = new QCheckBox(tr("Mask only"), clippingGroup);
    maskOnlyCheck->setToolTip(tr("Keep this Clip Region as a window and don't draw it"));
    maskOnlyCheck->hide();
    clipMaskRow = new QWidget(clippingGroup);
    auto* maskRow = new QHBoxLayout(clipMaskRow);
    maskRow->setContentsMargins(0, 0, 0, 0);
    maskRow->setSpacing(4);
    clipMaskToggle = new SegmentedToggle(clipMaskRow);
    clipMaskToggle->setSegmentCount(2);
    clipMaskToggle->setEqualSegmentWidths(true);
    clipMaskToggle->setSegmentText(0, tr("Full"));
    clipMaskToggle->setSegmentText(1, tr("Fill only"));
    clipMaskToggle->setToolTip(
        tr("Full: clip to fill and outline (children may cover the outline).\nFill only: clip to "
           "the fill interior and keep the outline on top of clipped children."));
    clipMaskToggle->setAccessibleName(tr("Clip mask mode"));
    maskRow->addWidget(new QLabel(tr("Clip Mask:"), clipMaskRow));
    maskRow->addWidget(clipMaskToggle, 1);
    clipMaskRow->hide();
    // The element type is spelled out because the list mixes check boxes, plain widgets and a
    // toggle, from which a bare braced list could not deduce one type. The list order is the order
    // on screen.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             clipToSegmentCheck, clipTargetRow, drawOverCheck, ignoreFillOnlyCheck, clipRegionCheck,
             maskOnlyCheck, clipMaskRow})
        column->addWidget(widget);
    clippingGroup->hide();

    // The morph rows join the look pad with the clip controls.
    morphsGroup = new HeaderGroupBox(tr("Morphs"), content);
    QVBoxLayout* morphs = makeGroupColumn(morphsGroup);
    lookPad = new XYPadWidget(morphsGroup);
    lookPad->setCircular(true);
    lookPad->setXRange(-120, 120);
    lookPad->setYRange(-120, 120);
    lookPad->setToolTip(tr("Point the pupil. The pad matches the eye. Up looks up."));
    lookPad->hide();
    // Index 0 keeps the pad above whatever else the column holds.
    morphs->insertWidget(0, lookPad);
    morphsMoreButton = new QToolButton(morphsGroup);
    morphsMoreButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    morphsMoreButton->setToolTip(tr("Open the Morphs panel to reach the rest"));
    morphsMoreButton->hide();
    morphs->addWidget(morphsMoreButton);
    morphsHeaderButton = new QToolButton(morphsGroup);
    morphsHeaderButton->setIcon(makeFloatDockIcon(false));
    morphsHeaderButton->setIconSize(QSize(12, 12));
    morphsHeaderButton->setFixedSize(18, 18);
    morphsHeaderButton->setAutoRaise(true);
    morphsHeaderButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without focus, a click on this button leaves the keyboard focus where it was.
    morphsHeaderButton->setFocusPolicy(Qt::NoFocus);
    morphsHeaderButton->setCursor(Qt::PointingHandCursor);
    morphsHeaderButton->setToolTip(tr("Open the Morphs panel"));
    morphsGroup->setHeaderWidget(morphsHeaderButton);
    morphsGroup->hide();
}

void Properties::connectClippingControls() {
    // Besides showing the dependent rows, switching the clip off cancels a pick still waiting on
    // the canvas, which would otherwise answer for a clip that is no longer on. The viewer may be
    // null, so it is tested first.
    connect(clipToSegmentCheck, &QCheckBox::toggled, this, [this](bool clip) {
        clipTargetRow->setVisible(clip);
        ignoreFillOnlyCheck->setVisible(clip);
        if (!clip && Hub::instance()->viewer)
            EffectHandles::of(*Hub::instance()->viewer).cancelClipWindowPick();
        emit clipToParentChangedSignal(clip);
    });
    connect(clipPickButton, &QPushButton::clicked, this, &Properties::clipWindowPickClicked);
    // The item data holds the segment id, with -1 for Ancestor, so the signal carries an id and
    // not a list position.
    connect(clipTargetCombo, &QComboBox::currentIndexChanged, this,
            [this] { emit clipTargetChangedSignal(clipTargetCombo->currentData().toInt()); });
    connect(drawOverCheck, &QCheckBox::toggled, this, &Properties::drawOverChangedSignal);
    connect(ignoreFillOnlyCheck, &QCheckBox::toggled, this,
            &Properties::ignoreFillOnlyChangedSignal);
    connect(clipRegionCheck, &QCheckBox::toggled, this, [this](bool clips) {
        clipMaskRow->setVisible(clips);
        maskOnlyCheck->setVisible(clips);
        emit clipsChildrenChangedSignal(clips);
    });
    connect(maskOnlyCheck, &QCheckBox::toggled, this, &Properties::clipMaskOnlyChangedSignal);
    // Index 1 is sent as 1 and everything else as 0, so an index outside the two segments falls
    // back to Full.
    connect(clipMaskToggle, &SegmentedToggle::currentIndexChanged, this,
            [this](int index) { emit clipMaskModeChangedSignal(index == 1 ? 1 : 0); });
    // The pad's y grows upwards; the look offset's grows down the scene.
    connect(lookPad, &XYPadWidget::valueChanged, this, [this](double x, double y, bool dragging) {
        emit lookOffsetChangedSignal(x, -y, dragging);
    });
    const auto openMorphsPanel = [] {
        QAction* toggle = Commands::instance()->find(QStringLiteral("morphs_panel_toggle"));
        // The action is a toggle, so it is triggered just when unchecked. A click while the panel
        // is already open therefore does not close it.
        if (toggle && !toggle->isChecked())
            toggle->trigger();
    };
    connect(morphsHeaderButton, &QToolButton::clicked, this, openMorphsPanel);
    connect(morphsMoreButton, &QToolButton::clicked, this, openMorphsPanel);
}

// ---- The clip target list and the pick on the canvas ----------------------------------------

void Properties::updateClipToParent(bool clip, int targetId, const Figure* figure, int segmentId) {
    // Shows a segment's clip state. The rows are shown or hidden here directly, so they do not
    // depend on the toggled handler, which would also emit an edit.
    setCheckedQuietly(clipToSegmentCheck, clip);
    clipTargetRow->setVisible(clip);
    ignoreFillOnlyCheck->setVisible(clip);
    m_currentSegmentId = segmentId;
    // Clearing and refilling the combo changes its current index. Unblocked, clear() would reach
    // the handler with no item data, which toInt() turns into 0, a false edit to segment 0.
    const bool wasBlocked = clipTargetCombo->blockSignals(true);
    clipTargetCombo->clear();
    clipTargetCombo->addItem(tr("Ancestor"), -1);
    if (figure) {
        for (const Segment& segment : figure->segments) {
            // Placeholders are no targets, and a segment cannot clip to itself.
            if (segment.polyfillPlaceholder || segment.id == segmentId)
                continue;
            clipTargetCombo->addItem(tr("Segment %1").arg(segment.id), segment.id);
        }
    }
    // A target outside the figure's list (another figure's, or deleted) still shows.
    if (targetId >= 0 && clipTargetCombo->findData(targetId) < 0)
        clipTargetCombo->addItem(tr("Segment %1").arg(targetId), targetId);
    // A missing id gives -1 from findData, which max turns into row 0, Ancestor. With segments 3,
    // 5 and 8, segment 5 current and target 8, the rows are Ancestor, 3, 8 and the index becomes
    // 2.
    clipTargetCombo->setCurrentIndex(std::max(clipTargetCombo->findData(targetId), 0));
    // Restores the earlier state instead of plain false, so a caller that had already blocked the
    // combo stays in control.
    clipTargetCombo->blockSignals(wasBlocked);
}

// Starts a pick on the canvas. Both connections are made before the pick begins, so an answer sent
// during the start is not lost. Each is single-shot, and the stored handles let the next click
// drop one that has not fired.
void Properties::clipWindowPickClicked() {
    Viewer* viewer = Hub::instance()->viewer;
    if (!viewer)
        return;
    // A second click before the canvas answers keeps one pair of
    // connections: one pick, one edit.
    disconnect(m_clipPickFinished);
    disconnect(m_clipPicked);
    m_clipPickFinished = connect(viewer, &Viewer::clipWindowPickFinished, this,
                                 &Properties::onClipWindowPickFinished, Qt::SingleShotConnection);
    m_clipPicked = connect(viewer, &Viewer::clipWindowPicked, this, &Properties::onClipWindowPicked,
                           Qt::SingleShotConnection);
    EffectHandles::of(*viewer).beginClipWindowPick(m_currentSegmentId);
    if (clipPickButton)
        clipPickButton->setText(tr("Picking…"));
}

void Properties::onClipWindowPickFinished() {
    if (clipPickButton)
        clipPickButton->setText(tr("Pick"));
}

void Properties::onClipWindowPicked(int segmentId) {
    // Negative ids and the current segment itself are refused, leaving the target as it was.
    if (!clipTargetCombo || segmentId < 0 || segmentId == m_currentSegmentId)
        return;
    // The picked segment may be absent from the list, for example one in another figure, so it
    // gets a row before it is selected.
    if (clipTargetCombo->findData(segmentId) < 0)
        clipTargetCombo->addItem(tr("Segment %1").arg(segmentId), segmentId);
    const int index = clipTargetCombo->findData(segmentId);
    // Selecting the row that is already current emits nothing in Qt, so the signal is sent by
    // hand. Otherwise the index change sends it through the combo's handler.
    if (index == clipTargetCombo->currentIndex())
        emit clipTargetChangedSignal(segmentId);
    else
        clipTargetCombo->setCurrentIndex(index);
}
