/*
 * Builds the motion panel's mapping rows and refills them from the selected binding.
 * buildBindingRows makes the lasting widgets and connects them; their handlers write to the
 * binding editor, and the refresh and rebuild methods read the binding back and bring the widgets
 * into line with it. Expression rows and segment choices are thrown away and made anew, while face
 * and body rows stay and change in place. Handlers that store an edited value check m_updating
 * first, so that a refresh is not taken for a user's edit. A mapping whose label comes back empty
 * is shown as unmapped.
 */
#include "motion/MotionPanel.h"

#include "motion/ControllerInputCombo.h"
#include "motion/MotionPanelWidgets.h"
#include "motion/MotionService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace motionpanel;

namespace {

// Key pairs, single keys and buttons ease a morph at a speed; sticks and
// triggers follow the control.
bool easesAtSpeed(int input) {
    // Codes from -15 to -10, from 9 to 18, and from 32 upward ease; the rest follow the control.
    // So -12, 9 and 65 give true, while 0, -9 and 19 give false. The speed sliders of turn, nod
    // and the expressions are shown or hidden by this test.
    return (input >= -15 && input <= -10) || input >= 32 || (input >= 9 && input <= 18);
}

QString keyText(int key) {
    // Callers pass codes of 32 or more, which are read as Qt key codes: 65 gives "A".
    return QKeySequence(key).toString();
}

// The label of the driven figure's segment, empty when it has none.
QString choiceLabel(const std::vector<std::pair<int, QString>>& choices, int segment) {
    // The first match wins. A negative segment and one that is no longer among the choices both
    // give the empty string, so callers treat the two alike as unmapped.
    for (const auto& [id, label] : choices)
        if (id == segment && segment >= 0)
            return label;
    return QString();
}

// Rows are rebuilt from their own buttons' signals: a row leaves the panel
// at once and is deleted once the signal has returned.
void discardRow(QWidget* row) {
    // Layout items that hold a stretch or a nested layout have no widget, so the rebuild loops can
    // pass null here.
    if (!row)
        return;
    row->hide();
    // Without a parent the row would count as a window of its own, which is why it is hidden
    // first. No parent deletes it any more either, so deleteLater() has to follow.
    row->setParent(nullptr);
    row->deleteLater();
}

// The row's input choice; hidden until the row is mapped.
QComboBox* makeInputCombo(QWidget* row, int kind, const QString& tooltip) {
    auto* combo = new QComboBox(row);
    fillControllerInputCombo(combo, kind);
    combo->setToolTip(tooltip);
    combo->setFixedWidth(96);
    combo->hide();
    return combo;
}

} // namespace

// Makes the chip, the optional input combo and the clear button of one mapping, in the unmapped
// state: chip marked empty, the other two hidden. The result is a plain set of pointers that can
// be copied freely, since the widgets belong to their Qt parents. Nothing is connected here;
// buildBindingRows does that.
MotionPanel::PickerRow MotionPanel::makePickerRow(QWidget* parent, const QString& tooltip,
                                                  int inputKind, const QString& inputTooltip) {
    PickerRow row;
    row.row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    row.chip = new QToolButton(row.row);
    row.chip->setObjectName(QStringLiteral("MotionChip"));
    row.chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row.chip->setCheckable(true);
    row.chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row.chip->setFixedHeight(24);
    row.chip->setProperty("empty", true);
    row.chip->setToolTip(tooltip);
    layout->addWidget(row.chip, 1);
    // A negative kind makes a row without an input combo, as the mouth row does. Code that goes
    // through row.input must therefore keep to rows built with a kind of 0 or more.
    if (inputKind >= 0) {
        row.input = makeInputCombo(row.row, inputKind, inputTooltip);
        layout->addWidget(row.input);
    }
    row.clear = new QToolButton(row.row);
    row.clear->setObjectName(QStringLiteral("MotionClear"));
    row.clear->setText(QStringLiteral("×"));
    row.clear->setToolTip(tr("Remove this mapping"));
    row.clear->setFixedSize(18, 24);
    row.clear->setAutoRaise(true);
    row.clear->hide();
    layout->addWidget(row.clear);
    return row;
}

