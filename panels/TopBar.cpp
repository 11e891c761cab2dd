/*
 * Builds the window's top strip: a menu bar, a separator, a row of tool options and a "?" button.
 * The options are described in one static table, and code everywhere else refers to them by row
 * number, counted from 1. A widget is made the first time row() is asked for its number, then
 * hidden, put at its place in the layout and connected by connectRow. User input runs from that
 * widget either straight to a service or through a signal of the bar, which connectRows has tied
 * to a service. After showing or hiding rows, call requestRelayout so that the separator, leading
 * gaps and tab order follow; inside a batch it waits for the outermost endBatchUpdate.
 */
#include "panels/TopBar.h"

#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "panels/TopBarView.h"
#include "rig/RigService.h"
#include "widgets/DeferredIcon.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Picks the widget class that makeRow builds. Button, IconCommand, Chip and Command all become a
// QPushButton, while IconTool becomes a QToolButton; button() can return either, and check boxes
// too, since they share QAbstractButton. Gap comes first and is the default, so a RowSpec left
// empty turns into a gap of zero width.
enum class Kind {
    Gap,
    Label,
    Button,      // text button, checkable on request
    IconCommand, // icon-only command button
    Chip,        // checkable mode chip with icon and text
    Command,     // command button with icon and text
    Check,
    Toggle, // segments in `text`, separated by '|'
    Slider,
    IconTool, // checkable 24 x 24 icon tool button
    Swatch,
    Combo,
};

// One row of the option table. The table uses designated initializers, which C++ accepts only in
// declaration order, so moving a field here means reordering the entries that use it. The text
// pointers refer to string literals, which last for the whole run, so nothing is copied or freed.
struct RowSpec {
    Kind kind = Kind::Gap;
    // Source text, translated only when the widget is made. Null gives an empty string.
    const char* text = nullptr;
    // Object name, left unset when null. It need not be unique: the commands and chips share
    // theirs, so a lookup by name cannot tell one such row from another.
    const char* object = nullptr;
    const char* icon = nullptr;
    const char* tip = nullptr;
    const char* name = nullptr;
    const char* desc = nullptr;
    double min = 0.0; // a gap's width
    double max = 0.0;
    // Check and IconTool treat any nonzero value as on. For a slider the same number is both the
    // starting value and the default.
    double value = 0.0; // a slider's default; a box or button's first state
    // Used by sliders alone, as the total width given to setTotalWidth.
    int width = 100;
    // True unless an entry says otherwise, so a slider that should take fractions must set this to
    // false, as Smoothing and Corner rounding do.
    bool integer = true;
    double step = 0.0; // 0 keeps the slider's default step
    // Read for the QPushButton kinds alone. A Chip is checkable whatever this says, and so is an
    // IconTool.
    bool checkable = false;
};

// Marks a literal for translation under the context "TopBar" and leaves it as it is. The lookup
// happens later through TopBar::tr, which uses the same context; with another name here the
// translations would not be found.
#define TR(text) QT_TRANSLATE_NOOP("TopBar", text)

// The width is converted explicitly because an int variable going into a double inside braces is a
// narrowing error.
RowSpec gapRow(int width) {
    return RowSpec{.kind = Kind::Gap, .min = double(width)};
}

