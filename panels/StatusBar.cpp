/*
 * Expands a table of tool hints into two lookup tables at construction, one for the status line
 * and one for its tooltip, then shows the entry for the active tool. Stop motion and multi-stroke
 * drawing take precedence over that hint. The frame rate field passes edits to the playback
 * service, while rates coming from the Director are written back with the field's signals blocked.
 * Texts are translated while the tables are built, so later lookups only fetch finished strings.
 */
#include "panels/StatusBar.h"

#include "core/Director.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/NumericLineEdit.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace {

// One hint line before translation. The pattern needs one marker more than there are keys, because
// the separator takes the last one. A line without keys may also have no marker at all.
struct HintLine {
    const char* pattern;
    std::initializer_list<const char*> keys; // fill %1.. in order; the separator comes last
};

// A tool's title and its hint lines. The title is only translated, never filled, so it must not
// contain markers.
struct ToolHints {
    int tool;
    const char* title;
    std::initializer_list<HintLine> lines;
};

// Marks a literal for translation without translating it yet. The context has to stay "StatusBar",
// because tr() in that class looks the text up under the same name.
#define TR(text) QT_TRANSLATE_NOOP("StatusBar", text)

// With " - " as the separator this becomes "Ctrl + Alt + Click - Pick a color".
const HintLine pickColor{TR("%1 + %2 + Click%3Pick a color"), {"Ctrl", "Alt"}};

} // namespace

