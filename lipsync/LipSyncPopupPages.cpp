/*
 * Builds the popup pages that tie drawings, frames and morph stops to mouth shapes, and saves the
 * result. The rebuild methods throw away their old widgets, create new ones from the stored setup
 * and the motion binding, and keep pointers to them in row lists. commitMouthSetup goes the other
 * way: it reads those rows into a new MouthSetup and takes the parts the current mode does not
 * edit from the stored one. Rows are matched to drawings by index and to stops by position within
 * a small tolerance, so list order and sameStop matter throughout.
 */
#include "lipsync/LipSyncPopup.h"

#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/MouthShapes.h"
#include "model/MouthSetupLookup.h"
#include "motion/ControllerInputCombo.h"
#include "motion/MotionService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int drawingThumb = 112;
constexpr int stopThumb = 72;

const char* const thumbnailStyle =
    "QLabel {  background-color: #2b2b2b;  border: 1px solid #5a5a5a;  border-radius: 4px;}";
const char* const stepperStyle =
    "QPushButton {  color: #f0f0f0;  background-color: #454545;  border: 1px solid #6a6a6a;  "
    "border-radius: 4px;  font-size: 14px;  font-weight: 600;  padding: 0px;}"
    "QPushButton:hover {  background-color: #565656;  border-color: #8a8a8a;}"
    "QPushButton:pressed {  background-color: #3a3a3a;}"
    "QPushButton:disabled {  color: #777777;  background-color: #333333;  border-color: #444444;}";

// Stop positions are doubles, so they are compared with a tolerance: 0.50004 counts as 0.5, while
// 0.5002 does not. Lookups of saved keys, buttons and key bindings depend on this.
bool sameStop(double a, double b) {
    return std::abs(a - b) < 1e-4;
}

QPixmap blankPicture(int size) {
    QPixmap blank(size, size);
    blank.fill(QColor(43, 43, 43));
    return blank;
}

// The widgets go later, with the event loop: a handler may still run in one.
void clearGrid(QLayout* grid) {
    // Takes items from the front until none are left. A nested layout is its own item, so it is
    // emptied first and then freed by the delete, while for a widget the delete frees just the
    // layout's wrapper. Callers must also clear lists that point to these widgets, because
    // deleteLater leaves such pointers dangling once the event loop runs.
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* nested = item->layout())
            clearGrid(nested);
        delete item;
    }
}

// Code 0 means no key is bound, so the button keeps its plain caption. Other codes show in the
// platform's own notation.
QString keyText(int code) {
    return code == 0 ? LipSyncPopup::tr("Key")
                     : QKeySequence(code).toString(QKeySequence::NativeText);
}

// A position close to a whole number drops its decimals, so 2.00001 gives Stop 2. Others keep four
// significant digits, so 0.33333 gives Stop 0.3333.
QString stopLabel(double position) {
    const double whole = std::round(position);
    return LipSyncPopup::tr("Stop %1").arg(sameStop(position, whole)
                                               ? QString::number(qint64(whole))
                                               : QString::number(position, 'g', 4));
}

} // namespace

// The order has to match shapeKeys for the same set, since callers pair labels with keys by index.
// A label missing at the end would show as empty text.
QStringList LipSyncPopup::shapeLabels(int set) {
    if (set == 1)
        return {tr("Closed"), tr("Open")};
    return {tr("A I"), tr("E"),     tr("O"),   tr("U"),     tr("F V"),
            tr("L"),   tr("M B P"), tr("W Q"), tr("Other"), tr("Rest")};
}