// The option row in layout order; index 0 stands for row 1.
const std::array<RowSpec, TopBar::RowCount>& rowTable() {
    // The position in this table is the row's number, so adding, removing or moving an entry
    // renumbers the rows behind it. gapRows, the cases in connectRow, the lists in relayout and
    // focusChain, and literal numbers such as 44, 56 and 68 must then change too. Too many entries
    // fail to compile, but too few are silently filled up with zero-width gaps.
    static const std::array<RowSpec, TopBar::RowCount> table = {{
        gapRow(10),
        {.kind = Kind::Button,
         .text = TR("Draw Connected"),
         .tip = TR("Combine the next strokes into one drawing. Finish or Esc ends it — it does not "
                   "stay on."),
         .name = TR("Draw Connected"),
         .desc = TR("Starts a one-time multi-stroke drawing. Later strokes join the same figure "
                    "until you press Finish or Escape."),
         .checkable = true},
        {.kind = Kind::Toggle,
         .text = TR("All|Segments|Drawings"),
         .object = "EditSelectionModeToggle",
         .tip = TR("Edit tool selection"),
         .name = TR("Edit selection mode"),
         .desc = TR("All selects segment handles and drawings. Segments selects joints, roots, "
                    "bend dots, and ellipse handles. Drawings selects strokes, their points, and "
                    "Bezier handles.")},
        gapRow(14),
        {.kind = Kind::IconCommand,
         .object = "ToolOptionCommandButton",
         .icon = ":/Resources/node_sharp.svg",
         .tip = TR("Convert selected point to a sharp corner"),
         .name = TR("Make sharp")},
        {.kind = Kind::IconCommand,
         .object = "ToolOptionCommandButton",
         .icon = ":/Resources/node_smooth.svg",
         .tip = TR("Convert selected point to a smooth curve from neighboring points"),
         .name = TR("Make smooth")},
        {.kind = Kind::IconCommand,
         .object = "ToolOptionCommandButton",
         .icon = ":/Resources/node_break.svg",
         .tip = TR("Unlock handles so they can be moved independently"),
         .name = TR("Break handles")},
        {.kind = Kind::Label, .text = TR("Width: ")},
        {.kind = Kind::Slider,
         .tip = TR("Set segment or brush thickness ([ / ])"),
         .name = TR("Thickness"),
         .desc = TR("Adjusts the active segment or brush thickness. Use [ and ] to change size."),
         .max = 100,
         .value = 10},
        {.kind = Kind::Label, .text = TR("Precision: ")},
        {.kind = Kind::Slider,
         .tip = TR("Set draw precision"),
         .name = TR("Precision"),
         .desc = TR("Adjusts drawing precision for the draw tool."),
         .min = 1,
         .max = 40,
         .value = 40},
        {.kind = Kind::Label, .text = TR("Smoothing: ")},
        {.kind = Kind::Slider,
         .tip = TR("Smooth variable-width stroke transitions"),
         .name = TR("Stroke smoothing"),
         .desc = TR("Adjusts smoothing used when building draw-stroke outlines."),
         .max = 100,
         .width = 120,
         .integer = false},
        {.kind = Kind::Label, .text = TR("Stabilize: ")},
        {.kind = Kind::Slider,
         .tip = TR("Reduce pen jitter and hand shake"),
         .name = TR("Stabilization"),
         .desc = TR("Applies Gaussian smoothing to raw stroke points to reduce jitter."),
         .max = 100,
         .value = 20},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("IK Length: ")},
        {.kind = Kind::Slider,
         .tip = TR("IK chain length (Alt: full chain)"),
         .name = TR("IK chain length"),
         .desc = TR("Sets how many parent segments are included in a normal IK drag. Alt still "
                    "uses the full chain."),
         .min = 2,
         .max = 10,
         .value = 2,
         .step = 1},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Reach: ")},
        {.kind = Kind::Slider,
         .tip = TR("How far apart clips can be before a placeholder bone is created. Increase "
                   "this for wide figures such as broad shoulders."),
         .name = TR("Placeholder reach"),
         .desc = TR("Sets the maximum distance for creating placeholder bones between clips in "
                    "the Handles tool."),
         .min = 50,
         .max = 500,
         .value = 100,
         .step = 10},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Color: ")},
        {.kind = Kind::Swatch,
         .tip = TR("Stroke color"),
         .name = TR("Stroke color"),
         .desc = TR("Opens the color picker for the active stroke or polyfill color.")},
        gapRow(18),
        {.kind = Kind::Check,
         .text = TR("Inherit attached figure values"),
         .tip = TR("Inherit attached figure stroke"),
         .name = TR("Inherit attached figure values"),
         .desc = TR("When enabled, attached line and circle tools inherit stroke values from the "
                    "existing figure."),
         .value = 1},
        gapRow(18),
        {.kind = Kind::Check,
         .text = TR("Relative Width"),
         .tip = TR("Scale width with shape size"),
         .name = TR("Relative width"),
         .desc = TR("When enabled, shape stroke width scales with the dragged bounding box size.")},
        gapRow(18),
        {.kind = Kind::Check,
         .text = TR("Auto Curve"),
         .tip = TR("Infer smooth handles from the previous point direction"),
         .name = TR("Auto Curve"),
         .desc = TR("When enabled, new pen points get smooth Bezier handles automatically without "
                    "click-drag."),
         .value = 1},
        gapRow(10),
        {.kind = Kind::Label, .text = TR("Curve: ")},
        {.kind = Kind::Slider,
         .tip = TR("How strongly Auto Curve bends spans (0 = straight, 50 = default, 100 = very "
                   "round)"),
         .name = TR("Auto Curve strength"),
         .max = 100,
         .value = 50,
         .step = 1},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Corner rounding: ")},
        {.kind = Kind::Slider,
         .tip = TR("Round corners (0 = sharp)"),
         .name = TR("Corner rounding"),
         .max = 100,
         .value = 100,
         .integer = false},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Star points: ")},
        {.kind = Kind::Slider,
         .tip = TR("Number of points on the star shape"),
         .name = TR("Star points"),
         .min = 3,
         .max = 12,
         .value = 5,
         .step = 1},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Star indent: ")},
        {.kind = Kind::Slider,
         .tip = TR("Star indent depth (0 = regular)"),
         .name = TR("Star indent"),
         .max = 90,
         .value = 62,
         .step = 1},
        gapRow(18),
        {.kind = Kind::Combo,
         .tip = TR("Eraser removal mode"),
         .name = TR("Eraser mode"),
         .desc = TR("Standard: trim lines and subtract from fills. Lines: trim unfilled strokes "
                    "only. Fills: subtract from filled shapes only. Segment: remove whole "
                    "intersected segments. Figure: remove whole figures touched by the eraser. To "
                    "Intersection: erase the whole stroke or segment span back to its nearest "
                    "crossing with other ink.")},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Stabilize: ")},
        {.kind = Kind::Slider,
         .tip = TR("Reduce pen jitter and hand shake while erasing"),
         .name = TR("Eraser stabilization"),
         .desc = TR("Trails the eraser behind the cursor to smooth hand shake in real time."),
         .max = 100,
         .value = 20},
        {.kind = Kind::Toggle,
         .text = TR("Grab|Push|Smooth|Noise"),
         .tip = TR("Sculpt mode: grab, push, smooth, noise"),
         .name = TR("Sculpt mode")},
        gapRow(18),
        {.kind = Kind::IconTool,
         .icon = ":/Resources/static.png",
         .tip = TR("Show segment nodes"),
         .name = TR("Show segment nodes")},
        gapRow(18),
        {.kind = Kind::IconTool,
         .icon = ":/Resources/penpressure.png",
         .tip = TR("Pen pressure"),
         .name = TR("Pen pressure"),
         .value = 1},
        gapRow(18),
        {.kind = Kind::IconTool,
         .icon = ":/Resources/behind.png",
         .tip = TR("Draw behind"),
         .name = TR("Draw behind")},
        gapRow(10),
        {.kind = Kind::IconTool,
         .icon = ":/Resources/magnet.svg",
         .tip = TR("Snap the brush to nearby strokes. Alt temporarily inverts. Release near the "
                   "start to close the stroke."),
         .name = TR("Snap"),
         .desc = TR("Snaps the Draw brush to nearby existing strokes and can close a stroke on "
                    "itself.")},
        {.kind = Kind::Slider,
         .tip = TR("Snap distance in screen pixels. Smaller values require a closer approach."),
         .name = TR("Snap distance"),
         .desc = TR("How close the pen must be to snap to a nearby stroke or to close on itself."),
         .min = 2,
         .max = 36,
         .value = 16,
         .step = 1},
        gapRow(18),
        {.kind = Kind::Check,
         .text = TR("Hole Shapes"),
         .tip = TR("Cut interior shapes as holes"),
         .name = TR("Hole shapes"),
         .desc = TR("When enabled, the bucket tool cuts enclosed interior shapes out of the "
                    "generated fill.")},
        gapRow(18),
        {.kind = Kind::Check,
         .text = TR("All Strokes"),
         .tip = TR("Count every stroke as a fill boundary"),
         .name = TR("All strokes"),
         .desc = TR("When enabled, the bucket tool treats every stroke as a barrier, including "
                    "zero-width ink and sculpt-pinched sections, so fills do not leak through "
                    "them.")},
        gapRow(18),
        {.kind = Kind::Label, .text = TR("Gap Size: ")},
        {.kind = Kind::Slider,
         .tip = TR("Bridge small openings in linework so the fill doesn't leak out"),
         .name = TR("Gap size"),
         .desc = TR("Closes gaps up to this size in nearby linework before filling, so the bucket "
                    "tool can still find an enclosed area across small openings."),
         .max = 20,
         .step = 1},
        gapRow(10),
        {.kind = Kind::IconTool,
         .icon = ":/Resources/bucket.png",
         .tip = TR("Fill the new circle or draw stroke"),
         .name = TR("Filled"),
         .desc = TR("Toggles whether the active circle or draw shape is filled.")},
        {.kind = Kind::Label, .text = TR("Color: ")},
        {.kind = Kind::Swatch,
         .tip = TR("Fill color"),
         .name = TR("Fill color"),
         .desc = TR("Opens the color picker for the active fill color.")},
        gapRow(18),
        {.kind = Kind::Button,
         .text = TR("Remove Last Point"),
         .tip = TR("Remove the most recently added polyfill point"),
         .name = TR("Remove last polyfill point")},
        {.kind = Kind::Button,
         .text = TR("Finalize Polyfill"),
         .tip = TR("Create the current polyfill from the selected points"),
         .name = TR("Finalize polyfill")},
        {.kind = Kind::Button,
         .text = TR("Cancel Polyfill"),
         .tip = TR("Cancel the current polyfill creation"),
         .name = TR("Cancel polyfill")},
        {.kind = Kind::Button,
         .text = TR("Add Bone"),
         .tip = TR("Drag on the picture to pull out a bone. Drag the white root joint to move the "
                   "root."),
         .checkable = true},
        {.kind = Kind::Toggle,
         .text = TR("Straight|Curved"),
         .object = "BoneChainModeToggle",
         .tip = TR("Use straight bones or smooth curved guides for this image or clip"),
         .name = TR("Bone chain mode")},
        {.kind = Kind::Button,
         .text = TR("Reset Curves"),
         .tip = TR("Restore automatic curved-bone handles for the entire skeleton")},
        {.kind = Kind::Toggle,
         .text = TR("Flexi|Image"),
         .object = "BoneSolverToggle",
         .tip = TR("Which style deform to use. Flexi is great for drawings. Image deforms images "
                   "better."),
         .name = TR("Mesh solver")},
        {.kind = Kind::Button,
         .text = TR("Delete"),
         .tip = TR("Delete the selected bone and attach its children to the bone's parent")},
        {.kind = Kind::Button,
         .text = TR("Delete Children"),
         .tip = TR("Delete the selected bone and its skeleton descendants")},
        {.kind = Kind::Button,
         .text = TR("Paint Rigid"),
         .tip = TR("Paint parts of this image or clip that keep their shape in the mesh solve. "
                   "Flex clears that paint."),
         .checkable = true},
        {.kind = Kind::Button,
         .text = TR("Flex"),
         .tip = TR("The brush clears painted rigidity, so that area can bend again."),
         .checkable = true},
        {.kind = Kind::Label, .text = TR("Size: ")},
        {.kind = Kind::Slider,
         .tip = TR("Rigidity brush size in picture pixels."),
         .name = TR("Rigidity brush size"),
         .min = 8,
         .max = 160,
         .value = 36,
         .width = 90,
         .integer = false},
        {.kind = Kind::Label, .text = TR("Edge: ")},
        {.kind = Kind::Slider,
         .tip = TR("Triangle size for the selected image or clip, in picture pixels. Smaller "
                   "edges follow bends more closely. Other meshes on the frame keep their own "
                   "size."),
         .name = TR("Mesh edge length"),
         .min = 10,
         .max = 32,
         .value = 24,
         .width = 90},
        {.kind = Kind::Label,
         .tip = TR("Bone edits change the current frame, or every selected frame. Right-click to "
                   "apply the rig to other frames.")},
        {.kind = Kind::Toggle,
         .text = TR("Move|Rotate|Solo Rotate|Free"),
         .object = "MoveDragModeToggle",
         .tip = TR("Move tool drag mode"),
         .name = TR("Move drag mode"),
         .desc = TR("Move translates the selection. Rotate latches figure rotation (like holding "
                    "Shift). Solo rotates the selected segment without its children (like holding "
                    "Alt and Shift). Free moves a segment endpoint with length and rotation (like "
                    "right-dragging).")},
        gapRow(14),
        {.kind = Kind::Chip,
         .text = TR("Attach Figure"),
         .object = "ToolOptionModeChip",
         .icon = ":/Resources/attach_figure.svg",
         .tip = TR("Attach figure to another"),
         .name = TR("Attach figure mode"),
         .desc = TR("Starts a two-step attach mode for Move and IK. First click the root of the "
                    "figure to attach, then click the target figure root or segment.")},
        {.kind = Kind::Chip,
         .text = TR("Join Figures"),
         .object = "ToolOptionModeChip",
         .icon = ":/Resources/join_figures.svg",
         .tip = TR("Join two figures into one"),
         .name = TR("Join figures mode"),
         .desc = TR("Starts a two-step join mode for Move and IK. First click the root of the "
                    "figure to merge, then click the target figure root or segment to combine "
                    "them into a single figure.")},
        {.kind = Kind::Command,
         .text = TR("Split Figure"),
         .object = "ToolOptionCommandButton",
         .icon = ":/Resources/split_figure.svg",
         .tip = TR("Split segment into new figure"),
         .name = TR("Split figure"),
         .desc = TR("Breaks the selected segment branch away from the current figure into a new "
                    "figure.")},
        gapRow(14),
        {.kind = Kind::Command,
         .text = TR("Set Temp Root"),
         .object = "ToolOptionCommandButton",
         .icon = ":/Resources/temp_root.svg",
         .tip = TR("Set temporary figure root"),
         .name = TR("Set temp root"),
         .desc = TR("Sets or clears the temporary root used for figure movement and IK.")},
        {.kind = Kind::Command,
         .text = TR("Change Root"),
         .object = "ToolOptionCommandButton",
         .icon = ":/Resources/change_root.svg",
         .tip = TR("Make the selected segment the figure's permanent root"),
         .name = TR("Change root"),
         .desc = TR("Permanently changes the figure's root to the selected segment, rebuilding "
                    "the parent chain (same as Ctrl+Alt+click).")},
    }};
    return table;
}

