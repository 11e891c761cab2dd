/*
 * Shows two swatch grids, the project's linked swatches on top and the palette picked in the combo
 * box below, and turns clicks on them into requests to apply or edit a paint. Contents flow one
 * way: the project palette and the palette store are read by the rebuild methods, which hand
 * swatch lists to the grids, and change signals from both sources trigger those rebuilds again. A
 * click records a selection by id, and at most one of the two grids holds the selection. The
 * pencil buttons and rings are then derived from that selection and from the paint the provider
 * reports, so whatever changes either one ends in refreshEditButtons.
 */
#include "color/PalettePanelWidget.h"

#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/PopupCloseHold.h"
#include "color/ProjectPaletteAccess.h"
#include "color/SwatchEditorPopup.h"
#include "color/SwatchGrid.h"
#include "widgets/DeferredIcon.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Taken from the grid itself so that the row count worked out in availableGridWidth agrees with
// the rows the grid really lays out.
constexpr int kColumns = SwatchGrid::columns;
constexpr int kGridHeight = 72;
// Stands in for a palette id wherever a swatch is named by palette and swatch. swatchEditCommitted
// and swatchGrid test for it first, so a store palette with this same id could not be reached
// through them.
const QString kProjectId = QStringLiteral("project");

// A palette command: its icon on no background, and a shade of grey under
// the pointer or while pressed. It paints itself: the program's sheet would
// give it the padding and colours of every other tool button.
class PaletteButton : public QToolButton {
public:
    // The radius rounds only the hover shade. Half the size gives a circle, as with 30 and 15 for
    // the add buttons, while 22 and 4 give the pencils a slightly rounded square.
    PaletteButton(QWidget* parent, int size, int iconSize, int radius)
        : QToolButton(parent)
        , m_radius(radius) {
        setAttribute(Qt::WA_NoSystemBackground);
        setText(QString());
        setIconSize(QSize(iconSize, iconSize));
        setAutoRaise(false);
        // Without focus, a click on the button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(size, size);
    }

protected:
    // paintEvent reads underMouse(), so entering and leaving must each ask for a repaint. With
    // auto-raise off the base class is not relied on to do it, and a shade could otherwise stay
    // behind after the pointer has left.
    void enterEvent(QEnterEvent* event) override {
        QToolButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QToolButton::leaveEvent(event);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A disabled button gets no shade, even under the pointer, so it does not look clickable.
        if (isEnabled() && (isDown() || underMouse())) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? QColor(0x50, 0x50, 0x50) : QColor(0x40, 0x40, 0x40));
            painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        }
        // The icon is bounded by the button and rendered for the screen's pixel ratio, which keeps
        // it sharp on scaled displays. It is fetched on every paint, so an icon swapped by setIcon
        // shows at the next one.
        const QPixmap pixmap = icon().pixmap(iconSize().boundedTo(size()), devicePixelRatioF(),
                                             isEnabled() ? QIcon::Normal : QIcon::Disabled);
        style()->drawItemPixmap(&painter, rect(), Qt::AlignCenter, pixmap);
    }

private:
    int m_radius;
};

