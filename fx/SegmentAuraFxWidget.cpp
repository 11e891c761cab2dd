/*
 * Builds the rows of the Energy card and ties each to fields of a FigureFx through m_fields,
 * mostly as a pair of functions: one loads the effect into the control, the other writes the
 * control back. The style choice decides which rows show. A shot's end has two states, held in
 * m_targetSet: unpinned, where the X and Y boxes only display the computed end, and pinned, where
 * they hold the user's position. The segment list and the computed end both depend on the
 * currently selected figure, which is looked up again at each use.
 */
#include "fx/SegmentAuraFxWidget.h"

#include "color/ColorPickerPopup.h"
#include "core/CanvasView.h"
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "fx/AuraChain.h"
#include "fx/FxService.h"
#include "particles/ParticleSprites.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// These numbers are what auraMode stores and what the combo carries as item data. The combo lists
// ChargeAndLightning (3) before Shoot (2), so its index is not the style; read currentData
// instead.
enum Style { Charge = 0, Lightning = 1, Shoot = 2, ChargeAndLightning = 3 };

// The figure the card edits: the selected one in the current layer's key at
// the first selected frame (the playhead without one); null when none.
const Figure* editedFigure() {
    Hub* hub = Hub::instance();
    // A negative id means no figure is selected. The layer check has to come before the indexing
    // of hub->layers below.
    const int figureId = hub->effects().firstSelectedFigureId();
    if (!hub->isValidLayer(hub->currentLayer) || figureId < 0)
        return nullptr;
    const std::vector<int>& frames = hub->selection().selectedFrames;
    const int frame = frames.empty() ? hub->playback().playhead : frames.front();
    const Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
    // The lookup wants a key exactly at this frame. A frame that merely lies between two keys
    // gives null, and callers must cope with that.
    const auto key = layer.frames.find(frame);
    return key == layer.frames.end() ? nullptr : key->second.findFigure(figureId);
}

QLabel* axisLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