// The row number of each gap (gap 1 is row 1).
constexpr std::array<int, 26> gapRows = {0,  1,  4,  16, 19, 22, 25, 27, 29, 31, 34, 37, 40,
                                         43, 45, 49, 51, 53, 55, 58, 60, 62, 65, 69, 87, 91};

QPixmap blackSwatch() {
    // Starting picture for the color swatches. A QPixmap needs a running GUI application, so it is
    // made along with the button and not as a static.
    QPixmap pixmap(30, 20);
    pixmap.fill(Qt::black);
    return pixmap;
}

// Makes the widget for one table entry as a child of `bar`, which owns it. Starting values are set
// here, before buildRow calls connectRow, so setting them does not reach the services. Showing,
// placing and connecting the widget are left to buildRow.
QWidget* makeRow(QWidget* bar, const RowSpec& spec) {
    const auto text = [](const char* source) { return source ? TopBar::tr(source) : QString(); };
    QWidget* widget = nullptr;
    switch (spec.kind) {
    case Kind::Gap:
        widget = new QWidget(bar);
        widget->setFixedWidth(int(spec.min));
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A gap returns early and skips the shared steps below. It gets no name or tooltip, and
        // keeps the NoFocus policy of a plain QWidget, so tabbing passes over it.
        return widget;
    case Kind::Label:
        widget = new QLabel(text(spec.text), bar);
        break;
    case Kind::Button:
    case Kind::IconCommand:
    case Kind::Chip:
    case Kind::Command: {
        auto* button = new QPushButton(text(spec.text), bar);
        // A Chip stands for a mode that stays on, so it is checkable without asking. The other
        // three kinds need the flag: Draw Connected sets it, Delete does not.
        button->setCheckable(spec.kind == Kind::Chip || spec.checkable);
        if (spec.icon) {
            button->setIcon(deferredIcon(QString::fromLatin1(spec.icon)));
            button->setIconSize(QSize(16, 16));
        }
        if (spec.kind == Kind::Chip)
            button->setFixedHeight(22);
        widget = button;
        break;
    }
    case Kind::Check: {
        auto* box = new QCheckBox(text(spec.text), bar);
        // Rows such as Auto Curve start checked because their value is 1; an entry without a value
        // starts at 0.0 and so unchecked.
        box->setChecked(spec.value != 0.0);
        widget = box;
        break;
    }
    case Kind::Toggle: {
        auto* toggle = new SegmentedToggle(bar);
        // The whole string is translated first and split afterwards. A translation must therefore
        // keep the same number of '|' signs and the same order, because connectRow passes on the
        // segment's index: "Straight|Curved" gives index 0 for Straight and 1 for Curved.
        const QStringList segments = text(spec.text).split(QLatin1Char('|'));
        toggle->setSegmentCount(int(segments.size()));
        for (int i = 0; i < segments.size(); ++i)
            toggle->setSegmentText(i, segments[i]);
        widget = toggle;
        break;
    }
    case Kind::Slider: {
        auto* slider = new SliderEdit(bar);
        // Integer entry is the usual case. Stroke smoothing, Corner rounding and Rigidity brush
        // size opt out of it.
        if (spec.integer)
            slider->useIntegerInput();
        slider->setRange(spec.min, spec.max);
        if (spec.step > 0.0)
            slider->setStep(spec.step);
        // Default and current value start out equal. For Star indent that means a range of 0 to
        // 90, a step of 1, and 62 for both.
        slider->setDefaultValue(spec.value);
        slider->setValue(spec.value);
        slider->setTotalWidth(spec.width);
        // A style sheet can select on a dynamic property, but Qt does not restyle a widget by
        // itself when such a property changes later, so it is set right at creation. The same
        // holds for the swatch buttons' property.
        slider->setProperty("class", QStringLiteral("Slider"));
        widget = slider;
        break;
    }
    case Kind::IconTool: {
        auto* button = new QToolButton(bar);
        button->setCheckable(true);
        button->setChecked(spec.value != 0.0);
        button->setIcon(deferredIcon(QString::fromLatin1(spec.icon)));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(24, 24);
        widget = button;
        break;
    }
    case Kind::Swatch: {
        auto* button = new QPushButton(bar);
        button->setIcon(QIcon(blackSwatch()));
        button->setIconSize(QSize(30, 18));
        button->setFixedSize(36, 24);
        button->setProperty("swatchButton", true);
        widget = button;
        break;
    }
    case Kind::Combo: {
        // The box stays empty here. buildRow fills it through populateEraserModeCombo once the
        // widget is stored in m_rows.
        auto* box = new QComboBox(bar);
        box->setMinimumContentsLength(8);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        widget = box;
        break;
    }
    }
    if (spec.object)
        widget->setObjectName(QString::fromLatin1(spec.object));
    if (spec.tip)
        widget->setToolTip(text(spec.tip));
    // Icon-only rows have no text, so this name is what a screen reader can announce for them.
    // Text buttons without a name, such as Reset Curves, fall back on their label.
    if (spec.name)
        widget->setAccessibleName(text(spec.name));
    if (spec.desc)
        widget->setAccessibleDescription(text(spec.desc));
    // Sets one policy for the controls whatever their class starts with, so they take focus by
    // click as well as by Tab. focusChain drops widgets with NoFocus, so a control left at that
    // policy would be missing from the tab order.
    if (spec.kind != Kind::Label)
        widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

// The step of a thickness nudge grows with the value.
double thicknessStep(double value) {
    // The comparisons are strict, so a limit belongs to the larger step: 9 moves by 1, 10 by 5, 50
    // by 10 and 100 by 20. The step depends on the value before the move, so up and down do not
    // mirror each other: 9 goes up to 10, while 10 goes down to 5.
    return value < 10    ? 1
           : value < 50  ? 5
           : value < 100 ? 10
           : value < 200 ? 20
           : value < 300 ? 25
           : value < 500 ? 50
                         : 100;
}

} // namespace