// The round button that adds the current colour.
QToolButton* paletteAddButton(QWidget* parent, const QString& icon, const QString& toolTip) {
    constexpr int size = 30;
    auto* button = new PaletteButton(parent, size, size, size / 2);
    button->setObjectName(QStringLiteral("PaletteAddColorButton"));
    button->setIcon(deferredIcon(icon));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

QToolButton* paletteEditButton(QWidget* parent, const QString& toolTip) {
    // No icon is set here: refreshEditButtons chooses between the two pencils each time it runs.
    auto* button = new PaletteButton(parent, 22, 22, 4);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setProperty("NoPadding", true);
    return button;
}

// A swatch grid with its add and edit buttons stacked on its right.
QHBoxLayout* gridRow(QScrollArea* area, QToolButton* addButton, QToolButton* editButton) {
    // Built without a parent; the caller must add the row to a layout, which then takes ownership
    // of it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The stretch of 1 gives all spare width to the grid, and the button column keeps its own
    // width.
    row->addWidget(area, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(addButton, 0, Qt::AlignHCenter);
    buttons->addWidget(editButton, 0, Qt::AlignHCenter);
    row->addLayout(buttons);
    return row;
}

// Returns the area and passes the new grid back through the pointer. setWidget makes the area the
// grid's owner, so the caller must not delete the grid.
QScrollArea* makeGridArea(QWidget* parent, SwatchGrid** grid) {
    auto* area = new QScrollArea(parent);
    // Lets the area fit the grid to the view's width; relayoutGrid corrects the cases where that
    // comes out wrong.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    // The height is fixed, so extra rows scroll instead of making the panel taller.
    area->setFixedHeight(kGridHeight);
    // The grids sit on the picker's own background, whatever a sheet says.
    area->setAttribute(Qt::WA_NoSystemBackground);
    // The viewport is a widget of its own and would still paint a background if only the area were
    // told not to.
    area->viewport()->setAttribute(Qt::WA_NoSystemBackground);
    area->viewport()->setAutoFillBackground(false);
    *grid = new SwatchGrid;
    area->setWidget(*grid);
    return area;
}

} // namespace

// Builds every widget before making connections, and fills the grids last, because the rebuild and
// refresh methods use the grids, buttons and icons without null checks.
PalettePanelWidget::PalettePanelWidget(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_projectScrollArea = makeGridArea(this, &m_projectGrid);
    m_linkButton =
        paletteAddButton(this, QStringLiteral(":/Resources/colorpicker_palette_link.svg"),
                         tr("Create linked color from current color"));
    m_editLinkedButton = paletteEditButton(this, tr("Edit linked color"));
    layout->addLayout(gridRow(m_projectScrollArea, m_linkButton, m_editLinkedButton));

    auto* chooserRow = new QHBoxLayout;
    chooserRow->setContentsMargins(0, 0, 0, 0);
    chooserRow->setSpacing(2);
    m_paletteCombo = new QComboBox(this);
    m_paletteCombo->setFixedHeight(24);
    m_paletteCombo->setContextMenuPolicy(Qt::CustomContextMenu);
    m_paletteCombo->setAccessibleName(tr("Palette"));
    chooserRow->addWidget(m_paletteCombo, 1);
    m_optionsButton = new QToolButton(this);
    m_optionsButton->setArrowType(Qt::DownArrow);
    m_optionsButton->setToolTip(tr("Palette options"));
    m_optionsButton->setAccessibleName(tr("Palette options"));
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setFixedWidth(22);
    chooserRow->addWidget(m_optionsButton);
    layout->addLayout(chooserRow);

    m_paletteScrollArea = makeGridArea(this, &m_paletteGrid);
    // Only the lower grid takes part in dragging; the project grid starts no drags and accepts no
    // drops.
    m_paletteGrid->setAcceptDrops(true);
    m_paletteGrid->setDragsEnabled(true);
    m_addButton = paletteAddButton(this, QStringLiteral(":/Resources/colorpicker_palette_add.svg"),
                                   tr("Add current color to palette"));
    m_editSwatchButton = paletteEditButton(this, tr("Edit swatch color"));
    layout->addLayout(gridRow(m_paletteScrollArea, m_addButton, m_editSwatchButton));
    m_editLinkedButton->setEnabled(false);
    m_editSwatchButton->setEnabled(false);
    // The viewports are watched for size changes, and the palette grid itself for drag events;
    // eventFilter tells them apart by the watched object.
    m_projectScrollArea->viewport()->installEventFilter(this);
    m_paletteScrollArea->viewport()->installEventFilter(this);
    m_paletteGrid->installEventFilter(this);
    connect(m_projectGrid, &SwatchGrid::swatchClicked, this,
            &PalettePanelWidget::projectSwatchClicked);
    connect(m_paletteGrid, &SwatchGrid::swatchClicked, this, &PalettePanelWidget::swatchClicked);
    connect(m_projectGrid, &SwatchGrid::swatchActivated, this,
            [this](int index) { activateSwatch(true, index); });
    connect(m_paletteGrid, &SwatchGrid::swatchActivated, this,
            [this](int index) { activateSwatch(false, index); });
    connect(m_projectGrid, &SwatchGrid::swatchMenuRequested, this,
            [this](int index, const QPoint& pos) { openSwatchMenu(true, index, pos); });
    connect(m_paletteGrid, &SwatchGrid::swatchMenuRequested, this,
            [this](int index, const QPoint& pos) { openSwatchMenu(false, index, pos); });
    connect(m_paletteGrid, &SwatchGrid::swatchDragRequested, this,
            &PalettePanelWidget::startSwatchDrag);

    // Both icons must be loaded before the first rebuild below, since rebuildGrid ends by putting
    // one of them on each pencil button.
    m_pencil = deferredIcon(QStringLiteral(":/Resources/colorpicker_palette_pencil.svg"));
    m_pencilOff =
        deferredIcon(QStringLiteral(":/Resources/colorpicker_palette_pencil_disabled.svg"));
    ColorPaletteStore& store = ColorPaletteStore::instance();
    connect(m_paletteCombo, &QComboBox::currentIndexChanged, this,
            &PalettePanelWidget::paletteSelectionChanged);
    connect(m_paletteCombo, &QComboBox::customContextMenuRequested, this,
            &PalettePanelWidget::showPaletteContextMenu);
    connect(m_optionsButton, &QToolButton::clicked, this,
            &PalettePanelWidget::openPaletteOptionsMenu);
    connect(m_addButton, &QToolButton::clicked, this, &PalettePanelWidget::addColorClicked);
    connect(m_linkButton, &QToolButton::clicked, this, &PalettePanelWidget::addLinkedColorClicked);
    connect(&projectPaletteNotifier(), &ProjectPaletteNotifier::changed, this,
            &PalettePanelWidget::rebuildProjectSwatches);
    connect(&store, &ColorPaletteStore::palettesChanged, this,
            &PalettePanelWidget::storePalettesChanged);
    // Handles a change of active palette made elsewhere as well as one made through the combo. The
    // combo is rebuilt with its signals blocked, so this cannot loop back into
    // paletteSelectionChanged.
    connect(&store, &ColorPaletteStore::activePaletteChanged, this, [this] {
        rebuildPaletteCombo();
        rebuildPaletteSwatches();
    });
    // The pencils only ask for an edit. The result comes back through applyInlineSwatchEdit.
    connect(m_editLinkedButton, &QToolButton::clicked, this, [this] {
        if (!m_selectedProjectSwatchId.isEmpty())
            emit inlineSwatchEditRequested(kProjectId, m_selectedProjectSwatchId);
    });
    connect(m_editSwatchButton, &QToolButton::clicked, this, [this] {
        if (!m_selectedPaletteId.isEmpty() && !m_selectedPaletteSwatchId.isEmpty())
            emit inlineSwatchEditRequested(m_selectedPaletteId, m_selectedPaletteSwatchId);
    });
    // A scroll bar that appears or goes changes the room for swatches without the panel being
    // resized, so the layout also follows the bar's range.
    connect(m_projectScrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &PalettePanelWidget::relayoutProjectSwatches);
    connect(m_paletteScrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &PalettePanelWidget::relayoutPaletteSwatches);
    // The combo comes first because rebuildPaletteSwatches learns from it which palette to show.
    rebuildPaletteCombo();
    rebuildProjectSwatches();
    rebuildPaletteSwatches();
    refreshEditButtons();
}

// The provider may be empty. currentPaint then yields a default paint, and the add buttons do
// nothing.
void PalettePanelWidget::setCurrentPaintProvider(PaintProvider provider) {
    m_currentPaintProvider = std::move(provider);
    refreshEditButtons();
}

// The argument is ignored and the paint is asked from the provider again, so the provider must
// already return the new paint when this is called.
void PalettePanelWidget::currentPaintChanged(const GradientData&) {
    refreshEditButtons();
}

// While an inline edit runs both pencils are off, but the selected swatch keeps its ring even
// though the picker's paint moves away from the stored one.
void PalettePanelWidget::setInlineEditActive(bool active) {
    m_inlineEditActive = active;
    refreshEditButtons();
}

// Writes the edit first, then moves the remembered paint along with it. If that paint kept its old
// value, it would no longer equal the picker's, and the swatch just edited would lose its ring and
// pencil. The refresh at the end is needed even if the write already rebuilt a grid, since that
// rebuild still compared with the old paint.
void PalettePanelWidget::applyInlineSwatchEdit(const QString& paletteId, const QString& swatchId,
                                               const GradientData& paint, const QString& name) {
    swatchEditCommitted(paletteId, swatchId, paint, name);
    GradientData normal = paint;
    normal.normalize();
    if (paletteId == kProjectId && swatchId == m_selectedProjectSwatchId)
        m_selectedProjectPaint = normal;
    else if (paletteId == m_selectedPaletteId && swatchId == m_selectedPaletteSwatchId)
        m_selectedPalettePaint = normal;
    refreshEditButtons();
}

QString PalettePanelWidget::currentPaletteId() const {
    const QString active = ColorPaletteStore::instance().activePaletteId();
    if (m_paletteCombo->currentIndex() < 0)
        return active;
    // An entry without data, such as the separator, gives an empty id and falls back to the
    // store's active palette.
    const QString id = m_paletteCombo->currentData().toString();
    return id.isEmpty() ? active : id;
}

SwatchEditorPopup* PalettePanelWidget::swatchEditor() {
    // A picker of its own: most panels never edit a swatch in it.
    if (!m_swatchEditor) {
        // Created at the first request and then reused; the panel is its parent and deletes it.
        m_swatchEditor = new SwatchEditorPopup(this);
        connect(m_swatchEditor, &SwatchEditorPopup::swatchEditCommitted, this,
                &PalettePanelWidget::swatchEditCommitted);
    }
    return m_swatchEditor;
}

// Dialogs are parented to the enclosing picker when there is one, else to the panel. The cast is
// needed because a const method has to hand out a parent that can be modified.
QWidget* PalettePanelWidget::dialogParent() const {
    auto* self = const_cast<PalettePanelWidget*>(this);
    if (ColorPickerPopup* picker = PopupCloseHold::enclosingPicker(self))
        return picker;
    return self;
}

// Null when there is no project access or the id is unknown, so callers must check before use.
const ColorSwatch* PalettePanelWidget::findProjectSwatch(const QString& id) const {
    const ProjectPaletteAccess* access = projectPaletteAccess();
    return access ? findSwatch(id, access->projectPalette()) : nullptr;
}

// The pointer leads into store data. Callers copy what they need before emitting signals, because
// a receiver may change the palette.
const ColorSwatch* PalettePanelWidget::findPaletteSwatch(const QString& paletteId,
                                                         const QString& swatchId) const {
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    return palette ? findSwatch(swatchId, *palette) : nullptr;
}

GradientData PalettePanelWidget::currentPaint() const {
    GradientData paint = m_currentPaintProvider ? m_currentPaintProvider() : GradientData();
    // Selected paints are normalized too, so two equal paints compare equal however they were
    // first written.
    paint.normalize();
    return paint;
}

// ---- Palette combo and grids -------------------------------------------------------------

void PalettePanelWidget::rebuildPaletteCombo() {
    // clear() and the first addItem change the current index. Unblocked, each would run
    // paletteSelectionChanged and could make the wrong palette active in the middle of the
    // rebuild.
    const QSignalBlocker blocker(m_paletteCombo);
    const ColorPaletteStore& store = ColorPaletteStore::instance();
    const QString active = store.activePaletteId();
    m_paletteCombo->clear();
    for (const ColorPalette& palette : store.builtInPalettes())
        m_paletteCombo->addItem(QIcon(), palette.name, palette.id);
    // The separator appears only between two non-empty groups and takes up an index. With three
    // built-in palettes it sits at 3 and the first user palette at 4, so entries are found by id
    // and never by counting palettes.
    if (!store.builtInPalettes().isEmpty() && !store.userPalettes().isEmpty())
        m_paletteCombo->insertSeparator(m_paletteCombo->count());
    for (const ColorPalette& palette : store.userPalettes())
        m_paletteCombo->addItem(QIcon(), palette.name, palette.id);
    const int index = m_paletteCombo->findData(active);
    if (index >= 0)
        m_paletteCombo->setCurrentIndex(index);
}

// The index is ignored in favour of the id behind it. The store is told first, then the grid is
// filled from the combo's palette.
void PalettePanelWidget::paletteSelectionChanged(int) {
    const QString id = currentPaletteId();
    if (id.isEmpty())
        return;
    ColorPaletteStore::instance().setActivePaletteId(id);
    rebuildPaletteSwatches();
}

void PalettePanelWidget::storePalettesChanged() {
    rebuildPaletteCombo();
    rebuildProjectSwatches();
    rebuildPaletteSwatches();
    refreshEditButtons();
}

// Only linked swatches are shown, so a grid index is not an index into the project palette. With
// kinds linked, other, linked, the last swatch is 1 in the grid but 2 in the palette, which is why
// the handlers go by id. Without project access the grid is emptied.
void PalettePanelWidget::rebuildProjectSwatches() {
    QList<ColorSwatch> linked;
    if (const ProjectPaletteAccess* access = projectPaletteAccess())
        for (const ColorSwatch& swatch : access->projectPalette().swatches)
            if (swatch.kind == ColorSwatch::Linked)
                linked.append(swatch);
    rebuildGrid(true, linked);
}

void PalettePanelWidget::rebuildPaletteSwatches() {
    // The indicator marks a place among the old swatches, which means nothing once they are
    // replaced.
    hideDropIndicator();
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    // Records which palette the grid really shows. Clicks and rings use this id instead of the
    // combo's, so a grid index is always matched with the palette it came from.
    m_gridPaletteId = palette ? id : QString();
    if (!palette) {
        // An unknown palette leaves the grid empty and keeps the old size.
        m_paletteGrid->setSwatches({});
        return;
    }
    rebuildGrid(false, palette->swatches);
}

void PalettePanelWidget::rebuildGrid(bool project, const QList<ColorSwatch>& swatches) {
    SwatchGrid* grid = project ? m_projectGrid : m_paletteGrid;
    QScrollArea* area = project ? m_projectScrollArea : m_paletteScrollArea;
    // The size is worked out from the new list's length, because the grid still holds the old
    // swatches at this point.
    grid->setSwatchSize(
        SwatchGrid::swatchSizeForWidth(availableGridWidth(area, int(swatches.size()))));
    grid->setSwatches(swatches);
    refreshEditButtons();
}

int PalettePanelWidget::projectSwatchSize() const {
    return m_projectGrid->swatchSize();
}

int PalettePanelWidget::paletteSwatchSize() const {
    return m_paletteGrid->swatchSize();
}

// Gives the width to lay swatches out in, taking off the scroll bar only when the rows would
// overflow. If a row held 10 swatches, 21 of them would make (21 + 9) / 10 = 3 rows; at a size of
// 25 that is 75, more than a view 72 high, so the bar's width is subtracted. With 20 swatches, 2
// rows make 50 and the full width stays.
int PalettePanelWidget::availableGridWidth(const QScrollArea* scrollArea, int count) const {
    if (!scrollArea)
        return width();
    // Decided on the view's width without the bar, so the choice does not
    // flip as the bar comes and goes: the bar takes its room only when the
    // rows at that width overflow the view.
    const QWidget* view = scrollArea->viewport();
    const QScrollBar* bar = scrollArea->verticalScrollBar();
    const int barWidth = bar->isVisible() ? bar->width() : bar->sizeHint().width();
    // Adds a visible bar back, so both states start from the same width: a view of 238 beside a
    // bar of 12 counts as 250, just like a view of 250 with the bar hidden.
    int w = view->width() + (bar->isVisible() ? barWidth : 0);
    const int rows = (count + kColumns - 1) / kColumns;
    if (rows * SwatchGrid::swatchSizeForWidth(w) > view->height())
        w -= barWidth;
    // The lower limit keeps the swatch size usable while the panel is very narrow or not yet laid
    // out.
    return std::max(w, 112);
}

void PalettePanelWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayoutProjectSwatches();
    relayoutPaletteSwatches();
}

