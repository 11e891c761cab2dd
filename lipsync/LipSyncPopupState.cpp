/*
 * Keeps the dialog's controls, the stored mouth setup and the live mouth in step. Handlers send a
 * user's change to the binding editor, to commitMouthSetup or to both; many of them return early
 * while updatingControls is set, so that filling the controls from code is not taken for an edit.
 * Loading goes the other way, from the stored setup and the selected binding into the controls.
 * Key capture borrows the application's event filter until a key arrives or the dialog closes.
 * Closing without Accept counts as a rejection, which triggers restoreOriginalMouth.
 */
#include "lipsync/LipSyncPopup.h"

#include "core/DefaultMouthLook.h"
#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/MouthPreviews.h"
#include "lipsync/MouthShapes.h"
#include "motion/MotionService.h"
#include "widgets/SliderEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

void LipSyncPopup::connectControls() {
    connect(drawingsButton, &QPushButton::clicked, this, [this] { setKind(0); });
    connect(morphButton, &QPushButton::clicked, this, [this] { setKind(1); });
    connect(generatedButton, &QPushButton::clicked, this, [this] { setKind(2); });
    connect(phonemesButton, &QPushButton::clicked, this, [this] { setAssign(0); });
    connect(customButton, &QPushButton::clicked, this, [this] { setAssign(1); });
    connect(shapeSetCombo, &QComboBox::currentIndexChanged, this, &LipSyncPopup::onShapeSetChanged);
    // Mirrors the choice into shapeSetCombo by index, so the two combos must list their sets in
    // the same order. The blocker keeps onShapeSetChanged from running, which is why the rows and
    // stops are rebuilt here before the commit.
    connect(stopShapeSetCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (updatingControls)
            return;
        const QSignalBlocker blocker(shapeSetCombo);
        shapeSetCombo->setCurrentIndex(index);
        if (shapeSetCombo->currentData().toInt() != 1)
            m_hub.motion().bindingEditor().setMouthOpenButton(0);
        rebuildShapeRows();
        rebuildStopsPage();
        commitMouthSetup();
    });
    connect(channelCombo, &QComboBox::currentTextChanged, this, [this] {
        if (updatingControls)
            return;
        rebuildStopsPage();
        commitMouthSetup();
    });
    connect(styleCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!updatingControls)
            m_hub.motion().bindingEditor().setMouthStyle(styleFromCombo(styleCombo));
        // Outside the guard on purpose of the flow: the look controls must match the style even
        // when code changed it.
        loadStyleLook();
    });
    for (SliderEdit* edit :
         {thicknessEdit, exaggerateEdit, maxOpenEdit, upperLipEdit, taperEdit, smirkEdit, moodEdit})
        connect(edit, &SliderEdit::valueChanged, this, [this] {
            if (!updatingControls)
                onLookChanged();
        });
    connect(accentsCheck, &QCheckBox::toggled, this, [this] {
        if (!updatingControls)
            onLookChanged();
    });
    connect(timingCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!updatingControls)
            m_hub.motion().bindingEditor().setMouthTiming(timingCombo->currentData().toInt());
    });
    connect(openClosedCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Visibility is updated during loading too; the guard below holds back just the edit. The
        // open button belongs to the live mouth, so the menu command hides it.
        openButtonCombo->setVisible(on && !fromMenuCommand);
        if (updatingControls)
            return;
        m_hub.motion().bindingEditor().setMouthOpenClosed(on);
        lookPreview->setLook(styleFromCombo(styleCombo), lookFromControls(), on);
    });
    connect(openButtonCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!updatingControls)
            m_hub.motion().bindingEditor().setMouthOpenButton(
                openButtonCombo->currentData().toInt());
    });
    connect(lookColors, &MouthLookColors::changed, this, [this] {
        if (!updatingControls)
            onLookChanged();
    });
    connect(soundCombo, &QComboBox::currentIndexChanged, this, &LipSyncPopup::updateActionButtons);
    connect(playSoundButton, &QPushButton::clicked, this, &LipSyncPopup::onPlaySoundClicked);
    connect(applyButton, &QPushButton::clicked, this, &LipSyncPopup::onApplyClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Escape and closing the window all end in reject(), so this one connection covers
    // them.
    connect(this, &QDialog::rejected, this, &LipSyncPopup::restoreOriginalMouth);
}

