/*
 * Offers ten mouth styles with sliders, colors and a live strip of sample mouths. Picking a style
 * runs loadStyle, which fills the controls from the look held for that style while a flag mutes
 * their signals, then shows or hides rows and redraws. After that, an edit goes straight to
 * updatePreview, which gathers the controls through look() and hands the result to the strip. A
 * second flag tells a wanted close from a stray hide: it must be set before the dialog hides, or
 * the hide handler brings the window back.
 */
#include "lipsync/CreateMouthDialog.h"

#include "core/DefaultMouthLook.h"
#include "core/Hub.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/MouthClip.h"
#include "lipsync/MouthLookColors.h"
#include "lipsync/MouthPreviews.h"
#include "motion/MotionService.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

PhonemePreview::PhonemePreview(QWidget* parent)
    : QWidget(parent) {}

// The poses come from the clip's shape table and do not depend on style or look, which are kept
// and applied when painting.
void PhonemePreview::setMouths(int style, const MouthLook& look) {
    m_style = style;
    m_look = look;
    m_mouths.clear();
    for (const MouthClipShape& shape : mouthClipShapes()) {
        CartoonMouth values;
        shapePose(QString::fromLatin1(shape.poseKey), &values);
        m_mouths.push_back(values);
    }
    update();
}

void PhonemePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom 16 pixels are kept for the labels.
    const double drawHeight = height() - 16.0;
    const double cellWidth = width() / 10.0;
    const QRectF frame(0.0, 7.2, 60.0, 45.6);
    // The tighter of the two fits wins, less a tenth as margin. At 560 by 92 pixels a cell has 56
    // by 76 for the mouth, so k = 0.9 * min(76 / 45.6, 56 / 60) = 0.84 and the mouth is about 50
    // by 38 pixels.
    const double k = 0.9 * std::min(drawHeight / frame.height(), cellWidth / frame.width());
    // A widget no taller than the label strip gives zero or less, which would collapse or invert
    // the mouth rectangles.
    if (k <= 0.0)
        return;
    const auto& shapes = mouthClipShapes();
    // Bounded by both lists because i indexes both, and m_mouths is empty until setMouths has run.
    for (std::size_t i = 0; i < m_mouths.size() && i < shapes.size(); ++i) {
        const QRectF cell(double(i) * cellWidth, 0.0, cellWidth, height());
        // Set again for each cell, since the label drawn at the end of the previous pass left its
        // own pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(236, 230, 222));
        painter.drawRoundedRect(cell.adjusted(2, 0, -2, -16), 4, 4);
        const QRectF mouth(cell.center().x() - k * frame.width() / 2.0,
                           drawHeight / 2.0 - k * frame.height() / 2.0, k * frame.width(),
                           k * frame.height());
        paintGeneratedMouth(painter, mouth, m_style, m_mouths[i], m_look);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(cell.left(), drawHeight, cellWidth, 16), Qt::AlignCenter,
                         QString::fromLatin1(shapes[i].label));
    }
}