// Clears shapeRows along with the grid, because its entries point into the widgets just scheduled
// for deletion.
void LipSyncPopup::rebuildShapeRows() {
    clearGrid(shapeRowsGrid);
    shapeRows.clear();
    const int set = shapeSetCombo->currentData().toInt() == 1 ? 1 : 0;
    const QStringList labels = shapeLabels(set);
    const QStringList keys = shapeKeys(set);
    const bool steppers = hasDrawingTarget && drawingCount > 0;
    for (int i = 0; i < keys.size(); ++i) {
        ShapeRow row;
        row.label = labels.value(i);
        row.shapeKey = keys.at(i);
        // The menu command starts with drawings in order and repeats the last one: with 3 drawings
        // the rows get 0, 1, 2, 2, 2 and so on. The inner max keeps the upper bound at 0 when
        // there are no drawings. Mouth setup starts with -1, which means Off.
        row.drawingIndex = fromMenuCommand ? std::clamp(i, 0, std::max(drawingCount - 1, 0)) : -1;
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        auto* picture = new QHBoxLayout;
        picture->setSpacing(4);
        // The id carries both the row and the direction: row 3 uses 6 for back and 7 for forward.
        // The click handler copies id, since the parameter is gone by the time a click arrives.
        const auto stepper = [&](const QString& text, const QString& tip, int id) {
            auto* button = new QPushButton(text);
            button->setFixedSize(26, 56);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QString::fromLatin1(stepperStyle));
            button->setEnabled(steppers);
            button->setToolTip(tip);
            connect(button, &QPushButton::clicked, this, [this, id] { imageNavClicked(id); });
            return button;
        };
        row.previous = stepper(QStringLiteral("◀"), tr("Previous drawing, or Off"), 2 * i);
        row.next = stepper(QStringLiteral("▶"), tr("Next drawing, or Off"), 2 * i + 1);
        row.thumbnail = new QLabel;
        row.thumbnail->setFixedSize(drawingThumb, drawingThumb);
        row.thumbnail->setAlignment(Qt::AlignCenter);
        row.thumbnail->setStyleSheet(QString::fromLatin1(thumbnailStyle));
        row.thumbnail->setPixmap(blankPicture(drawingThumb));
        picture->addWidget(row.previous, 0, Qt::AlignVCenter);
        picture->addWidget(row.thumbnail, 0, Qt::AlignCenter);
        picture->addWidget(row.next, 0, Qt::AlignVCenter);
        column->addLayout(picture);
        row.name = new QLabel(row.label);
        row.name->setAlignment(Qt::AlignCenter);
        QFont bold = row.name->font();
        bold.setWeight(QFont::Bold);
        row.name->setFont(bold);
        column->addWidget(row.name);
        row.index = new QLabel;
        row.index->setAlignment(Qt::AlignCenter);
        row.index->setStyleSheet(QStringLiteral("color: #b0b0b0;"));
        column->addWidget(row.index);
        if (!fromMenuCommand && row.shapeKey == QLatin1String("open")) {
            auto* button = new QComboBox;
            fillControllerInputCombo(button, 7);
            button->setToolTip(tr("Holds the open drawing while pressed. Release shows Closed."));
            const auto binding = m_hub.motion().selectedMotionBinding();
            // Selected before the signal is connected, so showing the bound button does not write
            // it back to the binding.
            selectComboData(button, binding ? binding->mouthOpenButton : 0);
            connect(button, &QComboBox::currentIndexChanged, this, [this, button] {
                if (!updatingControls)
                    m_hub.motion().bindingEditor().setMouthOpenButton(
                        button->currentData().toInt());
            });
            column->addWidget(button);
        }
        shapeRowsGrid->addWidget(cell, i / 5, i % 5, Qt::AlignTop | Qt::AlignHCenter);
        shapeRows.append(row);
    }
    // Matching by name needs the full set of rows, so it waits until the loop is done. The
    // thumbnails follow so that they show the drawings the rows ended up with.
    autoAssignDrawingsByName();
    refreshShapeRowThumbnails();
}