// Kinds are 0 for drawings, 1 for morph stops and 2 for a generated mouth. The live mouth is
// touched only when the dialog was not opened from the menu command, and its style is set before
// its lips are switched on.
void LipSyncPopup::setKind(int kind) {
    mouthKind = kind;
    MotionService& motion = m_hub.motion();
    if (!fromMenuCommand) {
        if (kind == 2)
            motion.bindingEditor().setMouthStyle(styleFromCombo(styleCombo));
        // A head with a look of its own keeps it: Apply then says why.
        motion.bindingEditor().setMouthLips(kind == 2 &&
                                            m_hub.lipSync().liveMouthRefusal().isEmpty());
    }
    updateModeAndHint();
    updateActionButtons();
    // A generated mouth is no set-up kind: the stored drawings stay as they are.
    if (kind != 2)
        commitMouthSetup();
}

void LipSyncPopup::setAssign(int assign) {
    drawingAssign = assign;
    updateModeAndHint();
    commitMouthSetup();
}

void LipSyncPopup::loadMouthSetupControls() {
    if (!hasDrawingTarget)
        return;
    LipSyncService& lipSync = m_hub.lipSync();
    const MouthSetup setup = lipSync.mouthSetupOf(context.isImageGroup, context.groupId);
    // A stored setup decides first. Without one, exactly two drawings are taken as an open and a
    // closed mouth. Failing that, the live mouth starts with drawings assigned by role, and the
    // menu command keeps the current kind.
    if (setup.present) {
        mouthKind = setup.kind == MouthSetup::MorphChannelStops ? 1 : 0;
        drawingAssign = setup.kind == MouthSetup::PhonemeDrawings ? 0 : 1;
        selectComboData(shapeSetCombo, setup.shapeSet);
    } else if (drawingCount == 2) {
        mouthKind = 0;
        drawingAssign = 0;
        selectComboData(shapeSetCombo, 1);
    } else if (!fromMenuCommand) {
        mouthKind = 0;
        drawingAssign = 1;
    }
    if (!fromMenuCommand) {
        if (const auto binding = m_hub.motion().selectedMotionBinding()) {
            const QSignalBlocker blocker(styleCombo);
            selectComboData(styleCombo, binding->mouthLipStyle);
            // Overrides the kind found above, because generated lips are a flag on the binding and
            // not part of the stored setup.
            if (binding->mouthLips)
                mouthKind = 2;
        }
    }
    // Refilling can fire the channel handler, which skips its rebuild and commit only while
    // updatingControls is set.
    channelCombo->clear();
    if (!context.isImageGroup) {
        const int clip = m_hub.clips().getGroupIndex(context.groupId);
        if (clip >= 0) {
            QStringList names;
            for (const Layer& layer : m_hub.groups[std::size_t(clip)].clipLayers)
                for (const auto& [number, frame] : layer.frames)
                    for (const MorphChannel& channel : frame.morphChannels)
                        if (!names.contains(channel.name))
                            names << channel.name;
            channelCombo->addItems(names);
            // A stored channel that no longer exists is not found, and the combo stays on its
            // first entry.
            const int stored = channelCombo->findText(setup.morphChannel, Qt::MatchExactly);
            if (!setup.morphChannel.isEmpty() && stored >= 0)
                channelCombo->setCurrentIndex(stored);
        }
    }
    selectComboData(stopShapeSetCombo, setup.present ? setup.shapeSet : drawingCount == 2 ? 1 : 0);
    rebuildStopsPage();
    loadStyleLook();
}