CreateMouthDialog::CreateMouthDialog(QWidget* parent)
    : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Create Mouth"));
    setMinimumWidth(680);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    main->addLayout(grid);

    styleCombo = new QComboBox;
    // The order sets the style numbers: position plus one becomes the item data, so Line is 1 and
    // LED is 10. loadStyle tests 7, 9 and 10 by number, so an entry inserted in the middle would
    // shift those rules. QT_TR_NOOP only marks the text; tr() in the loop translates it.
    const std::pair<const char*, const char*> styles[] = {
        {QT_TR_NOOP("Line"), QT_TR_NOOP("A cartoon mouth line that smiles, opens, and rounds.")},
        {QT_TR_NOOP("Bean"), QT_TR_NOOP("A filled cartoon mouth shaped by the face.")},
        {QT_TR_NOOP("Toothy"), QT_TR_NOOP("A cartoon mouth with upper teeth and a tongue. Fill is "
                                          "the inside of the mouth.")},
        {QT_TR_NOOP("Monster"), QT_TR_NOOP("Jagged teeth top and bottom, and two fangs when shut. "
                                           "Fill is the inside of the mouth.")},
        {QT_TR_NOOP("Triangle"), QT_TR_NOOP("A small mouth that opens into a rounded triangle, "
                                            "with a tongue and one fang.")},
        {QT_TR_NOOP("Big"),
         QT_TR_NOOP("The top stays put and the jaw swings open around a big tongue.")},
        {QT_TR_NOOP("Cartoon Lips"), QT_TR_NOOP("Thick two-tone lips with a shine. Fill is the "
                                                "lips and Inside is the opening.")},
        {QT_TR_NOOP("Stitched"),
         QT_TR_NOOP("A line held together with cross-stitches, for rag dolls and zombies.")},
        {QT_TR_NOOP("Pixel"),
         QT_TR_NOOP("A blocky mouth on a grid, for robots and retro characters.")},
        {QT_TR_NOOP("LED"), QT_TR_NOOP("Glowing bars that grow as the mouth opens, and a row of "
                                       "dots when shut. Fill lights the bars.")},
    };
    for (int i = 0; i < int(std::size(styles)); ++i) {
        styleCombo->addItem(tr(styles[i].first), i + 1);
        styleCombo->setItemData(i, tr(styles[i].second), Qt::ToolTipRole);
    }
    grid->addWidget(new QLabel(tr("Style")), 0, 0);
    grid->addWidget(styleCombo, 0, 1);
    colors = new MouthLookColors(grid, 1, tr("Line color and brush."),
                                 tr("Color inside the mouth. A clear color leaves the opening "
                                    "empty."),
                                 this);
    // Takes the labels of rows that stay visible for every style. Upper lip and taper keep theirs
    // in members because loadStyle hides them along with their sliders.
    QLabel* unused = nullptr;
    thicknessEdit = addEditRow(grid, 6, &unused, tr("Thickness"), 0.5, 40.0, 1, 0.1,
                               tr("Stroke width of this generated mouth."));
    exaggerateEdit = addEditRow(grid, 7, &unused, tr("Exaggerate"), 0.2, 3.0, 2, 0.05,
                                tr("Scales the expression. 1 follows the face as read. Higher "
                                   "pushes smiles, frowns, and openings further."));
    maxOpenEdit = addEditRow(grid, 8, &unused, tr("Max open"), 0.05, 1.0, 2, 0.05,
                             tr("How wide the mouth can open. Lower keeps a small character's "
                                "mouth from swallowing the face."));
    upperLiftEdit = addEditRow(grid, 9, &upperLiftLabel, tr("Upper lip"), 0.0, 1.0, 2, 0.05,
                               tr("0 opens by dropping the jaw. 1 lifts the upper lip as far as "
                                  "the lower one drops."));
    taperEdit = addEditRow(grid, 10, &taperLabel, tr("Taper"), 0.0, 1.0, 2, 0.05,
                           tr("0 is an even line. Higher thins the corners like a brush "
                              "stroke."));
    moodEdit = addEditRow(grid, 11, &unused, tr("Mood"), -1.0, 1.0, 2, 0.05,
                          tr("Left leans sad, right leans happy. The middle follows the face as "
                             "read. At either end the opposite expression barely gets "
                             "through."));
    accentsBox = new QCheckBox(tr("Accents"));
    accentsBox->setToolTip(
        tr("Dimples at smiling corners and a short line under an open lower lip."));
    grid->addWidget(accentsBox, 12, 1);

    preview = new PhonemePreview;
    preview->setMinimumSize(560, 92);
    preview->setToolTip(tr("Each Tovarin mouth, with the settings above."));
    main->addWidget(preview);
    auto* note = new QLabel(
        tr("Apply builds these ten mouths as frames of a clip on the segment, sized to its "
           "length."));
    note->setWordWrap(true);
    main->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    main->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Set first because accept() hides the dialog, and hideEvent would otherwise schedule it
        // to reappear.
        closed = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        closed = true;
        reject();
    });
    connect(styleCombo, &QComboBox::currentIndexChanged, this, [this] {
        // The guard stops loadStyle's own setCurrentIndex from starting a second load inside the
        // first.
        if (!updating)
            loadStyle(style());
    });
    for (SliderEdit* edit :
         {thicknessEdit, exaggerateEdit, maxOpenEdit, upperLiftEdit, taperEdit, moodEdit})
        connect(edit, &SliderEdit::valueChanged, this, [this] {
            // During a load the controls hold a mix of old and new values, so drawing waits for
            // the updatePreview at the end of loadStyle.
            if (!updating)
                updatePreview();
        });
    connect(accentsBox, &QCheckBox::toggled, this, [this] {
        if (!updating)
            updatePreview();
    });
    connect(colors, &MouthLookColors::changed, this, [this] {
        if (!updating)
            updatePreview();
    });
    // The combo chose its first entry while it was being filled, before its signal was connected,
    // so the first style is loaded by hand, once the controls it fills exist.
    loadStyle(1);
}

