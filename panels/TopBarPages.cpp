/*
 * Lays out the option bar for one tool at a time and loads values into its widgets. Rows are
 * shared between pages: a page method starts with beginPage, which hides the rows made so far and
 * puts back shared labels and flags, then it shows its own row numbers, fills them from the
 * services and requests a relayout. Showing comes before filling, because some setters look at
 * whether a row is hidden before they reveal the rows that depend on it. Values go in through
 * quiet setters or signal blockers, so that loading a page does not pass for an edit by the user.
 */
#include "panels/TopBar.h"

#include "core/Hub.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "rig/RigService.h"
#include "widgets/QuietSetters.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

// Pages name gaps by their negative gap number, rows by their row number.

namespace {

ToolSettingsService& settings() {
    return Hub::instance()->toolSettings();
}

} // namespace

// Positive numbers are rows and negative ones gaps, so {3, -5} shows row 3 and gap 5. This only
// reveals: it hides nothing, loads no value and requests no relayout, all of which is left to the
// page.
void TopBar::showRows(std::initializer_list<int> rows) {
    for (int number : rows)
        (number < 0 ? gap(-number) : row(number))->show();
}

// Leaves the bar with no tool page at all. Clearing the flag sends the colour button back to
// editing the stroke until a page says otherwise.
void TopBar::hideAllToolOptions() {
    m_colorEditsFill = false;
    resetColorRows();
    hideAllRows();
    requestRelayout();
}

void TopBar::hideAllRows() {
    // Rows not made yet are hidden, with their labels as built.
    for (int number = 1; number <= RowCount; ++number)
        if (QWidget* made = builtRow(number))
            made->hide();
    // The width page renames both of these shared labels and the sculpt page renames the second,
    // so the usual texts are put back here. The check keeps label() away from a row that has not
    // been made.
    if (builtRow(8))
        label(8)->setText(tr("Width: "));
    if (builtRow(12))
        label(12)->setText(tr("Smoothing: "));
    hideShapeRows();
}

// Undoes what a page may have done to the shared colour rows. Rows 67 and 68 are not enabled again
// here, so a page that shows them must set their state itself, as showFillRows does from the
// slot's filled flag.
void TopBar::resetColorRows() {
    for (const int number : {23, 67})
        if (builtRow(number))
            label(number)->setText(tr("Color: "));
    // The bucket's page greys out the stroke colour it does not use; every
    // other page offers it.
    for (const int number : {23, 24})
        if (QWidget* made = builtRow(number))
            made->setEnabled(true);
}

// The range goes in before the value, so that a sculpt thickness of 800 meets its own 0 to 1500
// and not the 0 to 100 left by another page. The blocker covers both calls, since changing the
// range can move the old value too.
void TopBar::setThicknessRange(double value, double minimum, double maximum) {
    SliderEdit* thickness = slider(9);
    const QSignalBlocker blocker(thickness);
    thickness->setRange(minimum, maximum);
    thickness->setValue(value);
}

// Loads one slot into the brush widgets, whether or not the current page shows them. Button 50 has
// the opposite sense to its field: isStatic true leaves it unchecked.
void TopBar::setDrawOptionValues(const ToolColorSlot& slot) {
    setValueQuietly(slider(11), slot.precision);
    setValueQuietly(slider(13), slot.strokeSmoothing);
    setValueQuietly(slider(15), slot.stabilization);
    setCheckedQuietly(button(50), !slot.isStatic);
    setCheckedQuietly(button(52), slot.pressure);
    setCheckedQuietly(button(54), slot.behind);
}

// Must be the first call of a page, because it wipes rows, labels and enabled states that the page
// then sets. colorEditsFill decides whether the button in row 24 shows and edits the fill paint
// instead of the stroke. No relayout is requested here, so the page has to end with one.
void TopBar::beginPage(bool colorEditsFill) {
    hideAllRows();
    m_colorEditsFill = colorEditsFill;
    resetColorRows();
}

void TopBar::showEditOptions() {
    beginPage(false);
    showRows({3});
    // Row 3 has to be shown by now: the setter reveals the node rows only if row 3 is not hidden.
    setEditSelectionMode(Hub::instance()->tools().editSelectionMode);
    requestRelayout();
}

