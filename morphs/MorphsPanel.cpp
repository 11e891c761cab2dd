/*
 * Shows one slider row per morph channel and turns edits into calls on the morph and clip change
 * services. refresh() reads the document, settles whether a drawing is being edited or a clip is
 * selected, and compares names, key, stops and links with the last build: if they are equal
 * refreshRowValues() updates the rows in place, otherwise rebuildRows() replaces them. Slider
 * handlers set m_updating around their write so that a refresh signalled from inside it is
 * ignored, then update the rows themselves. In drawing mode a selected clip adds a second group of
 * rows and lets the drawing's morphs drive the clip's.
 */
#include "morphs/MorphsPanel.h"

#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "morphs/MorphService.h"
#include "morphs/MorphStopBar.h"
#include "morphs/MorphWeights.h"
#include "widgets/PanelIcons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The instance is dereferenced unchecked, so the hub must exist before a panel is constructed and
// for as long as its methods run.
Hub& hub() {
    return *Hub::instance();
}

// Gives nullopt on cancel. The name comes back as typed; addMorph() trims it and drops an empty
// one.
std::optional<AddMorphRequest> runAddMorphDialog(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(MorphsPanel::tr("Add Morph"));
    auto* form = new QFormLayout(&dialog);
    auto* name = new QLineEdit(&dialog);
    name->setPlaceholderText(MorphsPanel::tr("Eyes Closed"));
    auto* range = new QComboBox(&dialog);
    // The item data carries the choice (1 for two directions), so the result depends neither on
    // the translated text nor on the item order.
    range->addItem(MorphsPanel::tr("0 to 1 (one direction)"), 0);
    range->addItem(MorphsPanel::tr("-1 to 1 (two directions)"), 1);
    form->addRow(MorphsPanel::tr("Name"), name);
    form->addRow(MorphsPanel::tr("Range"), range);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return AddMorphRequest{name->text(), range->currentData().toInt() == 1};
}

// True only for a question answered with Yes. No is the default button, so pressing Enter by
// reflex does not confirm, and a plain notice gives false.
bool runMessage(QWidget* parent, const QString& title, const QString& text, bool question) {
    if (question)
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
    return false;
}

// Every channel of that name in the clip's drawings, in layer, key and channel order.
template <typename Visit> void forEachChannel(const Group& clip, const QString& name, Visit visit) {
    // Drawings without the channel are passed over, so there may be no visit at all; callers
    // preset their results (range 0 to 1) for that case.
    for (const Layer& layer : clip.clipLayers)
        for (const auto& [number, frame] : layer.frames)
            if (const MorphChannel* channel = frame.findMorph(name))
                visit(*channel);
}

} // namespace

