/*
 * Decides which controls the properties panel offers for the current kind of selection. The
 * section methods describe a selection as a Section record and pass it to applySection, which sets
 * the position fields, mode flags, colour popups and widget visibility from it. A letter table
 * holds most of the visibility rules, with one string per group of widgets and one letter per
 * Column. Afterwards syncButtonRows derives the button rows from what the table left hidden, so
 * code that changes those buttons later has to call it again. Smaller methods then hide or show
 * individual controls on top of the applied section, and the last ones manage a lazily created
 * Backgrounds object.
 */
#include "panels/Properties.h"

#include "color/ColorPickerPopup.h"
#include "library/Backgrounds.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/HeaderGroupBox.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <optional>
#include <vector>

namespace {

// Columns of the visibility table, one per kind of selection.
enum Column {
    // The order matters: each value is the index of its letter in the visibility strings, so Text
    // (4) reads the fifth letter. Inserting a kind means inserting a letter at the same place in
    // every string.
    None,
    Figure,
    ImageFigure,
    Stroke,
    Text,
    Polyfill,
    Limb,
    BendyLimb,
    Type1,
    Type2,
    ImageSegment,
    ClipSegment,
    // Equals 12, the length every visibility string must have. A string one letter short would
    // give its terminating null for ClipSegment, which is neither '-' nor 'S' and so hides the
    // widgets.
    ColumnCount
};

enum Position { HidePosition, XY, LengthAngle };
// Each flag: -1 keeps it.
enum Flag { DrawingStroke, TextMode, ColorIsGradient, FillColorOnly, OutlineIsGradient, FlagCount };
// How the Pose, Deform, Clipping and Dynamics groups go.
enum Groups { HideGroups, SegmentGroups, BendyGroups, StrokeGroups };

using Options = std::optional<ColorPickerPopup::ModeOptions>;

// The arguments are positional, so four adjacent bools are easy to swap. For example,
// options(true, false, true, false, 1) turns bar and texture on, gradient and angle off, and
// passes page 1.
constexpr ColorPickerPopup::ModeOptions options(bool bar, bool gradient, bool texture, bool angle,
                                                int page) {
    return {bar, gradient, texture, angle, page};
}

} // namespace

// One row of settings for applySection. The section methods fill it by position with brace lists,
// so reordering the fields would silently change what those lists mean.
struct Properties::Section {
    Column column;
    Position position;
    // Indexed by Flag: 1 sets the mode, 0 clears it and keep leaves the current value.
    int flags[FlagCount];
    // An empty option, written {} by the callers, leaves that popup's mode options as they were.
    // For this field it also skips the colour preview update.
    Options colorPopup;
    Options fillPopup;
    Options outlinePopup;
    Groups groups;
};

namespace {

constexpr int keep = -1;

} // namespace

