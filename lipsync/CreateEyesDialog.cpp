/*
 * A non-modal dialog that collects the settings for building eyes and previews them live. The
 * constructor builds the rows, connects them, then loads the defaults; after that each change
 * flows from a control through options() and style() into the preview. Two flags steer this:
 * updating mutes the handlers while code sets the controls, and closing marks an intended end, so
 * that any other hide is undone by showing the dialog again.
 */
#include "lipsync/CreateEyesDialog.h"

#include "lipsync/LookColorButton.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

CreateEyesDialog::CreateEyesDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    setWindowTitle(tr("Create Eyes"));
    setMinimumWidth(640);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(8);
    grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    main->addLayout(grid);

    // Widgets are created without a parent here and below; adding them to a layout of this dialog
    // makes the dialog their owner.
    twoEyesBox = new QCheckBox(tr("Two eyes"));
    twoEyesBox->setToolTip(
        tr("Both eyes in one clip. One look moves both pupils. Off builds a single eye."));
    grid->addWidget(new QLabel(tr("Eyes")), 0, 0);
    grid->addWidget(twoEyesBox, 0, 1);

    styleCombo = new QComboBox;
    // The order matters: each row's index is stored as item data and cast to EyeStyle by style(),
    // so Pixel, the third row, is 2. QT_TR_NOOP only marks the texts for translation; tr() in the
    // loop translates them.
    const std::pair<const char*, const char*> styles[] = {
        {QT_TR_NOOP("Lids"),
         QT_TR_NOOP("Blink closes both lids. Upper Lid and Lower Lid move each one. Lid Angle "
                    "slants them: left is outside, right is inside.")},
        {QT_TR_NOOP("Flatten"),
         QT_TR_NOOP("Blink flattens the eye shut. Eye shape sets how it sits open.")},
        {QT_TR_NOOP("Pixel"),
         QT_TR_NOOP("A blocky eye. Blink fills it with the lid and hides the pupil.")},
    };
    for (int i = 0; i < int(std::size(styles)); ++i) {
        styleCombo->addItem(QIcon(), tr(styles[i].first), i);
        styleCombo->setItemData(i, tr(styles[i].second), Qt::ToolTipRole);
    }
    grid->addWidget(new QLabel(tr("Style")), 1, 0);
    grid->addWidget(styleCombo, 1, 1);

    lineButton = addColorRow(2, new QLabel(tr("Line")), tr("Outline color."));
    scleraButton = addColorRow(3, new QLabel(tr("Sclera")), tr("The white of the eye."));
    irisBox = new QCheckBox(tr("Iris"));
    irisBox->setToolTip(tr("The colored ring around the pupil."));
    irisButton = addColorRow(4, irisBox, tr("Color around the pupil."));
    pupilButton = addColorRow(5, new QLabel(tr("Pupil")), tr("Color of the pupil."));
    lidLabel = new QLabel(tr("Lid"));
    lidButton =
        addColorRow(6, lidLabel, tr("Eyelid color. Pixel eyes use this for the shut drawing."));
    shineBox = new QCheckBox(tr("Shine"));
    shineBox->setToolTip(tr("A highlight parented to the pupil, so it follows the look."));
    shineButton = addColorRow(7, shineBox, tr("Highlight that travels with the pupil."));

    const EyeOptions defaults = EyeOptions::defaults();
    // A throwaway target for labels that are never touched again. Spacing and iris size pass
    // members instead, because updateVisibility() hides those labels along with their sliders.
    QLabel* label = nullptr;
    thicknessEdit = addSliderRow(8, &label, tr("Thickness"), defaults.thickness, 1, 0.5, 20.0,
                                 0.1, tr("Width of the outline."));
    eyeSizeEdit = addSliderRow(9, &label, tr("Eye size"), defaults.eyeSize, 2, 0.4, 1.4, 0.05,
                               tr("How much of the segment the eye fills."));
    eyeShapeEdit = addSliderRow(10, &label, tr("Eye shape"), defaults.eyeShape, 2, 0.0, 1.0, 0.05,
                                tr("Middle is round. Left is wide, like an almond or oval. Right "
                                   "is tall. Blink does not change it."));
    spacingEdit = addSliderRow(11, &spacingLabel, tr("Spacing"), defaults.spacing, 2, 0.25, 0.85,
                               0.05, tr("How far apart the two eyes sit."));
    pupilSizeEdit = addSliderRow(12, &label, tr("Pupil size"), defaults.pupilSize, 1, 0.2, 4.0,
                                 0.1, tr("Size of the pupil. The top of the slider fills the eye."));
    pupilShapeEdit =
        addSliderRow(13, &label, tr("Pupil shape"), defaults.pupilShape, 2, 0.0, 1.0, 0.05,
                     tr("Middle is round. Left is wide, right is a tall slit. The eye shape and "
                        "Blink do not change it."));
    irisSizeEdit = addSliderRow(14, &irisSizeLabel, tr("Iris size"), defaults.irisSize, 2, 0.4,
                                1.4, 0.05, tr("Size of the iris."));

    preview = new EyePreview;
    preview->setToolTip(tr("Open, half closed, and shut, then the pupil looking left and right. "
                           "This preview does not change the rest pose."));
    main->addWidget(preview);
    hint = new QLabel;
    hint->setWordWrap(true);
    main->addWidget(hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    main->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Set before accept(), which hides the dialog: event() would otherwise take that hide for
        // an unwanted one and bring the dialog back.
        closing = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        closing = true;
        reject();
    });
    // The only handler that refreshes the hint, as its text depends on nothing but the number of
    // eyes.
    connect(twoEyesBox, &QCheckBox::toggled, this, [this] {
        if (updating)
            return;
        updateVisibility();
        updateHint();
        updatePreview();
    });
    for (QCheckBox* box : {irisBox, shineBox})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (updating)
                return;
            updateVisibility();
            updatePreview();
        });
    connect(styleCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (updating)
            return;
        // Each style has its own sense of the shapes; start them over.
        updating = true;
        const EyeOptions fresh = EyeOptions::defaults();
        for (const auto& [edit, value] : {std::pair{pupilShapeEdit, fresh.pupilShape},
                                          std::pair{eyeShapeEdit, fresh.eyeShape}}) {
            // The default changes together with the value, so both agree for the new style. With
            // updating set, the two sliders don't each redraw the preview; it is drawn once below.
            edit->setDefaultValue(value);
            edit->setValue(value);
        }
        updating = false;
        updateVisibility();
        updatePreview();
    });
    for (SliderEdit* edit : {thicknessEdit, eyeSizeEdit, eyeShapeEdit, spacingEdit, pupilSizeEdit,
                             pupilShapeEdit, irisSizeEdit})
        connect(edit, &SliderEdit::valueChanged, this, [this] {
            if (!updating)
                updatePreview();
        });
    for (LookColorButton* button :
         {lineButton, scleraButton, irisButton, pupilButton, lidButton, shineButton})
        connect(button, &LookColorButton::colorPicked, this, [this] {
            if (!updating)
                updatePreview();
        });

    // The handlers are already connected, so without the flag they would run on half-loaded
    // settings. Because they are muted, the three updates after the block have to be called by
    // hand.
    updating = true;
    twoEyesBox->setChecked(true);
    irisBox->setChecked(defaults.iris);
    shineBox->setChecked(defaults.shine);
    styleCombo->setCurrentIndex(0);
    lineButton->setColor(defaults.lineColor);
    scleraButton->setColor(defaults.scleraColor);
    irisButton->setColor(defaults.irisColor);
    pupilButton->setColor(defaults.pupilColor);
    lidButton->setColor(defaults.lidColor);
    shineButton->setColor(defaults.shineColor);
    updating = false;
    updateVisibility();
    updateHint();
    updatePreview();
}