// The order of the build calls matters. buildLayout places both m_menuBar and m_rowHolder, so it
// comes after buildRows and buildMenuBar, and the focus proxy needs the menu bar as well.
// hideAllToolOptions comes last, when the layout and the bar's connections are in place.
TopBar::TopBar(QWidget* parent)
    : QToolBar(parent) {
    // The view receives the bar before any part of it is built. Its constructor must not ask for a
    // row, because buildRow would find no layout to insert the widget into.
    new TopBarView(*this);
    setFixedHeight(30);
    setAllowedAreas(Qt::TopToolBarArea);
    setMovable(false);
    setFloatable(false);
    setObjectName(QStringLiteral("TopBar"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Top toolbar"));
    setAccessibleDescription(tr("Application menu bar and contextual drawing options."));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buildRows();
    buildMenuBar();
    buildLayout();
    setFocusProxy(m_menuBar);
    buildColorPopups();
    connectRows();
    hideAllToolOptions();
}

TopBar::~TopBar() = default;

QSize TopBar::minimumSizeHint() const {
    // Reports a minimum width of 0 so that a long set of options does not keep the window from
    // getting narrower. The height still comes from QToolBar.
    return QSize(0, QToolBar::minimumSizeHint().height());
}

// Makes just the empty holder and its layout; the rows themselves come one by one from buildRow.
// The Maximum policy keeps the holder from growing past its contents, so spare width does not
// spread the options apart.
void TopBar::buildRows() {
    m_rowHolder = new QWidget(this);
    m_rowHolder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_rowLayout = new QHBoxLayout(m_rowHolder);
    m_rowLayout->setSpacing(0);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
}

// Makes, places, stores and connects one row. The number must lie between 1 and RowCount and the
// row must not exist yet; row() checks both before calling.
QWidget* TopBar::buildRow(int number) {
    QWidget* widget = makeRow(m_rowHolder, rowTable()[std::size_t(number - 1)]);
    // Hidden until a page shows it, and then taking room only while shown.
    widget->hide();
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(false);
    widget->setSizePolicy(policy);
    // Rows are made in any order but must appear in table order, so the insert position is the
    // number of lower rows already made. With rows 9 and 24 present, row 11 finds one made row
    // below it and goes in at index 1, between the two. Slot 0 of m_rows is unused, hence the
    // start at 1.
    const auto before = std::count_if(m_rows.begin() + 1, m_rows.begin() + number,
                                      [](const QWidget* made) { return made != nullptr; });
    m_rowLayout->insertWidget(int(before), widget);
    // Store the widget before the calls below. populateEraserModeCombo and connectRow fetch it
    // again through row(), which would see an empty slot and call buildRow again without end.
    m_rows[std::size_t(number)] = widget;
    if (number == 44)
        populateEraserModeCombo();
    connectRow(number);
    return widget;
}

// Lays the bar out as a grid of one line: menu in column 0, separator in 1, option rows in 2 and
// the "?" button in 3.
void TopBar::buildLayout() {
    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("TopBarTabContainer"));
    m_container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(m_container);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Without this the layout would force its minimum size on the container, and the zero width
    // from minimumSizeHint would not let the bar shrink below its contents.
    grid->setSizeConstraint(QLayout::SetNoConstraint);

    m_menuLayout = new QVBoxLayout;
    m_menuLayout->setSpacing(0);
    m_menuLayout->setContentsMargins(0, 0, 0, 0);
    m_menuLayout->addWidget(m_menuBar);
    grid->addLayout(m_menuLayout, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_separatorHolder = new QWidget(m_container);
    m_separatorHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* holderLayout = new QHBoxLayout(m_separatorHolder);
    holderLayout->setContentsMargins(30, 0, 30, 0);
    holderLayout->setSpacing(0);
    m_separator = new QWidget(m_separatorHolder);
    m_separator->setObjectName(QStringLiteral("topBarSeparator"));
    m_separator->setFixedWidth(1);
    // Lets a plain QWidget paint the background that a style sheet gives it.
    m_separator->setAttribute(Qt::WA_StyledBackground);
    m_separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    holderLayout->addWidget(m_separator);
    grid->addWidget(m_separatorHolder, 0, 1);

    // The holder was made with the bar as parent, before the container existed, and moves into the
    // container here.
    m_rowHolder->setParent(m_container);
    grid->addWidget(m_rowHolder, 0, 2, Qt::AlignLeft);

    auto* right = new QWidget(m_container);
    right->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("    "), right));
    // A bare "?" on the bar; the command keeps its name for menus and the shortcut table.
    m_shortcuts = new QToolButton(right);
    m_shortcuts->setText(QStringLiteral("   ?   "));
    // Connected by signal and not set as the default action, since a default action would replace
    // the "?" with the command's own text, icon and tooltip. If the command is not registered, the
    // button stays but a click does nothing.
    if (QAction* shortcuts = Commands::instance()->find(QStringLiteral("shortcuts")))
        connect(m_shortcuts, &QToolButton::clicked, shortcuts, &QAction::trigger);
    m_shortcuts->setToolTip(tr("Keyboard shortcuts (Settings)"));
    m_shortcuts->setAccessibleName(tr("Keyboard shortcuts"));
    rightLayout->addWidget(m_shortcuts);
    grid->addWidget(right, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    // Column 2 takes all spare width, which keeps the options at the left and pushes the "?" to
    // the right edge.
    grid->setColumnStretch(2, 1);
    addWidget(m_container);
}

// Each item carries its mode number as data, because the order in the list differs from the
// numbering: "Standard" is at index 0 but stands for mode 5. eraserModeComboChanged reads that
// data back.
void TopBar::populateEraserModeCombo() {
    QComboBox* box = eraserModeBox();
    // Adding the first item to an empty box selects it, which would send a change nobody made. The
    // blocker also covers a repeated call, where clear() drops the current choice and the box
    // silently returns to "Standard".
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(tr("Standard"), 5);
    box->addItem(tr("Lines"), 0);
    box->addItem(tr("Fills"), 3);
    box->addItem(tr("Segment"), 1);
    box->addItem(tr("Figure"), 2);
    box->addItem(tr("To Intersection"), 4);
}

// Ties the bar's own signals to the services. This needs no rows, so it runs once in the
// constructor, and a row made later finds its path complete. A second call would deliver each of
// these signals twice.
void TopBar::connectRows() {
    Director* hub = Director::instance();
    ToolSettingsService* options = &hub->toolSettings();
    CanvasInputService* canvas = &hub->canvasInput();
    using S = ToolSettingsService;
    connect(this, &TopBar::drawColorChanged, options, &S::drawColorChanged);
    connect(this, &TopBar::drawFillChanged, options, &S::drawFillToggled);
    connect(this, &TopBar::drawFillPaintChanged, options, &S::drawFillPaintChanged);
    connect(this, &TopBar::drawStaticChanged, options, &S::topBarStaticChanged);
    connect(this, &TopBar::drawPressureChanged, options, &S::topBarPressureChanged);
    connect(this, &TopBar::drawBehindChanged, options, &S::topBarDrawBehindChanged);
    connect(this, &TopBar::bucketHoleChanged, options, &S::topBarBucketHoleChanged);
    connect(this, &TopBar::bucketHairlinesChanged, options, &S::topBarBucketHairlinesChanged);
    connect(this, &TopBar::eraserModeChanged, options, &S::topBarEraserModeChanged);
    connect(this, &TopBar::strokeBrushSettingsChanged, options, &S::topBarBrushTextureChanged);
    connect(this, &TopBar::segmentInheritChanged, canvas,
            &CanvasInputService::topBarSegmentInheritChanged);
    connect(this, &TopBar::shapeRelativeThicknessChanged, canvas,
            &CanvasInputService::topBarShapeRelativeThicknessChanged);
    connect(this, &TopBar::penAutoCurveChanged, options, &S::penAutoCurveToggled);
    connect(this, &TopBar::penAutoCurveStrengthChanged, options, &S::penAutoCurveStrengthChanged);
    connect(this, &TopBar::shapePointRoundingChanged, options, &S::topBarShapePointRoundingChanged);
    connect(this, &TopBar::shapeStarPointsChanged, options, &S::topBarShapeStarPointsChanged);
    connect(this, &TopBar::shapeStarIndentChanged, options, &S::topBarShapeStarIndentChanged);
    connect(this, &TopBar::polyfillColorSelected, options, &S::topBarPolyfillColorChanged);
    connect(this, &TopBar::polyfillGradientSelected, options, &S::polyfillGradientChanged);

    // The opposite direction: the Director reports a change in the multi-stroke session and the
    // bar updates its Draw Connected state.
    connect(hub, &Director::multiStrokeBuildSessionChanged, this,
            &TopBar::updateDrawConnectedState);
}

// A row's own connections, made with the row.
void TopBar::connectRow(int number) {
    // Called by buildRow after the widget is stored. Each case must use the helper that fits the
    // row's kind in the table; with a wrong one the cast gives null and the connection fails at
    // run time, not when compiling.
    Director* hub = Director::instance();
    ToolSettingsService* options = &hub->toolSettings();
    CanvasInputService* canvas = &hub->canvasInput();
    SelectionService* selection = &hub->selection();
    RigService* rig = &hub->rig();
    using S = ToolSettingsService;
    // The receiver is passed along even when the slot is a lambda. Qt then drops the connection
    // when that object is destroyed, so a lambda is not called with a dangling service pointer.
    const auto onSlider = [this, number](auto* receiver, auto slot) {
        connect(slider(number), &SliderEdit::valueChanged, receiver, slot);
    };
    // `clicked` comes from the user's action and not from setChecked, so code can change a
    // button's check state without setting off its command.
    const auto onClick = [this, number](auto* receiver, auto slot) {
        connect(button(number), &QAbstractButton::clicked, receiver, slot);
    };
    // `toggled` also fires when code calls setChecked with a new state. Anyone who sets such a
    // button just to show the current state must block its signals, or the change travels on to
    // the service.
    const auto onToggle = [this, number](auto* receiver, auto slot) {
        connect(button(number), &QAbstractButton::toggled, receiver, slot);
    };
    const auto onSegment = [this, number](auto* receiver, auto slot) {
        connect(toggle(number), &SegmentedToggle::currentIndexChanged, receiver, slot);
    };
    switch (number) {
    // Sliders and buttons that go straight to their slots.
    case 9:
        return onSlider(options, &S::topBarThicknessChanged);
    case 11:
        return onSlider(options, &S::topBarPrecisionChanged);
    case 13:
        return onSlider(options, &S::topBarStrokeSmoothingChanged);
    case 15:
        return onSlider(options, &S::topBarStabilizationChanged);
    case 57:
        return onSlider(options, &S::topBarDrawSnapRadiusChanged);
    case 18:
        return onSlider(options, &S::topBarIkChainLengthChanged);
    case 21:
        return onSlider(options, &S::topBarCharacterPlaceholderReachChanged);
    case 47:
        return onSlider(options, &S::topBarEraserStabilizationChanged);
    case 64:
        return onSlider(options, &S::topBarBucketGapSizeChanged);
    case 33:
        // This slider and the next three emit a signal of the bar, which connectRows passes on to
        // ToolSettingsService. The sliders above skip that step.
        return onSlider(this, &TopBar::penAutoCurveStrengthChanged);
    case 36:
        return onSlider(this, &TopBar::shapePointRoundingChanged);
    case 39:
        return onSlider(this, &TopBar::shapeStarPointsChanged);
    case 42:
        return onSlider(this, &TopBar::shapeStarIndentChanged);
    case 2:
        // Draw Connected is checkable but listens to clicks, so changing its check mark from code
        // does not start or end a drawing. The lambda drops the checked flag that `clicked` sends.
        return onClick(canvas, [canvas] { canvas->topBarDrawTogetherClicked(); });
    case 3:
        return onSegment(canvas, &CanvasInputService::topBarEditSelectionModeChanged);
    // Make sharp, Make smooth and Break handles.
    case 5:
    case 6:
    case 7:
        // The command is the distance from row 5: Make sharp sends 0, Make smooth 1 and Break
        // handles 2. The three rows must stay together and in this order.
        return onClick(
            canvas, [canvas, command = number - 5] { canvas->topBarEditAnchorCommand(command); });
    case 70:
        return onClick(canvas, [canvas] { canvas->polyfills().deleteLastFillPoint(false); });
    case 71:
        return onClick(canvas, [canvas] { canvas->polyfills().finalizePolyfill(); });
    case 72:
        // Cancel goes to the tool service, unlike the two buttons before it, which call the
        // polyfill object directly.
        return onClick(hub, [hub] { hub->tools().cancel(); });
    case 77:
        // The flag says whether the bone's descendants go too. False matches Delete, which hands
        // the children to the parent bone; true matches Delete Children.
        return onClick(rig, [rig] { rig->deleteSelectedBone(false); });
    case 78:
        return onClick(rig, [rig] { rig->deleteSelectedBone(true); });
    case 73:
        return onToggle(rig, &RigService::setAddBoneMode);
    case 74:
        // Index 1 is the second segment of "Straight|Curved", so true means curved.
        return onSegment(rig, [rig](int index) { rig->setCurvedChain(index == 1); });
    case 75:
        return onClick(rig, &RigService::resetBoneCurves);
    case 76:
        return onSegment(rig, [rig](int index) { rig->setSkinSolverFlexi(index == 1); });
    case 79:
        return onToggle(rig, &RigService::setRigidityPaintMode);
    case 80:
        return onToggle(rig, &RigService::setRigidityErase);
    case 82:
        return onSlider(rig, [rig](double size) { rig->setRigidityBrushSize(size); });
    case 84:
        return onSlider(rig, &RigService::setMeshEdge);
    case 86:
        return onSegment(options, &S::topBarMoveDragModeChanged);
    case 88:
        return onToggle(selection, &SelectionService::topBarAttachFigureModeChanged);
    case 89:
        return onToggle(selection, &SelectionService::topBarJoinFiguresModeChanged);
    case 90:
        return onClick(hub, [hub] { hub->keys().ripOffSelectedSegment(); });
    case 92:
        return onClick(hub, [hub] { hub->figures().toggleTempRoot(); });
    case 93:
        return onClick(hub, [hub] { hub->figures().changeFigureRoot(); });
    // Rows whose value passes through the bar first.
    case 66:
        return onToggle(this, &TopBar::fillToggled);
    case 50:
        return onToggle(this, &TopBar::staticToggled);
    case 52:
        // One signal is connected to another here, so the state leaves the bar unchanged and no
        // method runs in between.
        return onToggle(this, &TopBar::drawPressureChanged);
    case 54:
        return onToggle(this, &TopBar::drawBehindChanged);
    case 56:
        return onToggle(this, &TopBar::drawSnapToggled);
    case 59:
        return onToggle(this, &TopBar::bucketHoleChanged);
    case 61:
        return onToggle(this, &TopBar::bucketHairlinesChanged);
    case 26:
        return onToggle(this, &TopBar::segmentInheritChanged);
    case 28:
        return onToggle(this, &TopBar::shapeRelativeThicknessChanged);
    case 30:
        return onToggle(this, &TopBar::penAutoCurveToggled);
    case 44:
        connect(eraserModeBox(), &QComboBox::currentIndexChanged, this,
                &TopBar::eraserModeComboChanged);
        return;
    case 48:
        return onSegment(this, &TopBar::eraserModeChanged);
    case 24:
        return onClick(this, &TopBar::setColor);
    case 68:
        return onClick(this, &TopBar::setFillColor);
    default:
        // Gaps and labels end up here; they have nothing to connect.
        return;
    }
}

QWidget* TopBar::row(int number) const {
    // Returns null for a number outside 1 to RowCount, otherwise the widget, making it if needed.
    // The const_cast lets const getters such as slider() and label() use it, so even a
    // harmless-looking query can create a widget. Use builtRow or rowShown when a look is enough.
    if (number < 1 || number > RowCount)
        return nullptr;
    // Made when first asked for: most tools' rows never show in a run.
    if (!m_rows[std::size_t(number)])
        const_cast<TopBar*>(this)->buildRow(number);
    return m_rows[std::size_t(number)];
}

// Looks without creating: null means that the number is out of range or the row has not been made
// yet. rowShown and focusChain rely on this, since walking the rows through row() would build them
// all.
QWidget* TopBar::builtRow(int number) const {
    return number >= 1 && number <= RowCount ? m_rows[std::size_t(number)] : nullptr;
}

bool TopBar::rowShown(int number) const {
    const QWidget* widget = builtRow(number);
    // Tests isHidden and not isVisible. A row that was told to show counts as shown even while the
    // window itself is not on screen yet, so relayout gives the right answer during startup.
    return widget && !widget->isHidden();
}

QWidget* TopBar::gap(int number) const {
    // Gaps are counted from 1 to 25, and entry 0 of gapRows is a filler. gap(18), for example, is
    // row 55, the space before the Snap button. Other numbers give null.
    return number >= 1 && number < int(gapRows.size()) ? row(gapRows[std::size_t(number)])
                                                       : nullptr;
}

SliderEdit* TopBar::slider(int number) const {
    // Null when the row is of another kind: slider(8) is the "Width: " label and gives null,
    // slider(9) is the thickness slider. Callers use the result unchecked, so the number must
    // match the table.
    return qobject_cast<SliderEdit*>(row(number));
}

QLabel* TopBar::label(int number) const {
    return qobject_cast<QLabel*>(row(number));
}

SegmentedToggle* TopBar::toggle(int number) const {
    return qobject_cast<SegmentedToggle*>(row(number));
}

QAbstractButton* TopBar::button(int number) const {
    return qobject_cast<QAbstractButton*>(row(number));
}

QComboBox* TopBar::eraserModeBox() const {
    return qobject_cast<QComboBox*>(row(44));
}

// ---- Batches and layout ----------------------------------------------------------------------

void TopBar::beginBatchUpdate() {
    // Batches may nest. The outermost call alone stops painting, and each call needs its own
    // endBatchUpdate, or the bar stays frozen.
    if (m_batchDepth++ == 0)
        setUpdatesEnabled(false);
}

void TopBar::endBatchUpdate() {
    // An end without a begin is ignored, which keeps the depth from going below zero and upsetting
    // the next batch.
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth > 0)
        return;
    setUpdatesEnabled(true);
    // However many relayouts were asked for during the batch, one runs now. The depth is already
    // 0, so requestRelayout goes straight to relayout instead of setting the flag again.
    if (m_relayoutPending) {
        m_relayoutPending = false;
        requestRelayout();
    }
    update();
}