void PalettePanelWidget::relayoutProjectSwatches() {
    relayoutGrid(true);
}

void PalettePanelWidget::relayoutPaletteSwatches() {
    relayoutGrid(false);
}

// Changes only sizes and leaves the swatches alone, so it is cheap enough for every resize. An
// empty grid keeps its size until rebuildGrid fills it.
void PalettePanelWidget::relayoutGrid(bool project) {
    SwatchGrid* grid = project ? m_projectGrid : m_paletteGrid;
    QScrollArea* area = project ? m_projectScrollArea : m_paletteScrollArea;
    if (!grid || grid->count() == 0)
        return;
    grid->setSwatchSize(SwatchGrid::swatchSizeForWidth(availableGridWidth(area, grid->count())));
    // The area sizes the grid before a bar that appears narrows the view;
    // no horizontal bar shows the rest, so the grid follows the view.
    const int viewWidth = area->viewport()->width();
    if (grid->width() != viewWidth)
        grid->resize(viewWidth, grid->height());
}

// ---- Selection, pencils and rings --------------------------------------------------------

void PalettePanelWidget::selectProjectSwatch(const QString& id, const GradientData& paint) {
    m_selectedProjectSwatchId = id;
    m_selectedProjectPaint = paint;
    m_selectedProjectPaint.normalize();
    // Clearing the other grid's ids keeps the selection single. Its remembered paint stays behind
    // but has no effect, because an empty swatch id rules out both pencil and ring.
    m_selectedPaletteId.clear();
    m_selectedPaletteSwatchId.clear();
    refreshEditButtons();
}