SegmentAuraFxWidget::SegmentAuraFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Energy, tr("Energy"), parent) {
    // The combo helper wires the control to changed() by itself; that link is replaced near the
    // end of this constructor.
    m_styleCombo = m_fields.combo(0, tr("Style"),
                                  {{tr("Charge"), Charge},
                                   {tr("Lightning"), Lightning},
                                   {tr("Charge + Lightning"), ChargeAndLightning},
                                   {tr("Shoot"), Shoot}},
                                  &FigureFx::auraMode, "auraMode");
    m_styleCombo->setToolTip(tr("Charge crawls the segment. Lightning runs along it. Charge + "
                                "Lightning runs both. Shoot sends a bolt out from a point on it."));

    auto* segmentBox = new QWidget(this);
    auto* segmentLayout = new QHBoxLayout(segmentBox);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(6);
    m_segmentCombo = new QComboBox(segmentBox);
    m_segmentCombo->setToolTip(
        tr("Every segment, or one segment. Pick clicks the segment on the figure."));
    segmentLayout->addWidget(m_segmentCombo, 1);
    m_pickButton = new QPushButton(tr("Pick"), segmentBox);
    m_pickButton->setToolTip(tr("Click a segment on the figure."));
    segmentLayout->addWidget(m_pickButton, 0);
    connect(m_pickButton, &QPushButton::clicked, this, &SegmentAuraFxWidget::startSegmentPick);
    m_fields.row(1, tr("Segment"), segmentBox, "auraSegmentId");
    // Loading rebuilds the list as well as selecting, because the figure may have changed since
    // the last load. Storing reads the item data, so "All segments" writes -1, as does an empty
    // list.
    m_fields.bind([this](const FigureFx& fx) { refillSegmentList(fx.auraSegmentId); },
                  [this](FigureFx& fx) {
                      fx.auraSegmentId =
                          m_segmentCombo->count() ? m_segmentCombo->currentData().toInt() : -1;
                  });
    // Gives the combo its "All segments" entry before any effect has been loaded.
    refillSegmentList(-1);

    addPaintRow(2, tr("Charge Color"), QColor(140, 220, 255), &FigureFx::auraColor,
                &FigureFx::auraGradient, "auraColor");
    // lastRow moves on with the next row added, so it must be taken right after the call that made
    // the row.
    m_chargeColorRow = m_fields.lastRow;
    addPaintRow(3, tr("Lightning Color"), QColor(255, 244, 210), &FigureFx::auraLightningColor,
                &FigureFx::auraLightningGradient, "auraLightningColor");
    m_lightningColorRow = m_fields.lastRow;
    m_fields.slider(4, tr("Color Var"), {0, 1, 0.01, 0}, &FigureFx::auraColorVariance,
                    "auraColorVariance");

    auto* sprites = new QComboBox(this);
    sprites->setToolTip(tr("The particle that crawls the segment when charge is on."));
    // Items are added in sprite order, so the combo index is itself the stored auraChargeSprite
    // number and needs no item data.
    for (int i = 0; i < FigureFx::ChargeSpriteCount; ++i)
        sprites->addItem(
            QIcon(particleSpriteThumbnail(FigureFx::chargeSpriteId(i), 18, QColor(235, 235, 240))),
            FigureFx::chargeSpriteName(i));
    connect(sprites, &QComboBox::currentIndexChanged, this, &FxCard::changed);
    m_fields.bind(
        [sprites](const FigureFx& fx) {
            // A stored number outside the list shows the first sprite, and the next store then
            // writes 0 in its place.
            sprites->setCurrentIndex(fx.auraChargeSprite >= 0 &&
                                             fx.auraChargeSprite < sprites->count()
                                         ? fx.auraChargeSprite
                                         : 0);
        },
        [sprites](FigureFx& fx) { fx.auraChargeSprite = std::max(0, sprites->currentIndex()); });
    m_spriteRow = m_fields.row(5, tr("Particle"), sprites, "auraChargeSprite");

    m_fields.slider(6, tr("Intensity"), {0.2, 2.5, 0.01, 1}, &FigureFx::auraIntensity,
                    "auraIntensity");
    m_fields.slider(7, tr("Energy"), {0.3, 2.5, 0.01, 1}, &FigureFx::auraEnergy, "auraEnergy");
    m_fields.slider(8, tr("Spread"), {0, 3, 0.01, 1}, &FigureFx::auraSpread, "auraSpread")
        ->setToolTip(tr("How far charge drifts, and how jagged lightning and shots are."));
    // The row labelled Speed edits auraLength; the field's name does not tell what the control
    // means here.
    m_fields.slider(9, tr("Speed"), {0, 4000, 1, 90}, &FigureFx::auraLength, "auraLength")
        ->setToolTip(tr("How fast charge crawls along the segment. 90 is the normal speed."));
    m_speedRow = m_fields.lastRow;
    m_fields.slider(10, tr("Origin"), {0, 1, 0.01, 1}, &FigureFx::auraOrigin, "auraOrigin")
        ->setToolTip(tr("Where a shot leaves the segment. 0 is the root, 1 is the tip."));
    m_originRow = m_fields.lastRow;

    auto* targetBox = new QWidget(this);
    auto* targetLayout = new QHBoxLayout(targetBox);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    targetLayout->setSpacing(8);
    // The lambdas below copy this pointer, not the array. It points into the card's own member, so
    // it stays good as long as the card lives.
    SliderEdit** targets = m_targetEdits;
    const QString axes[2] = {tr("X"), tr("Y")};
    const QString names[2] = {tr("Target X"), tr("Target Y")};
    for (int axis = 0; axis < 2; ++axis) {
        // makeSlider is given no field, so the two boxes are loaded and stored together by the
        // bind below.
        SliderEdit* edit = m_fields.makeSlider({-4000, 4000, 0.1, 0});
        edit->setParent(targetBox);
        edit->setAccessibleName(names[axis]);
        edit->setToolTip(tr("Scene position where the shot ends. It stays put when the figure "
                            "moves. The key tweens X and Y together."));
        // Editing either value pins the shot end.
        connect(edit, &SliderEdit::valueChanged, this, [this] { m_targetSet = true; });
        targetLayout->addWidget(axisLabel(axes[axis], targetBox), 0);
        targetLayout->addWidget(edit, 1);
        targets[axis] = edit;
    }
    m_fields.bind(
        [this, targets](const FigureFx& fx) {
            // An unpinned shot shows where it ends now.
            QPointF shown = fx.auraTarget;
            // Without a figure the stored auraTarget is shown instead.
            const Figure* figure = editedFigure();
            if (!fx.auraTargetSet && figure)
                auraShootHandlePoint(*figure, fx, shown);
            targets[0]->setValue(shown.x());
            targets[1]->setValue(shown.y());
            // Has to come after both setValue calls: their valueChanged handler sets m_targetSet
            // to true, which would turn a merely displayed end into a pinned one.
            m_targetSet = fx.auraTargetSet;
        },
        [this, targets](FigureFx& fx) {
            fx.auraTarget = QPointF(targets[0]->editValue(), targets[1]->editValue());
            fx.auraTargetSet = m_targetSet;
        });
    m_targetRow = m_fields.row(11, tr("Target"), targetBox, "auraTarget");
    m_fields
        .slider(12, tr("Branches"), {0, 8, 1, 2, true}, &FigureFx::auraBranches, "auraBranches")
        ->setToolTip(tr("Side bolts on lightning and shots."));
    m_branchesRow = m_fields.lastRow;

    // The angle has no control: it passes through.
    auto angle = std::make_shared<double>(0.0);
    // Both functions share the one double. Without this pair, an angle that was loaded would be
    // missing from the effect the card gives back.
    m_fields.bind([angle](const FigureFx& fx) { *angle = fx.auraAngle; },
                  [angle](FigureFx& fx) { fx.auraAngle = *angle; });
    // A load-only binding: the style handler below returns early while signals are blocked, so
    // loading has to refresh the visible rows itself.
    m_fields.bind([this](const FigureFx&) { updateStyleRows(); }, [](FigureFx&) {});
    // Pinning comes first: the change announced carries the pinned end.
    disconnect(m_styleCombo, &QComboBox::currentIndexChanged, this, &FxCard::changed);
    // Qt runs slots in the order they were connected, so with the helper's link left in place
    // changed() would go out before the target is pinned.
    connect(m_styleCombo, &QComboBox::currentIndexChanged, this, [this] {
        // A load sets the target itself.
        if (signalsBlocked())
            return;
        pinShootTarget();
        updateStyleRows();
        emit changed();
    });
    // Connected only after the first refill; later refills block the combo's signals, so just a
    // real choice reaches changed().
    connect(m_segmentCombo, &QComboBox::currentIndexChanged, this, &FxCard::changed);
    // The first call is possible only here, once all the row pointers it uses are set.
    updateStyleRows();
}