StatusBar::HintTable StatusBar::buildToolHints(const QString& joiner, const QString& separator) {
    // These lines are shared by several tools. Copying a HintLine into the table copies only a
    // view of its key list, not the keys, so the originals must live as long as the table that
    // uses them.
    const HintLine sameFigure{TR("Click on Existing Dots to Add Lines to a Figure"), {}};
    const HintLine replaceStroke{TR("%1 + Click%2Pick a stroke to replace"), {"Ctrl"}};
    const HintLine addStrokes{TR("%1 + Click%2Add strokes to a drawing"), {"Alt"}};
    const ToolHints tables[] = {
        {ToolId::Move,
         TR("Move Tool: Move the Dots to Create an Animation."),
         {{TR("%1%2Rotate"), {"Shift"}},
          {TR("%1 + %2 + Drag%3Join or Unjoin Figures"), {"Shift", "Ctrl"}},
          {TR("%1%2Set or Clear Temp Root"), {"Ctrl"}},
          {TR("%1 + %2%3Change the Main (Orange) Dot"), {"Ctrl", "Alt"}},
          {TR("%1 + %2 + Drag%3Connect Segments to Another Figure"), {"Ctrl", "Alt"}},
          {TR("%1%2Detach Segments From a Figure"), {"Alt"}}}},
        {ToolId::Edit, TR("Edit Tool: Changes the properties of individual segments."), {}},
        {ToolId::Line, TR("Line Tool: Click + Drag to Add Lines"), {sameFigure}},
        {ToolId::Circle, TR("Circle Tool: Click + Drag to Add Circles"), {sameFigure}},
        {ToolId::Draw,
         TR("Draw Tool: Draw with brushes on the canvas"),
         {replaceStroke, addStrokes, pickColor}},
        {ToolId::Fill,
         TR("Polyfill Tool: Click on the Dots to Create a Fill"),
         {{TR("%1%2Finalize and Create the Fill"), {"Enter"}},
          {TR("%1%2Delete the Most Recent Dot"), {"Backspace"}},
          {TR("%1%2Cancel Creating a Fill"), {"Esc"}},
          pickColor}},
        {ToolId::Text, TR("Text Tool: Add Text To a Frame"), {}},
        {ToolId::Camera,
         TR("Camera Tool: Control the Camera"),
         {{TR("Click and Drag to Position the Camera"), {}},
          {TR("%1 + Click%2Reset the Camera Position"), {"Ctrl"}},
          {TR("Click the Icons to Reset a Property"), {}},
          {TR("%1 + %2%3Clear All Camera Info for the Frame"), {"Ctrl", "Alt"}}}},
        {ToolId::Pan, TR("Pan Tool: Pans the workspace"), {}},
        {ToolId::IK,
         TR("IK Tool: Move the Dots to Create an Animation."),
         {{TR("%1%2Move entire chain"), {"Alt"}},
          {TR("%1%2Rotate"), {"Shift"}},
          {TR("%1%2Set or Clear Temp Root"), {"Ctrl"}},
          {TR("%1 + %2%3Bypass the IK Tool"), {"Ctrl", "Alt"}}}},
        {ToolId::Tween,
         TR("Tween Tool: Drag left toward the previous key, right toward the next."),
         {}},
        {ToolId::Bucket,
         TR("Bucket Tool: Click enclosed areas to fill them."),
         {{TR("%1 + Click%2Add fills to a drawing"), {"Alt"}}, pickColor}},
        {ToolId::Eraser, TR("Eraser Tool: Draw to erase intersected segments."), {}},
        {ToolId::Blob,
         TR("Blob Brush: Scribble to create a filled shape."),
         {replaceStroke, addStrokes, pickColor}},
        {ToolId::Sculpt,
         TR("Sculpt Tool: Push, grab, smooth, or add noise to drawing strokes."),
         {}},
        {ToolId::Shape,
         TR("Shape Tool: Click and drag to create a shape."),
         {{TR("%1%2Constrain to a square"), {"Shift"}}, pickColor}},
        {ToolId::Pencil, TR("Pencil Tool: Draw a series of line segments."), {}},
        {ToolId::Pen,
         TR("Pen Tool: Click to place points. Enter finishes, Esc cancels."),
         {{TR("%1%2Snap to 15°"), {"Shift"}}, addStrokes, pickColor}},
        {ToolId::ClipHandles,
         TR("Handles Tool: Drag orange and red to set this clip's bone."),
         {{TR("%1 + Drag orange%2Move clip"), {"Shift"}},
          {TR("%1 + Drag red%2Preview rotation"), {"Shift"}},
          {TR("Right-click%1Vertical, Horizontal, or Flip"), {}}}},
        {ToolId::Width,
         TR("Width Tool: Click a stroke and drag up to thicken or down to thin."),
         {}},
    };
    HintTable table;
    for (const ToolHints& hints : tables) {
        QString text = tr(hints.title);
        for (const HintLine& line : hints.lines) {
            QString filled = tr(line.pattern);
            // Lines without placeholders stand as they are.
            if (filled.contains(QLatin1Char('%'))) {
                // Each arg() call replaces the lowest-numbered marker left, so the keys fill %1
                // upwards and the separator gets what remains. "%1%2Rotate" with the key Shift
                // turns into "Shift%2Rotate", then "Shift - Rotate". With no keys,
                // "Right-click%1Vertical, Horizontal, or Flip" gives its only marker to the
                // separator.
                for (const char* key : line.keys)
                    filled = filled.arg(QString::fromLatin1(key));
                filled = filled.arg(separator);
            }
            // The joiner goes in front of every line, so it also divides the title from the first
            // line, and a tool without lines shows its title alone.
            text += joiner + filled;
        }
        // The key is the id as decimal text; updateInfoText() must form it the same way to find
        // the entry.
        table.insert(QByteArray::number(hints.tool), text);
    }
    return table;
}