// Puts a picker, its morph list and, on request, a speed slider on one line. row.picker must be
// built already, because it is moved from its first parent into the line. The widths are shared 2
// to 3 to 2 by the stretch factors.
QWidget* MotionPanel::makeMorphLine(QWidget* parent, MorphRow& row, bool withSpeed) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    row.picker.row->setParent(line);
    layout->addWidget(row.picker.row, 2);
    row.morph = new QComboBox(line);
    row.morph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(row.morph, 3);
    if (withSpeed) {
        // makeSpeedRow hands the slider back through row.speed. Without withSpeed both row.speed
        // and row.speedRow are left untouched, so the blink row has neither to refresh.
        row.speedRow = makeSpeedRow(line, row.speed);
        row.speedRow->hide();
        layout->addWidget(row.speedRow, 2);
    }
    return line;
}

// Makes the widgets from top to bottom in the order they appear and connects them. Parts of the
// panel that depend on a mapping start hidden; the refresh methods decide later what to show.
void MotionPanel::buildBindingRows(QVBoxLayout* rows) {
    QWidget* host = rows->parentWidget();
    const QString limbInput =
        tr("Off leaves this mapped and still. Camera uses the webcam. A stick "
           "points this segment all the way around.");
    // Part 0 is placed under Face further down, and parts 1 to 14 go into the body grid. Handlers
    // capture the part number, which is also the index into m_parts and the number the editor is
    // given.
    for (int part = 0; part < 15; ++part) {
        m_parts[std::size_t(part)] =
            makePickerRow(host, m_partTooltips[std::size_t(part)], 1, limbInput);
        const PickerRow& row = m_parts[std::size_t(part)];
        connect(row.chip, &QToolButton::clicked, this,
                [part] { motion().bindingEditor().toggleMotionPartPick(part); });
        connect(row.clear, &QToolButton::clicked, this,
                [part] { motion().bindingEditor().clearMotionPartBinding(part); });
        // The row is captured by value, which copies its pointers and not the widgets. A change
        // that arrives while m_updating is set is dropped.
        connect(row.input, &QComboBox::currentIndexChanged, this, [this, part, row] {
            if (!m_updating)
                motion().bindingEditor().setMotionPartPad(part, row.input->currentData().toInt());
        });
    }

    rows->addWidget(makeSectionLabel(host, tr("Face")));
    rows->addWidget(m_parts[0].row);

    const QString eyeInput =
        tr("WASD or the arrow keys look while held and return to center when released.");
    m_leftEye = makePickerRow(host, tr("Left eye. The pupil follows where you look."), 0, eyeInput);
    m_rightEye =
        makePickerRow(host, tr("Right eye. The pupil follows where you look."), 0, eyeInput);
    auto* eyes = new QHBoxLayout;
    eyes->setSpacing(4);
    eyes->addWidget(m_leftEye.row);
    eyes->addWidget(m_rightEye.row);
    rows->addLayout(eyes);

    m_blink.picker =
        makePickerRow(host, tr("Blink. A closed eye drives this morph toward its high end."), 5,
                      tr("Choose Key, then press the key. Hold it to blink. Escape cancels."));
    m_turn.picker = makePickerRow(
        host, tr("Turn. A turn to screen right drives this morph toward its high end."), 4,
        tr("A/D or the left and right arrows turn either way. A button turns toward screen right. "
           "Releasing returns to rest."));
    m_nod.picker = makePickerRow(
        host, tr("Nod. A nod down drives this morph toward its high end."), 3,
        tr("W/S or the up and down arrows nod either way. A button nods down. Releasing returns "
           "to rest."));
    rows->addWidget(makeMorphLine(host, m_blink, false));
    // The skew line sits directly below the blink line and shows only while blink has a segment
    // with a label; refreshFaceRows sees to that.
    m_skewLine = new QWidget(host);
    auto* skew = new QHBoxLayout(m_skewLine);
    skew->setContentsMargins(0, 0, 0, 0);
    skew->setSpacing(4);
    skew->addWidget(makeMotionLabel(m_skewLine, tr("Skew"), "MotionStatus"));
    m_skew = new QSlider(Qt::Horizontal, m_skewLine);
    // Range and start value are set before the signal is connected, so building the slider does
    // not store a skew of 0 in the binding.
    m_skew->setRange(-100, 100);
    m_skew->setValue(0);
    m_skew->setToolTip(
        tr("Center leaves a blink as the camera reads it. Toward open, a normal face sits on the "
           "drawing and wide eyes can reach the negative end. A full blink still closes."));
    connect(m_skew, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating)
            motion().bindingEditor().setMotionBlinkSkew(value);
    });
    skew->addWidget(m_skew, 1);
    skew->addWidget(makeMotionLabel(m_skewLine, tr("Open"), "MotionStatus"));
    m_skewLine->hide();
    rows->addWidget(m_skewLine);
    rows->addWidget(makeMorphLine(host, m_turn, true));
    rows->addWidget(makeMorphLine(host, m_nod, true));
    connect(m_turn.speed, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating)
            motion().bindingEditor().setMotionTurnSpeed(value);
    });
    connect(m_nod.speed, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updating)
            motion().bindingEditor().setMotionNodSpeed(value);
    });

    // The position in this array plus one is the face part number the editor uses: 1 left eye, 2
    // right eye, 3 blink, 4 turn, 5 nod. refreshFaceRows repeats the same numbers, and 6 is the
    // mouth, which is connected separately below. The pointers lead to members of the panel, so
    // the handlers can keep them.
    const std::array<PickerRow*, 5> faceRows{&m_leftEye, &m_rightEye, &m_blink.picker,
                                             &m_turn.picker, &m_nod.picker};
    for (int facePart = 1; facePart <= 5; ++facePart) {
        const PickerRow* row = faceRows[std::size_t(facePart - 1)];
        connect(row->chip, &QToolButton::clicked, this,
                [facePart] { motion().bindingEditor().toggleFacePickMode(facePart); });
        connect(row->clear, &QToolButton::clicked, this,
                [facePart] { motion().bindingEditor().clearFaceBinding(facePart); });
        connect(row->input, &QComboBox::currentIndexChanged, this, [this, facePart, row] {
            const int input = row->input->currentData().toInt();
            if (m_updating)
                return;
            // For blink, -20 is a request and not an input: it starts waiting for a key press and
            // leaves the stored input as it is. The -1 says that no expression is meant.
            if (facePart == 3 && input == -20) {
                armKeyCapture(true, -1);
                return;
            }
            motion().bindingEditor().setMotionFacePad(facePart, input);
            // Runs after the new input is stored, because the speed rows are worked out from the
            // binding. Changing turn from a stick to a key makes its slider appear here.
            if (facePart == 4 || facePart == 5)
                refreshTurnNodSpeedRows();
        });
    }
    // Pairs each morph list with the editor method that stores its choice, so one handler serves
    // blink, turn and nod.
    const std::array<std::pair<QComboBox*, void (MotionBindingEditor::*)(const QString&)>, 3>
        morphs{std::pair{m_blink.morph, &MotionBindingEditor::setMotionBlinkChannel},
               std::pair{m_turn.morph, &MotionBindingEditor::setMotionTurnChannel},
               std::pair{m_nod.morph, &MotionBindingEditor::setMotionNodChannel}};
    for (const auto& morph : morphs) {
        // A named copy: clang 14 cannot capture a structured binding.
        const auto setter = morph.second;
        connect(morph.first, &QComboBox::currentTextChanged, this,
                [this, setter](const QString& text) {
                    // An empty text means that the list has no current entry, which must not be
                    // stored as a channel. The "No morphs" placeholder does not reach this point,
                    // since refreshMorphList adds it with signals blocked.
                    if (!m_updating && !text.isEmpty())
                        (motion().bindingEditor().*setter)(text);
                });
    }

    // The mouth has no input combo, so just the chip and the clear button are kept as members; the
    // row widget itself lives on in the layout.
    PickerRow mouth = makePickerRow(host,
                                    tr("Mouth setup. Opens directly once a segment is set. "
                                       "Otherwise choose the segment first."),
                                    -1, QString());
    m_mouthChip = mouth.chip;
    m_mouthClear = mouth.clear;
    connect(m_mouthChip, &QToolButton::clicked, this, [this] {
        // A bound mouth opens its set-up; an unbound one is picked first.
        MotionService& service = motion();
        const auto binding = service.selectedMotionBinding();
        // A mouth segment that is no longer among the choices counts as unbound here, so a click
        // starts picking and does not open the set-up.
        if (!binding ||
            choiceLabel(service.bindingEditor().motionSegmentChoices(), binding->mouth).isEmpty()) {
            service.bindingEditor().toggleFacePickMode(6);
            return;
        }
        // If the mouth is still armed for picking, that mode is toggled off before the set-up
        // opens; otherwise the next segment chosen would still go to the mouth.
        if (service.bindingEditor().motionPickFacePart() == 6)
            service.bindingEditor().toggleFacePickMode(6);
        emit mouthSetupRequested();
    });
    connect(m_mouthClear, &QToolButton::clicked, this,
            [] { motion().bindingEditor().clearFaceBinding(6); });
    rows->addWidget(mouth.row);

    rows->addWidget(makeSectionLabel(host, tr("Expressions")));
    m_addExpression = makeUtilityButton(
        host, tr("Add expression"),
        tr("Add a morph driven by a stick axis, a trigger, or a key. Several can be on together."));
    connect(m_addExpression, &QToolButton::clicked, this,
            [] { motion().bindingEditor().addExpression(); });
    rows->addWidget(m_addExpression);
    // The expression rows get a layout of their own, so rebuildExpressionRows can empty it without
    // touching the heading or the add button.
    m_expressionLayout = new QVBoxLayout;
    m_expressionLayout->setSpacing(4);
    rows->addLayout(m_expressionLayout);

    rows->addWidget(makeSectionLabel(host, tr("Body")));
    m_showLimbsLine = makeUtilityButton(
        host, tr("Show limbs"),
        tr("Nothing mapped. The animated body is left alone. Map arms and legs yourself."));
    // The button came from makeUtilityButton just above, so the cast back to QToolButton holds.
    // Setting m_showLimbs keeps the body block open even with no limb mapped, and refresh() then
    // brings it into view.
    connect(static_cast<QToolButton*>(m_showLimbsLine), &QToolButton::clicked, this, [this] {
        m_showLimbs = true;
        refresh();
    });
    rows->addWidget(m_showLimbsLine);
    m_bodyBlock = new QWidget(host);
    auto* grid = new QGridLayout(m_bodyBlock);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // A column of -1 stretches the part over both columns. Cell{14, 0, -1} fills the top row,
    // while Cell{2, 2, 0} and Cell{5, 2, 1} stand side by side in row 2. The fourteen cells name
    // parts 1 to 14 once each; a part left out would stay outside the block.
    struct Cell {
        int part, row, column;
    };
    for (const Cell& cell :
         {Cell{14, 0, -1}, Cell{1, 1, -1}, Cell{2, 2, 0}, Cell{5, 2, 1}, Cell{3, 3, 0},
          Cell{6, 3, 1}, Cell{4, 4, 0}, Cell{7, 4, 1}, Cell{8, 5, 0}, Cell{11, 5, 1}, Cell{9, 6, 0},
          Cell{12, 6, 1}, Cell{10, 7, 0}, Cell{13, 7, 1}}) {
        QWidget* row = m_parts[std::size_t(cell.part)].row;
        // The rows were made on the host. Moving them into the block lets one setVisible() call
        // show or hide the whole body section.
        row->setParent(m_bodyBlock);
        if (cell.column < 0)
            grid->addWidget(row, cell.row, 0, 1, 2);
        else
            grid->addWidget(row, cell.row, cell.column);
    }
    QToolButton* swap = makeUtilityButton(m_bodyBlock, tr("Swap left and right"),
                                          tr("Swap the left and right segment assignments."));
    connect(swap, &QToolButton::clicked, this,
            [] { motion().bindingEditor().mirrorMotionBinding(); });
    // Row 8 is the first one below the cells, which end at row 7.
    grid->addWidget(swap, 8, 0, 1, 2);
    m_bodyBlock->hide();
    rows->addWidget(m_bodyBlock);

    m_pickHint = makeMotionLabel(host, tr("Click a segment on the stage. × removes a mapping."),
                                 "MotionStatus");
    m_pickHint->setWordWrap(true);
    m_pickHint->hide();
    rows->addWidget(m_pickHint);
    // Holds the segment buttons offered while a pick is armed. rebuildSegmentChoices fills it and
    // shows it together with the hint above.
    m_choiceBlock = new QWidget(host);
    m_choiceLayout = new QVBoxLayout(m_choiceBlock);
    m_choiceLayout->setContentsMargins(0, 0, 0, 0);
    m_choiceLayout->setSpacing(4);
    m_choiceBlock->hide();
    rows->addWidget(m_choiceBlock);
}