// The three flags add groups of rows to a common width and colour page. The width and the fill
// tick come from SegmentSlot whichever tool is active, but showShapeRows adds its rows only for
// the Shape tool.
void TopBar::showSegmentShapeOptions(bool showFill, bool showInherit, bool showRelativeWidth) {
    beginPage(false);
    const ToolService& tools = Hub::instance()->tools();
    const ToolColorSlot& slot = settings().toolColorSlot(SegmentSlot);
    showRows({8, 9, -5, 23, 24});
    showSwatchesFromSlot(SegmentSlot);
    setThicknessRange(slot.thickness, 0, 100);
    if (showInherit) {
        showRows({-6, 26});
        setCheckedQuietly(button(26), tools.segmentInherit);
    }
    if (showRelativeWidth) {
        showRows({-7, 28});
        setCheckedQuietly(button(28), tools.shapeRelativeThickness);
        showShapeRows();
    } else {
        hideShapeRows();
    }
    if (showFill) {
        showRows({-22, 66, 67, 68});
        setCheckedQuietly(button(66), slot.filled);
        // The colour rows follow the fill tick, while row 66 itself is left enabled so that a fill
        // that is off can be turned on again.
        row(67)->setEnabled(slot.filled);
        row(68)->setEnabled(slot.filled);
    } else {
        row(68)->setEnabled(false);
    }
    requestRelayout();
}

// Reads the active tool's slot, so the tool must already be switched when a page calls this. With
// filled false, row 66 shows unchecked and rows 67 and 68 are visible but greyed out.
void TopBar::showFillRows() {
    const bool filled = settings().activeToolColorSlot().filled;
    showRows({-22, 66, 67, 68});
    setCheckedQuietly(button(66), filled);
    row(67)->setEnabled(filled);
    row(68)->setEnabled(filled);
}

// Loads the active tool's slot for the draw, blob and pencil pages. It sets the thickness range to
// 0 to 100, so a page that needs a wider one must set it after this call.
void TopBar::showDrawingTools(bool pencil) {
    const ToolColorSlot& slot = settings().activeToolColorSlot();
    setThicknessRange(slot.thickness, 0, 100);
    setDrawOptionValues(slot);
    // The bucket page gives this shared button a longer tooltip, so the short one is put back.
    button(54)->setToolTip(tr("Draw behind"));
    if (!pencil)
        return;
    const bool nodes = Hub::instance()->tools().activeTool == ToolId::Pencil;
    // The two being equal means that the row is in the wrong state. With the pencil active nodes
    // is true, and a row just hidden by beginPage gives true == true, so the row and its gap are
    // both shown. If the row already matches, neither is touched.
    if (row(50)->isHidden() == nodes) {
        row(50)->setVisible(nodes);
        gap(15)->setVisible(nodes);
    }
}

void TopBar::showDrawOptions() {
    beginPage(false);
    showRows({-1, 2, 8, 9, 10, 11, 14, 15, -5, 23, 24, -16, 52, -17, 54});
    updateDrawConnectedState();
    // The pencil page narrows this shared slider to 1 to 20, so the range is widened again before
    // showDrawingTools loads the precision.
    slider(11)->setRange(1, 40);
    showSwatchesFromSlot(DrawSlot);
    showDrawingTools(false);
    setDrawSnap(settings().snapEnabled);
    setDrawSnapRadius(settings().snapRadius);
    // setDrawSnap applies the rule only when row 56 is already visible. beginPage has just hidden
    // that row, so the page has to apply the rule itself.
    applySnapRule();
    showFillRows();
    requestRelayout();
}

void TopBar::showPencilOptions() {
    beginPage(false);
    showRows({8, 9, 10, 11, -5, 23, 24, -17, 54});
    slider(11)->setRange(1, 20);
    showSwatchesFromSlot(PencilSlot);
    showDrawingTools(true);
    showFillRows();
    requestRelayout();
}