void PalettePanelWidget::selectPaletteSwatch(const QString& paletteId, const QString& swatchId,
                                             const GradientData& paint) {
    m_selectedPaletteId = paletteId;
    m_selectedPaletteSwatchId = swatchId;
    m_selectedPalettePaint = paint;
    m_selectedPalettePaint.normalize();
    // The same rule from the other side: selecting here ends a selection in the project grid.
    m_selectedProjectSwatchId.clear();
    refreshEditButtons();
}

// A pencil is on only while its swatch is selected, no inline edit runs and the picker still shows
// that swatch's paint. Select a red swatch and its pencil lights; move the picker to blue and it
// goes out; return to the same red and it lights again, since the selection itself was kept.
void PalettePanelWidget::refreshEditButtons() {
    const GradientData current = currentPaint();
    const bool a = !m_inlineEditActive && !m_selectedProjectSwatchId.isEmpty() &&
                   current == m_selectedProjectPaint;
    const bool b = !m_inlineEditActive && !m_selectedPaletteSwatchId.isEmpty() &&
                   current == m_selectedPalettePaint;
    m_editLinkedButton->setEnabled(a);
    m_editLinkedButton->setIcon(a ? m_pencil : m_pencilOff);
    m_editSwatchButton->setEnabled(b);
    m_editSwatchButton->setIcon(b ? m_pencil : m_pencilOff);
    refreshSwatchRings();
}