// Refills one face morph list and makes the binding agree with what it shows. If the stored name
// is not among the segment's channels, the first name is selected and also written to the editor,
// so a refresh can change the binding. With names "A" and "B" and a stored "C", the list shows "A"
// and "A" is stored.
void MotionPanel::refreshMorphList(QComboBox* combo, int segment, const QString& stored,
                                   int facePart) {
    // clear() and addItems() change the current text. Without the blocker those changes could
    // reach the morph handler, which would then have to rely on m_updating alone to keep the
    // stored channel.
    const QSignalBlocker block(combo);
    combo->clear();
    const QStringList names =
        segment >= 0 ? motion().bindingEditor().motionChannelNames(segment) : QStringList();
    combo->setVisible(segment >= 0);
    // This covers an unmapped row, whose list is hidden as well, and a mapped segment without
    // channels, whose list stays visible but disabled. The stored channel is left alone in both
    // cases.
    if (names.isEmpty()) {
        combo->addItem(tr("No morphs"));
        combo->setEnabled(false);
        return;
    }
    combo->setEnabled(true);
    combo->addItems(names);
    if (names.contains(stored)) {
        combo->setCurrentText(stored);
        return;
    }
    combo->setCurrentIndex(0);
    MotionService& service = motion();
    // Signals are still blocked, so the handler does not store the new choice and it has to be
    // written directly. A facePart other than 3 or 4 is taken as nod.
    if (facePart == 3)
        service.bindingEditor().setMotionBlinkChannel(names.front());
    else if (facePart == 4)
        service.bindingEditor().setMotionTurnChannel(names.front());
    else
        service.bindingEditor().setMotionNodChannel(names.front());
}