void TopBar::showBlobOptions() {
    // With true, refreshColorSwatches and setColor use the fill paint for the button in row 24.
    // That is why this page shows no fill rows of its own.
    beginPage(true);
    showRows({-1, 2, 8, 9, 10, 11, 14, 15, -5, 23, 24, -16, 52, -17, 54});
    updateDrawConnectedState();
    const ToolColorSlot& slot = settings().toolColorSlot(BlobSlot);
    showDrawingTools(false);
    // Comes after showDrawingTools, which would otherwise put the upper limit back to 100.
    setThicknessRange(slot.thickness, 0, 300);
    refreshColorSwatches();
    requestRelayout();
}

void TopBar::showPenOptions() {
    beginPage(false);
    showRows({-1, 2, 8, 9, -5, 23, 24, -8, 30, -9, 32, 33});
    updateDrawConnectedState();
    const ToolColorSlot& slot = settings().toolColorSlot(PenSlot);
    showSwatchesFromSlot(PenSlot);
    setThicknessRange(slot.thickness, 0, 100);
    setCheckedQuietly(button(30), slot.autocurve);
    setValueQuietly(slider(33), slot.autocurveStrength);
    // With autocurve off, the strength rows stay on the page greyed out, with their value still
    // loaded.
    row(32)->setEnabled(slot.autocurve);
    row(33)->setEnabled(slot.autocurve);
    showFillRows();
    requestRelayout();
}

void TopBar::showPolyfillOptions() {
    beginPage(false);
    showRows({23, 24, -23, 70, 71, 72});
    // No fixed slot is read here: for the Fill tool the refresh takes the selected polyfill's
    // colour, or the one in PolyfillSlot when none is selected.
    refreshColorSwatches();
    requestRelayout();
}

void TopBar::showBucketOptions() {
    beginPage(false);
    ToolSettingsService& options = settings();
    showRows({-1, 2, -5, 54, -19, 59, -20, 61, -21, 63, 64, -22, 67, 68});
    updateDrawConnectedState();
    // The bucket keeps a stroke colour but offers only its fill.
    label(23)->setText(tr("Stroke: "));
    // Both label texts last until the next beginPage, where resetColorRows writes the usual one
    // again. Setting them before beginPage would lose them at once.
    label(67)->setText(tr("Fill: "));
    row(23)->setEnabled(false);
    row(24)->setEnabled(false);
    showStrokeColorSwatch(options.getToolColor());
    showFillSwatch(options.currentToolFillPaint());
    button(54)->setToolTip(tr("Draw behind (force fill to the back of the layer)"));
    setCheckedQuietly(button(54), options.toolColorSlot(BucketSlot).behind);
    setBucketHoles(options.bucketHoles);
    setBucketHairlines(options.bucketHairlines);
    setBucketGapSize(options.bucketGapSize);
    // This page does not show the fill switch in row 66, and an earlier page may have left these
    // rows greyed out for an unfilled slot.
    row(67)->setEnabled(true);
    row(68)->setEnabled(true);
    requestRelayout();
}

void TopBar::showEraserOptions() {
    beginPage(false);
    ToolSettingsService& options = settings();
    showRows({8, 9, 10, 11, -13, 44, -14, 46, 47, -16, 52});
    // The box needs its items first, because setEraserMode looks the mode up in their data.
    populateEraserModeCombo();
    setEraserMode(options.eraserMode);
    eraserModeBox()->setEnabled(true);
    // The eraser shares the draw tool's precision, clamped to 1..40.
    slider(11)->setRange(1, 40);
    setThicknessRange(options.eraserThickness, 0, 100);
    setPrecision(options.getToolPrecision());
    setValueQuietly(slider(47), options.eraserStabilization);
    setCheckedQuietly(button(52), options.getToolPressureEnabled());
    requestRelayout();
}

void TopBar::showSculptOptions() {
    beginPage(false);
    ToolSettingsService& options = settings();
    showRows({8, 9, 12, 13, -13, 48});
    setThicknessRange(options.sculptThickness, 0, 1500);
    label(12)->setText(tr("Strength: "));
    // The setter writes slider 13 whatever its label says, so on this page it carries the sculpt
    // strength. The width page reuses it in the same way.
    setStrokeSmoothing(options.sculptStrength);
    setSculptMode(options.sculptMode);
    row(48)->setEnabled(true);
    requestRelayout();
}

