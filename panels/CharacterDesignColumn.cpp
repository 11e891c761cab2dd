/*
 * Lays out a side column with a colour picker on top and, below it, a splitter holding the
 * character panel and a pane for one hosted widget. Paint picked by the user goes to the character
 * commands, while workspace changes come back through the Director's signal and refresh the panel
 * and picker. The m_syncing flag separates the two directions, so that showing a tool's colour
 * does not count as choosing it.
 */
#include "panels/CharacterDesignColumn.h"

#include "color/ColorPickerPopup.h"
#include "color/SwatchIcon.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "panels/CharacterPanel.h"
#include "panels/CharacterPartListWidget.h"

#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tools that take no colour: the picker hides for them.
bool hidesPicker(int tool) {
    switch (tool) {
    case ToolId::Move:
    case ToolId::Edit:
    case ToolId::Camera:
    case ToolId::Pan:
    case ToolId::IK:
    case ToolId::Tween:
    case ToolId::ClipHandles:
    case ToolId::Bind:
        return true;
    default:
        return false;
    }
}

} // namespace

CharacterDesignColumn::CharacterDesignColumn(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CharacterDesignColumn"));
    // A plain QWidget subclass does not draw a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 8);
    layout->setSpacing(0);
    m_picker = new ColorPickerPopup(this, {false, false, true});
    layout->addWidget(m_picker, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("CharacterDesignSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_panel = new CharacterPanel(m_splitter);
    m_hostPane = new QWidget(m_splitter);
    m_hostPane->setMinimumHeight(0);
    m_hostLayout = new QVBoxLayout(m_hostPane);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    m_hostLayout->setSpacing(0);
    m_hostPane->hide();
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_hostPane);
    layout->addWidget(m_splitter, 1);
    // Runs once both panes are in the splitter, because the handle at index 1 exists only between
    // two widgets.
    updateSplitter();

    connect(m_picker, &ColorPickerPopup::fillPaintChanged, this,
            [this](const FillPaintData& paint, bool) {
                if (!m_syncing)
                    Director::instance()->characterCommands().setCharacterColumnPaint(paint);
            });
    // The refresh waits for the event loop, so it runs after the code that emitted the signal has
    // finished. A busy panel skips its refresh, but the picker is still synchronised.
    connect(Director::instance(), &Director::characterWorkspaceChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_panel->isBusy())
                m_panel->refresh();
            syncColorPicker();
        });
    });
}

// Null is ignored, and a different widget already hosted is released first. Hosting the same
// widget again only shows it, as the layout check prevents a second entry.
void CharacterDesignColumn::hostWidget(QWidget* widget) {
    if (!widget)
        return;
    if (m_hosted && m_hosted != widget)
        releaseHostedWidget();
    widget->setParent(m_hostPane);
    widget->setWindowFlags(Qt::Widget);
    if (m_hostLayout->indexOf(widget) < 0)
        m_hostLayout->addWidget(widget, 1);
    m_hosted = widget;
    m_hostPane->show();
    // Changing a widget's parent hides it, so it has to be shown explicitly.
    widget->show();
    updateSplitter();
}

// The widget leaves the layout but remains a child of the pane until someone gives it another
// parent.
void CharacterDesignColumn::releaseHostedWidget() {
    if (m_hosted)
        m_hostLayout->removeWidget(m_hosted);
    m_hosted = nullptr;
    m_hostPane->hide();
    updateSplitter();
}

void CharacterDesignColumn::updateSplitter() {
    // isHidden reports an explicit hide, so this also works while the column itself is not yet on
    // screen, when isVisible would be false.
    const bool hosting = m_hosted && !m_hostPane->isHidden();
    m_splitter->setStretchFactor(0, 1);
    // While hosting, both panes share spare height equally. Otherwise the character panel takes it
    // all and the handle shrinks to nothing.
    m_splitter->setStretchFactor(1, hosting ? 1 : 0);
    m_splitter->setHandleWidth(hosting ? 2 : 0);
    if (QSplitterHandle* handle = m_splitter->handle(1)) {
        handle->setEnabled(hosting);
        handle->setVisible(hosting);
    }
}

// Tools fall into three groups: those listed in hidesPicker hide the picker, those without colour
// slots show it disabled, and the rest load their current paint into it.
void CharacterDesignColumn::syncColorPicker() {
    Director* hub = Director::instance();
    const int tool = hub->tools().activeTool;
    if (hidesPicker(tool)) {
        m_picker->hide();
        return;
    }
    m_picker->show();
    const bool colour = toolHasColorSlots(tool);
    m_picker->setEnabled(colour);
    if (!colour)
        return;
    const bool fill = tool == ToolId::Fill || tool == ToolId::Blob;
    ColorPickerPopup::ModeOptions options;
    options.showModeBar = fill;
    options.allowGradient = fill;
    options.allowTexture = false;
    options.showAngleControl = fill;
    options.extraPage = 0;
    m_picker->setModeOptions(options);
    // Raised while the picker is filled, so its change signal is not sent back as a user's choice.
    // Nothing may return before the flag is lowered at the end, or later picks would be ignored.
    m_syncing = true;
    ToolSettingsService& settings = hub->toolSettings();
    const int slot = ToolSettingsService::toolColorSlotIndex(tool);
    if (fill) {
        FillPaintData paint;
        const SelectionService& selection = hub->selection();
        // With the Fill tool, a selected polyfill shows its own colour in place of the tool's.
        // Index 0 is a valid selection, and Blob always shows the tool's paint.
        if (tool == ToolId::Fill && selection.selectedPolyfill >= 0 &&
            !selection.selectedFigureIds.empty()) {
            paint.paint = hub->canvasInput().polyfills().selectedPolyfillColor();
            paint.paintMode =
                paint.paint.isGradient() ? FillPaintData::Gradient : FillPaintData::FirstColor;
        } else {
            paint = settings.toolFillPaint(slot);
        }
        m_picker->setFillPaint(paint);
    } else {
        // Bucket reads the slot's fill paint and the remaining tools its stroke paint. Either is
        // reduced to its first colour, since gradients are switched off for them above.
        const QColor colour = tool == ToolId::Bucket
                                  ? settings.toolFillPaint(slot).paint.firstColor()
                                  : settings.toolStrokePaint(slot).firstColor();
        m_picker->setGradient(GradientData::fromColor(colour));
    }
    m_syncing = false;
}