// Brings the six face chips, the three morph lists, the skew slider and the visibility of the body
// section up to date. The choices are fetched once and used for all the labels, so the rows agree
// with each other.
void MotionPanel::refreshFaceRows() {
    MotionService& service = motion();
    const std::optional<MotionBinding> binding = service.selectedMotionBinding();
    const auto choices = service.bindingEditor().motionSegmentChoices();
    const auto labelOf = [&choices](int segment) { return choiceLabel(choices, segment); };
    // With no binding selected, a default one stands in, so the code below needs no second path.
    const MotionBinding b = binding.value_or(MotionBinding());
    struct Face {
        QToolButton* chip;
        QToolButton* clear;
        QString name;
        int segment;
        int part;
    };
    const Face faces[] = {{m_leftEye.chip, m_leftEye.clear, tr("Left eye"), b.leftEye, 1},
                          {m_rightEye.chip, m_rightEye.clear, tr("Right eye"), b.rightEye, 2},
                          {m_blink.picker.chip, m_blink.picker.clear, tr("Blink"), b.blink, 3},
                          {m_turn.picker.chip, m_turn.picker.clear, tr("Turn"), b.turn, 4},
                          {m_nod.picker.chip, m_nod.picker.clear, tr("Nod"), b.nod, 5},
                          {m_mouthChip, m_mouthClear, tr("Mouth"), b.mouth, 6}};
    for (const Face& face : faces) {
        const QString label = labelOf(face.segment);
        // A mapped chip shows its name, two spaces and the segment label, such as "Blink  Lid" for
        // a segment labelled "Lid". An unmapped one shows the name alone.
        setTextIfChanged(face.chip,
                         label.isEmpty() ? face.name : face.name + QStringLiteral("  ") + label);
        setMotionChipState(face.chip, label.isEmpty(), false,
                           service.bindingEditor().motionPickFacePart() == face.part);
        face.clear->setVisible(!label.isEmpty());
    }
    // Passing -1 for a segment without a label hides the list and keeps refreshMorphList from
    // asking for the channels of a segment that is gone, or from replacing the stored channel.
    refreshMorphList(m_blink.morph, labelOf(b.blink).isEmpty() ? -1 : b.blink, b.blinkChannel, 3);
    refreshMorphList(m_turn.morph, labelOf(b.turn).isEmpty() ? -1 : b.turn, b.turnChannel, 4);
    refreshMorphList(m_nod.morph, labelOf(b.nod).isEmpty() ? -1 : b.nod, b.nodChannel, 5);
    m_skewLine->setVisible(!labelOf(b.blink).isEmpty());
    {
        // The slider is being set from the binding, so its signal must not write the value back.
        const QSignalBlocker block(m_skew);
        m_skew->setValue(b.blinkSkew);
    }
    refreshBlinkKeyItem(b.blinkPad);

    // Part 0 is left out because it stands under Face. The test looks at the stored segment id and
    // not at its label.
    bool limbMapped = false;
    for (int part = 1; part < 15; ++part)
        limbMapped |= b.partSegment[std::size_t(part)] >= 0;
    // The two conditions are opposites, so either the body block or the "Show limbs" button is
    // offered, not both.
    m_bodyBlock->setVisible(limbMapped || m_showLimbs);
    m_showLimbsLine->setVisible(!(limbMapped || m_showLimbs));
}