void LipSyncPopup::autoAssignDrawingsByName() {
    if (!hasDrawingTarget || !context.isImageGroup || drawingCount <= 0 || shapeRows.isEmpty())
        return;
    const QStringList keys = shapeKeys(shapeSetCombo->currentData().toInt());
    // The first drawing to match a key wins: if drawings 0 and 3 both match, the row gets 0. Rows
    // without a match keep what they had.
    QHash<QString, int> won;
    for (int i = 0; i < drawingCount; ++i) {
        const QString name = m_hub.lipSync().mouthDrawingName(context, i);
        if (name.isEmpty())
            continue;
        const QString key = matchShapeKey(normalizedDrawingName(name), keys);
        if (!key.isEmpty() && !won.contains(key))
            won.insert(key, i);
    }
    for (ShapeRow& row : shapeRows)
        if (won.contains(row.shapeKey))
            row.drawingIndex = std::clamp(won.value(row.shapeKey), 0, drawingCount - 1);
}

void LipSyncPopup::applySavedShapeAssignments() {
    if (!hasDrawingTarget)
        return;
    const MouthSetup setup = m_hub.lipSync().mouthSetupOf(context.isImageGroup, context.groupId);
    if (setup.present) {
        // A saved index replaces the row's current one, including one matched by name, and is held
        // to the drawings there are: 6 of four becomes 3. Missing or negative entries leave the
        // row alone.
        for (ShapeRow& row : shapeRows) {
            const auto found = setup.phonemes.find(row.shapeKey);
            if (found != setup.phonemes.end() && found->second >= 0)
                row.drawingIndex =
                    drawingCount <= 0 ? 0 : std::clamp(found->second, 0, drawingCount - 1);
        }
    }
    refreshShapeRowThumbnails();
}

// Folds negative indexes into -1 instead of raising them to 0, since drawingMap reads a negative
// index as no choice and looks for a fallback.
void LipSyncPopup::clampShapeRows() {
    for (ShapeRow& row : shapeRows) {
        if (row.drawingIndex < 0)
            row.drawingIndex = -1;
        else
            row.drawingIndex = drawingCount <= 0 ? 0 : std::min(row.drawingIndex, drawingCount - 1);
    }
}

void LipSyncPopup::imageNavClicked(int buttonId) {
    if (!hasDrawingTarget || drawingCount <= 0 || shapeRows.isEmpty())
        return;
    // Each row owns two button ids, 2 * row for back and 2 * row + 1 for forward, so id 5 means
    // forward on row 2.
    const int rowIndex = buttonId / 2;
    if (rowIndex < 0 || rowIndex >= shapeRows.size())
        return;
    ShapeRow& row = shapeRows[rowIndex];
    const int n = drawingCount;
    // d is the new position counted from 1, with 0 for no drawing, and the next line wraps it and
    // turns it back into an index. With n = 3, forward from 2 gives d = 4, which wraps to 0 and
    // stores -1; back from -1 gives d = -1, which becomes 3 and stores 2.
    const int d = buttonId % 2 == 0 ? row.drawingIndex : row.drawingIndex + 2;
    row.drawingIndex = (d >= n + 1 ? 0 : d < 0 ? n : d) - 1;
    refreshShapeRowThumbnails();
    commitMouthSetup();
}

// Starts from the style's default look, which is also the answer while the edit controls do not
// exist yet.
MouthLook LipSyncPopup::lookFromControls() const {
    const int style = styleFromCombo(styleCombo);
    MouthLook look = defaultMouthLook(style);
    if (!thicknessEdit)
        return look;
    look.thickness = thicknessEdit->editValue();
    lookColors->readInto(look);
    look.exaggerate = exaggerateEdit->editValue();
    look.maxOpen = maxOpenEdit->editValue();
    look.upperLift = upperLipEdit->editValue();
    look.taper = taperEdit->editValue();
    look.smirk = smirkEdit->editValue();
    look.mood = moodEdit->editValue();
    look.accents = accentsCheck && accentsCheck->isChecked();
    return look;
}

void LipSyncPopup::onLookChanged() {
    if (!styleCombo || !thicknessEdit)
        return;
    const int style = styleFromCombo(styleCombo);
    const MouthLook look = lookFromControls();
    m_hub.motion().bindingEditor().setMouthLook(style, look);
    if (lookPreview)
        lookPreview->setLook(style, look, openClosedCheck && openClosedCheck->isChecked());
}