// Rounds to two decimals and strips what carries no information: 0.50 becomes "0.5", 0.25 stays,
// 1.00 becomes "1".
QString formatMorphValue(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        // The point stops this loop, so zeros before it survive: "10.00" shrinks to "10." and then
        // to "10", not to "1".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.001 formats as "-0.00" and is stripped to "-0"; the sign is
    // dropped here.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

MorphsPanel::MorphsPanel(QWidget* parent)
    : DockablePanel(tr("Morphs"), parent) {
    setObjectName(QStringLiteral("MorphsPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(240);
    // Has to come before setDocked() and refresh(), which use the widgets it creates.
    buildUi();
    setDocked(false);
    // Hidden panels skip the work. The panel is the connection's context object, so the connection
    // ends with it.
    connect(&hub().morphs(), &MorphService::refreshDue, this, [this] {
        if (isVisible())
            refresh();
    });
    // Called directly, without the visibility test, so that the rows and the status are filled in
    // before the panel is first shown.
    refresh();
}

MorphsPanel::~MorphsPanel() = default;

// Replaces all three runners at once; an empty one brings back the built-in dialog or menu.
void MorphsPanel::setDialogRunners(AddMorphRunner add, MessageRunner message, MenuRunner menu) {
    m_addRunner = std::move(add);
    m_messageRunner = std::move(message);
    m_menuRunner = std::move(menu);
}

bool MorphsPanel::message(const QString& title, const QString& text, bool question) {
    return m_messageRunner ? m_messageRunner(this, title, text, question)
                           : runMessage(this, title, text, question);
}

void MorphsPanel::buildUi() {
    QVBoxLayout* body = bodyLayout();
    body->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    m_addButton = new QToolButton(this);
    m_addButton->setText(tr("Add Morph"));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_addButton->setToolTip(tr("Create a new morph on this drawing"));
    connect(m_addButton, &QToolButton::clicked, this, &MorphsPanel::addMorph);
    header->addWidget(m_addButton);
    header->addStretch();
    m_optionsButton = new QToolButton(this);
    m_optionsButton->setObjectName(QStringLiteral("PanelMenuButton"));
    m_optionsButton->setIcon(makeMenuIcon());
    m_optionsButton->setIconSize(QSize(16, 16));
    m_optionsButton->setFixedSize(22, 22);
    m_optionsButton->setToolTip(tr("Panel options"));
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    auto* options = new QMenu(m_optionsButton);
    options->addAction(tr("Float Panel"), this, &MorphsPanel::dockToggleRequested);
    options->addAction(tr("Close"), this, &MorphsPanel::closeRequested);
    m_optionsButton->setMenu(options);
    // Hidden until setDocked() decides; the button shows only while docked.
    m_optionsButton->hide();
    header->addWidget(m_optionsButton);
    body->addLayout(header);

    m_statusStrip = new QWidget(this);
    auto* strip = new QHBoxLayout(m_statusStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(4);
    m_statusLabel = new QLabel(m_statusStrip);
    strip->addWidget(m_statusLabel, 1);
    m_soloButton = new QToolButton(m_statusStrip);
    m_soloButton->setText(tr("Solo"));
    m_soloButton->setToolTip(tr("Zero the other morphs so you're shaping this one on its own"));
    strip->addWidget(m_soloButton);
    m_resetButton = new QToolButton(m_statusStrip);
    m_resetButton->setText(tr("Reset"));
    m_resetButton->setToolTip(tr("Return every slider to zero"));
    strip->addWidget(m_resetButton);
    // Fixed while Solo still counts towards the size hint, so the strip keeps its height when
    // updateStatus() hides that button.
    m_statusStrip->setFixedHeight(m_statusStrip->sizeHint().height());
    m_statusStrip->hide();
    body->addWidget(m_statusStrip);
    connect(m_soloButton, &QToolButton::clicked, this, [this] {
        const QString armed = hub().morphs().armedMorphChannel;
        // No channel is armed while a blend is showing; the click then only refreshes.
        if (!armed.isEmpty())
            hub().morphs().soloMorphChannel(armed);
        refresh();
    });
    connect(m_resetButton, &QToolButton::clicked, this, [this] {
        hub().morphs().resetMorphSliders();
        refresh();
    });

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    // This stretch stays the last item and pushes the rows to the top. Headers and rows are
    // inserted at count() - 1, just before it.
    m_rowsLayout->addStretch();
    m_scroll->setWidget(m_rowsHost);
    body->addWidget(m_scroll, 1);

    m_infoLabel = new QLabel(this);
    m_infoLabel->setWordWrap(true);
    m_infoLabel->setAlignment(Qt::AlignCenter);
    m_infoLabel->setStyleSheet(QStringLiteral("color: #888;"));
    // Has the same stretch as the scroll area because the two take turns: updateStatus() shows one
    // and hides the other.
    body->addWidget(m_infoLabel, 1);
}

// Floating, the panel shows its dock button; docked, it shows the options menu instead, which
// offers floating and closing.
void MorphsPanel::setDocked(bool docked) {
    DockablePanel::setDocked(docked);
    dockButton()->setVisible(!docked);
    m_optionsButton->setVisible(docked);
    update();
}

void MorphsPanel::closeEvent(QCloseEvent* event) {
    // While the application quits, the close is accepted at once and the base class's handling is
    // bypassed.
    if (isApplicationQuitting()) {
        event->accept();
        return;
    }
    DockablePanel::closeEvent(event);
}

// ---- Refresh -----------------------------------------------------------------------------------

const Group* MorphsPanel::contextClip() const {
    // Null without a selection, for an image group and for an id no longer in the list. The result
    // points into hub().groups, so callers fetch it again each time instead of keeping it.
    if (!m_context.valid || m_context.isImageGroup)
        return nullptr;
    const int index = hub().clips().getGroupIndex(m_context.groupId);
    return index < 0 ? nullptr : &hub().groups[std::size_t(index)];
}

void MorphsPanel::refresh() {
    // Set while a handler writes to a service. A rebuild at that moment would replace the very
    // slider that is sending the signal.
    if (m_updating)
        return;
    Hub& document = hub();
    MorphService& morphs = document.morphs();
    m_drawingMode = morphs.editingMorphs();
    ClipSelectionContext context;
    document.selection().resolveSelectionContext(context);
    // True when a drawing is being edited and a real clip is selected on it; only then do the
    // drive buttons and the "Selected clip" rows appear.
    m_driveTarget = m_drawingMode && context.valid && !context.isImageGroup;
    // In drawing mode an unusable selection, such as an image group, is replaced by an empty
    // context, so contextClip() gives null and later code need not repeat the test.
    m_context = !m_drawingMode || m_driveTarget ? context : ClipSelectionContext();

    QStringList names;
    if (m_drawingMode)
        names = morphs.morphChannelNames();
    else if (const Group* clip = contextClip())
        names = collectMorphChannelNames(*clip);

    // Signature of the selected clip and its links. With figure 3, segment 1, clip channels A and
    // B and one morph linked to A it reads "3:1|A,B#A"; any change to it rebuilds the rows.
    QString drive;
    if (m_driveTarget) {
        const Group* clip = contextClip();
        drive = QStringLiteral("%1:%2|").arg(m_context.figureId).arg(m_context.segmentId) +
                (clip ? collectMorphChannelNames(*clip).join(QLatin1Char(',')) : QString());
        for (const QString& name : names)
            drive += QLatin1Char('#') +
                     morphs.morphLinkChild(name, m_context.figureId, m_context.segmentId);
    }
    // In drawing mode the rows describe one key's drawing, so another key forces a rebuild; -1
    // stands for not being in drawing mode.
    const int key = m_drawingMode ? document.playback().currentKey : -1;
    // Signature of the stops: a channel Smile with stops at 0.25 and 1 gives "Smile:0.25:1|".
    // Positions are compared to six significant digits, so a smaller shift does not rebuild.
    QString stops;
    if (m_drawingMode) {
        const Frame* drawing = morphs.editedMorphDrawing();
        for (const QString& name : names) {
            stops += name;
            if (const MorphChannel* channel = drawing ? drawing->findMorph(name) : nullptr)
                for (const MorphStop& stop : channel->stops)
                    stops += QLatin1Char(':') + QString::number(stop.pos, 'g', 6);
            stops += QLatin1Char('|');
        }
    }
    // Everything that decides which widgets exist is compared here. Anything new that
    // rebuildRows() depends on must join this test, or the rows will go stale.
    if (names == m_names && m_drawingMode == m_builtDrawingMode && key == m_builtKey &&
        stops == m_stopSignature && drive == m_driveSignature) {
        refreshRowValues();
    } else {
        // The rename editor sits inside a row, so it is closed without applying while m_rows still
        // holds that row.
        finishRename(false);
        m_names = names;
        m_builtDrawingMode = m_drawingMode;
        m_builtKey = key;
        m_stopSignature = stops;
        m_driveSignature = drive;
        rebuildRows();
    }
    // Runs last because it reads m_rows to choose between the list and the info text.
    updateStatus();
}

void MorphsPanel::updateStatus() {
    m_addButton->setVisible(m_drawingMode);
    m_statusStrip->setVisible(m_drawingMode);
    const MorphService& morphs = hub().morphs();
    if (m_drawingMode) {
        // One is taken off for the armed channel: a count of 3 gives 2 others. A count of 0 gives
        // -1, which the test below treats like none.
        const int others = morphs.countMorphSlidersOffRest() - 1;
        bool solo = false;
        if (!morphs.morphSessionOpen) {
            m_statusLabel->setText(tr("Editing the drawing"));
        } else if (morphs.armedMorphChannel.isEmpty()) {
            m_statusLabel->setText(tr("Showing a blend"));
        } else if (others < 1) {
            m_statusLabel->setText(tr("Editing %1").arg(morphs.armedMorphChannel));
        } else {
            // tr() replaces %n with the number and picks the plural form first; arg() then fills
            // in the armed name.
            m_statusLabel->setText(
                tr("Editing %1 · %n other showing", nullptr, others).arg(morphs.armedMorphChannel));
            solo = true;
        }
        // Solo is offered only when other morphs are showing besides the armed one, the one case
        // where it has something to zero.
        m_soloButton->setVisible(solo);
        m_resetButton->setEnabled(morphs.morphSessionOpen);
    }
    const bool any = !m_rows.empty();
    m_scroll->setVisible(any);
    m_infoLabel->setVisible(!any);
    if (m_drawingMode)
        m_infoLabel->setText(tr("No morphs on this drawing yet."));
    else if (!contextClip())
        m_infoLabel->setText(tr("Select a clip to see its morphs."));
    else
        m_infoLabel->setText(tr("This clip has no morphs yet.\n\nEdit the clip to add them."));
}

// ---- Rows --------------------------------------------------------------------------------------

double MorphsPanel::channelValue(const QString& name) const {
    // Drawing mode reads the slider positions, 0 for a channel without one. Otherwise the value is
    // the selected clip's weight.
    if (m_drawingMode)
        return hub().morphs().morphSliderValues.value(name, 0.0);
    return selectedClipValue(name);
}

// The clip's weight at the current playhead, 0 without a selection or a stored weight. The
// "Selected clip" rows call this directly, since channelValue() would give them the drawing's
// slider.
double MorphsPanel::selectedClipValue(const QString& name) const {
    if (!m_context.valid)
        return 0.0;
    return hub()
        .clipChanges()
        .getMorphWeightsAt(hub().playback().playhead, m_context.layerIndex, m_context.figureId,
                           m_context.segmentId)
        .value(name, 0.0);
}

QString MorphsPanel::rowLabelText(const QString& name, double value) const {
    // At rest the label is the bare name, so only morphs that contribute show a number.
    if (std::abs(value) < MorphStopTolerance)
        return name;
    // Both parts go into one arg() call, so a name that itself contains "%2" is not mistaken for
    // the placeholder of the value.
    return tr("%1  %2").arg(name, formatMorphValue(value));
}

std::vector<double> MorphsPanel::stopPositions(const QString& name) const {
    std::vector<double> positions;
    // The channel's own stop order has to be kept: the bar reports a stop by index, and that index
    // goes unchanged to moveMorphStop() and removeMorphStop().
    if (m_drawingMode) {
        const Frame* drawing = hub().morphs().editedMorphDrawing();
        if (const MorphChannel* channel = drawing ? drawing->findMorph(name) : nullptr)
            for (const MorphStop& stop : channel->stops)
                positions.push_back(stop.pos);
        return positions;
    }
    if (const Group* clip = contextClip()) {
        // Needed for the call but not used afterwards; rebuildRows() works out the range itself.
        double min = 0.0, max = 1.0;
        clipChannelStops(*clip, name, positions, min, max);
    }
    return positions;
}

// The first match wins, and the main rows precede the selected clip's, so a name found in both
// groups gives the main row. The pointer holds until the rows are next rebuilt.
const MorphsPanel::Row* MorphsPanel::findRow(const QString& name) const {
    const auto row =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.name == name; });
    return row == m_rows.end() ? nullptr : &*row;
}

void MorphsPanel::addSectionHeader(const QString& text) {
    auto* label = new QLabel(text, m_rowsHost);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, label);
    // Headers are not rows, so they are remembered separately for rebuildRows() to remove.
    m_headers.push_back(label);
}

// Appends a row with an empty label and an unconfigured bar for rebuildRows() to fill. Use the
// returned reference before adding another row, since growing m_rows can move its elements.
MorphsPanel::Row& MorphsPanel::addRow(const QString& name, bool selectedClipRow) {
    Row row;
    row.name = name;
    row.selectedClipRow = selectedClipRow;
    row.row = new QWidget(m_rowsHost);
    auto* column = new QVBoxLayout(row.row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(4);
    row.label = new QLabel(row.row);
    row.layout->addWidget(row.label, 1);
    column->addLayout(row.layout);
    row.bar = new MorphStopBar(row.row);
    column->addWidget(row.bar);
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row.row);
    m_rows.push_back(row);
    return m_rows.back();
}

// The armed colour wins over the grey of an undefined channel; the empty sheet of an ordinary row
// clears any earlier colour.
void MorphsPanel::styleLabel(const Row& row, bool armed) {
    row.label->setStyleSheet(armed         ? QStringLiteral("color: #A86ADD;")
                             : row.defined ? QString()
                                           : QStringLiteral("color: #808080;"));
}

// Old widgets are deleted later, not now, because the call may come from a signal one of them is
// still sending, such as a click on a delete button. They are hidden at once so they do not show
// beside the new rows meanwhile.
void MorphsPanel::rebuildRows() {
    for (Row& row : m_rows) {
        row.row->hide();
        row.row->deleteLater();
    }
    for (QLabel* header : m_headers) {
        header->hide();
        header->deleteLater();
    }
    m_rows.clear();
    m_headers.clear();
    MorphService& morphs = hub().morphs();
    if (m_drawingMode && m_driveTarget)
        addSectionHeader(tr("This clip"));
    const Frame* drawing = m_drawingMode ? morphs.editedMorphDrawing() : nullptr;
    const Group* clip = contextClip();
    for (const QString& name : m_names) {
        Row& row = addRow(name, false);
        if (m_drawingMode) {
            row.defined = drawing && drawing->findMorph(name);
        } else if (clip) {
            const int count = clip->frameCount();
            // A frame outside the clip falls back to the first: with 5 frames, both -1 and 7 give
            // 0.
            const int shown = m_context.currentFrame < 0 || m_context.currentFrame >= count
                                  ? 0
                                  : m_context.currentFrame;
            const Frame* frame = clip->frameAt(shown);
            // An undefined channel still gets a row, in grey, since its weight is kept and takes
            // effect on drawings that do define it.
            row.defined = frame && frame->findMorph(name);
        } else {
            row.defined = false;
        }
        const double value = channelValue(name);
        const bool armed = m_drawingMode && morphs.armedMorphChannel == name;
        row.label->setText(rowLabelText(name, value));
        styleLabel(row, armed);
        if (!row.defined)
            row.label->setToolTip(
                tr("The drawing showing right now doesn't define \"%1\", so this value is "
                   "remembered but has no effect until a drawing that does comes up.")
                    .arg(name));
        else if (m_drawingMode)
            row.label->setToolTip(tr("Double-click to rename. This updates every drawing in the "
                                     "clip and the values already animated on it."));
        // Labels have no double-click signal, so eventFilter() catches the event and starts the
        // rename.
        row.label->installEventFilter(this);
        if (m_drawingMode) {
            row.deleteButton = new QToolButton(row.row);
            row.deleteButton->setIcon(QIcon(QStringLiteral(":/Resources/trash.svg")));
            row.deleteButton->setIconSize(QSize(16, 16));
            row.deleteButton->setAutoRaise(true);
            row.deleteButton->setFixedSize(24, 24);
            row.deleteButton->setToolTip(tr("Delete this morph from the drawing"));
            row.deleteButton->setAccessibleName(tr("Delete Morph"));
            row.layout->addWidget(row.deleteButton);
            // The name is captured by value because the handler outlives this loop and its row
            // reference.
            connect(row.deleteButton, &QToolButton::clicked, this,
                    [this, name] { confirmDelete(name); });
            if (m_driveTarget) {
                row.driveButton = new QToolButton(row.row);
                row.driveButton->setText(QStringLiteral("\u2192"));
                row.driveButton->setAutoRaise(true);
                row.driveButton->setFixedSize(24, 24);
                row.driveButton->setToolTip(tr("Drive a morph on the selected clip"));
                row.driveButton->setAccessibleName(tr("Drive Selected Clip"));
                row.layout->addWidget(row.driveButton);
                connect(row.driveButton, &QToolButton::clicked, this,
                        [this, name] { showDriveMenu(name); });
            }
        }
        double min = 0.0, max = 1.0;
        if (m_drawingMode) {
            morphs.morphChannelRange(name, min, max);
        } else if (clip) {
            bool found = false;
            forEachChannel(*clip, name, [&](const MorphChannel& channel) {
                // Drawings may define different ranges; the first one in layer and key order sets
                // the slider's.
                if (!found) {
                    min = channel.min;
                    max = channel.max;
                    found = true;
                }
            });
        }
        MorphStopBar* bar = row.bar;
        bar->setRange(min, max);
        bar->setShowStops(m_drawingMode);
        bar->setStops(stopPositions(name));
        bar->setValue(value);
        // In drawing mode only the armed row is accented; for a selected clip every row is.
        bar->setAccent(!m_drawingMode || armed);
        bar->setEnabled(m_drawingMode || m_context.valid);
        // Connected after setValue(), so filling in the row cannot reach onMainValue() and be
        // taken for an edit.
        connect(bar, &MorphStopBar::valueChanged, this,
                [this, name](double v, bool dragging) { onMainValue(name, v, dragging); });
        if (m_drawingMode) {
            connect(bar, &MorphStopBar::stopMoveRequested, this,
                    [this, name](int index, double at) {
                        // Moving a stop changes the stop signature, so an unguarded refresh here
                        // would rebuild the rows and take away the bar in mid-drag.
                        m_updating = true;
                        hub().morphs().moveMorphStop(name, index, at, true);
                        m_updating = false;
                    });
            // Not guarded, unlike the moves: the drag is over, so a refresh may now rebuild the
            // rows with the final positions.
            connect(bar, &MorphStopBar::stopMoveFinished, this,
                    [] { hub().morphs().finishMorphStopMove(); });
            connect(bar, &MorphStopBar::stopRemoveRequested, this, [this, name](int index) {
                hub().morphs().removeMorphStop(name, index);
                refresh();
            });
        }
    }
    // The second group needs a drawing being edited and a clip selected on it; otherwise the main
    // rows are all there is.
    if (!(m_drawingMode && m_driveTarget && clip))
        return;
    const QStringList nested = collectMorphChannelNames(*clip);
    if (nested.isEmpty())
        return;
    addSectionHeader(tr("Selected clip"));
    for (const QString& name : nested) {
        Row& row = addRow(name, true);
        const double value = selectedClipValue(name);
        row.label->setText(rowLabelText(name, value));
        double min = 0.0, max = 1.0;
        std::vector<double> stops;
        // Stops are gathered from every drawing that has the channel, repeats included: two
        // drawings with a stop at 1 give it twice. The range is overwritten at each visit, so the
        // last one remains.
        forEachChannel(*clip, name, [&](const MorphChannel& channel) {
            min = channel.min;
            max = channel.max;
            for (const MorphStop& stop : channel.stops)
                stops.push_back(stop.pos);
        });
        row.bar->setRange(min, max);
        row.bar->setShowStops(false);
        row.bar->setStops(stops);
        row.bar->setValue(value);
        row.bar->setAccent(true);
        connect(row.bar, &MorphStopBar::valueChanged, this,
                [this, name](double v, bool dragging) { onSelectedClipValue(name, v, dragging); });
    }
}

// Updates the existing widgets without replacing any, so it can run in the middle of a drag.
void MorphsPanel::refreshRowValues() {
    const QString armedName = m_drawingMode ? hub().morphs().armedMorphChannel : QString();
    for (Row& row : m_rows) {
        // A bar being dragged keeps its own value; writing the document's back would pull the
        // handle from under the mouse.
        const bool dragged = row.bar->isDragging();
        const double value = dragged               ? row.bar->value()
                             : row.selectedClipRow ? selectedClipValue(row.name)
                                                   : channelValue(row.name);
        const bool armed = !row.selectedClipRow && !armedName.isEmpty() && armedName == row.name;
        // The label of the row being renamed is hidden behind the editor and is left alone.
        if (!(m_renameEdit && m_renaming == row.name)) {
            row.label->setText(rowLabelText(row.name, value));
            styleLabel(row, armed);
        }
        // Keeps setValue() from being reported as a user edit and written back to the document.
        const QSignalBlocker blocker(row.bar);
        if (!dragged)
            row.bar->setValue(value);
        row.bar->setAccent(row.selectedClipRow || armed || !m_drawingMode);
        row.bar->setEnabled(row.selectedClipRow || m_drawingMode || m_context.valid);
    }
}

void MorphsPanel::onMainValue(const QString& name, double value, bool dragging) {
    if (m_drawingMode) {
        m_updating = true;
        hub().morphs().setMorphSliderValue(name, value);
        m_updating = false;
        // During a drag only values and status are updated; the full refresh, which may rebuild,
        // waits for the final value.
        if (dragging) {
            refreshRowValues();
            updateStatus();
        } else {
            refresh();
        }
        return;
    }
    // Outside drawing mode the main rows are the selected clip's channels, so they share its path.
    onSelectedClipValue(name, value, dragging);
}

void MorphsPanel::onSelectedClipValue(const QString& name, double value, bool dragging) {
    if (!m_context.valid || m_context.isImageGroup)
        return;
    ClipChangeService& changes = hub().clipChanges();
    // A drag only previews the weight. The final value is stored by one setMorphWeight() call, not
    // one per mouse move.
    if (dragging) {
        changes.previewMorphWeight(m_context.layerIndex, m_context.figureId, m_context.segmentId,
                                   name, value);
        refreshRowValues();
        return;
    }
    m_updating = true;
    // The preview is cleared before the weight is stored, so none is left over from the drag.
    changes.clearMorphWeightPreview();
    changes.setMorphWeight(m_context.layerIndex, m_context.figureId, m_context.segmentId, name,
                           value);
    // Must be reset before refresh(), which returns at once while it is set.
    m_updating = false;
    refresh();
}

// ---- Commands ----------------------------------------------------------------------------------

void MorphsPanel::addMorph() {
    if (!m_drawingMode)
        return;
    const std::optional<AddMorphRequest> request =
        m_addRunner ? m_addRunner(this) : runAddMorphDialog(this);
    if (!request)
        return;
    const QString name = request->name.trimmed();
    if (name.isEmpty())
        return;
    // One direction spans 0 to 1, two directions -1 to 1. A refusal is reported to the user as a
    // name already in use.
    if (hub().morphs().addMorphChannel(name, request->twoDirections ? -1.0 : 0.0, 1.0))
        refresh();
    else
        message(tr("Add Morph"), tr("This drawing already has a morph called \"%1\".").arg(name),
                false);
}

void MorphsPanel::confirmDelete(const QString& name) {
    if (!message(tr("Delete Morph"),
                 tr("Delete \"%1\" from this drawing? Its shapes are lost. Other drawings in the "
                    "clip keep their own copy.")
                     .arg(name),
                 true))
        return;
    hub().morphs().deleteMorphChannel(name);
    refresh();
}

void MorphsPanel::beginRename(const QString& name) {
    if (!m_drawingMode || name.isEmpty())
        return;
    // Only one name is edited at a time. Asking for the same one again keeps the typed text and
    // selects it; asking for another applies the first.
    if (m_renameEdit) {
        if (m_renaming == name) {
            m_renameEdit->setFocus();
            m_renameEdit->selectAll();
            return;
        }
        finishRename(true);
    }
    // Skips the selected clip's rows, which can carry the same name but cannot be renamed from
    // here.
    const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) {
        return r.name == name && !r.selectedClipRow;
    });
    if (row == m_rows.end() || !row->label || !row->layout)
        return;
    m_renaming = name;
    auto* edit = new QLineEdit(name, row->row);
    edit->setFrame(false);
    edit->installEventFilter(this);
    // Taken before the editor goes in, so it lands in the label's place, ahead of the buttons.
    const int at = row->layout->indexOf(row->label);
    row->label->hide();
    row->layout->insertWidget(at, edit, 1);
    edit->setFocus();
    edit->selectAll();
    m_renameEdit = edit;
    // Comes on Enter and also when the editor loses focus, so clicking elsewhere applies the name.
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishRename(true); });
}

