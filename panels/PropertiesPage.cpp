/*
 * Assembles the main properties page from sections built elsewhere in the class and switches it to
 * the scene's view. buildPropertiesPage runs in three stages: build the controls, place them in
 * one four-column grid, then connect the handlers. After that, sections are shown and hidden in
 * place and keep their grid rows. The image handles dialog is also opened from here, with a
 * replaceable runner standing in for it when one is set.
 */
#include "panels/Properties.h"

#include "color/ColorPickerPopup.h"
#include "core/Hub.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/StyleService.h"
#include "panels/ImageHandlesDialog.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/HeaderGroupBox.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

// The builders come first because the grid code below uses the widgets they create, such as the
// sliders, positionPanel and the group boxes. Adding a section means building it above, giving it
// a row of its own and, where it has handlers, connecting it at the end.
QWidget* Properties::buildPropertiesPage() {
    QWidget* content = m_pageContents[PropertiesPage];
    buildFigureControls();
    buildSegmentControls();
    buildClippingControls();
    buildGradientControls();
    buildStrokeControls();
    buildTextControls();
    buildClipControls();

    // One label column for the thickness, opacity and scale rows and the
    // position panel, so their labels line up.
    int labelWidth = 0;
    // The texts are measured after translation, so the column fits the widest label in the current
    // language. QT_TR_NOOP just marks them for extraction; tr does the lookup.
    for (const char* text : {QT_TR_NOOP("Length:"), QT_TR_NOOP("X:"), QT_TR_NOOP("Scale:"),
                             QT_TR_NOOP("Thickness: "), QT_TR_NOOP("Opacity: ")})
        labelWidth = std::max(labelWidth, QLabel(tr(text)).sizeHint().width());
    thicknessLabel = new QLabel(tr("Thickness: "), content);
    thicknessRow = makeLabeledRow(content, thicknessLabel, thicknessSlider, labelWidth);
    opacityRow = makeLabeledRow(content, new QLabel(tr("Opacity: ")), opacitySlider, labelWidth);
    scaleRow = makeLabeledRow(content, new QLabel(tr("Scale:")), scaleSlider, labelWidth);
    // The position panel has a grid of its own, so it has to be told the shared width. The cast
    // relies on that layout being a QGridLayout.
    static_cast<QGridLayout*>(positionPanel->layout())->setColumnMinimumWidth(0, labelWidth);

    m_pageGrid = new QGridLayout(content);
    QGridLayout* grid = m_pageGrid;
    grid->setContentsMargins(0, 0, 4, 0);
    grid->setSpacing(5);
    // Equal stretch keeps the four columns at matching shares of the spare width.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 100);
    // Places a widget across all four columns. Without an alignment it fills the row; with one it
    // keeps its own size and is positioned there.
    const auto full = [grid](int row, QWidget* widget, Qt::Alignment alignment = {}) {
        grid->addWidget(widget, row, 0, 1, 4, alignment);
    };
    // The label comes back through a reference to the member pointer, so that it can later be
    // shown and hidden along with its control.
    const auto labelRow = [grid, content](int row, QLabel*& label, const QString& text,
                                          QWidget* control) {
        label = new QLabel(text, content);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(control, row, 1, Qt::AlignLeft);
    };
    // Row numbers fix the order from top to bottom. Two items given the same row would overlap, so
    // inserting a section means renumbering the ones below it, down to the stretch row.
    full(0, morphsGroup);
    full(1, positionPanel);
    full(2, thicknessRow);
    full(3, opacityRow);
    full(4, adjustHandlesButton, Qt::AlignHCenter);
    full(5, editClipButton, Qt::AlignCenter);
    full(6, splitClipButton, Qt::AlignCenter);
    full(7, flipRow);
    full(8, scaleRow);
    full(9, figureButtonsRow);
    labelRow(10, figureColorLabel, tr("Color: "), figureColorButton);
    full(11, backgroundGroup);
    full(12, segmentColorGroup);
    labelRow(13, polyfillColorLabel, tr("Color: "), polyfillColorButton);
    full(14, gradientGroup);
    full(15, textGroup);
    full(16, tweeningGroup);
    full(17, filledGroup);
    full(18, closedCheck);
    full(19, joinStyleRow, Qt::AlignVCenter);
    // The toggle is wrapped in a widget of its own, which lets showSceneProperties hide the whole
    // row through m_capStyleRow.
    m_capStyleRow = new QWidget(content);
    auto* capRow = new QHBoxLayout(m_capStyleRow);
    capRow->setContentsMargins(0, 0, 0, 0);
    capStyleToggle->setParent(m_capStyleRow);
    capRow->addWidget(capStyleToggle);
    full(20, m_capStyleRow);
    // This row is a bare layout, which cannot be hidden as a unit, so the label and the slider are
    // hidden one by one where needed.
    auto* indexRow = new QHBoxLayout;
    clipIndexLabel->setParent(content);
    clipIndexSlider->setParent(content);
    indexRow->addWidget(clipIndexLabel);
    indexRow->addWidget(clipIndexSlider, 1);
    grid->addLayout(indexRow, 21, 0, 1, 4);
    full(22, blendFramesCheck);
    full(23, bendModeRow, Qt::AlignVCenter);
    labelRow(24, drawOrderLabel, tr("Draw Order: "), drawOrderCombo);
    full(25, poseGroup);
    full(26, deformGroup);
    full(27, clippingGroup);
    full(28, dynamicsGroup);
    full(29, polyfillOutlineGroup);
    full(30, textOutlineGroup);
    full(31, wobbleGroup);
    // Blank labels hold open a row one text line high, as a gap above the clip buttons.
    grid->addWidget(new QLabel(QStringLiteral(" "), content), 32, 0);
    grid->addWidget(new QLabel(QStringLiteral(" "), content), 32, 1);
    full(33, newClipButton, Qt::AlignCenter);
    full(34, convertToClipButton, Qt::AlignCenter);
    // The empty last row takes the spare height and so keeps the sections packed at the top.
    grid->setRowStretch(35, 100);
    // labelRow has just created these labels, so this is the earliest point at which they can be
    // hidden.
    setAllVisible({figureColorLabel, polyfillColorLabel, drawOrderLabel}, false);
    buildPopups();

    // Connected only now, so the values set while building reach no handler.
    connectFigureControls();
    connectSegmentControls();
    connectClippingControls();
    connectGradientControls();
    connectStrokeControls();
    connectTextControls();
    connectPopups();
    giveButtonsStrongFocus(this);
    return content;
}