// Keeps at most the stored key as a key entry in the blink combo. If it holds 65 and the stored
// input becomes 66, the entry for 65 goes and "B" is put in at index 1. A stored value below 32
// removes the key entries and adds none. The entry is not selected here; refreshPartRows does that
// by its data.
void MotionPanel::refreshBlinkKeyItem(int stored) {
    QComboBox* combo = m_blink.picker.input;
    const QSignalBlocker block(combo);
    // Removing an item moves the later ones up by one, so the loop runs from the end to avoid
    // stepping over any.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i).toInt() >= 32 && combo->itemData(i).toInt() != stored)
            combo->removeItem(i);
    if (stored >= 32 && combo->findData(stored) < 0)
        combo->insertItem(1, keyText(stored), stored);
}

void MotionPanel::refreshTurnNodSpeedRows() {
    const std::optional<MotionBinding> binding = motion().selectedMotionBinding();
    const auto choices = motion().bindingEditor().motionSegmentChoices();
    const auto refreshRow = [&](MorphRow& row, int segment, int input, int speed) {
        // A speed slider makes sense when there is a binding, the segment has a label and the
        // input eases. A stick or trigger sets the morph directly, so its slider stays hidden.
        const bool shown =
            binding && !choiceLabel(choices, segment).isEmpty() && easesAtSpeed(input);
        row.speedRow->setVisible(shown);
        if (row.speed->value() != speed) {
            const QSignalBlocker block(row.speed);
            row.speed->setValue(speed);
        }
    };
    const MotionBinding b = binding.value_or(MotionBinding());
    // With no binding the slider rests at 90, the same value the XML reader takes for a missing
    // speed.
    refreshRow(m_turn, b.turn, b.turnPad, binding ? b.turnSpeed : 90);
    refreshRow(m_nod, b.nod, b.nodPad, binding ? b.nodSpeed : 90);
}

