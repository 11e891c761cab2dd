/*
 * Builds the panel's text, outline, wobble, background, tweening and clip controls and turns their
 * widget signals into the panel's own change signals. buildTextControls has to run before
 * connectTextControls, which uses the widgets it makes; the clip slider and check box are wired
 * where they are built. The font box comes later still, made by an event filter when the text
 * group is first shown. Slider handlers pass on a dragging flag so that a receiver can tell a
 * preview from a final value, while the tween count waits for the release.
 */
#include "panels/Properties.h"

#include "core/frames/Interpolation.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/DeferredIcon.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

// textGradientGroup must exist before this runs, since it is moved into the text group here. The
// text, outline and wobble groups end up hidden and wait to be shown by other code.
void Properties::buildTextControls() {
    QWidget* content = m_pageContents[PropertiesPage];
    textGroup = new QGroupBox(tr("Text"), content);
    auto* textGrid = new QGridLayout(textGroup);
    textEdit = new QTextEdit(textGroup);
    textEdit->setAcceptRichText(false);
    textEdit->setFixedHeight(50);
    const auto styleButton = [this](const char* icon) {
        auto* button = new QToolButton(textGroup);
        button->setCheckable(true);
        button->setFixedSize(22, 22);
        button->setIcon(deferredIcon(QString::fromLatin1(icon)));
        return button;
    };
    boldButton = styleButton(":/Resources/bold.png");
    italicButton = styleButton(":/Resources/italic.png");
    auto* styles = new QHBoxLayout;
    styles->setContentsMargins(0, 0, 0, 0);
    styles->setSpacing(5);
    styles->addStretch(1);
    styles->addWidget(boldButton);
    styles->addWidget(italicButton);
    styles->addStretch(1);
    // Row 2 stays free between the editor and the style buttons: ensureFontCombo puts the font box
    // there later.
    textGrid->addWidget(textEdit, 1, 0, 1, 2, Qt::AlignLeft);
    textGrid->addLayout(styles, 3, 0, 1, 2);
    textGradientGroup->setParent(textGroup);
    textGrid->addWidget(textGradientGroup, 7, 0, 1, 2, Qt::AlignLeft);
    // Hidden before the filter goes in, so the next Show event is the one that makes the font box.
    textGroup->hide();
    // Listing the fonts takes a while: the box is made when the section first shows.
    textGroup->installEventFilter(this);

    textOutlineGroup = new QGroupBox(tr("Outline"), content);
    textOutlineGroup->setCheckable(true);
    textOutlineGroup->setContentsMargins(4, 4, 4, 2);
    auto* outlineGrid = new QGridLayout(textOutlineGroup);
    // The checkable title runs below the frame's top: the first row starts under it.
    outlineGrid->setContentsMargins(6, 10, 6, 2);
    outlineGrid->setSpacing(5);
    outlineGrid->setColumnStretch(0, 200);
    textOutlineWidthSlider = makeSlider(textOutlineGroup, {.width = 128, .min = 0, .max = 40});
    textOutlineColorButton = makeSwatchButton(textOutlineGroup, tr("Open the outline color popup."),
                                              tr("Outline color"));
    textOutlineColorButton->setIcon(solidPixmap(QSize(18, 18), Qt::black));
    outlineGrid->addWidget(new QLabel(tr("Width: "), textOutlineGroup), 1, 0, Qt::AlignLeft);
    outlineGrid->addWidget(textOutlineWidthSlider, 1, 1);
    outlineGrid->addWidget(new QLabel(tr("Color: "), textOutlineGroup), 3, 0, Qt::AlignLeft);
    outlineGrid->addWidget(textOutlineColorButton, 3, 1, 1, 2, Qt::AlignLeft);
    textOutlineGroup->hide();

    wobbleGroup = new QGroupBox(tr("Sketch and Boil"), content);
    wobbleGroup->setContentsMargins(0, 0, 0, 0);
    wobbleGroup->setCheckable(true);
    // setCheckable(true) also checks a group box, so the off state has to be set by hand.
    // Unchecked, the group disables its children.
    wobbleGroup->setChecked(false);
    auto* wobbleGrid = new QGridLayout(wobbleGroup);
    wobbleGrid->setContentsMargins(6, 4, 6, 2);
    wobbleGrid->setColumnStretch(1, 1);
    wobbleAmountSlider = makeSlider(
        wobbleGroup,
        {.width = 128, .min = 0.6, .max = 100, .value = 2, .defaultValue = 2, .input = 1});
    boilCheck = new QCheckBox(tr("Boil"), wobbleGroup);
    auto* holdRow = new QWidget(wobbleGroup);
    auto* hold = new QHBoxLayout(holdRow);
    hold->setContentsMargins(0, 0, 0, 0);
    hold->setSpacing(4);
    boilHoldSlider = makeSlider(
        holdRow, {.width = 100, .min = 1, .max = 20, .value = 1, .defaultValue = 1, .input = 2});
    boilHoldSlider->setToolTip(tr("Boil pose hold frame count"));
    hold->addWidget(new QLabel(tr("Hold:"), holdRow));
    hold->addWidget(boilHoldSlider, 1);
    wobbleGrid->addWidget(new QLabel(tr("Amount: "), wobbleGroup), 0, 0);
    wobbleGrid->addWidget(wobbleAmountSlider, 0, 1, 1, 2);
    wobbleGrid->addWidget(boilCheck, 1, 0);
    wobbleGrid->addWidget(holdRow, 1, 1, 1, 2);
    wobbleGroup->hide();

    backgroundGroup = new QGroupBox(tr("Background"), content);
    auto* backgroundGrid = new QGridLayout(backgroundGroup);
    chooseBackgroundButton = new QPushButton(tr("Choose Image"), backgroundGroup);
    clearBackgroundButton = new QPushButton(tr("Clear"), backgroundGroup);
    for (QPushButton* button : {chooseBackgroundButton, clearBackgroundButton})
        button->setStyleSheet(QStringLiteral("padding: 4;"));
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(chooseBackgroundButton);
    imageRow->addWidget(clearBackgroundButton);
    backgroundGrid->addLayout(imageRow, 0, 0, 1, 2);
    backgroundColorLabel = new QLabel(tr("Color: "), backgroundGroup);
    backgroundColorButton = makeSwatchButton(
        backgroundGroup, tr("Open the scene background color popup."), tr("Scene color"));
    backgroundGrid->addWidget(backgroundColorLabel, 1, 0, Qt::AlignLeft);
    backgroundGrid->addWidget(backgroundColorButton, 1, 1, Qt::AlignLeft);
    backgroundImageLabel = new QLabel(tr("Background"), backgroundGroup);
    backgroundImageLabel->hide();
    backgroundGrid->addWidget(backgroundImageLabel, 3, 0, 1, 2);

    tweeningGroup = new QGroupBox(tr("Tweening"), content);
    auto* tweenGrid = new QGridLayout(tweeningGroup);
    tweenFramesSlider = makeSlider(tweeningGroup, {.width = 130, .min = 0, .max = 150, .input = 2});
    interpolationCombo = new QComboBox(tweeningGroup);
    interpolationCombo->setFocusPolicy(Qt::StrongFocus);
    // An item's index doubles as its tween type, both when connectTextControls sends it and when
    // updateInterpolation sets it, so the item order has to follow the type codes.
    fillInterpolationCombo(interpolationCombo);
    tweenGrid->addWidget(new QLabel(tr("Add Frames: "), tweeningGroup), 0, 0, Qt::AlignLeft);
    tweenGrid->addWidget(tweenFramesSlider, 0, 1);
    tweenGrid->addWidget(new QLabel(tr("Interpolation: "), tweeningGroup), 2, 0, Qt::AlignLeft);
    tweenGrid->addWidget(interpolationCombo, 2, 1, Qt::AlignLeft);
}