// The label may be a plain QLabel or a checkbox that switches the row's feature on, hence QWidget.
// The color itself is set later, with the other defaults.
LookColorButton* CreateEyesDialog::addColorRow(int row, QWidget* label, const QString& tooltip) {
    auto* button = new LookColorButton;
    button->setToolTip(tooltip);
    grid->addWidget(label, row, 0);
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    return button;
}

// Hands the new label back through the pointer and returns the slider. Range, decimals and step
// are set before the value, so that the value meets the row's own limits; Eye size, for instance,
// runs from 0.4 to 1.4 in steps of 0.05.
SliderEdit* CreateEyesDialog::addSliderRow(int row, QLabel** label, const QString& text,
                                           double value, int decimals, double min, double max,
                                           double step, const QString& tooltip) {
    *label = new QLabel(text);
    auto* edit = new SliderEdit;
    edit->useDecimalInput();
    edit->setRange(min, max);
    edit->setDecimals(decimals);
    edit->setStep(step);
    edit->setDefaultValue(value);
    edit->setValue(value);
    edit->setToolTip(tooltip);
    grid->addWidget(*label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Hidden controls are read too: with Iris off, the iris color and size are still filled in, and
// only the iris flag says they don't apply. clamp() comes last so that it covers every value read.
EyeOptions CreateEyesDialog::options() const {
    EyeOptions options;
    options.thickness = thicknessEdit->editValue();
    options.eyeSize = eyeSizeEdit->editValue();
    options.eyeShape = eyeShapeEdit->editValue();
    options.spacing = spacingEdit->editValue();
    options.pupilSize = pupilSizeEdit->editValue();
    options.pupilShape = pupilShapeEdit->editValue();
    options.irisSize = irisSizeEdit->editValue();
    options.iris = irisBox->isChecked();
    options.shine = shineBox->isChecked();
    options.lineColor = lineButton->color();
    options.scleraColor = scleraButton->color();
    options.irisColor = irisButton->color();
    options.pupilColor = pupilButton->color();
    options.lidColor = lidButton->color();
    options.shineColor = shineButton->color();
    options.clamp();
    return options;
}

EyeStyle CreateEyesDialog::style() const {
    const int value = styleCombo->currentData().toInt();
    // With no current entry the data is invalid and toInt() gives 0; a number outside 0 to 2 falls
    // back to EyeStyleLids rather than being cast to a value without a style.
    return value >= 0 && value <= 2 ? EyeStyle(value) : EyeStyleLids;
}

bool CreateEyesDialog::twoEyes() const {
    return twoEyesBox->isChecked();
}

QString CreateEyesDialog::hintText() const {
    return hint->text();
}

// Hides only the controls that have no effect on the current choice. Their values are kept, so
// switching Iris or Two eyes off and on again brings back the earlier settings.
void CreateEyesDialog::updateVisibility() {
    const bool two = twoEyes();
    spacingLabel->setVisible(two);
    spacingEdit->setVisible(two);
    const bool iris = irisBox->isChecked();
    irisButton->setVisible(iris);
    irisSizeLabel->setVisible(iris);
    irisSizeEdit->setVisible(iris);
    shineButton->setVisible(shineBox->isChecked());
    // True for Pixel as well as Lids, since Pixel uses the lid color for its shut drawing.
    const bool lids = style() != EyeStyleFlatten;
    lidLabel->setVisible(lids);
    lidButton->setVisible(lids);
}

void CreateEyesDialog::updateHint() {
    hint->setText(twoEyes() ? tr("Apply builds both eyes in one clip on this segment, sized to "
                                 "its length. Blink closes them from this rest pose. One look "
                                 "moves both pupils.")
                            : tr("Apply builds an eye clip on this segment, sized to its length. "
                                 "Blink closes it from this rest pose."));
}

// Passes the whole state each time, so callers need not say which control changed.
void CreateEyesDialog::updatePreview() {
    preview->setEyes(style(), twoEyes(), options());
}

// The base class handles the event first; a hide without closing set is then reversed.
bool CreateEyesDialog::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::Hide && !closing)
        // Only Apply, Cancel or the close button end the dialog.
        QTimer::singleShot(0, this, [this] {
            if (closing || isVisible() || QCoreApplication::closingDown() ||
                (parentWidget() && !parentWidget()->isVisible()))
                return;
            show();
            raise();
        });
    return result;
}

void CreateEyesDialog::closeEvent(QCloseEvent* event) {
    // Must come before the base call, which rejects and so hides a visible dialog; this covers the
    // window's close button, which doesn't pass through the button box.
    closing = true;
    QDialog::closeEvent(event);
}