QPushButton* SegmentAuraFxWidget::addPaintRow(int row, const QString& label, const QColor& initial,
                                              QColor FigureFx::*colour,
                                              GradientData FigureFx::*gradient,
                                              const char* propertyId) {
    auto* button = new QPushButton(this);
    // One gradient shared by the button, the popup and the binding. It is the row's current value;
    // the swatch icon is only a picture of it and must be redrawn whenever it changes.
    auto paint = std::make_shared<GradientData>(GradientData::fromColor(initial));
    initSwatchButton(button, *paint);
    auto* popup = new ColorPickerPopup(this);
    connect(button, &QPushButton::clicked, this, [button, popup, paint] {
        // The popup is filled from the shared paint on each opening, so it shows the latest loaded
        // value and not the one it last closed with.
        popup->setModeOptions({true, true, false, true, 0});
        popup->setGradient(*paint);
        popup->setSelectedStopIndex(0);
        popup->showAt(button->mapToGlobal(QPoint(0, button->height() + 4)));
    });
    connect(popup, &ColorPickerPopup::gradientChanged, this,
            [this, button, paint](const GradientData& taken) {
                *paint = taken;
                paint->normalize();
                button->setIcon(makePaintSwatchIcon(*paint));
                emit changed();
            });
    m_fields.bind(
        [button, paint, colour, gradient](const FigureFx& fx) {
            *paint = fx.*gradient;
            // An effect that has only the plain colour carries a gradient without stops, so the
            // colour is turned into a gradient here.
            if (paint->stops.empty())
                *paint = GradientData::fromColor(fx.*colour);
            paint->normalize();
            button->setIcon(makePaintSwatchIcon(*paint));
        },
        [paint, colour, gradient](FigureFx& fx) {
            // Both fields are written together, so the plain colour always matches the gradient's
            // first colour.
            fx.*gradient = *paint;
            fx.*colour = paint->firstColor();
        });
    m_fields.row(row, label, button, propertyId);
    return button;
}