void PalettePanelWidget::refreshSwatchRings() {
    // The selected swatch wears the ring while the picker shows its paint.
    const GradientData current = currentPaint();
    // Finds the swatch by id in what the grid shows now, because its index may have changed since
    // it was selected. No selection, or a swatch no longer in the grid, gives -1, which marks
    // nothing.
    const auto ringed = [](const SwatchGrid* grid, const QString& id) {
        if (id.isEmpty())
            return -1;
        const QList<ColorSwatch>& swatches = grid->swatches();
        for (qsizetype i = 0; i < swatches.size(); ++i)
            if (swatches[i].id == id)
                return int(i);
        return -1;
    };
    const bool projectShown = m_inlineEditActive || current == m_selectedProjectPaint;
    m_projectGrid->setMarkedIndex(projectShown ? ringed(m_projectGrid, m_selectedProjectSwatchId)
                                               : -1);
    // The grid must also show the palette the selection was made in. Switching palettes hides the
    // ring, and switching back can bring it back, as the ids are not cleared.
    const bool paletteShown = (m_inlineEditActive || current == m_selectedPalettePaint) &&
                              m_selectedPaletteId == m_gridPaletteId;
    m_paletteGrid->setMarkedIndex(paletteShown ? ringed(m_paletteGrid, m_selectedPaletteSwatchId)
                                               : -1);
}