void LipSyncPopup::frameRoleChanged(int row, int index) {
    if (updatingControls)
        return;
    // Entry 0 means no role and may repeat. A real role belongs to one drawing, so other combos
    // showing it go back to 0, with signals blocked so that the commit below happens once.
    if (index != 0) {
        for (int other = 0; other < frameRoleCombos.size(); ++other) {
            QComboBox* combo = frameRoleCombos.at(other);
            if (other != row && combo->currentIndex() == index) {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(0);
            }
        }
    }
    commitMouthSetup();
}

void LipSyncPopup::stopShapeChanged(int row) {
    if (updatingControls || row < 0 || row >= stopRows.size())
        return;
    // Compared by the key in the item data; an empty key may be shared by several stops.
    const QString key = stopRows.at(row).shape->currentData().toString();
    if (!key.isEmpty()) {
        for (int other = 0; other < stopRows.size(); ++other) {
            QComboBox* combo = stopRows.at(other).shape;
            if (other != row && combo->currentData().toString() == key) {
                const QSignalBlocker blocker(combo);
                combo->setCurrentIndex(0);
            }
        }
    }
    commitMouthSetup();
}

void LipSyncPopup::stopButtonChanged(int row) {
    if (updatingControls || row < 0 || row >= stopRows.size() || !stopRows.at(row).button)
        return;
    // Button choices go straight to the binding editor and not through commitMouthSetup. Pad 0
    // means no button, so it needs no search for duplicates.
    const int pad = stopRows.at(row).button->currentData().toInt();
    m_hub.motion().bindingEditor().setMorphStopButton(stopRows.at(row).position, pad);
    if (pad == 0)
        return;
    for (int other = 0; other < stopRows.size(); ++other) {
        QComboBox* combo = stopRows.at(other).button;
        if (other != row && combo && combo->currentData().toInt() == pad) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(0);
        }
    }
}

// Mode 1 captures a key for a morph stop, other nonzero modes one for a frame. The filter sits on
// the application, so the key is seen whichever widget has focus.
void LipSyncPopup::armKeyCapture(int mode, double stop, int frame, QToolButton* button) {
    if (keyCaptureMode != 0)
        qApp->removeEventFilter(this);
    keyCaptureMode = mode;
    keyCaptureStop = stop;
    keyCaptureFrame = frame;
    button->setText(QStringLiteral("…"));
    qApp->installEventFilter(this);
}

void LipSyncPopup::endKeyCapture() {
    if (keyCaptureMode == 0)
        return;
    keyCaptureMode = 0;
    qApp->removeEventFilter(this);
}

bool LipSyncPopup::eventFilter(QObject* watched, QEvent* event) {
    const bool keyEvent =
        event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (keyCaptureMode == 0 || !keyEvent)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key with a modifier goes its normal way and capture stays armed.
    if (key->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here so that the key arrives as a press, not as a shortcut.
        event->accept();
        return true;
    }
    // Swallows repeats, so a key still held down from before is not taken as the choice.
    if (key->isAutoRepeat())
        return true;
    // Copied first because endKeyCapture resets the mode to 0; the stop and frame keep their
    // values.
    const int mode = keyCaptureMode;
    endKeyCapture();
    // Escape stores 0 in place of its key code, and as the event is consumed it does not close the
    // dialog.
    const int code = key->key() == Qt::Key_Escape ? 0 : key->key();
    if (mode == 1)
        m_hub.motion().bindingEditor().setMorphStopKey(keyCaptureStop, code);
    else
        m_hub.motion().bindingEditor().setFrameKey(keyCaptureFrame, code);
    refreshKeyButtons();
    return true;
}

void LipSyncPopup::closeEvent(QCloseEvent* event) {
    // The flag stops a close event raised from within reject() from rejecting a second time.
    // Capture ends first, so the application's filter does not outlast the open dialog.
    if (!closing) {
        closing = true;
        endKeyCapture();
        if (result() != QDialog::Accepted)
            reject();
        closing = false;
    }
    event->accept();
}