// Hands the label back through the pointer so that a caller can hide the whole row. Both widgets
// start without a parent and get one through the grid.
SliderEdit* CreateMouthDialog::addEditRow(QGridLayout* grid, int row, QLabel** label,
                                          const QString& text, double min, double max, int decimals,
                                          double step, const QString& tooltip) {
    *label = new QLabel(text);
    auto* edit = new SliderEdit;
    edit->useDecimalInput();
    edit->setRange(min, max);
    edit->setDecimals(decimals);
    edit->setStep(step);
    edit->setToolTip(tooltip);
    grid->addWidget(*label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

int CreateMouthDialog::style() const {
    // Entries carry 1 to 10; with no current entry the missing data reads as 0, which is still in
    // range.
    return std::clamp(styleCombo->currentData().toInt(), 0, 10);
}

MouthLook CreateMouthDialog::look() const {
    // Starting from the style's preset gives a value to fields that have no control here; the
    // controls then overwrite the others.
    MouthLook look = defaultMouthLook(style());
    look.thickness = thicknessEdit->editValue();
    look.exaggerate = exaggerateEdit->editValue();
    look.maxOpen = maxOpenEdit->editValue();
    look.upperLift = upperLiftEdit->editValue();
    look.taper = taperEdit->editValue();
    look.mood = moodEdit->editValue();
    colors->readInto(look);
    // No control edits the smirk, so the value that loadStyle kept is carried through.
    look.smirk = smirk;
    look.accents = accentsBox->isChecked();
    look.clamp();
    return look;
}

void CreateMouthDialog::loadStyle(int value) {
    updating = true;
    // A number that is not in the list makes findData return -1 and falls back to the first entry.
    styleCombo->setCurrentIndex(std::max(styleCombo->findData(value), 0));
    const MouthLook look = Hub::instance()->motion().bindingEditor().mouthLookForStyle(value);
    // The preset supplies each slider's default and the binding editor's look the value it shows:
    // a preset thickness of 4 and a look of 6 leave the slider at 6 with a default of 4.
    const MouthLook preset = defaultMouthLook(value);
    colors->show(look);
    const std::pair<SliderEdit*, std::pair<double, double>> edits[] = {
        {thicknessEdit, {preset.thickness, look.thickness}},
        {exaggerateEdit, {preset.exaggerate, look.exaggerate}},
        {maxOpenEdit, {preset.maxOpen, look.maxOpen}},
        {upperLiftEdit, {preset.upperLift, look.upperLift}},
        {taperEdit, {preset.taper, look.taper}},
        {moodEdit, {preset.mood, look.mood}},
    };
    for (const auto& [edit, values] : edits) {
        edit->setDefaultValue(values.first);
        edit->setValue(values.second);
    }
    smirk = look.smirk;
    accentsBox->setChecked(look.accents);
    updating = false;

    const int s = style();
    // Style 7 hides upper lip, taper and accents; 9 and 10 keep upper lip but hide the other two.
    // Hidden controls keep their values, and look() still reads them.
    const bool lips = s == 0 || s == 7;
    const bool grid = s == 9 || s == 10;
    colors->showRowsForStyle(s);
    upperLiftLabel->setVisible(!lips);
    upperLiftEdit->setVisible(!lips);
    taperLabel->setVisible(!lips && !grid);
    taperEdit->setVisible(!lips && !grid);
    accentsBox->setVisible(!lips && !grid);
    updatePreview();
}

void CreateMouthDialog::updatePreview() {
    preview->setMouths(style(), look());
}

void CreateMouthDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (closed)
        return;
    // Only Apply, Cancel or the close button end the dialog.
    QTimer::singleShot(0, this, [this] {
        // Checked once the event loop runs again, when the dialog may have been closed or shown in
        // the meantime. A dialog whose parent is hidden stays hidden too.
        if (closed || isVisible() || QCoreApplication::closingDown() ||
            (parentWidget() && !parentWidget()->isVisible()))
            return;
        show();
        raise();
    });
}

void CreateMouthDialog::closeEvent(QCloseEvent* event) {
    // The base class hides the dialog through reject(), so the flag has to be up before it runs.
    closed = true;
    QDialog::closeEvent(event);
}