void TopBar::requestRelayout() {
    // Use this and not relayout() after changing rows. In a batch it just leaves a note, so the
    // separator and tab order may be out of date until the batch ends.
    if (m_batchDepth > 0) {
        m_relayoutPending = true;
        return;
    }
    relayout();
}

void TopBar::relayout() {
    ++m_relayoutCount;
    // The rows that make the separator worth showing; the others never show alone.
    static constexpr int counted[] = {8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 23,
                                      24, 26, 28, 30, 33, 2,  44, 47, 48, 50, 52, 54, 56,
                                      57, 66, 59, 61, 63, 64, 67, 68, 70, 71, 72, 74, 76,
                                      86, 3,  88, 89, 90, 92, 93, 5,  6,  7};
    const bool anyShown = std::any_of(std::begin(counted), std::end(counted),
                                      [this](int number) { return rowShown(number); });
    // The separator divides the menu from the options, so it needs both: a menu still in the bar
    // and at least one counted row shown.
    const bool separatorShown = !m_menuDetached && anyShown;
    m_separatorHolder->setVisible(separatorShown);
    m_separator->setVisible(separatorShown);
    // Trimming hides gaps and changes a margin, so it comes before the layouts are activated. The
    // container's layout goes first, then the bar's own, which depends on the container's size.
    trimLeadingGaps();
    if (m_container->layout())
        m_container->layout()->activate();
    if (layout())
        layout()->activate();
    m_container->updateGeometry();
    updateGeometry();
    // The tab order depends on which rows are shown, so it is rebuilt once that is settled. The
    // signal follows, so listeners that ask for the first or last focus widget get the new ones.
    rebuildTabOrder();
    emit focusChainChanged();
}