// The buttons are bound to command names rather than to slots of the panel. The controls get a
// parent here but no layout; they have to be placed elsewhere.
void Properties::buildClipControls() {
    QWidget* content = m_pageContents[PropertiesPage];
    const auto clipButton = [content](const char* name, const char* command) {
        auto* button = new QPushButton(content);
        button->setObjectName(QString::fromLatin1(name));
        bindButtonToCommand(button, QString::fromLatin1(command));
        return button;
    };
    editClipButton = clipButton("EditClipButton", "edit_group");
    splitClipButton = clipButton("SplitClipButton", "split_clip");
    newClipButton = clipButton("NewClipButton", "new_blank_clip");
    convertToClipButton = clipButton("ConvertToClipButton", "create_group");
    clipIndexLabel = new QLabel(tr("Index: "), content);
    // The range 0 to 1 is a start value: updateIndex sets the real one, 0 to the clip's frame
    // count.
    clipIndexSlider = makeSlider(content, {.width = 150, .min = 0, .max = 1, .input = 2});
    clipIndexSlider->setToolTip(
        tr("0 is Next. 1 is the first frame. Q and W still step through frames."));
    blendFramesCheck = new QCheckBox(tr("Blend frames"), content);
    blendFramesCheck->setToolTip(tr("Deform between this clip's pinned frames using the key's "
                                    "tween. Hold tweens stay on the first frame."));
    setAllVisible({clipIndexLabel, clipIndexSlider, blendFramesCheck}, false);
    // Position 3 gives the label "Index: 3" and sends 2; position 0 gives "Index: Next" and sends
    // -1. updateIndex makes the reverse step, so the two have to change together.
    connect(clipIndexSlider, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        // Position 0 stands for the next frame, n for the n-th; the signal
        // carries the stored 0-based index.
        const int position = int(std::lround(value));
        clipIndexLabel->setText(position > 0 ? tr("Index: %1").arg(position) : tr("Index: Next"));
        emit clipIndexChanged(position > 0 ? position - 1 : -1, dragging);
    });
    connect(blendFramesCheck, &QCheckBox::toggled, this, &Properties::blendFramesChangedSignal);
}