void LipSyncPopup::refreshShapeRowThumbnails() {
    // Runs before the loop so that thumbnails and labels both use the index it leaves behind.
    clampShapeRows();
    const bool steppers = hasDrawingTarget && drawingCount > 0;
    for (ShapeRow& row : shapeRows) {
        if (hasDrawingTarget && row.drawingIndex >= 0)
            row.thumbnail->setPixmap(m_hub.lipSync().mouthDrawingThumbnail(
                context, row.drawingIndex, QSize(drawingThumb, drawingThumb)));
        else
            row.thumbnail->setPixmap(blankPicture(drawingThumb));
        row.previous->setEnabled(steppers);
        row.next->setEnabled(steppers);
        updateShapeRowIndexLabel(row);
    }
}

// Indexes start at 0 but are shown from 1, so index 2 of 8 reads 3 / 8. The count is tested first
// because a menu row holds index 0 even when there are no drawings.
void LipSyncPopup::updateShapeRowIndexLabel(ShapeRow& row) {
    if (drawingCount <= 0)
        row.index->setText(QStringLiteral("—"));
    else if (row.drawingIndex < 0)
        row.index->setText(tr("Off"));
    else
        row.index->setText(tr("%1 / %2").arg(row.drawingIndex + 1).arg(drawingCount));
}

void LipSyncPopup::rebuildCustomKeysPage() {
    clearGrid(customKeysPanel->layout());
    // Both lists are emptied before the early return, so a target without drawings leaves no
    // pointers to the old widgets.
    frameRoleCombos.clear();
    frameKeyButtons.clear();
    if (!hasDrawingTarget || drawingCount <= 0)
        return;
    // The cast is unchecked, so the panel's layout must be a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(customKeysPanel->layout());
    const MouthSetup setup = m_hub.lipSync().mouthSetupOf(context.isImageGroup, context.groupId);
    const int columns = std::min(drawingCount, 4);
    for (int i = 0; i < drawingCount; ++i) {
        auto* cell = new QWidget;
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        auto* picture = new QLabel;
        picture->setFixedSize(drawingThumb, drawingThumb);
        picture->setPixmap(
            m_hub.lipSync().mouthDrawingThumbnail(context, i, QSize(drawingThumb, drawingThumb)));
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addWidget(new QLabel(tr("Frame %1").arg(i + 1)));
        auto* role = new QComboBox;
        role->addItems(mouthRoleLabels());
        // A stored role outside 0 to 5 is pulled to the nearest end. Setting it before the connect
        // keeps frameRoleChanged from running during the build.
        role->setCurrentIndex(std::clamp(roleAt(setup, i), 0, 5));
        connect(role, &QComboBox::currentIndexChanged, this,
                [this, i](int index) { frameRoleChanged(i, index); });
        // The position in this list is the drawing number: commitMouthSetup writes the roles out
        // in this order, and refreshKeyButtons relies on the same for frameKeyButtons.
        frameRoleCombos.append(role);
        column->addWidget(role);
        if (!fromMenuCommand) {
            auto* key = new QToolButton;
            key->setText(tr("Key"));
            key->setToolTip(tr("Press, then a key. Hold this key to show this frame. Escape "
                               "clears it."));
            // Frames pass 2 with their index and an unused position, while stops pass 1 with their
            // position and -1 as the frame.
            connect(key, &QToolButton::clicked, this,
                    [this, i, key] { armKeyCapture(2, 0.0, i, key); });
            frameKeyButtons.append(key);
            column->addWidget(key);
        }
        grid->addWidget(cell, i / columns, i % columns, Qt::AlignTop);
    }
    if (!fromMenuCommand)
        refreshKeyButtons();
}