// ---- Clicks ------------------------------------------------------------------------------

void PalettePanelWidget::projectSwatchClicked(int index) {
    if (index < 0 || index >= m_projectGrid->count())
        return;
    // A copy, not a reference: selecting and emitting can lead to a rebuild that replaces the
    // grid's list.
    const ColorSwatch swatch = m_projectGrid->swatches().at(index);
    selectProjectSwatch(swatch.id, swatch.paint);
    emit linkedSwatchApplyRequested(swatch.id, swatch.paint);
}

void PalettePanelWidget::swatchClicked(int index) {
    if (index < 0 || index >= m_paletteGrid->count())
        return;
    const QString paletteId = m_gridPaletteId;
    const QString swatchId = m_paletteGrid->swatches().at(index).id;
    // The grid supplies only the id, and the paint comes from the store. If the swatch has gone
    // from there, the click does nothing.
    const ColorSwatch* swatch = findPaletteSwatch(paletteId, swatchId);
    if (!swatch)
        return;
    const GradientData paint = swatch->paint;
    selectPaletteSwatch(paletteId, swatchId, paint);
    emit swatchApplyRequested(paint);
}

// Does what a click does and then asks for an inline edit. The paint is applied before the edit is
// requested, so the picker can already show the swatch when editing starts. Unlike
// projectSwatchClicked, the project branch reads the paint from the project palette and stops if
// the swatch is no longer there.
void PalettePanelWidget::activateSwatch(bool project, int index) {
    const SwatchGrid* grid = project ? m_projectGrid : m_paletteGrid;
    if (index < 0 || index >= grid->count())
        return;
    const QString swatchId = grid->swatches().at(index).id;
    if (swatchId.isEmpty())
        return;
    if (project) {
        const ColorSwatch* swatch = findProjectSwatch(swatchId);
        if (!swatch)
            return;
        const GradientData paint = swatch->paint;
        selectProjectSwatch(swatchId, paint);
        emit linkedSwatchApplyRequested(swatchId, paint);
        emit inlineSwatchEditRequested(kProjectId, swatchId);
        return;
    }
    // Copied because a receiver of the first signal may rebuild the grid and change the member
    // before the second signal is sent.
    const QString paletteId = m_gridPaletteId;
    const ColorSwatch* swatch = findPaletteSwatch(paletteId, swatchId);
    if (!swatch)
        return;
    const GradientData paint = swatch->paint;
    selectPaletteSwatch(paletteId, swatchId, paint);
    emit swatchApplyRequested(paint);
    emit inlineSwatchEditRequested(paletteId, swatchId);
}