// Does nothing once the box exists, so it may run on each Show event. It needs the editor, the
// bold button and the group's grid layout from buildTextControls.
void Properties::ensureFontCombo() {
    if (fontCombo)
        return;
    fontCombo = new QFontComboBox(textGroup);
    fontCombo->setEditable(false);
    // Applies the family that updateFont stored while there was no box. This comes before the
    // connect below, so filling the box sends no fontChangedSignal.
    if (!m_fontFamily.isEmpty())
        fontCombo->setCurrentFont(QFont(m_fontFamily));
    static_cast<QGridLayout*>(textGroup->layout())->addWidget(fontCombo, 2, 0, 1, 2, Qt::AlignLeft);
    // A widget made this late would come last in the tab chain; the two calls put it between the
    // editor and the bold button.
    setTabOrder(textEdit, fontCombo);
    setTabOrder(fontCombo, boldButton);
    connect(fontCombo, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& font) { emit fontChangedSignal(font.family()); });
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    fontCombo->show();
}

// The Show event is not consumed: it goes on to the base class, so the group still appears as
// usual.
bool Properties::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textGroup && event->type() == QEvent::Show)
        ensureFontCombo();
    return QWidget::eventFilter(watched, event);
}

// The font box may not exist yet, so ensureFontCombo connects it instead. toggled and textChanged
// also fire on changes made by code, which is why the update methods write to these widgets
// quietly.
void Properties::connectTextControls() {
    connect(textEdit, &QTextEdit::textChanged, this, [this] {
        const QString text = textEdit->toPlainText();
        // pushPlainFigure knows a text figure by its text not being empty. An emptied editor
        // therefore sends this text, and the figure keeps its text section.
        emit textChangedSignal(text.isEmpty() ? QStringLiteral("Insert Text Here") : text);
    });
    for (QToolButton* button : {boldButton, italicButton}) {
        connect(button, &QToolButton::released, this, [this] {
            // Both buttons are read on each release and packed into one code: bold is 1, italic is
            // 2, so both give 3 and neither gives 0. updateFontStyle unpacks the same bits.
            emit fontStyleChangedSignal((boldButton->isChecked() ? 1 : 0) +
                                        (italicButton->isChecked() ? 2 : 0));
        });
    }
    connect(textOutlineGroup, &QGroupBox::toggled, this, &Properties::strokeTextChangedSignal);
    connect(textOutlineWidthSlider, &SliderEdit::valueChanged, this,
            [this](double width, bool dragging) {
                // The conversion cuts off the fraction: 3.9 is sent as 3.
                emit strokeWidthChangedSignal(int(width), dragging);
            });
    connect(textOutlineColorButton, &QPushButton::released, this, &Properties::setTextStrokeColor);
    connect(wobbleGroup, &QGroupBox::toggled, this, &Properties::toggleWobble);
    connect(wobbleAmountSlider, &SliderEdit::valueChanged, this,
            &Properties::wobbleAmplitudeChangedSignal);
    connect(boilCheck, &QCheckBox::toggled, this, [this](bool on) {
        boilHoldSlider->setEnabled(on);
        emit toggleWobbleBoil(on);
    });
    connect(boilHoldSlider, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        emit wobbleBoilHoldFramesChangedSignal(int(value), dragging);
    });
    connect(clearBackgroundButton, &QPushButton::released, this,
            &Properties::clearBackgroundRequested);
    connect(chooseBackgroundButton, &QPushButton::released, this, &Properties::showBackgrounds);
    connect(backgroundColorButton, &QPushButton::clicked, this,
            &Properties::showBackgroundColorPopup);
    // New frames go in once, when the slider is let go.
    connect(tweenFramesSlider, &SliderEdit::valueChanged, this, [this](double, bool dragging) {
        // Values sent during the drag are skipped. The count is then read from the slider's
        // editValue(), not from the signal's argument.
        if (!dragging)
            emit tweenFramesChangedSignal(int(tweenFramesSlider->editValue()));
    });
    connect(interpolationCombo, &QComboBox::currentTextChanged, this, [this] {
        emit interpolationChangedSignal(clampTweenType(interpolationCombo->currentIndex()));
    });
}