// The page stays empty for image groups and for clips that no longer exist. The rows are cleared
// first, and commitMouthSetup takes an empty list as a sign to keep the stored stops.
void LipSyncPopup::rebuildStopsPage() {
    clearGrid(stopsGrid);
    stopRows.clear();
    if (!hasDrawingTarget || context.isImageGroup)
        return;
    const int clip = m_hub.clips().getGroupIndex(context.groupId);
    if (clip < 0)
        return;
    const QString name = channelCombo->currentText();
    const MorphChannel* found = nullptr;
    const Frame* foundIn = nullptr;
    int foundAt = 0;
    // Takes the first frame, in layer order, that has the named channel. found and foundIn point
    // into the clip's own data, so the clip must not be changed while this method uses them.
    for (const Layer& layer : m_hub.groups[std::size_t(clip)].clipLayers) {
        for (const auto& [number, frame] : layer.frames) {
            if (const MorphChannel* channel = frame.findMorph(name); channel && !name.isEmpty()) {
                found = channel;
                foundIn = &frame;
                foundAt = number;
                break;
            }
        }
        if (found)
            break;
    }
    const double min = found ? found->min : 0.0;
    const double max = found ? found->max : 1.0;
    // The rest is the value in the range nearest to zero: -1 to 1 gives 0, 0.3 to 1 gives 0.3, and
    // -1 to -0.2 gives -0.2.
    const double rest = max < 0.0 ? max : min > 0.0 ? min : 0.0;
    std::vector<double> positions;
    if (found) {
        for (const MorphStop& stop : found->stops)
            positions.push_back(stop.pos);
        // The rest gets a row even if the channel has no stop there, so the closed mouth can be
        // assigned.
        if (std::none_of(positions.begin(), positions.end(),
                         [rest](double p) { return sameStop(p, rest); }))
            positions.push_back(rest);
    }
    // Sorting has to come first, because unique compares neighbours only. Stops closer than the
    // tolerance then merge into one row.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end(), sameStop), positions.end());
    // Positions are empty only if no frame had the channel, since a found one has at least its
    // rest. Leaving here is what lets the loop below dereference foundIn.
    if (positions.empty()) {
        auto* none = new QLabel(tr("This channel has no stops yet."));
        none->setWordWrap(true);
        stopsGrid->addWidget(none, 0, 0);
        return;
    }

    const MouthSetup setup = m_hub.lipSync().mouthSetupOf(false, context.groupId);
    const bool openClosed = stopShapeSetCombo->currentData().toInt() == 1;
    QList<std::pair<QString, QString>> offered;
    // Three vocabularies are possible: Closed and Open if that set is chosen, otherwise sounds for
    // the menu command and camera expressions for mouth setup.
    if (openClosed || fromMenuCommand) {
        const QStringList labels = shapeLabels(openClosed ? 1 : 0);
        const QStringList keys = shapeKeys(openClosed ? 1 : 0);
        for (int i = 0; i < keys.size(); ++i)
            offered.append({labels.value(i), keys.at(i)});
    } else {
        const QStringList labels = mouthChannelLabels();
        const QStringList keys = mouthChannelNames();
        for (int i = 0; i < keys.size(); ++i)
            offered.append({labels.value(i), keys.at(i)});
    }
    const auto binding = m_hub.motion().selectedMotionBinding();
    stopsGrid->setColumnStretch(2, 1);
    for (int r = 0; r < int(positions.size()); ++r) {
        const double p = positions[std::size_t(r)];
        auto* picture = new QLabel;
        picture->setFixedSize(stopThumb, stopThumb);
        picture->setAlignment(Qt::AlignCenter);
        picture->setStyleSheet(QString::fromLatin1(thumbnailStyle));
        // Just past the rest, so that a rest stop shows what the channel starts to do.
        const double shownValue = sameStop(p, rest) ? std::min(rest + 0.001, max) : p;
        // The cap at max keeps the nudged value in range: a rest of 0 is drawn at 0.001, but a
        // channel from -1 to -0.2 is drawn at -0.2.
        const QPixmap drawn = m_hub.lipSync().morphStopThumbnail(
            m_hub.groups[std::size_t(clip)], *foundIn, foundAt, name, shownValue, context.figure);
        picture->setPixmap(drawn.isNull() ? blankPicture(stopThumb) : drawn);
        stopsGrid->addWidget(picture, r, 0, Qt::AlignVCenter);
        stopsGrid->addWidget(new QLabel(stopLabel(p)), r, 1, Qt::AlignVCenter);

        StopRow row;
        row.position = p;
        row.shape = new QComboBox;
        row.shape->addItem(tr("None"), QString());
        for (const auto& [label, key] : offered)
            row.shape->addItem(label, key);
        QString key;
        for (const MouthMorphStop& stop : setup.morphStops)
            if (sameStop(stop.pos, p)) {
                key = stop.key;
                break;
            }
        // A rest stop with no stored key is offered as the closed mouth, in the word of the
        // current vocabulary. It is just the combo's choice until commitMouthSetup reads it.
        if (key.isEmpty() && sameStop(p, rest))
            key = openClosed        ? QStringLiteral("closed")
                  : fromMenuCommand ? QStringLiteral("mbp")
                                    : QStringLiteral("mouthClose");
        // A stored key outside the offered list gives -1, which falls back to None.
        // commitMouthSetup looks for this case and keeps the key.
        row.shape->setCurrentIndex(std::max(row.shape->findData(key), 0));
        // The handler gets r as the row number, so stopRows must be filled in the same order as
        // positions.
        connect(row.shape, &QComboBox::currentIndexChanged, this,
                [this, r] { stopShapeChanged(r); });
        stopsGrid->addWidget(row.shape, r, 2);
        if (!fromMenuCommand) {
            row.button = new QComboBox;
            fillControllerInputCombo(row.button, 7);
            row.button->setFixedWidth(88);
            row.button->setToolTip(
                openClosed ? tr("Shows this stop while held. Release returns to Closed.")
                           : tr("Shows this stop while held. A button takes the mouth off the "
                                "camera. Nothing held stays on the rest stop."));
            // Pad 0 stands for no button and is what remains if no binding entry matches this
            // stop.
            int pad = 0;
            if (binding)
                for (const auto& entry : binding->mouthButtons)
                    if (sameStop(entry.pos, p)) {
                        pad = entry.pad;
                        break;
                    }
            selectComboData(row.button, pad);
            connect(row.button, &QComboBox::currentIndexChanged, this,
                    [this, r] { stopButtonChanged(r); });
            row.key = new QToolButton;
            row.key->setText(tr("Key"));
            row.key->setFixedWidth(52);
            row.key->setToolTip(
                tr("Press, then a key. Hold that key to show this stop. Escape clears it."));
            // A separate pointer is copied into the handler, because row is a local that ends with
            // this pass of the loop.
            QToolButton* keyButton = row.key;
            connect(row.key, &QToolButton::clicked, this,
                    [this, p, keyButton] { armKeyCapture(1, p, -1, keyButton); });
            stopsGrid->addWidget(row.button, r, 3, Qt::AlignVCenter);
            stopsGrid->addWidget(row.key, r, 4, Qt::AlignVCenter);
        }
        stopRows.append(row);
    }
    refreshKeyButtons();
}