// Closes the editor and, with `apply`, renames the channel. An empty or unchanged name just brings
// the label back.
void MorphsPanel::finishRename(bool apply) {
    if (!m_renameEdit)
        return;
    QLineEdit* edit = m_renameEdit;
    const QString oldName = std::exchange(m_renaming, QString());
    const QString newName = edit->text().trimmed();
    // Cleared before the editor is hidden: hiding takes its focus and may signal editingFinished
    // again, and such a second call then stops at the test above.
    m_renameEdit = nullptr;
    for (Row& row : m_rows) {
        if (row.layout && row.layout->indexOf(edit) >= 0) {
            row.layout->removeWidget(edit);
            row.label->show();
        }
    }
    edit->disconnect(this);
    edit->hide();
    // Deleted later because this may be running inside the editor's own signal or key event.
    edit->deleteLater();
    if (!apply || newName.isEmpty() || newName == oldName)
        return;
    // Runs after the editor is gone and the label is back, so both a rebuild and the message box
    // find the rows in order.
    if (hub().morphs().renameMorphChannel(oldName, newName))
        refresh();
    else
        message(tr("Rename Morph"),
                tr("Couldn't rename to \"%1\" — a morph by that name already exists on one of "
                   "this clip's drawings.")
                    .arg(newName),
                false);
}