// Replaces the expression rows with fresh ones for the selected binding. The handlers capture the
// position i in the expression list, so the rows must be rebuilt whenever expressions are added,
// removed or reordered; otherwise a row would edit its neighbour.
void MotionPanel::rebuildExpressionRows() {
    // takeAt() hands the layout item over to the caller, and deleting the item does not delete its
    // widget, so the two are disposed of separately.
    while (QLayoutItem* item = m_expressionLayout->takeAt(0)) {
        discardRow(item->widget());
        delete item;
    }
    MotionService& service = motion();
    // Set before the early return, so that the button is right when a figure is targeted but has
    // no binding yet.
    m_addExpression->setEnabled(service.motionTargetFigureId() >= 0);
    // This is a copy of the binding. The loop below can store a channel through the editor without
    // disturbing the list it walks.
    const std::optional<MotionBinding> binding = service.selectedMotionBinding();
    if (!binding)
        return;
    const auto choices = service.bindingEditor().motionSegmentChoices();
    QWidget* host = m_addExpression->parentWidget();
    for (int i = 0; i < int(binding->expressions.size()); ++i) {
        const MotionBinding::Expression& expression = binding->expressions[std::size_t(i)];
        auto* row = new QWidget(host);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);

        auto* picker = new QWidget(row);
        auto* pickerLayout = new QHBoxLayout(picker);
        pickerLayout->setContentsMargins(0, 0, 0, 0);
        pickerLayout->setSpacing(2);
        const QString label = choiceLabel(choices, expression.segment);
        auto* chip = new QToolButton(picker);
        chip->setObjectName(QStringLiteral("MotionChip"));
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        chip->setCheckable(true);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setFixedHeight(24);
        chip->setText(label.isEmpty() ? tr("Clip") : label);
        chip->setToolTip(tr("Clip whose morph this expression drives."));
        setMotionChipState(chip, label.isEmpty(), false,
                           service.bindingEditor().motionPickExpression() == i);
        connect(chip, &QToolButton::clicked, this,
                [i] { motion().bindingEditor().toggleExpressionPick(i); });
        pickerLayout->addWidget(chip, 1);
        auto* clear = new QToolButton(picker);
        clear->setObjectName(QStringLiteral("MotionClear"));
        clear->setText(QStringLiteral("×"));
        clear->setToolTip(tr("Clear this clip"));
        clear->setFixedSize(18, 24);
        clear->setAutoRaise(true);
        clear->setVisible(!label.isEmpty());
        connect(clear, &QToolButton::clicked, this,
                [i] { motion().bindingEditor().clearExpressionTarget(i); });
        pickerLayout->addWidget(clear);
        layout->addWidget(picker, 2);

        auto* morph = new QComboBox(row);
        morph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        morph->setToolTip(
            tr("Morph this expression drives. Several expressions can add onto the same figure."));
        // Without a label there is no segment to ask for channels. The empty list then leads to
        // the "Morph" placeholder, while "No morphs" is kept for a segment that has none.
        const QStringList names =
            label.isEmpty() ? QStringList()
                            : service.bindingEditor().motionChannelNames(expression.segment);
        if (names.isEmpty()) {
            morph->addItem(label.isEmpty() ? tr("Morph") : tr("No morphs"));
            morph->setEnabled(false);
        } else {
            morph->addItems(names);
            if (names.contains(expression.channel)) {
                morph->setCurrentText(expression.channel);
            } else {
                // The stored channel is not offered by this segment, so the first one takes its
                // place in the binding as well as in the list. The list is connected further down,
                // so filling it does not reach the handler.
                service.bindingEditor().setMotionExpressionChannel(i, names.front());
                morph->setCurrentIndex(0);
            }
        }
        connect(morph, &QComboBox::currentTextChanged, this, [this, i](const QString& text) {
            if (!m_updating && !text.isEmpty())
                motion().bindingEditor().setMotionExpressionChannel(i, text);
        });
        layout->addWidget(morph, 2);

        auto* input = new QComboBox(row);
        input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fillControllerInputCombo(input, 6);
        input->setToolTip(tr("A stick axis or trigger follows the control. A key or button eases "
                             "the morph on while held and back to rest when released."));
        // A key is not among the standard entries and needs one of its own before it can be
        // selected. It goes in just before the last entry, which therefore stays last.
        if (expression.source >= 32 && input->findData(expression.source) < 0)
            input->insertItem(input->count() - 1, keyText(expression.source), expression.source);
        selectData(input, expression.source);
        layout->addWidget(input, 2);

        QSlider* speed = nullptr;
        // The slider is made even for inputs that do not ease, so a later change of input needs
        // only to show or hide it. Its value is set before the connection, so it is not stored
        // again.
        QWidget* speedRow = makeSpeedRow(row, speed);
        speed->setValue(expression.speed);
        speedRow->setVisible(easesAtSpeed(expression.source));
        connect(speed, &QSlider::valueChanged, this, [this, i](int value) {
            if (!m_updating)
                motion().bindingEditor().setMotionExpressionSpeed(i, value);
        });
        layout->addWidget(speedRow, 2);
        connect(input, &QComboBox::currentIndexChanged, this, [this, i, input, speedRow] {
            if (m_updating)
                return;
            const int value = input->currentData().toInt();
            // Choosing -20 stores nothing yet: the slider is hidden and a key is awaited for
            // expression i. The false tells this capture from the one for blink.
            if (value == -20) {
                speedRow->hide();
                armKeyCapture(false, i);
                return;
            }
            motion().bindingEditor().setMotionExpressionSource(i, value);
            speedRow->setVisible(easesAtSpeed(value));
        });

        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("MotionClear"));
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(tr("Remove this expression"));
        remove->setFixedSize(18, 24);
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this,
                [i] { motion().bindingEditor().removeMotionExpression(i); });
        layout->addWidget(remove);
        m_expressionLayout->addWidget(row);
    }
}