void LipSyncPopup::refreshKeyButtons() {
    const auto binding = m_hub.motion().selectedMotionBinding();
    for (const StopRow& row : stopRows) {
        // Rows built for the menu command have no key button, so there is nothing to caption.
        if (!row.key)
            continue;
        int code = 0;
        if (binding)
            for (const auto& entry : binding->mouthKeys)
                if (sameStop(entry.pos, row.position)) {
                    code = entry.key;
                    break;
                }
        row.key->setText(keyText(code));
    }
    for (int i = 0; i < frameKeyButtons.size(); ++i) {
        int code = 0;
        // Frames are matched by exact index, unlike stops, which need the tolerance. The first
        // matching entry wins, and with none the code stays 0.
        if (binding)
            for (const auto& entry : binding->frameKeys)
                if (entry.frame == i) {
                    code = entry.key;
                    break;
                }
        frameKeyButtons.at(i)->setText(keyText(code));
    }
}

void LipSyncPopup::onShapeSetChanged(int index) {
    if (updatingControls)
        return;
    // Keeps both set combos on the same index, so they must list the sets in the same order. The
    // blocker stops this change from triggering handlers of the second combo.
    if (stopShapeSetCombo->currentIndex() != index) {
        const QSignalBlocker blocker(stopShapeSetCombo);
        stopShapeSetCombo->setCurrentIndex(index);
    }
    // Leaving the Closed and Open set also drops the button that holds the mouth open, so it does
    // not stay bound unseen.
    if (shapeSetCombo->currentData().toInt() != 1)
        m_hub.motion().bindingEditor().setMouthOpenButton(0);
    // The rows are rebuilt before the commit, because the commit reads them and the old ones still
    // carry the previous set's keys.
    rebuildShapeRows();
    rebuildStopsPage();
    commitMouthSetup();
}

