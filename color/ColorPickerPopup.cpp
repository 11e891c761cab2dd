/*
 * Edits one fill paint, m_paint, in a floating popup or, when embedded, in a plain child widget.
 * setFillPaint() loads a paint, normalises it and pushes it to the controls, while
 * emitPaintChanged() reports edits to listeners. The widgets are made late by build(), so setters
 * called earlier store their state and test m_title to learn whether there are controls to update.
 * m_updatingUi is raised while the picker writes to its own controls. Close requests reach
 * event(), where a running eyedropper pick or a close hold can refuse them, and size changes go
 * through refreshLayout(), which waits while the popup is hidden.
 */
#include "color/ColorPickerPopup.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushCategoryIds.h"
#include "assets/FillTextureLibrary.h"
#include "color/ColorEditWidgets.h"
#include "color/PalettePanelWidget.h"
#include "color/ScreenColorPick.h"
#include "color/StrokeBrushPanelWidget.h"
#include "color/SwatchIcon.h"
#include "widgets/AngleWheelWidget.h"
#include "widgets/DeferredIcon.h"
#include "widgets/WindowCompositing.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The accessible name is given apart from the tooltip because the pin's tooltip changes with its
// state while its name stays the same.
QToolButton* titleButton(QWidget* parent, const QString& icon, const QString& tip,
                         const QString& name) {
    auto* button = new QToolButton(parent);
    button->setFixedSize(22, 22);
    button->setIconSize(QSize(12, 12));
    button->setIcon(deferredIcon(icon));
    button->setToolTip(tip);
    button->setAccessibleName(name);
    button->setAutoRaise(false);
    button->setProperty("NoPadding", true);
    return button;
}

constexpr double kCornerRadius = 10;

// Qt closes the open popups as it shows any other window, before that window
// is on screen: one that Qt shows but the screen not yet is what they close for.
bool windowBeingShown(const QWidget* popup) {
    // isVisible() turns true as soon as Qt starts showing a widget, while its window handle
    // follows later, so the two disagreeing marks the moment looked for. A top-level widget that
    // has no handle yet counts as being shown too.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != popup && top->isVisible() && top->windowType() != Qt::Popup &&
            top->windowType() != Qt::ToolTip &&
            !(top->windowHandle() && top->windowHandle()->isVisible()))
            return true;
    }
    return false;
}

// Callers pass the row's full height each time, because hiding also pins the height to 0: the mode
// bar is 30 high, the stop and type rows 52.
void setRowShown(QWidget* row, bool shown, int height) {
    row->setVisible(shown);
    row->setFixedHeight(shown ? height : 0);
}

} // namespace

ColorPickerPopup::ColorPickerPopup(QWidget* parent)
    : ColorPickerPopup(parent, ConstructionOptions{}) {}

// An embedded picker is an ordinary child widget, so the popup flags, the close holds, the title
// drag and the own background painting do not apply to it.
ColorPickerPopup::ColorPickerPopup(QWidget* parent, ConstructionOptions options)
    : QFrame(parent, options.embedded ? Qt::WindowFlags(Qt::Widget)
                                      : Qt::WindowFlags(Qt::Popup | Qt::FramelessWindowHint))
    , m_construction(options) {
    setObjectName(options.swatchEditor ? QStringLiteral("SwatchColorEditor")
                                       : QStringLiteral("ColorPickerPopup"));
    // Cut to its corners where the screen would not blend them.
    m_shaped = !options.embedded && !screenCompositesWindows();
    // Translucency and the mask exclude each other: m_shaped picks the mask in resizeEvent() and
    // the filled corners in paintEvent(). The attribute has to be set before the native window is
    // created, hence here and not in build().
    if (!options.embedded && !m_shaped)
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_StyledBackground);
    setFrameShape(QFrame::StyledPanel);
    // Gives the picker a valid paint from the start, since build() loads whatever m_paint holds.
    m_paint.paint = GradientData::fromColor(Qt::white);
    // Panels make their pickers with themselves and most are never opened:
    // the rows are made when a picker is first shown or asked for. An
    // embedded one shows with its panel and is made at once.
    if (options.embedded)
        build();
}

ColorPickerPopup::~ColorPickerPopup() {
    if (m_eyedropperActive)
        stopEyeDropper(false);
}