void TopBar::showWidthOptions() {
    beginPage(false);
    ToolSettingsService& options = settings();
    showRows({8, 9, 12, 13});
    label(8)->setText(tr("Length: "));
    setThicknessRange(options.widthThickness, 0, 1500);
    label(12)->setText(tr("Strength: "));
    setStrokeSmoothing(options.widthStrength);
    requestRelayout();
}

void TopBar::showIkOptions() {
    beginPage(false);
    showRows({-3, 17, 18});
    setIkChainLength(settings().ikChainLength);
    requestRelayout();
}

void TopBar::showHandlesOptions() {
    beginPage(false);
    showRows({-4, 20, 21});
    setPlaceholderReach(settings().placeholderReach);
    requestRelayout();
}

void TopBar::showBindOptions() {
    beginPage(false);
    // The rows must be shown before the setters below run. setBoneChainCurved checks row 74 and
    // setRigidityPaintState checks row 79, and both keep their dependent rows hidden while the row
    // they check is hidden.
    showRows({73, 74, 76, 77, 78, 79, 83, 84, 85});
    const RigService& rig = Hub::instance()->rig();
    setAddBoneChecked(rig.addBoneMode);
    setBoneChainCurved(rig.isCurvedChain());
    setRigToggleIndex(rig.isSkinSolverFlexi() ? 1 : 0);
    setMeshEdgeLength(rig.rigMeshEdge());
    setRigidityPaintState(rig.rigidityPaintMode, rig.rigidityErase, rig.rigidityBrushSize);
    setRigFrameLabel(int(rig.rigTargetFrames().size()));
    requestRelayout();
}

// Hides the whole group first, so that a change of kind leaves nothing behind from the last one.
// For the Shape tool, kinds 1 and 2 get the rounding rows alone, kind 3 gets rounding and both
// star groups, and any other value, such as 0, gets none. For other tools it returns without a
// relayout, which the calling page requests.
void TopBar::showShapeRows() {
    hideShapeRows();
    if (Hub::instance()->tools().activeTool != ToolId::Shape)
        return;
    const int kind = Hub::instance()->tools().shapeKind;
    ToolSettingsService& options = settings();
    if (kind >= 1 && kind <= 3) {
        showRows({-10, 35, 36});
        setShapePointRounding(options.shapePointRounding);
    }
    if (kind == 3) {
        showRows({-11, 38, 39, -12, 41, 42});
        setShapeStarPoints(options.starPoints);
        setShapeStarIndent(options.starIndent);
    }
    requestRelayout();
}

// The list also takes in 34, 37 and 40, the numbers that fall where showShapeRows names gaps 10,
// 11 and 12.
void TopBar::hideShapeRows() {
    for (int number : {34, 35, 36, 37, 38, 39, 40, 41, 42})
        if (QWidget* made = builtRow(number))
            made->hide();
}

// ---- Value setters ---------------------------------------------------------------------------

void TopBar::setPrecision(double value) {
    setValueQuietly(slider(11), value);
}

void TopBar::setStrokeSmoothing(double value) {
    setValueQuietly(slider(13), value);
}

void TopBar::setStabilization(int value) {
    setValueQuietly(slider(15), value);
}

void TopBar::setDrawSnap(bool on) {
    setCheckedQuietly(button(56), on);
    // isVisibleTo(this) ignores whether the bar itself is on screen, so the rule is also applied
    // while the bar is hidden. When row 56 is not on the current page, just the button's state
    // changes.
    if (row(56)->isVisibleTo(this)) {
        applySnapRule();
        requestRelayout();
    }
}

void TopBar::setDrawSnapRadius(int radius) {
    // A radius outside the range moves to the nearer end: 1 becomes 2 and 50 becomes 36. The
    // stored setting is not written here.
    setValueQuietly(slider(57), std::clamp(radius, 2, 36));
}