// Applies a section in a fixed order: position fields, flags, popups, table, groups, then the
// button rows. Anything a section needs beyond its record, such as a label text, is set by the
// caller after this returns.
void Properties::applySection(const Section& section) {
    if (section.position == HidePosition)
        hidePositionPanel();
    else if (section.position == XY)
        showPosition();
    else
        showLengthAngle();
    // Must list the members in the order of the Flag enum, because the loop below pairs them with
    // section.flags by index.
    bool* flags[FlagCount] = {&drawingStrokeMode, &textMode, &colorIsGradient, &fillColorOnlyMode,
                              &outlineIsGradient};
    for (int i = 0; i < FlagCount; ++i) {
        // With {keep, 0, 0, keep, 0}, drawingStrokeMode and fillColorOnlyMode survive from the
        // previous section while the other three become false.
        if (section.flags[i] != keep)
            *flags[i] = section.flags[i] == 1;
    }
    hideTweening();
    if (section.colorPopup)
        figureColorPopup->setModeOptions(*section.colorPopup);
    if (section.fillPopup)
        figureFillPopup->setModeOptions(*section.fillPopup);
    if (section.outlinePopup)
        outlineColorPopup->setModeOptions(*section.outlinePopup);

    // S shows, H hides, - leaves the control as it is; one letter per column.
    const std::pair<std::vector<QWidget*>, const char*> rows[] = {
        {{textGroup, textOutlineGroup}, "HHHHSHHHHHHH"},
        // The text gradient is edited in the Text section.
        {{textGradientGroup}, "----S-------"},
        {{gradientGroup}, "HHHHHHHHHHHH"},
        {{wobbleGroup}, "HSHH-HHHHHHH"},
        {{scaleRow}, "HSSHSHHHHHHH"},
        {{thicknessRow}, "HSHSHHSSSSSS"},
        {{opacityRow}, "HHHHHHHHHHSS"},
        {{figureColorLabel, figureColorButton}, "HSHSSHHHHHHH"},
        {{filledGroup}, "HHHSHHHHSHHH"},
        {{fillColorLabel, fillColorButton}, "---S--------"},
        {{closedCheck, joinStyleRow}, "HHHSHHHHHHHH"},
        {{segmentColorGroup}, "HHHHHHSSSSHH"},
        {{segmentGradientGroup}, "HHHHH-HHHH--"},
        {{m_capStyleRow}, "HSHHHHSSHHHH"},
        {{bendModeRow}, "HHHHHHSSHHSS"},
        {{taperLabels[0], taperLabels[1], taperLabels[2], taperStartSlider, taperMiddleSlider,
          taperEndSlider},
         "HHHHHHSSHHSS"},
        {{adjustHandlesButton, flipVCheck, flipHCheck}, "HHHHHHHHHHSS"},
        {{clipIndexLabel, clipIndexSlider}, "HHHHHHHHHH--"},
        {{centerFigureButton}, "HSSHHHSSSSSS"},
        {{moveBackButton, bringFrontButton}, "HSSSSSSSSSSS"},
        {{flipHButton, flipVButton}, "HSSHHHHHHHSH"},
        {{newClipButton, drawOrderLabel, drawOrderCombo}, "HHHHHHHHHHHH"},
        {{convertToClipButton}, "HSSHSHHHHHHH"},
        {{editClipButton, splitClipButton}, "HHHHHHHHHHHS"},
        {{polyfillColorLabel, polyfillColorButton, polyfillOutlineGroup}, "HHHHHSHHHHHH"},
        {{backgroundGroup, chooseBackgroundButton, clearBackgroundButton}, "HHHHHHHHHHHH"},
        {{backgroundColorLabel, backgroundColorButton}, "----H-------"},
    };
    for (const auto& [widgets, states] : rows) {
        // For Figure (1) the thicknessRow string "HSHSHHSSSSSS" gives 'S' and the row is shown;
        // for ImageFigure (2) it gives 'H' and the row is hidden.
        const char state = states[section.column];
        // The widgets keep the state from the previous section or from other code, so a '-'
        // control can look different depending on what was selected before.
        if (state == '-')
            continue;
        for (QWidget* widget : widgets)
            widget->setVisible(state == 'S');
    }
    switch (section.groups) {
    case HideGroups:
        showSegmentSections(false, false, false);
        break;
    case SegmentGroups:
        showSegmentSections(true, true, true);
        break;
    case BendyGroups:
        showSegmentSections(true, false, false);
        break;
    case StrokeGroups:
        // Hiding comes first because showSegmentSections(false, ...) also hides the clipping
        // group; in the opposite order a stroke would end up without it.
        showSegmentSections(false, false, false);
        showClippingGroup(true);
        break;
    }
    if (section.colorPopup)
        updateFigureColorPreview();
    // Has to follow the table loop, since it reads the hidden state the loop has just set on the
    // flip and figure buttons.
    syncButtonRows();
}

// Uses the None column, which hides the controls except those marked '-'. The two gradient flags
// are kept, while the stroke, text and fill-only modes are cleared.
void Properties::hideAllSections() {
    applySection({None, HidePosition, {0, 0, keep, 0, keep}, {}, {}, {}, HideGroups});
}