// Runs once: m_title, made by the first step, is the guard. From that step on m_title is set while
// later widgets are still null, so nothing may load a paint or sync the controls until both
// columns exist. That is why the loading comes last.
void ColorPickerPopup::build() {
    if (m_title)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_construction.embedded ? QMargins() : QMargins(12, 12, 12, 12));
    layout->setSpacing(m_construction.embedded ? 8 : 10);
    layout->addWidget(buildTitleBar());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    body->addWidget(buildLeftColumn());
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setFixedWidth(2);
    m_separator->hide();
    body->addWidget(m_separator);
    m_rightColumn = new QWidget(this);
    m_rightColumn->setMinimumWidth(292);
    auto* right = new QVBoxLayout(m_rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(8);
    // The page starts as an empty holder. strokeBrushPanel() fills it on first use, and
    // syncModeUi() counts on the page and the right column being there even without a panel.
    m_strokeBrushPage = new QWidget(m_rightColumn);
    auto* page = new QVBoxLayout(m_strokeBrushPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(8);
    right->addWidget(m_strokeBrushPage, 1);
    m_strokeBrushPage->hide();
    m_rightColumn->hide();
    body->addWidget(m_rightColumn);
    layout->addLayout(body, 1);
    // These rows stay hidden for a swatch editor because syncModeBar() and syncModeUi() skip them
    // in that case.
    if (m_construction.swatchEditor) {
        m_titleBar->hide();
        setRowShown(m_modeBar, false, 30);
        setRowShown(m_stopRow, false, 52);
        setRowShown(m_typeRow, false, 52);
    }
    // A paint set before the widgets existed was only stored. Loading it again brings the
    // controls, the selected stop and the preview in line with it.
    FillPaintData loaded = m_paint;
    setFillPaint(loaded);
    syncModeBar();
    syncInlineEditUi();
}

QWidget* ColorPickerPopup::buildTitleBar() {
    m_titleBar = new QWidget(this);
    m_titleBar->setFixedHeight(28);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_title = new QLabel(tr("Color"), m_titleBar);
    m_title->setObjectName(QStringLiteral("MainWindowPlainLabel"));
    QFont font = m_title->font();
    font.setWeight(QFont::Bold);
    m_title->setFont(font);
    row->addWidget(m_title);
    row->addStretch(1);
    m_pin = titleButton(m_titleBar, QStringLiteral(":/Resources/colorpicker_pin.svg"),
                        tr("Pin open"), tr("Pin color picker open"));
    m_pin->setCheckable(true);
    // Stays hidden until setPinVisible() asks for it. The unlink button likewise waits for
    // refreshTitle() to find a link.
    m_pin->hide();
    m_unlink = titleButton(m_titleBar, QStringLiteral(":/Resources/colorpicker_unlink.svg"),
                           tr("Unlink color"), tr("Unlink color"));
    m_unlink->hide();
    m_close = titleButton(m_titleBar, QStringLiteral(":/Resources/colorpicker_close.svg"),
                          tr("Close"), tr("Close color picker"));
    row->addWidget(m_pin);
    row->addWidget(m_unlink);
    row->addWidget(m_close);
    // Listens to toggled, not clicked, so that setChecked(false) in setPinVisible() and
    // closePopup() also clears m_pinned and restores the icon and tooltip.
    connect(m_pin, &QToolButton::toggled, this, [this](bool checked) {
        m_pinned = checked;
        m_pin->setIcon(deferredIcon(m_pinned
                                        ? QStringLiteral(":/Resources/colorpicker_pin_active.svg")
                                        : QStringLiteral(":/Resources/colorpicker_pin.svg")));
        m_pin->setToolTip(m_pinned ? tr("Unpin") : tr("Pin open"));
    });
    connect(m_unlink, &QToolButton::clicked, this, &ColorPickerPopup::unlinkActiveLink);
    // Goes through closePopup() and not close(), so that the button can end a running pick and
    // releases the pin.
    connect(m_close, &QToolButton::clicked, this, &ColorPickerPopup::closePopup);
    return m_titleBar;
}

QWidget* ColorPickerPopup::buildLeftColumn() {
    m_leftColumn = new QWidget(this);
    m_leftColumn->setFixedWidth(236);
    m_leftColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(m_leftColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_modeBar = new QWidget(m_leftColumn);
    auto* modes = new QHBoxLayout(m_modeBar);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(6);
    // The group is exclusive and holds Solid and Gradient. Texture stays out of it because a
    // texture can be on together with either of them.
    auto* group = new QButtonGroup(m_modeBar);
    // QT_TR_NOOP only marks the words for the translation tools; the lookup happens in
    // tr(names[i]) below.
    const char* names[3] = {QT_TR_NOOP("Solid"), QT_TR_NOOP("Gradient"), QT_TR_NOOP("Texture")};
    for (int i = 0; i < 3; ++i) {
        m_modeButtons[i] = new QToolButton(m_modeBar);
        m_modeButtons[i]->setText(tr(names[i]));
        m_modeButtons[i]->setCheckable(true);
        modes->addWidget(m_modeButtons[i]);
        if (i < 2)
            group->addButton(m_modeButtons[i]);
    }
    // toggled also fires when syncModeUi() calls setChecked(), which it does with m_updatingUi
    // raised. The other two use clicked, which a programmatic check does not send.
    connect(m_modeButtons[2], &QToolButton::toggled, this, &ColorPickerPopup::textureModeToggled);
    connect(m_modeButtons[0], &QToolButton::clicked, this, &ColorPickerPopup::selectSolidMode);
    connect(m_modeButtons[1], &QToolButton::clicked, this, &ColorPickerPopup::selectGradientMode);
    column->addWidget(m_modeBar);

    m_preview = new QLabel(m_leftColumn);
    m_preview->setFixedSize(236, 42);
    column->addWidget(m_preview);

    m_stopRow = new QWidget(m_leftColumn);
    auto* stops = new QVBoxLayout(m_stopRow);
    stops->setContentsMargins(0, 0, 0, 0);
    stops->setSpacing(6);
    m_ramp = new GradientStopRampWidget(m_stopRow);
    m_ramp->setToolTip(tr("Edit gradient color stops"));
    stops->addWidget(m_ramp);
    column->addWidget(m_stopRow);
    m_ramp->onStopSelected = [this](int index) { setSelectedStopIndex(index); };
    m_ramp->onStopAdded = [this](double position) { addStopAt(position); };
    // The moved stop is selected first, so the colour controls show the stop under the pointer
    // while it is dragged.
    m_ramp->onStopMoved = [this](int index, double position) {
        setSelectedStopIndex(index);
        moveStop(index, position, true);
    };
    m_ramp->onStopRemoved = [this](int index) { removeStop(index); };
    m_ramp->onDragStarted = [this] { beginControlDrag(); };
    m_ramp->onDragFinished = [this] { endControlDrag(); };

    m_typeRow = new QWidget(m_leftColumn);
    auto* type = new QGridLayout(m_typeRow);
    type->setContentsMargins(0, 0, 0, 0);
    type->setHorizontalSpacing(8);
    type->setVerticalSpacing(4);
    type->addWidget(new QLabel(tr("Type"), m_typeRow), 0, 0);
    m_type = new QComboBox(m_typeRow);
    m_type->addItems({tr("Linear"), tr("Radial")});
    type->addWidget(m_type, 0, 1);
    m_angle = new AngleWheelWidget(m_typeRow);
    m_angle->setFixedSize(52, 52);
    m_angle->setDefaultAngle(90);
    m_angle->setToolTip(tr("Gradient angle"));
    type->addWidget(m_angle, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Shares the grid cell and size of the angle wheel and stands in for it on radial gradients,
    // so the row does not change its layout as the type is switched. syncAngleControl() shows at
    // most one of the two.
    m_anglePlaceholder = new QWidget(m_typeRow);
    m_anglePlaceholder->setFixedSize(52, 52);
    m_anglePlaceholder->hide();
    type->addWidget(m_anglePlaceholder, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    type->setColumnStretch(1, 1);
    column->addWidget(m_typeRow);
    // Connected after addItems(), which itself changes the current index from -1 to 0 and would
    // otherwise call directionChanged() before the controls further down exist.
    connect(m_type, &QComboBox::currentIndexChanged, this, &ColorPickerPopup::directionChanged);
    connect(m_angle, &AngleWheelWidget::angleChanged, this, &ColorPickerPopup::angleEdited);

    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    // The inline edit bar goes first in this block once an edit needs it.
    m_inlineBarBlock = block;
    auto* squareRow = new QWidget(m_leftColumn);
    squareRow->setFixedHeight(176);
    auto* square = new QHBoxLayout(squareRow);
    square->setContentsMargins(0, 0, 0, 0);
    square->setSpacing(8);
    square->addStretch(1);
    m_square = new SaturationValuePicker(squareRow);
    m_hue = new HueSliderWidget(squareRow);
    square->addWidget(m_square, 0, Qt::AlignVCenter);
    square->addWidget(m_hue, 0, Qt::AlignVCenter);
    square->addStretch(1);
    block->addWidget(squareRow);
    // The two values are dropped because the square keeps them as its saturation and value, which
    // refreshPreview() reads as well.
    m_square->onChanged = [this](int, int) { colorFromControls(); };
    m_square->onDragStarted = [this] { beginControlDrag(); };
    m_square->onDragFinished = [this] { endControlDrag(); };
    m_hue->onHueChanged = [this](int hue) { hueEdited(hue); };
    m_hue->onDragStarted = [this] { beginControlDrag(); };
    m_hue->onDragFinished = [this] { endControlDrag(); };

    auto* alphaRow = new QWidget(m_leftColumn);
    alphaRow->setFixedHeight(28);
    auto* alpha = new QGridLayout(alphaRow);
    alpha->setContentsMargins(0, 0, 0, 0);
    alpha->setHorizontalSpacing(8);
    alpha->setVerticalSpacing(0);
    m_eyedropper = new QToolButton(alphaRow);
    m_eyedropper->setFixedSize(22, 22);
    m_eyedropper->setIconSize(QSize(14, 14));
    m_eyedropper->setIcon(eyedropperIcon());
    m_eyedropper->setAutoRaise(false);
    m_eyedropper->setToolTip(tr("Pick a color from this app (viewer or UI)."));
    m_eyedropper->setAccessibleName(tr("Eyedropper"));
    m_eyedropper->setProperty("NoPadding", true);
    alpha->addWidget(m_eyedropper, 0, 0);
    alpha->addWidget(new QLabel(tr("Alpha"), alphaRow), 0, 1);
    m_alpha = new QSlider(Qt::Horizontal, alphaRow);
    m_alpha->setRange(0, 255);
    alpha->addWidget(m_alpha, 0, 2);
    m_hex = new QLineEdit(alphaRow);
    m_hex->setFixedWidth(96);
    m_hex->setPlaceholderText(QStringLiteral("#RRGGBBAA"));
    // Takes six or eight hex digits with an optional #: "#a86add" and "a86addff" are accepted,
    // while seven digits count as unfinished. QLineEdit holds back editingFinished for unfinished
    // text, so hexEditingFinished() is not called with it.
    m_hex->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("#?[0-9a-fA-F]{6}([0-9a-fA-F]{2})?")), m_hex));
    alpha->addWidget(m_hex, 0, 3);
    alpha->setColumnStretch(2, 1);
    block->addWidget(alphaRow);
    connect(m_eyedropper, &QToolButton::clicked, this, &ColorPickerPopup::startEyeDropper);
    // Press and release bracket a mouse drag. valueChanged also comes from keys, the wheel and
    // setValue(), with no such bracket around it.
    connect(m_alpha, &QSlider::sliderPressed, this, &ColorPickerPopup::beginControlDrag);
    connect(m_alpha, &QSlider::sliderReleased, this, &ColorPickerPopup::endControlDrag);
    connect(m_alpha, &QSlider::valueChanged, this, &ColorPickerPopup::alphaValueChanged);
    connect(m_hex, &QLineEdit::editingFinished, this, &ColorPickerPopup::hexEditingFinished);
    column->addLayout(block);

    // Without the option m_palettePanel stays null, which is why its users test it first.
    if (m_construction.showPalettePanel) {
        m_palettePanel = new PalettePanelWidget(m_leftColumn);
        // The panel gets a function and not a copy, so that it reads the paint as it is when
        // asked. The panel is a child of the left column and goes with the picker.
        m_palettePanel->setCurrentPaintProvider([this] { return currentPaint(); });
        column->addWidget(m_palettePanel);
        connect(m_palettePanel, &PalettePanelWidget::swatchApplyRequested, this,
                &ColorPickerPopup::paletteSwatchApplyRequested);
        connect(m_palettePanel, &PalettePanelWidget::linkedSwatchApplyRequested, this,
                &ColorPickerPopup::applyLinkedSwatch);
        connect(m_palettePanel, &PalettePanelWidget::inlineSwatchEditRequested, this,
                &ColorPickerPopup::beginInlineSwatchEdit);
    }
    return m_leftColumn;
}

// Needs the left column, because m_inlineBarBlock is set there. The bar is inserted at index 0 and
// so lands above the colour square.
void ColorPickerPopup::buildInlineEditBar() {
    auto* bar = new QFrame(m_leftColumn);
    m_inlineBar = bar;
    // Must match the #SwatchEditModeBar selectors in the style sheet below, or the bar loses its
    // colours.
    bar->setObjectName(QStringLiteral("SwatchEditModeBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral(
        "QFrame#SwatchEditModeBar {  background-color: rgba(168, 106, 221, 0.20);  border: 1px "
        "solid #a86add;  border-radius: 6px;}QFrame#SwatchEditModeBar QLabel {  "
        "background-color: transparent;  border: none;  color: #9fdaff;  font-weight: bold;}"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    auto* pencil = new QLabel(bar);
    pencil->setFixedSize(14, 14);
    pencil->setPixmap(
        deferredIcon(QStringLiteral(":/Resources/colorpicker_edit_pencil.svg")).pixmap(14, 14));
    row->addWidget(pencil, 0, Qt::AlignVCenter);
    row->addWidget(new QLabel(tr("Editing"), bar), 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* done = new QPushButton(tr("Done"), bar);
    done->setDefault(true);
    done->setStyleSheet(QStringLiteral(
        "QPushButton {  background-color: rgba(168, 106, 221, 0.40);  border: 1px solid #a86add;  "
        "color: #f2fbfd;  padding: 3px 12px;  border-radius: 4px;}QPushButton:hover {  "
        "background-color: rgba(168, 106, 221, 0.58);}QPushButton:pressed {  background-color: "
        "rgba(168, 106, 221, 0.72);}"));
    auto* cancel = new QPushButton(tr("Cancel"), bar);
    cancel->setStyleSheet(QStringLiteral(
        "QPushButton {  background-color: transparent;  border: 1px solid #606060;  color: "
        "#d0d0d0;  padding: 3px 12px;  border-radius: 4px;}QPushButton:hover {  "
        "background-color: rgba(255, 255, 255, 0.06);  border: 1px solid #808080;}"));
    row->addWidget(done);
    row->addWidget(cancel);
    // Inline edits are requested by the palette panel's signal, so the buttons are wired under the
    // same condition as the panel.
    if (m_construction.showPalettePanel) {
        connect(done, &QPushButton::clicked, this, &ColorPickerPopup::commitInlineSwatchEdit);
        connect(cancel, &QPushButton::clicked, this, &ColorPickerPopup::cancelInlineSwatchEdit);
    }
    m_inlineBarBlock->insertWidget(0, bar);
}

// Asking for a button is enough to build the widgets, hence the const_cast in a const getter. A
// mode outside 0 to 2 gives null.
QToolButton* ColorPickerPopup::modeButton(int mode) const {
    const_cast<ColorPickerPopup*>(this)->build();
    return mode >= 0 && mode < 3 ? m_modeButtons[mode] : nullptr;
}

// ---- Loading, options and state ------------------------------------------------------------

void ColorPickerPopup::setGradient(const GradientData& paint) {
    // Starts from a fresh fill, so a texture loaded earlier is replaced by the default one. Two or
    // more stops make a gradient; a single stop loads as a solid colour.
    FillPaintData fill;
    fill.paint = paint;
    fill.paintMode = paint.stops.size() >= 2 ? FillPaintData::Gradient : FillPaintData::FirstColor;
    setFillPaint(fill);
}

// Works before build() as well: the state is stored and the widget part is skipped. Owners can
// load a paint without hearing it back, since emitPaintChanged() is not called here.
void ColorPickerPopup::setFillPaint(const FillPaintData& paint) {
    // Saves the old value instead of clearing the flag at the end, because these calls nest.
    // syncModeUi() below finds true and puts back true, so the flag stays up until this method
    // restores what it found, normally false.
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    m_paint = paint;
    m_paint.paint.normalize();
    m_paint.normalizeMode();
    m_selectedTexture = m_paint.texture.textureId;
    const FillTextureLibrary* library = brushAssetSources().fillTextures;
    // A texture whose settings match a library preset opens under "favorites"; with no library or
    // no match, the category follows from the texture id.
    m_selectedLibraryEntry = library ? library->findPresetBySettings(m_paint.texture) : QString();
    m_textureCategory = m_selectedLibraryEntry.isEmpty()
                            ? textureCategoryIdForTexture(m_selectedTexture)
                            : QStringLiteral("favorites");
    rebuildStopHues();
    const int last = std::max(0, int(m_paint.paint.stops.size()) - 1);
    // Keeps the selection within the new paint: with stop 3 selected and a two-stop gradient
    // loaded, last is 1 and stop 1 is selected. Without stops the index is 0.
    m_selectedStop = std::clamp(m_selectedStop, 0, last);
    if (m_title) {
        // Clamped for the combo box alone, whose indexes are 0 and 1; the type in m_paint stays as
        // loaded.
        m_type->setCurrentIndex(std::clamp(m_paint.paint.type, 0, m_type->count() - 1));
        m_angle->setAngle(m_paint.paint.angle);
        showTextureSliders();
        syncTextureAdjustments();
        syncCategoryButtons();
        showOnRamp();
        syncColorControls();
        // Has to come before syncModeUi(), which rebuilds the grid if the texture page is shown.
        // Otherwise the grid waits, at the latest until the next Show event.
        m_textureGridStale = true;
        syncModeUi();
        refreshPreview();
    }
    m_updatingUi = wasUpdating;
    if (m_palettePanel)
        m_palettePanel->currentPaintChanged(currentPaint());
}

void ColorPickerPopup::setModeOptions(const ModeOptions& options) {
    // Before build() storing is enough, since the load at the end of build() applies the options
    // through syncModeUi().
    m_modeOptions = options;
    if (!m_title)
        return;
    syncModeBar();
    syncModeUi();
}

void ColorPickerPopup::setSelectedStopIndex(int index) {
    const int last = std::max(0, int(m_paint.paint.stops.size()) - 1);
    // Out-of-range indexes are pulled in, not refused: with three stops, 7 selects stop 2 and -1
    // selects stop 0.
    m_selectedStop = std::clamp(index, 0, last);
    if (!m_title)
        return;
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    showOnRamp();
    syncColorControls();
    m_updatingUi = wasUpdating;
}

void ColorPickerPopup::setLinkedColorTarget(LinkedColorTarget target) {
    m_linkTarget = target;
    refreshTitle();
}

void ColorPickerPopup::setPinVisible(bool visible) {
    // Builds first because the pin button has to exist to take the setting.
    build();
    const bool shown = visible && !m_construction.embedded && !m_construction.swatchEditor;
    m_pin->setVisible(shown);
    // A hidden pin is also released; otherwise the picker would stay pinned with no button to undo
    // it.
    if (!shown)
        m_pin->setChecked(false);
}

bool ColorPickerPopup::isPinVisible() const {
    // isVisibleTo() tells whether the pin would show with the picker, so the answer holds while
    // the picker is hidden. isVisible() would be false then.
    return m_pin && m_pin->isVisibleTo(const_cast<ColorPickerPopup*>(this));
}

void ColorPickerPopup::setStrokeBrushSettings(const StrokeBrushSettings& settings) {
    m_strokeBrush = settings;
    // Records that settings came from outside, so a panel made later is given them and is not
    // overwritten with a default m_strokeBrush when none came.
    m_strokeBrushGiven = true;
    if (m_brushPanel)
        m_brushPanel->setBrushSettings(settings);
}

// The right column has room for one page at a time, and a shown texture page wins over the
// brushes.
bool ColorPickerPopup::offersBrushPage() const {
    // An embedded picker (the character column) always shows its brushes.
    return (m_modeOptions.extraPage == 2 || m_construction.embedded) &&
           !m_construction.swatchEditor && !texturePageShown();
}

// Makes the panel on first request and returns the same one afterwards. Until then settings are
// kept in m_strokeBrush, and syncModeUi() treats the brush page as absent.
StrokeBrushPanelWidget* ColorPickerPopup::strokeBrushPanel() {
    if (m_brushPanel)
        return m_brushPanel;
    build();
    // Shown while empty: a filled page shown in a hidden picker is laid out
    // at once, and once more as the picker fits itself.
    if (offersBrushPage()) {
        m_strokeBrushPage->show();
        m_rightColumn->show();
    }
    m_brushPanel = new StrokeBrushPanelWidget(m_strokeBrushPage);
    m_strokeBrushPage->layout()->addWidget(m_brushPanel);
    connect(m_brushPanel, &StrokeBrushPanelWidget::brushChanged, this,
            [this](const StrokeBrushSettings& settings, bool dragging) {
                m_strokeBrush = settings;
                emit strokeBrushChanged(settings, dragging);
            });
    // Connected before the settings are loaded, so that a layout change caused by loading them
    // already sets the column width.
    connect(m_brushPanel, &StrokeBrushPanelWidget::layoutChanged, this, [this] {
        m_rightColumn->setFixedWidth(m_brushPanel->preferredWidth());
        refreshLayout();
    });
    if (m_strokeBrushGiven)
        m_brushPanel->setBrushSettings(m_strokeBrush);
    // Runs once m_brushPanel is set, because only then can it settle the page, the column width
    // and the brush preview colour.
    syncModeUi();
    return m_brushPanel;
}

// ---- Showing, closing, layout --------------------------------------------------------------

void ColorPickerPopup::showAt(const QPoint& globalPosition) {
    // The order matters: title and brush panel affect the size, the fit uses that size, and the
    // clamped position depends on the size hint.
    build();
    refreshTitle();
    // The brush list is built the first time a picker that shows it opens.
    if (m_modeOptions.extraPage == 2 && !m_brushPanel)
        strokeBrushPanel();
    fitToContents();
    move(screenClampedPosition(globalPosition));
    show();
    raise();
    activateWindow();
}

// Holds are counted, so nested menus and dialogs may overlap. Each call needs its endCloseHold(),
// or the popup keeps refusing to close.
void ColorPickerPopup::beginCloseHold() {
    if (!m_construction.embedded)
        ++m_closeHolds;
}

void ColorPickerPopup::endCloseHold() {
    if (m_construction.embedded)
        return;
    // Stops at zero: 2 becomes 1, 1 becomes 0, and an extra call at 0 stays 0. Only when no hold
    // is left does a picker that stepped aside come back.
    m_closeHolds = m_closeHolds >= 2 ? m_closeHolds - 1 : 0;
    if (m_closeHolds == 0 && m_asideForDialog) {
        m_asideForDialog = false;
        show();
        raise();
        activateWindow();
    }
}

void ColorPickerPopup::closePopup() {
    // During a pick, a close request ends the pick and leaves the picker open. The pick passes
    // true only if the mouse was pressed and this pick commits.
    if (m_eyedropperActive) {
        stopEyeDropper(m_eyedropperPressed && m_eyedropperCommits);
        return;
    }
    endInlineSwatchEdit(true);
    // The pin is null if the picker was never built. Releasing it makes the next opening start
    // unpinned.
    if (m_pin)
        m_pin->setChecked(false);
    close();
}

// Showing the picker passes through here, whoever asks, so this is where late building and a
// postponed fit are caught up. Fitting before the base call lets the window appear at its final
// size.
void ColorPickerPopup::setVisible(bool visible) {
    if (visible)
        build();
    if (visible && m_fitStale && !isVisible())
        fitToContents();
    QFrame::setVisible(visible);
}

bool ColorPickerPopup::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Catches up with category and texture changes that were left while the picker was hidden.
        refreshCategoryButtonsIfChanged();
        if (m_textureGridStale)
            rebuildTextureGrid();
        break;
    case QEvent::Close:
        // A running pick keeps the picker open.
        if (!m_construction.embedded && m_eyedropperActive) {
            // Returning here matters as much as ignoring: QFrame::event() would go on to
            // closeEvent(), whose default accepts the event again.
            event->ignore();
            return true;
        }
        if (!m_construction.embedded && m_closeHolds > 0) {
            // A menu or dialog of the picker is up: it stays for the result.
            if (!windowBeingShown(this)) {
                event->ignore();
                return true;
            }
            // But a popup kept over a dialog showing would hold the mouse
            // and the keyboard, and the dialog beneath would take neither:
            // the picker steps aside, its edit kept, and comes back after.
            m_asideForDialog = true;
            // Leaves before endInlineSwatchEdit() below, which is what keeps the edit.
            // endCloseHold() shows the picker again when the last hold ends.
            break;
        }
        // A click outside closes a popup without closePopup(), so a running swatch edit has to be
        // ended here too, in the same way.
        endInlineSwatchEdit(true);
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void ColorPickerPopup::refreshLayout() {
    // A hidden popup is fitted once, as it is shown: openers change its
    // rows several times before that.
    if (!isVisible() && !m_construction.embedded) {
        // setVisible() reads this and does the fit just before the popup appears.
        m_fitStale = true;
        return;
    }
    fitToContents();
}

void ColorPickerPopup::fitToContents() {
    if (!m_title)
        return;
    m_fitStale = false;
    // Lifts earlier size limits and activates the layout first, so that the size hint is worked
    // out from the rows as they are now.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (layout())
        layout()->activate();
    m_leftColumn->updateGeometry();
    updateGeometry();
    adjustSize();
    // adjustSize() limits a window to two thirds of the screen, so the full hint is applied after
    // it.
    if (sizeHint().isValid())
        resize(sizeHint());
    // A picker that grew while open may now reach past the screen edge, so it is moved back in.
    if (isVisible() && !m_construction.embedded)
        move(screenClampedPosition(frameGeometry().topLeft()));
}

QPoint ColorPickerPopup::screenClampedPosition(const QPoint& point) const {
    // Prefers the screen under the point, then the one the picker's window is on, then the primary
    // one. With no screen at all the point is returned unchanged.
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen && windowHandle())
        screen = windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return point;
    const QRect area = screen->availableGeometry();
    const QSize size = sizeHint();
    // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and a
    // picker 300 wide, x = 1800 becomes 1620. The left and top limits are applied last, so a
    // picker larger than the area keeps its top-left corner on screen.
    return {std::max(area.left(), std::min(area.right() + 1 - size.width(), point.x())),
            std::max(area.top(), std::min(area.bottom() + 1 - size.height(), point.y()))};
}

void ColorPickerPopup::mousePressEvent(QMouseEvent* event) {
    // The title bar is a direct child, so its geometry and the event position share the same
    // coordinates.
    if (event->button() == Qt::LeftButton && m_titleBar && m_titleBar->isVisible() &&
        m_titleBar->geometry().contains(event->position().toPoint()) && !m_construction.embedded) {
        // Keeps the grip point: with the frame at (100, 100) and a press at (150, 110) the offset
        // is (50, 10), so a pointer at (400, 300) puts the frame at (350, 290).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        m_titleDragging = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ColorPickerPopup::mouseMoveEvent(QMouseEvent* event) {
    // Tests the button as well as the flag, so the picker does not follow the pointer if the
    // release went elsewhere.
    if (m_titleDragging && (event->buttons() & Qt::LeftButton)) {
        move(screenClampedPosition(event->globalPosition().toPoint() - m_dragOffset));
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void ColorPickerPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_titleDragging = false;
    QFrame::mouseReleaseEvent(event);
}

void ColorPickerPopup::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The mask is cut for one exact size and has to be made anew on each resize.
    if (m_shaped)
        setMask(roundedWindowShape(size(), kCornerRadius));
}

void ColorPickerPopup::paintEvent(QPaintEvent* event) {
    if (m_construction.embedded) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QColor outline(17, 17, 17);
    // The cut keeps whole pixels that the outline only partly covers: they
    // read as outline, not as whatever the window was cleared to.
    if (m_shaped)
        painter.fillRect(rect(), outline);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    // Insetting by half a pixel puts the one-pixel pen on whole pixels: at a width of 300 the path
    // runs from 0.5 to 299.5 and the line fills the first and last column.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                         kCornerRadius);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(QColor(48, 48, 48));
    painter.drawPath(shape);
}

// ---- Title, preview and modes --------------------------------------------------------------

void ColorPickerPopup::refreshTitle() {
    if (!m_title || !m_unlink)
        return;
    ProjectPaletteAccess* access = projectPaletteAccess();
    // Without live updates or project access the link stays empty and the plain title is shown. A
    // linked result therefore implies that access is not null, which the swatch lookup below
    // relies on.
    const SwatchLink link = m_construction.swatchEditor || !liveUpdates || !access
                                ? SwatchLink()
                                : access->linkedColorTargetLink(m_linkTarget);
    if (!link.linked) {
        m_unlink->hide();
        m_title->setText(tr("Color"));
        return;
    }
    m_unlink->show();
    const ColorSwatch* swatch = findSwatch(link.swatchId, access->projectPalette());
    // A link whose swatch is not found, or has no name, still shows as "Linked", just without a
    // name.
    const QString name = swatch ? swatch->name : QString();
    m_title->setText(name.isEmpty() ? tr("Linked") : tr("Linked · %1").arg(name));
}

void ColorPickerPopup::unlinkActiveLink() {
    ProjectPaletteAccess* access = projectPaletteAccess();
    if (access && access->unlinkLinkedColorTarget(m_linkTarget))
        refreshTitle();
}

void ColorPickerPopup::refreshPreview() {
    if (!m_preview || m_preview->size().isEmpty())
        return;
    // Normalises a copy, so that drawing the preview does not alter the edited paint.
    FillPaintData shown = m_paint;
    shown.normalizeMode();
    const GradientData paint =
        shown.paintMode == FillPaintData::Gradient && shown.paint.stops.size() >= 2
            ? shown.paint
            : GradientData::fromColor(shown.paint.firstColor());
    // Building and showing the picker asks several times for the same paint.
    if (paint != m_previewPaint || m_preview->pixmap().isNull()) {
        // Remembered to skip drawing the same icon again; the null pixmap test covers the first
        // call, when the paint may already compare equal.
        m_previewPaint = paint;
        m_preview->setPixmap(
            makeSwatchIcon(m_preview->size(), paint, false).pixmap(m_preview->size()));
    }
    if (m_brushPanel) {
        // The brush preview follows the colour on the controls, that is the selected stop, and not
        // the whole gradient. Values that make no valid colour fall back to a dark grey.
        const QColor colour = QColor::fromHsv(storedHue(m_selectedStop), m_square->saturation,
                                              m_square->value, m_alpha->value());
        m_brushPanel->setPreviewColor(colour.isValid() ? colour : QColor(30, 30, 30));
    }
}

void ColorPickerPopup::syncModeBar() {
    if (!m_modeBar || m_construction.swatchEditor)
        return;
    setRowShown(m_modeBar, m_modeOptions.showModeBar, 30);
    m_modeButtons[1]->setVisible(m_modeOptions.allowGradient);
    m_modeButtons[2]->setVisible(m_modeOptions.allowTexture);
    syncAngleControl();
}

void ColorPickerPopup::syncAngleControl() {
    // Linear gradients show the wheel, radial ones the empty placeholder, and a solid fill or a
    // hidden angle control shows neither.
    const bool gradient =
        m_paint.paintMode == FillPaintData::Gradient && m_modeOptions.showAngleControl;
    const bool radial = m_paint.paint.type == 1;
    m_angle->setVisible(gradient && !radial);
    m_angle->setEnabled(gradient && !radial);
    m_anglePlaceholder->setVisible(gradient && radial);
}

// Brings the mode buttons, rows and right-hand pages in line with m_paint and m_modeOptions. The
// layout is refreshed last because the steps before it decide which parts take up room.
void ColorPickerPopup::syncModeUi() {
    if (!m_title)
        return;
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    // Qt ignores unchecking the checked button of an exclusive group. Going from Solid to
    // Gradient, this call does nothing and checking Gradient on the next line is what clears
    // Solid.
    m_modeButtons[0]->setChecked(m_paint.paintMode == FillPaintData::FirstColor);
    m_modeButtons[1]->setChecked(m_paint.paintMode == FillPaintData::Gradient);
    m_modeButtons[2]->setChecked(m_paint.texture.textureId > 0);
    m_updatingUi = wasUpdating;
    if (!m_construction.swatchEditor) {
        const bool rows = m_paint.paintMode == FillPaintData::Gradient &&
                          m_modeOptions.allowGradient && m_modeOptions.showModeBar;
        setRowShown(m_stopRow, rows, 52);
        setRowShown(m_typeRow, rows, 52);
        syncAngleControl();
    }
    const bool texturePage = texturePageShown();
    // The texture page is made the first time it is wanted, before its visibility is set below.
    if (texturePage)
        ensureTexturePage();
    const bool brushPage = m_brushPanel && offersBrushPage();
    if (m_texturePage)
        m_texturePage->setVisible(texturePage);
    m_strokeBrushPage->setVisible(brushPage);
    m_rightColumn->setVisible(brushPage || texturePage);
    m_separator->setVisible(brushPage || texturePage);
    if (texturePage && m_textureGridStale)
        rebuildTextureGrid();
    m_rightColumn->layout()->setSpacing(m_modeOptions.extraPage == 2 ? 0 : 8);
    if (brushPage) {
        m_rightColumn->setFixedWidth(m_brushPanel->preferredWidth());
    } else {
        // setFixedWidth() for the brush page sets both limits, so both are reset here; with the
        // maximum left alone the texture page would stay at the brush panel's width.
        m_rightColumn->setMinimumWidth(292);
        m_rightColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    syncModeBar();
    refreshPreview();
    refreshLayout();
}

// ---- Reporting and palette wiring ----------------------------------------------------------

void ColorPickerPopup::emitPaintChanged(bool dragging) {
    if (m_palettePanel)
        m_palettePanel->currentPaintChanged(currentPaint());
    if (!liveUpdates)
        return;
    FillPaintData copy = m_paint;
    copy.normalizeMode();
    // An active control or texture setting drag overrides a caller that passed false, so listeners
    // see the steps of one drag as dragging.
    dragging = dragging || m_controlDragActive || m_textureSettingDrag;
    emit gradientChanged(copy.paint, dragging);
    emit fillPaintChanged(copy, dragging);
    emit primaryColorChanged(copy.paint.stops.empty() ? QColor(Qt::white)
                                                      : copy.paint.stops.front().color);
    // The secondary colour is the last stop, so it is not reported for a single-stop paint.
    if (copy.paint.stops.size() >= 2)
        emit secondaryColorChanged(copy.paint.stops.back().color);
    emit gradientEnabledChanged(copy.paintMode == FillPaintData::Gradient);
    emit gradientDirectionChanged(copy.paint.derivedDirection());
    // The link is looked up again once a change is settled, not at each step of a drag.
    if (!dragging)
        refreshTitle();
}

void ColorPickerPopup::applyPalettePaint(const GradientData& paint) {
    FillPaintData fill;
    // The texture is carried over, since a palette paint replaces colours alone.
    fill.texture = m_paint.texture;
    GradientData normal = paint;
    normal.normalize();
    if (m_modeOptions.allowGradient && m_modeOptions.showModeBar) {
        fill.paint = normal;
        fill.paintMode =
            normal.stops.size() >= 2 ? FillPaintData::Gradient : FillPaintData::FirstColor;
    } else {
        // Where gradients are not offered, a three-stop palette paint becomes a solid fill of its
        // first colour.
        fill.paint = GradientData::fromColor(normal.firstColor());
    }
    // Loading does not report, so the change is announced separately below.
    setFillPaint(fill);
    if (liveUpdates)
        emitPaintChanged(false);
}

void ColorPickerPopup::paletteSwatchApplyRequested(const GradientData& paint) {
    // Ends a running swatch edit before the new paint replaces the colours on the controls.
    endInlineSwatchEdit(true);
    applyPalettePaint(paint);
}

void ColorPickerPopup::applyLinkedSwatch(const QString& swatchId, const GradientData& paint) {
    endInlineSwatchEdit(true);
    // The editor shows the swatch; the link, not the picker, changes the owner.
    const bool live = std::exchange(liveUpdates, false);
    applyPalettePaint(paint);
    // Has to be restored before refreshTitle(), which shows the plain title while live updates are
    // off.
    liveUpdates = live;
    ProjectPaletteAccess* access = projectPaletteAccess();
    // With no recipient for the link, the swatch is shown in the picker and nothing is linked.
    if (access && access->linkedColorTargetHasRecipient(m_linkTarget)) {
        access->applyProjectLinkedSwatch(swatchId, m_linkTarget);
        refreshTitle();
    }
    if (m_palettePanel)
        m_palettePanel->currentPaintChanged(currentPaint());
}