// Builds a complete setup and replaces the stored one, so a field not filled here would be lost.
// That is why inactive parts are copied from old.
void LipSyncPopup::commitMouthSetup() {
    if (updatingControls || !hasDrawingTarget)
        return;
    LipSyncService& lipSync = m_hub.lipSync();
    const MouthSetup old = lipSync.mouthSetupOf(context.isImageGroup, context.groupId);
    MouthSetup setup;
    setup.present = true;
    // The generated kind has no value in the setup, so choosing it keeps the stored drawing kind,
    // or role drawings if nothing was stored.
    if (mouthKind == 1)
        setup.kind = MouthSetup::MorphChannelStops;
    else if (mouthKind == 0)
        setup.kind = drawingAssign == 0 ? MouthSetup::PhonemeDrawings : MouthSetup::RoleDrawings;
    else
        setup.kind = old.present ? old.kind : MouthSetup::RoleDrawings;
    setup.shapeSet = shapeSetCombo->currentData().toInt() == 1 ? 1 : 0;
    setup.morphChannel = channelCombo ? channelCombo->currentText() : old.morphChannel;
    if (stopRows.isEmpty()) {
        setup.morphStops = old.morphStops;
    } else {
        for (const StopRow& row : stopRows) {
            // An empty key means the combo stands on None. If the stored key is not among its
            // items, the user could not have seen it, so it is carried over. If the key was
            // offered, None is a real choice and the stop is left out.
            QString key = row.shape->currentData().toString();
            if (key.isEmpty()) {
                // A key this combo cannot show is kept, not dropped.
                for (const MouthMorphStop& stop : old.morphStops)
                    if (sameStop(stop.pos, row.position) && !stop.key.isEmpty() &&
                        row.shape->findData(stop.key) < 0) {
                        key = stop.key;
                        break;
                    }
            }
            if (!key.isEmpty())
                setup.morphStops.push_back({row.position, key});
        }
    }
    // Roles come from the combos only on the custom page. Otherwise the stored ones are the base,
    // and must be in place before setRole adjusts them below.
    if (mouthKind == 0 && drawingAssign == 1) {
        for (const QComboBox* combo : frameRoleCombos)
            setup.roles.push_back(combo->currentIndex());
    } else {
        setup.roles = old.roles;
    }
    // Rows set to Off leave no entry in phonemes. With the Closed and Open set, the chosen
    // drawings also get the matching roles, so both ways of describing the mouth agree.
    if (mouthKind == 0 && drawingAssign == 0) {
        for (const ShapeRow& row : shapeRows) {
            if (row.drawingIndex < 0)
                continue;
            setup.phonemes[row.shapeKey] = row.drawingIndex;
            if (setup.shapeSet == 1 && row.shapeKey == QLatin1String("closed"))
                setRole(setup, row.drawingIndex, ClosedMouthRole);
            if (setup.shapeSet == 1 && row.shapeKey == QLatin1String("open"))
                setRole(setup, row.drawingIndex, OpenMouthRole);
        }
    } else {
        setup.phonemes = old.phonemes;
    }
    lipSync.setMouthSetup(context.isImageGroup, context.groupId, setup);
}