// Hides the gaps in front of the first visible option while the menu is detached. With rows 16, 17
// and 18 shown, gap 16 is hidden and the loop stops at label 17; otherwise its 18 pixels would add
// to the margin of 12. This method does not show a hidden gap again, so whoever shows the rows
// must show their gaps too.
void TopBar::trimLeadingGaps() {
    if (!m_menuDetached) {
        m_rowLayout->setContentsMargins(0, 0, 0, 0);
        return;
    }
    m_rowLayout->setContentsMargins(12, 0, 0, 0);
    const auto& table = rowTable();
    for (int number = 1; number <= RowCount; ++number) {
        if (!rowShown(number))
            continue;
        // rowShown has just confirmed that the row exists, so row() does not create anything here.
        QWidget* widget = row(number);
        if (table[std::size_t(number - 1)].kind != Kind::Gap)
            break;
        widget->hide();
    }
}

// Lists the bar's widgets that can take focus now, in tab order. The order is written out by hand
// and differs from the row numbers in places: the Filled button, row 66, comes before Hole Shapes,
// row 59.
QList<QWidget*> TopBar::focusChain() const {
    static constexpr int order[] = {2,  9,  11, 13, 15, 18, 21, 24, 26, 28, 30, 33, 50,
                                    52, 54, 56, 57, 66, 59, 61, 64, 44, 47, 48, 68, 70,
                                    71, 72, 86, 3,  88, 89, 90, 92, 93, 5,  6,  7};
    QList<QWidget*> chain;
    // Skips rows not yet made, disabled, hidden or without a focus policy. isVisibleTo checks the
    // parents up to the bar but not the window, so the chain is also right before the window is
    // shown.
    const auto take = [this, &chain](QWidget* widget) {
        if (widget && widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() &&
            !widget->isHidden() && widget->isVisibleTo(this))
            chain.append(widget);
    };
    for (int number : order)
        take(builtRow(number));
    take(m_shortcuts);
    return chain;
}