StatusBar::StatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_hub(Director::instance()) {
    setObjectName(QStringLiteral("StatusBar"));
    const QString plain = QStringLiteral("MainWindowPlainLabel");
    m_frame = new StatusLabel(tr("Level: 1   Frame: 1"), this);
    m_frame->setObjectName(plain);
    m_playback = new StatusLabel(this);
    m_playback->setObjectName(plain);
    m_playback->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_fpsField = new NumericLineEdit(this);
    m_fpsField->setContentsMargins(0, 0, 0, 0);
    m_fpsField->setFocusPolicy(Qt::StrongFocus);
    m_fpsField->tabNavigation = true;
    m_fpsField->useIntegerValidator();
    m_fpsField->setFixedWidth(25);
    m_fpsField->setRange(1, 30);
    // The starting value is set before valueChanged is connected below, so it is not passed to the
    // playback service as an edit.
    m_fpsField->setValue(12);
    auto* rate = new QWidget(this);
    // The field's line edit would let the pair grow: with the hint hidden
    // behind a message, "FPS:" would drift away from its value.
    rate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* rateLayout = new QHBoxLayout(rate);
    rateLayout->setContentsMargins(8, 0, 0, 0);
    rateLayout->setSpacing(0);
    m_fpsCaption = new QLabel(tr("FPS:"), rate);
    m_fpsCaption->setObjectName(plain);
    m_fpsCaption->setBuddy(m_fpsField);
    m_fpsField->setParent(rate);
    rateLayout->addWidget(m_fpsCaption);
    rateLayout->addWidget(m_fpsField);

    m_info = new StatusLabel(tr("Info goes here."), this);
    m_info->setObjectName(plain);
    // A label normally asks for room for its whole text. This lets a long hint be cut off instead
    // of forcing the window to stay wide.
    m_info->setMinimumWidth(1);
    // Transient messages hide widgets added this way, while the permanent ones below stay visible.
    // The stretch of 1 gives the hint the spare width.
    addWidget(m_info, 1);
    addPermanentWidget(m_frame);
    addPermanentWidget(rate);
    addPermanentWidget(m_playback);

    connect(m_fpsField, &NumericLineEdit::valueChanged, this,
            [this](double value, bool) { m_hub->playback().onFpsChanged(int(value)); });
    connect(&m_hub->asDirector(), &Director::updateFps, this, &StatusBar::setFps);
    // The status form keeps all lines in one row, with runs of spaces between them; the tooltip
    // form starts each on a new indented row. Both must be filled before updateInfoText() reads
    // them.
    m_statusHints = buildToolHints(tr("              "), tr(" - "));
    m_tooltipHints = buildToolHints(tr("\n    "), tr("\t- "));
    updateInfoText();
}

void StatusBar::showEvent(QShowEvent*) {
    // Nothing of the base class's show handling is wanted.
}

// Picks the text by precedence: nothing in the stop motion workspace, then the multi-stroke
// status, then the active tool's hint. No signal is connected to this slot here, so the label
// changes only when it is called.
void StatusBar::updateInfoText() {
    if (StopMotionSession::instance()->isWorkspaceActive()) {
        m_info->clear();
        // The tooltip is separate from the text; without this, the previous tool's hint would
        // still pop up over the empty label.
        m_info->setToolTip(QString());
        return;
    }
    const QString strokes = m_hub->canvasInput().multiStrokeStatusText();
    if (!strokes.isEmpty()) {
        m_info->setToolTip(
            tr("Strokes you draw will be added to this figure until you press Finish or Esc."));
        m_info->setText(strokes);
        return;
    }
    const QByteArray key = QByteArray::number(m_hub->tools().activeTool);
    // An id without an entry yields empty strings, which clear both the label and its tooltip.
    m_info->setText(m_statusHints.value(key));
    m_info->setToolTip(m_tooltipHints.value(key));
}

void StatusBar::updateFrameText(const QString& text) {
    m_frame->setText(text);
}

void StatusBar::updatePlaybackFps(double currentFps, double targetFps, bool playing) {
    if (!playing) {
        // Hiding alone would keep the old text, and fpsText() would go on returning the last
        // measured rate after playback stops.
        m_playback->clear();
        m_playback->hide();
        return;
    }
    m_playback->show();
    // The measured rate keeps one decimal and the target none: 11.83 and 12 give "Playback: 11.8 /
    // 12 fps".
    m_playback->setText(
        tr("  Playback: %1 / %2 fps").arg(currentFps, 0, 'f', 1).arg(targetFps, 0, 'f', 0));
}

void StatusBar::setFps(int fps) {
    // Keeps a rate that arrives from the Director from going back to onFpsChanged() as if the user
    // had typed it. The blocker restores the field's signals when the function returns.
    const QSignalBlocker blocker(m_fpsField);
    m_fpsField->setValue(fps);
}

QString StatusBar::infoText() const {
    return m_info->text();
}

QString StatusBar::infoToolTip() const {
    return m_info->toolTip();
}

QString StatusBar::frameText() const {
    return m_frame->text();
}

// Returns the measured playback text, not the value of the frame rate field.
QString StatusBar::fpsText() const {
    return m_playback->text();
}