void TopBar::setEraserMode(int mode) {
    QComboBox* box = eraserModeBox();
    const QSignalBlocker blocker(box);
    // findData returns -1 for a mode that no item carries, and max turns that into 0, so an
    // unknown mode selects the first item.
    box->setCurrentIndex(std::max(0, box->findData(mode)));
}

void TopBar::setSculptMode(int mode) {
    setIndexQuietly(toggle(48), std::clamp(mode, 0, 3));
}

void TopBar::setIkChainLength(int length) {
    setValueQuietly(slider(18), std::clamp(length, 2, 10));
}

void TopBar::setPlaceholderReach(int reach) {
    setValueQuietly(slider(21), std::clamp(reach, 50, 500));
}

void TopBar::setBucketHoles(bool on) {
    setCheckedQuietly(button(59), on);
}

void TopBar::setBucketHairlines(bool on) {
    setCheckedQuietly(button(61), on);
}

void TopBar::setBucketGapSize(double size) {
    setValueQuietly(slider(64), size);
}

void TopBar::setShapePointRounding(double value) {
    setValueQuietly(slider(36), std::clamp(value, 0.0, 100.0));
}

void TopBar::setShapeStarPoints(int points) {
    setValueQuietly(slider(39), std::clamp(points, 3, 12));
}

void TopBar::setShapeStarIndent(double indent) {
    setValueQuietly(slider(42), std::clamp(indent, 0.0, 90.0));
}

// ---- State setters ---------------------------------------------------------------------------

void TopBar::setMoveDragMode(bool visible, bool rotate, bool solo, bool free) {
    row(86)->setVisible(visible);
    // The flags are ranked, not exclusive: free wins over solo and solo over rotate. With rotate
    // and solo both true the index is 2, and with none set it is 0.
    setIndexQuietly(toggle(86), free ? 3 : solo ? 2 : rotate ? 1 : 0);
    updateFigureToolGaps();
    requestRelayout();
}

namespace {

// Text, tooltip, accessible name and description of a mode chip or command.
void setButtonTexts(QAbstractButton* button, const QString& text, const QString& tip,
                    const QString& name, const QString& description = QString()) {
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(name);
    // The temp root button passes no description. Skipping an empty one leaves the button's
    // present description alone instead of clearing it.
    if (!description.isEmpty())
        button->setAccessibleDescription(description);
}

} // namespace

// An active workflow takes precedence over an attached figure, so the button reads Cancel as long
// as the workflow runs. The caller decides visible and enabled separately, so a disabled button
// still gets the right text.
void TopBar::setAttachFigureState(bool visible, bool active, bool attached, bool enabled) {
    QAbstractButton* attach = button(88);
    attach->setVisible(visible);
    attach->setEnabled(enabled);
    setCheckedQuietly(attach, active);
    if (active)
        setButtonTexts(attach, tr("Cancel"), tr("Cancel the current attach figure workflow"),
                       tr("Cancel attach figure"),
                       tr("Cancels the current two-step figure attachment workflow."));
    else if (attached)
        setButtonTexts(attach, tr("Detach Figure"), tr("Detach attached figure"),
                       tr("Detach figure"),
                       tr("Detaches the figure attached to the selected segment or root."));
    else
        setButtonTexts(attach, tr("Attach Figure"), tr("Attach figure to another"),
                       tr("Attach figure mode"),
                       tr("Starts a two-step attach mode for Move and IK. First click the root of "
                          "the figure to attach, then click the target figure root or segment."));
    // The gaps are worked out from the rows that are showing, so this has to follow the change of
    // visibility.
    updateFigureToolGaps();
    requestRelayout();
}

void TopBar::setJoinFiguresState(bool visible, bool active, bool enabled) {
    QAbstractButton* join = button(89);
    join->setVisible(visible);
    join->setEnabled(enabled);
    setCheckedQuietly(join, active);
    if (active)
        setButtonTexts(join, tr("Cancel"), tr("Cancel the current join figures workflow"),
                       tr("Cancel join figures"),
                       tr("Cancels the current two-step figure join workflow."));
    else
        setButtonTexts(join, tr("Join Figures"), tr("Join two figures into one"),
                       tr("Join figures mode"),
                       tr("Starts a two-step join mode for Move and IK. First click the root of "
                          "the figure to merge, then click the target figure root or segment to "
                          "combine them into a single figure."));
    updateFigureToolGaps();
    requestRelayout();
}