void Properties::showFigureSection() {
    applySection({Column::Figure,
                  XY,
                  {0, 0, 0, 0, 0},
                  options(false, true, false, false, 2),
                  options(true, true, true, true, 1),
                  options(false, true, false, false, 0),
                  HideGroups});
    // The same label serves figures, strokes and text, so each of these sections writes its own
    // wording; otherwise "Stroke: " would remain after a stroke was selected.
    figureColorLabel->setText(tr("Color: "));
}

void Properties::showImageFigureSection() {
    applySection({ImageFigure,
                  XY,
                  {keep, 0, 0, keep, 0},
                  options(false, true, false, false, 0),
                  options(false, true, false, false, 0),
                  options(false, true, false, false, 0),
                  HideGroups});
}

// Shows the clipping group but not the pose, deform or dynamics groups, and turns on
// drawingStrokeMode. The outline popup is left alone.
void Properties::showDrawingStrokeSection() {
    applySection({Stroke,
                  HidePosition,
                  {1, 0, 0, 0, keep},
                  options(false, true, false, false, 2),
                  options(true, true, true, true, 1),
                  {},
                  StrokeGroups});
    figureColorLabel->setText(tr("Stroke: "));
}

void Properties::showTextSection() {
    applySection({Text,
                  HidePosition,
                  {0, 1, 1, 0, 1},
                  options(true, true, false, true, 0),
                  {},
                  options(true, true, false, true, 0),
                  HideGroups});
    figureColorLabel->setText(tr("Color: "));
}

void Properties::showPolyfillSection() {
    applySection({Polyfill, HidePosition, {keep, keep, keep, 0, keep}, {}, {}, {}, HideGroups});
}

// Also the starting point of showDrawingSegmentSection, so a change to the Limb column or to this
// record affects drawing segments too.
void Properties::showLimbSection() {
    applySection({Limb, LengthAngle, {0, 0, keep, 0, keep}, {}, {}, {}, SegmentGroups});
}

void Properties::showBendyLimbSection() {
    applySection({BendyLimb, LengthAngle, {keep, keep, keep, 0, keep}, {}, {}, {}, BendyGroups});
}

// Has no column of its own: it applies the Limb section and then corrects the differences, so the
// order of the calls matters.
void Properties::showDrawingSegmentSection() {
    showLimbSection();
    setAllVisible({segmentColorGroup, segmentColorButton, segmentGradientGroup, m_capStyleRow},
                  false);
    setAllVisible({adjustHandlesButton, flipVCheck, flipHCheck}, true);
    // The sync inside applySection ran while the flip checks were still hidden by the Limb column,
    // so without this second call flipRow would stay hidden around them.
    syncButtonRows();
}

// The one section that sets fillColorOnlyMode, and it configures only the fill popup.
void Properties::showFilledShapeSection() {
    applySection({Type1,
                  LengthAngle,
                  {keep, keep, keep, 1, keep},
                  {},
                  options(true, false, true, false, 1),
                  {},
                  SegmentGroups});
}

void Properties::showShapeSection() {
    applySection({Type2, LengthAngle, {keep, keep, keep, 0, keep}, {}, {}, {}, SegmentGroups});
}

void Properties::showImageSegmentSection() {
    applySection(
        {ImageSegment, LengthAngle, {keep, keep, keep, 0, keep}, {}, {}, {}, SegmentGroups});
}

void Properties::showClipSegmentSection() {
    applySection({ClipSegment,
                  LengthAngle,
                  {keep, keep, 0, keep, 0},
                  options(false, true, false, false, 0),
                  {},
                  options(false, true, false, false, 0),
                  SegmentGroups});
}

// The x/y and length/angle fields share positionPanel, so showing one set always hides the other.
void Properties::showPosition() {
    positionPanel->show();
    setAllVisible({xLabel, xEdit, yLabel, yEdit}, true);
    setAllVisible({lengthLabel, lengthEdit, angleLabel, angleEdit}, false);
}

void Properties::showLengthAngle() {
    positionPanel->show();
    setAllVisible({xLabel, xEdit, yLabel, yEdit}, false);
    setAllVisible({lengthLabel, lengthEdit, angleLabel, angleEdit}, true);
}