// Updates the fifteen body part rows, then the input combos of the five face rows that have one.
// The body rows take their label from the editor, and an empty label means unmapped.
void MotionPanel::refreshPartRows() {
    MotionService& service = motion();
    const std::optional<MotionBinding> binding = service.selectedMotionBinding();
    const bool cameraOn = service.isMotionCameraOn();
    const MotionPose& live = service.liveMotionPose();
    for (int part = 0; part < 15; ++part) {
        const PickerRow& row = m_parts[std::size_t(part)];
        const QString label = service.bindingEditor().motionPartLabel(part);
        const bool bound = !label.isEmpty();
        // A mapped part fades while the camera is on and its weight is below one half: 0.4 fades,
        // 0.5 does not. With the camera off no chip is faded.
        const bool faded = cameraOn && bound && live.partWeights[std::size_t(part)] < 0.5f;
        const QString base = m_partLabels[std::size_t(part)];
        const QString text = bound ? base + QStringLiteral("  ") + label : base;
        // The text is cut to the chip's width less 12 pixels, but to no less than 72, so a chip
        // not yet laid out still gets a usable text. A chip 200 wide gives 188, one 60 wide gives
        // 72. The tooltip carries the full label.
        const int width = std::max(72, row.chip->width() - 12);
        setTextIfChanged(row.chip, row.chip->fontMetrics().elidedText(text, Qt::ElideRight, width));
        const QString tooltip =
            bound ? m_partTooltips[std::size_t(part)] + QStringLiteral(" — ") + label
                  : m_partTooltips[std::size_t(part)];
        if (row.chip->toolTip() != tooltip)
            row.chip->setToolTip(tooltip);
        setMotionChipState(row.chip, !bound, faded,
                           service.bindingEditor().motionPickPart() == part);
        row.clear->setVisible(bound);
        row.input->setVisible(bound);
        if (bound && binding) {
            int input = binding->partPad[std::size_t(part)];
            // Inputs 3 and 4 become 1, and 5 and 6 become 2; other values pass unchanged. A
            // changed value is also stored, so the binding and the combo agree from then on.
            const int whole = input == 3 || input == 4 ? 1 : (input == 5 || input == 6 ? 2 : input);
            if (whole != input)
                service.bindingEditor().setMotionPartPad(part, whole);
            selectData(row.input, whole);
        }
    }
    const MotionBinding b = binding.value_or(MotionBinding());
    // Each entry pairs a row with its segment and its input code. The mouth is absent because its
    // row has no input combo.
    const std::pair<const PickerRow*, std::pair<int, int>> faces[] = {
        {&m_leftEye, {b.leftEye, b.leftEyePad}},
        {&m_rightEye, {b.rightEye, b.rightEyePad}},
        {&m_blink.picker, {b.blink, b.blinkPad}},
        {&m_turn.picker, {b.turn, b.turnPad}},
        {&m_nod.picker, {b.nod, b.nodPad}}};
    for (const auto& [row, bound] : faces) {
        row->input->setVisible(bound.first >= 0);
        selectData(row->input, bound.second);
    }
}