void TopBar::setSplitFigureState(bool visible, bool enabled) {
    row(90)->setVisible(visible);
    row(90)->setEnabled(enabled);
    updateFigureToolGaps();
    requestRelayout();
}

// The button is not checked as the attach and join buttons are: whether a temporary root is set
// shows in its texts alone.
void TopBar::setTempRootState(bool visible, bool active, bool enabled) {
    QAbstractButton* tempRoot = button(92);
    tempRoot->setVisible(visible);
    tempRoot->setEnabled(enabled);
    if (active)
        setButtonTexts(tempRoot, tr("Clear Temp Root"),
                       tr("Clear the temporary root for the selected figure"),
                       tr("Clear temp root"));
    else
        setButtonTexts(tempRoot, tr("Set Temp Root"), tr("Set temporary figure root"),
                       tr("Set temp root"));
    updateFigureToolGaps();
    requestRelayout();
}

void TopBar::setChangeRootState(bool visible, bool enabled) {
    row(93)->setVisible(visible);
    row(93)->setEnabled(enabled);
    updateFigureToolGaps();
    requestRelayout();
}

// A gap shows only when there is something on both sides of it. With the Edit tool, where row 90
// can be the only one of these rows on show, both gaps stay hidden.
void TopBar::updateFigureToolGaps() {
    const auto shown = [this](int number) { return rowShown(number); };
    const bool figureRows = shown(88) || shown(89) || shown(90);
    gap(24)->setVisible(shown(86) && figureRows);
    gap(25)->setVisible(figureRows && (shown(92) || shown(93)));
}

void TopBar::setEditSelectionMode(int mode) {
    mode = std::clamp(mode, 0, 2);
    setIndexQuietly(toggle(3), mode);
    // Mode 1 is the one without node rows. Testing row 3 keeps a call made while another tool's
    // page is up from bringing rows 5 to 7 into that page; the toggle itself is still updated.
    const bool nodes = !row(3)->isHidden() && mode != 1;
    for (int number : {5, 6, 7})
        row(number)->setVisible(nodes);
    gap(2)->setVisible(nodes);
    requestRelayout();
}

void TopBar::updateDrawConnectedState() {
    setCheckedQuietly(button(2), Hub::instance()->canvasInput().multiStrokeSession.isActive());
}

void TopBar::setAddBoneChecked(bool on) {
    setCheckedQuietly(button(73), on);
}

void TopBar::setBoneChainCurved(bool curved) {
    setIndexQuietly(toggle(74), curved ? 1 : 0);
    // Row 75 needs both a curved chain and row 74 on the page, so a push from the services while
    // another tool is active reveals nothing.
    row(75)->setVisible(curved && !row(74)->isHidden());
    requestRelayout();
}

void TopBar::setRigToggleIndex(int index) {
    setIndexQuietly(toggle(76), std::clamp(index, 0, 1));
}

void TopBar::setMeshEdgeLength(double length) {
    setValueQuietly(slider(84), length);
}

// The Bind page passes the rig's rigidityErase as flex. Both ticks and the size are written even
// when the brush rows stay hidden, so they are right once painting is turned on.
void TopBar::setRigidityPaintState(bool paint, bool flex, double size) {
    setCheckedQuietly(button(79), paint);
    setCheckedQuietly(button(80), flex);
    const bool brushRows = paint && !row(79)->isHidden();
    for (int number : {80, 81, 82})
        row(number)->setVisible(brushRows);
    setValueQuietly(slider(82), size);
    requestRelayout();
}

void TopBar::setRigFrameLabel(int count) {
    // Counts of 0 and 1 both read as this frame; from 2 on the number is shown, as in "Rig: 2
    // frames".
    label(85)->setText(count < 2 ? tr("Rig: this frame") : tr("Rig: %1 frames").arg(count));
}
