/*
 * Builds the controls of the mouth dialog and stacks its pages in one column: mode buttons, morph
 * page, generated page, phoneme rows, sound input, message and buttons. All pages are built up
 * front, whatever the mode, and stored in public members that the rest of the dialog works on. The
 * grids for phonemes, stops and custom keys are created empty here. Signals are connected only
 * once the controls exist; then the meter's timer starts, the look is loaded and the mode is
 * applied. Combos mostly carry their meaning in item data, which selectComboData and
 * styleFromCombo rely on.
 */
#include "lipsync/LipSyncPopup.h"

#include "core/DefaultMouthLook.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/MouthPreviews.h"
#include "motion/ControllerInputCombo.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

QPushButton* checkable(const QString& text) {
    auto* button = new QPushButton(text);
    // Checkable alone doesn't make neighbours exclusive: a click on one button leaves the others
    // checked unless other code unchecks them.
    button->setCheckable(true);
    return button;
}

void addShapeSets(QComboBox* combo) {
    // The item data is the number of the set, so code should look items up by data and not by
    // their text, which is translated.
    combo->addItem(LipSyncPopup::tr("Tovarin"), 0);
    combo->addItem(LipSyncPopup::tr("Open / Closed"), 1);
}

// A scroll area whose page carries the grid; the page grows downward only.
QScrollArea* scrolledGrid(QGridLayout* grid) {
    auto* area = new QScrollArea;
    // The page follows the width of the area, which is why the horizontal bar can be switched off
    // without cutting the page at its preferred width.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    // The layout has to be on the page before setWidget, or Qt won't show the page's contents. The
    // grid must not belong to another widget yet, as the page takes it over.
    page->setLayout(grid);
    area->setWidget(page);
    return area;
}

} // namespace

void selectComboData(QComboBox* combo, int value) {
    if (!combo)
        return;
    // findData returns -1 for a value that no item has, and max turns that into 0.
    combo->setCurrentIndex(std::max(combo->findData(value), 0));
}

int LipSyncPopup::styleFromCombo(const QComboBox* combo) {
    // A missing combo or one with nothing selected gives style 0. The upper bound matches the
    // eleven entries filled in by buildGeneratedPage, so a new style needs it raised.
    return combo ? std::clamp(combo->currentData().toInt(), 0, 10) : 0;
}