// setTabOrder links two widgets at a time, so the chain is built from neighboring pairs. With
// fewer than two widgets the loop does nothing.
void TopBar::rebuildTabOrder() {
    const QList<QWidget*> chain = focusChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Null when nothing in the bar can take focus, so callers must check; the same goes for
// lastFocusWidget.
QWidget* TopBar::firstFocusWidget() const {
    const QList<QWidget*> chain = focusChain();
    return chain.isEmpty() ? nullptr : chain.front();
}

QWidget* TopBar::lastFocusWidget() const {
    const QList<QWidget*> chain = focusChain();
    return chain.isEmpty() ? nullptr : chain.back();
}

// Moves the thickness one step up or down. Just the sign of `direction` counts, and 0 does
// nothing. The call is ignored while the slider is not shown, that is, when the current options
// have no thickness.
void TopBar::stepThickness(int direction) {
    SliderEdit* thickness = slider(9);
    if (!thickness->isVisibleTo(this) || direction == 0)
        return;
    double minimum = 0.0;
    double maximum = 0.0;
    thickness->range(minimum, maximum);
    const double value = thickness->editValue();
    const double step = thicknessStep(value);
    // Keeps the result in the slider's present range: with the table's 0 to 100, a step up from 95
    // would give 105 and ends at 100.
    const double next = std::clamp(value + (direction > 0 ? step : -step), minimum, maximum);
    // At a limit the value does not move, so repeated nudges there send no notice.
    if (std::abs(next - value) >= 1e-9)
        thickness->setValueAndNotify(next);
}

// ---- Rows that pass through the bar ----------------------------------------------------------

void TopBar::fillToggled(bool value) {
    // Rows 67 and 68 are the fill color's label and swatch. They follow the Filled button, so the
    // color can be picked just while filling is on. row() makes them if they do not exist yet.
    row(68)->setEnabled(value);
    row(67)->setEnabled(value);
    emit drawFillChanged(value);
}

// Turns the list position into the mode stored with the item: choosing "Fills" at index 2 sends 3.
// If the item has no number, as with index -1 for no selection, the index itself is sent.
void TopBar::eraserModeComboChanged(int index) {
    bool valid = false;
    const int mode = eraserModeBox()->itemData(index).toInt(&valid);
    emit eraserModeChanged(valid ? mode : index);
}

void TopBar::staticToggled(bool value) {
    // The button shows segment nodes, the opposite of static.
    emit drawStaticChanged(!value);
}

void TopBar::penAutoCurveToggled(bool value) {
    // Rows 32 and 33 are the "Curve: " label and the strength slider, which have an effect just
    // while Auto Curve is on.
    row(32)->setEnabled(value);
    row(33)->setEnabled(value);
    emit penAutoCurveChanged(value);
}

void TopBar::drawSnapToggled(bool value) {
    // The rule shows or hides the distance slider, so it runs before the relayout, which reads
    // what is shown. The setting then goes directly to the service, without a signal of the bar.
    applySnapRule();
    requestRelayout();
    Director::instance()->toolSettings().topBarDrawSnapChanged(value);
}

// Shows the Snap button with the gap before it, and the distance slider if Snap is checked. It
// shows the first two unconditionally, so call it just for a tool that offers snapping. It reads
// the button and takes no argument, so it also works when no toggle has happened. The caller must
// ask for the relayout.
void TopBar::applySnapRule() {
    row(56)->show();
    gap(18)->show();
    row(57)->setVisible(button(56)->isChecked());
}