// Offers the segments as buttons while a body part, face part or expression waits for one, and
// hides the block otherwise. The old buttons are cleared first in either case.
void MotionPanel::rebuildSegmentChoices() {
    while (QLayoutItem* item = m_choiceLayout->takeAt(0)) {
        // Buttons sit in nested line layouts, so each line is emptied before its item is deleted.
        // For a line item->widget() is null, which discardRow accepts.
        if (QLayout* line = item->layout()) {
            while (QLayoutItem* inner = line->takeAt(0)) {
                discardRow(inner->widget());
                delete inner;
            }
        }
        discardRow(item->widget());
        delete item;
    }
    MotionService& service = motion();
    // Body parts and expressions count from 0, so a negative value means none is being picked.
    // Face parts count from 1, and 0 means none.
    const bool armed = service.bindingEditor().motionPickPart() >= 0 ||
                       service.bindingEditor().motionPickFacePart() != 0 ||
                       service.bindingEditor().motionPickExpression() >= 0;
    m_pickHint->setVisible(armed);
    m_choiceBlock->setVisible(armed);
    if (!armed)
        return;
    // A null line means the next button starts a new one. Two buttons fill a line, so five choices
    // give lines of two, two and one.
    QHBoxLayout* line = nullptr;
    for (const auto& [segmentId, label] : service.bindingEditor().motionSegmentChoices()) {
        if (!line) {
            line = new QHBoxLayout;
            line->setSpacing(4);
            m_choiceLayout->addLayout(line);
        }
        QToolButton* button = makeUtilityButton(m_choiceBlock, label, QString());
        // The id is copied under a new name because the loop's structured binding cannot be
        // captured directly by every compiler in use.
        connect(button, &QToolButton::clicked, this,
                [id = segmentId] { motion().bindingEditor().assignPickedSegment(id); });
        line->addWidget(button);
        if (line->count() == 2)
            line = nullptr;
    }
    // Still set only when the last line holds a single button; the stretch takes up room beside
    // it.
    if (line)
        line->addStretch();
}