LipSyncPopup::LipSyncPopup(Hub& hub, QWidget* parent)
    : QDialog(parent)
    , m_hub(hub) {
    setWindowTitle(tr("Mouth"));
    setModal(true);
    resize(980, 700);
    // Widgets below are created without a parent; adding them to this layout makes them children
    // of the dialog, which then deletes them.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 10, 10, 10);
    main->setSpacing(6);
    // The order of these calls is the order on screen from top to bottom.
    buildModeRows(main);
    buildMorphPage(main);
    buildGeneratedPage(main);

    auto* group = new QGroupBox(tr("Phonemes"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(6, 8, 6, 6);
    shapeRowsGrid = new QGridLayout;
    shapeRowsGrid->setContentsMargins(4, 4, 4, 4);
    shapeRowsGrid->setSpacing(10);
    groupLayout->addWidget(scrolledGrid(shapeRowsGrid));
    phonemesGroup = group;
    // The stretch of 1 here and on the morph panel gives spare height to the scrolled pages; the
    // other rows keep the height they need.
    main->addWidget(phonemesGroup, 1);

    buildInputRows(main);
    messageLabel = new QLabel;
    messageLabel->setWordWrap(true);
    main->addWidget(messageLabel);
    auto* buttons = new QHBoxLayout;
    applyReason = new QLabel;
    applyReason->setObjectName(QStringLiteral("LipSyncApplyReason"));
    applyReason->setWordWrap(true);
    applyReason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The reason takes all the spare width and so pushes both buttons to the right edge.
    buttons->addWidget(applyReason, 1);
    cancelButton = new QPushButton(tr("Cancel"));
    applyButton = new QPushButton(tr("Apply"));
    applyButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(applyButton);
    main->addLayout(buttons);

    // Connecting this late means that the values and items set while building reach no slot of the
    // dialog. It also needs the controls to exist, so keep it after the last build call.
    connectControls();
    liveTimer = new QTimer(this);
    // About 15 updates of the meter per second.
    liveTimer->setInterval(66);
    connect(liveTimer, &QTimer::timeout, this, &LipSyncPopup::updatePoseMeter);
    liveTimer->start();
    loadStyleLook();
    // The first show sizes the window by the pages it shows, not by all of them.
    updateModeAndHint();
}

LipSyncPopup::~LipSyncPopup() = default;

void LipSyncPopup::buildModeRows(QVBoxLayout* main) {
    auto* modes = new QHBoxLayout;
    drawingsButton = checkable(tr("Drawings"));
    morphButton = checkable(tr("Morph"));
    generatedButton = checkable(tr("Generated"));
    for (QPushButton* button : {drawingsButton, morphButton, generatedButton})
        modes->addWidget(button);
    main->addLayout(modes);

    // A widget and not a bare layout, so that the whole row can be hidden or shown in one call.
    shapeSetRow = new QWidget;
    auto* sets = new QHBoxLayout(shapeSetRow);
    sets->setContentsMargins(0, 0, 0, 0);
    phonemesButton = checkable(tr("Phonemes"));
    customButton = checkable(tr("Custom"));
    shapeSetCombo = new QComboBox;
    addShapeSets(shapeSetCombo);
    sets->addWidget(phonemesButton);
    sets->addWidget(customButton);
    sets->addWidget(shapeSetCombo, 1);
    main->addWidget(shapeSetRow);

    customKeysPanel = new QWidget;
    // No member keeps this grid, so later code has to reach it through the panel's layout.
    auto* custom = new QGridLayout(customKeysPanel);
    custom->setContentsMargins(0, 0, 0, 0);
    main->addWidget(customKeysPanel);
}

void LipSyncPopup::buildMorphPage(QVBoxLayout* main) {
    morphPanel = new QWidget;
    auto* page = new QVBoxLayout(morphPanel);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new QLabel(tr("Channel")));
    channelCombo = new QComboBox;
    page->addWidget(channelCombo);
    stopShapeSetCombo = new QComboBox;
    addShapeSets(stopShapeSetCombo);
    page->addWidget(stopShapeSetCombo);
    auto* help = new QLabel(tr("Assign each stop. A frame or image switches when that stop is "
                               "reached. A drawing blends on the way there."));
    help->setWordWrap(true);
    page->addWidget(help);
    stopsGrid = new QGridLayout;
    stopsGrid->setContentsMargins(0, 0, 0, 0);
    stopsGrid->setHorizontalSpacing(8);
    stopsGrid->setVerticalSpacing(6);
    QScrollArea* area = scrolledGrid(stopsGrid);
    // The grid has no rows yet, and this height keeps the list usable when the window is short.
    area->setMinimumHeight(180);
    page->addWidget(area, 1);
    main->addWidget(morphPanel, 1);
}

// Adds one labelled slider to the look grid and returns it. The starting value doubles as the
// slider's default, and all such rows share two decimals and a step of 0.05.
SliderEdit* LipSyncPopup::addFactorRow(QGridLayout* grid, int row, const QString& label,
                                       const QString& tooltip, double min, double max,
                                       double value) {
    auto* title = new QLabel(label);
    auto* edit = new SliderEdit;
    edit->useDecimalInput();
    edit->setRange(min, max);
    edit->setDecimals(2);
    edit->setStep(0.05);
    edit->setDefaultValue(value);
    edit->setValue(value);
    edit->setToolTip(tooltip);
    grid->addWidget(title, row, 0);
    grid->addWidget(edit, row, 1);
    // Collects label and slider together so that the rows can be treated as a group. The style,
    // thickness and timing rows are not in this list.
    lookRowWidgets << title << edit;
    // The row number is what identifies the upper lip and taper labels. If buildGeneratedPage
    // moves those rows, change 9 and 10 here as well, or the members will point at the wrong title
    // or stay null.
    if (row == 9)
        upperLipLabel = title;
    if (row == 10)
        taperLabel = title;
    return edit;
}

void LipSyncPopup::buildGeneratedPage(QVBoxLayout* main) {
    generatedPanel = new QWidget;
    auto* page = new QVBoxLayout(generatedPanel);
    page->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    styleCombo = new QComboBox;
    // The position in this table is the style number, so the order must not change on its own. The
    // first text is the name, the second the tooltip.
    const std::pair<const char*, const char*> styles[] = {
        {"Lips", "Two lips, traced from the camera or built from each sound. Line is the outline, "
                 "Fill is the lip, and Inside is the opening."},
        {"Line", "A cartoon mouth line that smiles, opens, and rounds."},
        {"Bean", "A filled cartoon mouth shaped by the face."},
        {"Toothy",
         "A cartoon mouth with upper teeth and a tongue. Fill is the inside of the mouth."},
        {"Monster", "Jagged teeth top and bottom, and two fangs when shut. Fill is the inside of "
                    "the mouth."},
        {"Triangle",
         "A small mouth that opens into a rounded triangle, with a tongue and one fang."},
        {"Big", "The top stays put and the jaw swings open around a big tongue."},
        {"Cartoon Lips", "Thick two-tone lips with a shine. Fill is the lips and Inside is the "
                         "opening."},
        {"Stitched", "A line held together with cross-stitches, for rag dolls and zombies."},
        {"Pixel", "A blocky mouth on a grid, for robots and retro characters."},
        {"LED", "Glowing bars that grow as the mouth opens, and a row of dots when shut. Fill "
                "lights the bars."}};
    // Item index and item data are equal here, which lets setItemData address the item by style.
    // The bound must match the length of the table.
    for (int style = 0; style < 11; ++style) {
        styleCombo->addItem(tr(styles[style].first), style);
        styleCombo->setItemData(style, tr(styles[style].second), Qt::ToolTipRole);
    }
    grid->addWidget(new QLabel(tr("Style")), 0, 0);
    grid->addWidget(styleCombo, 0, 1);

    // Starts at row 1, and the rows added below begin at 6, so rows 1 to 5 are left to the colour
    // controls.
    lookColors = new MouthLookColors(
        grid, 1,
        tr("Line color and brush. Stamped brushes and the other line styles are in this "
           "picker."),
        tr("Color inside the mouth. Black by default. A clear color leaves the opening empty."),
        this);

    // The starting values are those of style 0, which is also the combo's current item after
    // filling.
    const MouthLook look = defaultMouthLook(0);
    // Built by hand because its range, single decimal and step of 0.1 differ from what
    // addFactorRow sets.
    thicknessEdit = new SliderEdit;
    thicknessEdit->useDecimalInput();
    thicknessEdit->setRange(0.5, 40.0);
    thicknessEdit->setDecimals(1);
    thicknessEdit->setStep(0.1);
    thicknessEdit->setValue(look.thickness);
    thicknessEdit->setToolTip(tr("Stroke width of this generated mouth."));
    grid->addWidget(new QLabel(tr("Thickness")), 6, 0);
    grid->addWidget(thicknessEdit, 6, 1);
    exaggerateEdit = addFactorRow(grid, 7, tr("Exaggerate"),
                                  tr("Scales the expression. 1 follows the face as read. Higher "
                                     "pushes smiles, frowns, and openings further."),
                                  0.2, 3.0, look.exaggerate);
    maxOpenEdit = addFactorRow(grid, 8, tr("Max open"),
                               tr("How wide the mouth can open. Lower keeps a small character's "
                                  "mouth from swallowing the face."),
                               0.05, 1.0, look.maxOpen);
    // The only factor row that starts from a fixed 0 and not from the default look.
    upperLipEdit = addFactorRow(grid, 9, tr("Upper lip"),
                                tr("0 opens by dropping the jaw. 1 lifts the upper lip as far as "
                                   "the lower one drops."),
                                0.0, 1.0, 0.0);
    taperEdit = addFactorRow(grid, 10, tr("Taper"),
                             tr("0 is an even line. Higher thins the corners like a brush stroke."),
                             0.0, 1.0, look.taper);
    smirkEdit = addFactorRow(grid, 11, tr("Smirk"),
                             tr("How far one corner tips up while the other drops. 0 keeps the "
                                "corners level, 2 doubles a smirk."),
                             0.0, 2.0, look.smirk);
    moodEdit = addFactorRow(grid, 12, tr("Mood"),
                            tr("Left leans sad, right leans happy. The middle follows the face as "
                               "read. At either end the opposite expression barely gets through."),
                            -1.0, 1.0, look.mood);

    timingCombo = new QComboBox;
    // The data is the number of frames a mouth is held, not the position: "On twos" is item 1 but
    // carries 2.
    timingCombo->addItem(tr("Every frame"), 1);
    timingCombo->addItem(tr("On twos"), 2);
    timingCombo->addItem(tr("On threes"), 3);
    timingCombo->setToolTip(tr("How often the mouth may change when recording or applying lip "
                               "sync. Twos and threes hold each mouth for 2 or 3 frames, like "
                               "hand-drawn animation."));
    grid->addWidget(new QLabel(tr("Timing")), 13, 0);
    // Left alignment keeps the combo at its natural width; without it the grid would stretch it
    // across the column.
    grid->addWidget(timingCombo, 13, 1, Qt::AlignLeft);
    accentsCheck = new QCheckBox(tr("Accents"));
    accentsCheck->setToolTip(
        tr("Dimples at smiling corners and a short line under an open lower lip."));
    grid->addWidget(accentsCheck, 14, 1, Qt::AlignLeft);
    openClosedCheck = new QCheckBox(tr("Open and closed"));
    openClosedCheck->setToolTip(tr("Lip sync and Follow use a shut mouth and one open mouth."));
    openButtonCombo = new QComboBox;
    fillControllerInputCombo(openButtonCombo, 7);
    openButtonCombo->setToolTip(tr("Holds the open mouth while pressed. Release shows the shut "
                                   "mouth."));
    grid->addWidget(openClosedCheck, 15, 0);
    grid->addWidget(openButtonCombo, 15, 1, Qt::AlignLeft);
    page->addLayout(grid);

    lookPreview = new MouthLookPreview;
    lookPreview->setMinimumSize(540, 78);
    lookPreview->setToolTip(tr("How this mouth draws each sound with the settings above."));
    page->addWidget(lookPreview);
    poseMeter = new MouthPoseMeter;
    poseMeter->setMinimumSize(200, 72);
    poseMeter->setToolTip(tr("What the camera reads right now, before Exaggerate and Max open."));
    page->addWidget(poseMeter);
    liveStatusLabel = new QLabel;
    liveStatusLabel->setWordWrap(true);
    page->addWidget(liveStatusLabel);
    // The camera meter and its status text join the factor rows in the group, while the sound
    // preview above stays out of it.
    lookRowWidgets << poseMeter << liveStatusLabel;
    auto* help = new QLabel(tr("Use a vertical line where the mouth sits, drawn downward. The "
                               "mouth crosses that line and opens along it."));
    help->setWordWrap(true);
    page->addWidget(help);
    main->addWidget(generatedPanel);
}

void LipSyncPopup::buildInputRows(QVBoxLayout* main) {
    lipSyncInputPanel = new QWidget;
    auto* panel = new QVBoxLayout(lipSyncInputPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    // Takes up the spare height above the rows, so they sit at the bottom of the panel if it is
    // taller than they are.
    panel->addStretch(1);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(new QLabel(tr("Sound:")));
    soundCombo = new QComboBox;
    soundRow->addWidget(soundCombo, 1);
    playSoundButton = new QPushButton;
    playSoundButton->setIcon(QIcon(QStringLiteral(":/Resources/play.svg")));
    playSoundButton->setIconSize(QSize(16, 16));
    playSoundButton->setFixedSize(30, 30);
    playSoundButton->setToolTip(tr("Play selected sound"));
    soundRow->addWidget(playSoundButton);
    panel->addLayout(soundRow);
    auto* recognizerRow = new QHBoxLayout;
    recognizerRow->addWidget(new QLabel(tr("Recognizer:")));
    recognizerCombo = new QComboBox;
    // These items carry no data, unlike those of the style and timing combos, so the recognizer
    // can be told only by position or text. Keep the order in step with the code that reads it.
    recognizerCombo->addItem(tr("PocketSphinx (English)"));
    recognizerCombo->addItem(tr("Phonetic (any language)"));
    recognizerRow->addWidget(recognizerCombo, 1);
    panel->addLayout(recognizerRow);
    auto* scriptLabel = new QLabel(tr("Dialog script (optional — improves accuracy):"));
    // The label may not grow past its own height, which leaves spare space to the stretch at the
    // top.
    scriptLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    panel->addWidget(scriptLabel);
    scriptEdit = new QTextEdit;
    // A text edit would otherwise expand and take height from the pages above; longer scripts
    // scroll inside the box.
    scriptEdit->setFixedHeight(40);
    scriptEdit->setPlaceholderText(tr("Enter the spoken dialog if available…"));
    panel->addWidget(scriptEdit);
    main->addWidget(lipSyncInputPanel);
}