// Links the controls pairwise into one focus chain. Call it once the widgets exist: a pointer that
// is still null is left out of the chain.
void Properties::setPageTabOrder() {
    // The order of this array is the order in which Tab moves, so a new control belongs next to
    // its visual neighbours.
    QWidget* const chain[] = {xEdit,
                              yEdit,
                              lengthEdit,
                              angleEdit,
                              thicknessSlider,
                              opacitySlider,
                              adjustHandlesButton,
                              editClipButton,
                              splitClipButton,
                              flipVCheck,
                              flipHCheck,
                              scaleSlider,
                              centerFigureButton,
                              flipHButton,
                              flipVButton,
                              moveBackButton,
                              bringFrontButton,
                              figureColorButton,
                              backgroundColorButton,
                              chooseBackgroundButton,
                              clearBackgroundButton,
                              segmentColorGroup,
                              segmentColorButton,
                              segmentGradientGroup,
                              segmentGradientColorButton,
                              polyfillColorButton,
                              gradientGroup,
                              gradientColorButton,
                              gradientCombo,
                              textEdit,
                              fontCombo,
                              boldButton,
                              italicButton,
                              textGradientGroup,
                              textGradientColorButton,
                              textGradientCombo,
                              tweenFramesSlider,
                              interpolationCombo,
                              filledGroup,
                              closedCheck,
                              fillColorButton,
                              capStyleToggle,
                              bendModeToggle,
                              drawOrderCombo,
                              staticCheck,
                              smartCheck,
                              anchorCheck,
                              fixedAngleCheck,
                              dontRotateChildrenCheck,
                              taperStartSlider,
                              taperMiddleSlider,
                              taperEndSlider,
                              squashStretchCheck,
                              rubberCheck,
                              rubberBendSlider,
                              clipToSegmentCheck,
                              drawOverCheck,
                              ignoreFillOnlyCheck,
                              clipRegionCheck,
                              maskOnlyCheck,
                              dynamicsGroup,
                              weightSlider,
                              tensionSlider,
                              dampingSlider,
                              polyfillOutlineGroup,
                              polyfillOutlineColorButton,
                              polyfillOutlineWidthSlider,
                              textOutlineGroup,
                              textOutlineWidthSlider,
                              textOutlineColorButton,
                              clipIndexSlider,
                              newClipButton,
                              convertToClipButton,
                              morphPanelButton,
                              finishClipEditButton,
                              cancelClipEditButton};
    QWidget* previous = nullptr;
    for (QWidget* widget : chain) {
        // previous stays put when an entry is null, so the chain closes over the gap: for A, null,
        // C the link made is A to C.
        if (!widget)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

// Puts the page into its scene state: background, new clip and, outside advanced mode, tweening
// are shown, while figure, segment and text controls are hidden. Visibility is set outright, so
// the result does not depend on what was selected before. A new figure control has to be added to
// the hidden list or it will linger here.
void Properties::showSceneProperties(int backgroundImageId) {
    hidePositionPanel();
    gradientGroup->hide();
    wobbleGroup->hide();
    figureColorLabel->hide();
    figureColorButton->hide();
    backgroundGroup->show();
    backgroundColorLabel->show();
    backgroundColorButton->show();
    chooseBackgroundButton->show();
    backgroundImageLabel->clear();
    backgroundImageLabel->hide();
    // -1 means that the scene has no background image, so there is nothing to clear.
    clearBackgroundButton->setVisible(backgroundImageId != -1);
    // The wish is kept apart from the visibility: in advanced mode the flag is true while the
    // group stays hidden.
    tweeningWanted = true;
    tweeningGroup->setVisible(!advancedMode);
    setAllVisible({textGroup,           textOutlineGroup,    scaleRow,
                   thicknessRow,        opacityRow,          filledGroup,
                   closedCheck,         joinStyleRow,        segmentColorGroup,
                   centerFigureButton,  flipHButton,         flipVButton,
                   moveBackButton,      bringFrontButton,    convertToClipButton,
                   editClipButton,      splitClipButton,     adjustHandlesButton,
                   flipVCheck,          flipHCheck,          clipIndexLabel,
                   clipIndexSlider,     m_capStyleRow,       bendModeRow,
                   polyfillColorButton, polyfillColorLabel,  drawOrderCombo,
                   drawOrderLabel,      polyfillOutlineGroup},
                  false);
    newClipButton->show();
    for (QWidget* widget : taperLabels)
        widget->hide();
    setAllVisible({taperStartSlider, taperMiddleSlider, taperEndSlider}, false);
    showSegmentSections(false, false, false);
    syncButtonRows();
}

// Clears the wish as well as hiding the group, so that tweeningWanted does not go on asking for
// it.
void Properties::hideTweening() {
    tweeningWanted = false;
    tweeningGroup->hide();
}

// Replaces the built-in dialog in openAdjustHandlesDialog. Setting an empty runner brings the
// dialog back.
void Properties::setHandlesRunner(HandlesRunner runner) {
    m_handlesRunner = std::move(runner);
}

void Properties::setColorRunner(ColorRunner runner) {
    m_colorRunner = std::move(runner);
}

// Gets the picture and its two handle points, lets the runner or the modal dialog edit them, and
// emits the new pair. Nothing is emitted when there are no handles to edit.
void Properties::openAdjustHandlesDialog() {
    QPixmap picture;
    QPointF start;
    QPointF end;
    if (!Hub::instance()->styles().getImageHandles(picture, start, end))
        return;
    // Stays empty when the dialog is cancelled or the runner returns nothing, and then no change
    // is sent.
    std::optional<std::pair<QPointF, QPointF>> saved;
    if (m_handlesRunner) {
        saved = m_handlesRunner(this, picture, start, end);
    } else {
        ImageHandlesDialog dialog(picture, start, end, this);
        if (dialog.exec() == QDialog::Accepted)
            saved = std::pair(dialog.startPoint(), dialog.endPoint());
    }
    if (saved)
        emit imageHandlesChangedSignal(saved->first, saved->second);
}