void MorphsPanel::showDriveMenu(const QString& name) {
    const Group* clip = contextClip();
    if (!m_driveTarget || !m_context.valid || name.isEmpty() || !clip)
        return;
    MorphService& morphs = hub().morphs();
    // Empty when nothing is driven on this clip; "Don't drive" is then the checked entry.
    const QString current = morphs.morphLinkChild(name, m_context.figureId, m_context.segmentId);
    QMenu menu(this);
    QAction* none = menu.addAction(tr("Don't drive"));
    none->setCheckable(true);
    none->setChecked(current.isEmpty());
    for (const QString& child : collectMorphChannelNames(*clip)) {
        QAction* action = menu.addAction(child);
        action->setCheckable(true);
        action->setChecked(child == current);
        // The name travels as data, so reading it back does not depend on how the menu text is
        // displayed.
        action->setData(child);
    }
    // Null when the menu is dismissed, which leaves the link as it was. The actions belong to the
    // local menu, so the chosen one is valid only within this method.
    QAction* chosen = m_menuRunner ? m_menuRunner(menu) : menu.exec(QCursor::pos());
    if (!chosen)
        return;
    // Compared by action, not by text, so a channel that happens to be called "Don't drive" can
    // still be chosen.
    if (chosen == none)
        morphs.clearMorphLink(name, m_context.figureId, m_context.segmentId);
    else
        morphs.setMorphLink(name, m_context.figureId, m_context.segmentId,
                            chosen->data().toString());
    refresh();
}

bool MorphsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const Row& row : m_rows) {
            if (watched == row.label && !row.selectedClipRow) {
                beginRename(row.name);
                return true;
            }
        }
    }
    // Escape drops the typed name. The event is consumed here so that it does not go on to the
    // editor.
    if (watched == m_renameEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        finishRename(false);
        return true;
    }
    return DockablePanel::eventFilter(watched, event);
}