// Shows or hides the pose, deform, clipping and dynamics groups together. When show is false the
// other two arguments are ignored.
void Properties::showSegmentSections(bool show, bool showStretch, bool showDontRotate) {
    // If any one of the four groups is null, nothing changes, not even the groups that exist.
    if (!poseGroup || !deformGroup || !clippingGroup || !dynamicsGroup)
        return;
    if (!show) {
        setAllVisible({poseGroup, deformGroup, clippingGroup, dynamicsGroup}, false);
        return;
    }
    poseGroup->show();
    setAllVisible({staticCheck, smartCheck, anchorCheck, fixedAngleCheck}, true);
    dontRotateChildrenCheck->setVisible(showDontRotate);
    showClippingGroup(true);
    dynamicsGroup->show();
    livePreviewButton->setEnabled(true);
    deformGroup->show();
    // Set on every call because the groups are reused: a bendy limb hides this check, and the next
    // ordinary segment has to bring it back.
    squashStretchCheck->setVisible(showStretch);
    setAllVisible({rubberCheck, rubberBendLabel, rubberBendSlider}, true);
}

void Properties::showClippingGroup(bool show) {
    if (!show) {
        clippingGroup->hide();
        return;
    }
    clippingGroup->show();
    clipToSegmentCheck->show();
    clipRegionCheck->show();
    // Offered only while a clip is being edited; the rest of the group does not depend on that.
    drawOverCheck->setVisible(m_editingClip);
}

// Shows a row only if at least one of its buttons is not hidden, so no empty row takes up space.
// For Polyfill the move buttons alone keep figureButtonsRow visible, while flipRow is hidden.
void Properties::syncButtonRows() {
    // isHidden reports the button's own state, whereas isVisible would also be false whenever a
    // parent is hidden, including this row itself, which could then never reappear.
    flipRow->setVisible(!flipVCheck->isHidden() || !flipHCheck->isHidden());
    bool anyButton = false;
    for (QToolButton* button :
         {centerFigureButton, flipHButton, flipVButton, moveBackButton, bringFrontButton})
        anyButton = anyButton || !button->isHidden();
    figureButtonsRow->setVisible(anyButton);
}

// The visibility table has no row for these controls, so a later section change does not bring
// them back through it.
void Properties::hideClipControls() {
    blendFramesCheck->hide();
    lookTargetCheck->hide();
    lookPad->hide();
}

void Properties::hideMorphs() {
    morphsGroup->hide();
}

// Lasts only until the next applySection, because the table gives each of these controls an S or H
// in every column.
void Properties::hideFigureOnlyControls() {
    setAllVisible({textOutlineGroup, thicknessRow, filledGroup, figureColorLabel, figureColorButton,
                   m_capStyleRow},
                  false);
}

void Properties::hideSkinBoneControls() {
    setAllVisible({thicknessRow, segmentColorGroup, segmentColorButton, segmentGradientGroup,
                   m_capStyleRow, bendModeRow, deformGroup},
                  false);
    syncButtonRows();
}

void Properties::setFilledVisible(bool visible) {
    filledGroup->setVisible(visible);
}

void Properties::setTextOutlineVisible(bool visible) {
    textOutlineGroup->setVisible(visible);
}

void Properties::hideFx() {
    switchToPage(PropertiesPage);
}

// Only returns to the properties page; it shows no background controls itself.
void Properties::showBackgroundOptions() {
    hideFx();
}

// Creates the object on first use and returns the same one afterwards, so callers should come
// through here unless they need to know whether it already exists.
Backgrounds* Properties::backgrounds() {
    if (!m_backgrounds)
        m_backgrounds = new Backgrounds(this);
    return m_backgrounds;
}

void Properties::showBackgrounds() {
    backgrounds()->show();
}

// Tests the member directly because calling backgrounds() first would create the object and hide
// the difference between the two cases. An existing one has to be given the new image explicitly.
void Properties::addBackgroundToLibrary(const QString& path) {
    // A dialog built now finds the image in its scan.
    if (!m_backgrounds) {
        backgrounds();
        return;
    }
    m_backgrounds->importBackground(path, true);
}