void SegmentAuraFxWidget::updateStyleRows() {
    const int style = m_styleCombo->currentData().toInt();
    // Shoot counts as a bolt style but not a charge style: it shows the lightning colour and
    // branches plus origin and target, and hides the charge colour, particle and speed. The
    // pointers are used unchecked, so the rows must exist before this runs.
    const bool charge = style == Charge || style == ChargeAndLightning;
    const bool bolts = style != Charge;
    for (QWidget* row : {m_chargeColorRow, m_spriteRow, m_speedRow})
        row->setVisible(charge);
    for (QWidget* row : {m_lightningColorRow, m_branchesRow})
        row->setVisible(bolts);
    for (QWidget* row : {m_originRow, m_targetRow})
        row->setVisible(style == Shoot);
}

void SegmentAuraFxWidget::refillSegmentList(int segmentId) {
    // Clearing and refilling moves the current index; unblocked, that would announce a change the
    // user did not make.
    const QSignalBlocker blocker(m_segmentCombo);
    m_segmentCombo->clear();
    m_segmentCombo->addItem(tr("All segments"), -1);
    if (const Figure* figure = editedFigure()) {
        // Placeholder and static segments are not offered as choices.
        for (const Segment& segment : figure->segments)
            if (!segment.polyfillPlaceholder && !segment.isStatic)
                m_segmentCombo->addItem(tr("Segment %1").arg(segment.id), segment.id);
    }
    // Keeps a stored id that the figure lacks or the filter above left out. With id 7 absent,
    // "Segment 7" is appended and selected, so a load followed by a store still gives 7.
    if (segmentId >= 0 && m_segmentCombo->findData(segmentId) < 0)
        m_segmentCombo->addItem(tr("Segment %1").arg(segmentId), segmentId);
    // Item 0 is "All segments", the fallback for a negative id that matches no item.
    m_segmentCombo->setCurrentIndex(std::max(0, m_segmentCombo->findData(segmentId)));
}

void SegmentAuraFxWidget::pinShootTarget() {
    // An end that is already pinned is kept, so switching away from Shoot and back does not move
    // it.
    if (m_targetSet || m_styleCombo->currentData().toInt() != Shoot)
        return;
    const Figure* figure = editedFigure();
    QPointF end;
    // toFigureFx reads the controls as they are now, so the end is computed with the newly chosen
    // style.
    if (!figure || !auraShootHandlePoint(*figure, toFigureFx(), end))
        return;
    // Set before the boxes change, so anything reacting to their signals already sees a pinned
    // end.
    m_targetSet = true;
    m_targetEdits[0]->setValue(end.x());
    m_targetEdits[1]->setValue(end.y());
}

void SegmentAuraFxWidget::startSegmentPick() {
    CanvasView* canvas = CanvasView::current();
    if (!canvas)
        return;
    // The effect is made the selected one first, and the pick then gets the same stack index.
    Hub::instance()->effects().setSelectedFigureFx(stackIndex());
    // The callback puts the button's label back; until it runs the button reads "Picking…".
    canvas->beginAuraPick(stackIndex(), m_pickButton,
                          [button = m_pickButton] { button->setText(tr("Pick")); });
    m_pickButton->setText(tr("Picking…"));
}