bool PalettePanelWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_projectScrollArea->viewport() || watched == m_paletteScrollArea->viewport()) {
        // The event is only observed here and still passed on, so the viewport handles its resize
        // as usual.
        if (event->type() == QEvent::Resize)
            relayoutGrid(watched == m_projectScrollArea->viewport());
        return QWidget::eventFilter(watched, event);
    }
    // Only a drag event that paletteGridDragEvent reports as handled is kept from the grid;
    // everything else reaches it.
    if (watched == m_paletteGrid && paletteGridDragEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- Adding and committing ---------------------------------------------------------------

void PalettePanelWidget::addColorClicked() {
    // Without a provider currentPaint would return a default paint, and that must not be stored as
    // if the user had chosen it.
    if (!m_currentPaintProvider)
        return;
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(currentPaletteId());
    // Tests the limit before adding, so a full palette gives a message and stays unchanged. When
    // the palette is not found the test is skipped and the store decides.
    if (palette && palette->swatches.size() >= ColorPaletteStore::maxPaletteSwatches) {
        // The hold lasts until the end of this block, so it covers the whole time the modal box is
        // open.
        const PopupCloseHold hold(this);
        QMessageBox::warning(dialogParent(), tr("Add color"),
                             tr("This palette already holds %1 swatches, the most a palette "
                                "may hold.")
                                 .arg(ColorPaletteStore::maxPaletteSwatches));
        return;
    }
    ColorPaletteStore::instance().addSwatch(currentPaletteId(), currentPaint(), QString(),
                                            dialogParent());
}

void PalettePanelWidget::addLinkedColorClicked() {
    ProjectPaletteAccess* access = projectPaletteAccess();
    if (!m_currentPaintProvider || !access)
        return;
    const GradientData paint = currentPaint();
    // Taken before the project is touched and kept to the end of the method, so it spans adding
    // the swatch, applying it and updating the picker.
    const PopupCloseHold hold(this);
    const QString id = access->addProjectSwatch(paint, QString());
    ColorPickerPopup* picker = PopupCloseHold::enclosingPicker(this);
    // Needs the id returned by the line that adds the swatch, so the order is fixed. Outside a
    // picker the target passed is 0.
    access->applyProjectLinkedSwatch(id, picker ? picker->linkedColorTarget() : 0);
    if (picker)
        picker->setLinkedColorTarget(picker->linkedColorTarget());
}

// The common end of both ways to edit, the popup editor and applyInlineSwatchEdit. The palette id
// decides where the change goes: the project id leads to the project palette, and nothing is
// written when there is no access to it; other ids go to the store.
void PalettePanelWidget::swatchEditCommitted(const QString& paletteId, const QString& swatchId,
                                             const GradientData& paint, const QString& name) {
    const PopupCloseHold hold(this);
    if (paletteId == kProjectId) {
        if (ProjectPaletteAccess* access = projectPaletteAccess())
            access->updateProjectSwatch(swatchId, paint, name);
        return;
    }
    ColorPaletteStore::instance().updateSwatch(paletteId, swatchId, paint, name, dialogParent());
}

// Null means that the palette is not on show, even though it may exist in the store, so callers
// must check the result.
SwatchGrid* PalettePanelWidget::swatchGrid(const QString& paletteId) const {
    if (paletteId == kProjectId)
        return m_projectGrid;
    return paletteId == m_gridPaletteId ? m_paletteGrid : nullptr;
}
