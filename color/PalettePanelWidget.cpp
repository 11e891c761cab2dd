#include "color/PalettePanelWidget.h"

#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/PopupCloseHold.h"
#include "color/ProjectPaletteAccess.h"
#include "color/SwatchEditorPopup.h"
#include "color/SwatchIcon.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kColumns = 8;
constexpr int kGridHeight = 72;
const QString kProjectId = QStringLiteral("project");

void setupPaletteAddButton(QToolButton* button, const QString& icon, const QString& toolTip,
                           int s) {
    button->setObjectName(QStringLiteral("PaletteAddColorButton"));
    button->setText(QString());
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(s, s));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(s, s);
    button->setStyleSheet(
        QStringLiteral(
            "QToolButton#PaletteAddColorButton {  border: none;  border-radius: %1px;  "
            "min-width: %2px;  max-width: %2px;  min-height: %2px;  max-height: %2px;  "
            "padding: 0;  margin: 0;  background: transparent;}"
            "QToolButton#PaletteAddColorButton:hover {  background: #404040;  border: none;  "
            "border-radius: %1px;}"
            "QToolButton#PaletteAddColorButton:pressed {  background: #505050;  border: none;  "
            "border-radius: %1px;}"
            "QToolButton#PaletteAddColorButton:focus {  background: transparent;  border: none;  "
            "border-radius: %1px;}")
            .arg(s / 2)
            .arg(s));
}

void setupPaletteEditButton(QToolButton* button, const QString& toolTip, int s) {
    button->setText(QString());
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(s, s);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setProperty("NoPadding", true);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 0; margin: 0; border: none; background: transparent; }"
        "QToolButton:hover:enabled { background: #404040; border-radius: 4px; }"
        "QToolButton:pressed:enabled { background: #505050; border-radius: 4px; }"
        "QToolButton:disabled { background: transparent; }"));
}

// A swatch grid with its add and edit buttons stacked on its right.
QHBoxLayout* gridRow(QScrollArea* area, QToolButton* addButton, QToolButton* editButton) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(area, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(addButton, 0, Qt::AlignHCenter);
    buttons->addWidget(editButton, 0, Qt::AlignHCenter);
    row->addLayout(buttons);
    return row;
}

QScrollArea* makeGridArea(QWidget* parent, QWidget** container, QGridLayout** grid) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedHeight(kGridHeight);
    // The grids sit on the picker's own background. The swatch rules live
    // here once: a sheet per button costs a style of its own per swatch.
    area->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "QWidget#PaletteSwatchGrid { background: transparent; }"
        "QWidget#PaletteSwatchGrid QToolButton, QWidget#PaletteSwatchGrid QToolButton:hover,"
        " QWidget#PaletteSwatchGrid QToolButton:pressed"
        " { padding: 0; margin: 0; border: none; background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    *container = new QWidget;
    (*container)->setObjectName(QStringLiteral("PaletteSwatchGrid"));
    (*container)->setAutoFillBackground(false);
    *grid = new QGridLayout(*container);
    (*grid)->setContentsMargins(0, 0, 0, 0);
    (*grid)->setHorizontalSpacing(0);
    (*grid)->setVerticalSpacing(0);
    area->setWidget(*container);
    return area;
}

QString swatchToolTip(const ColorSwatch& swatch) {
    if (!swatch.name.isEmpty())
        return swatch.name;
    return swatch.paint.firstColor().name(QColor::HexArgb).toUpper();
}

} // namespace

PalettePanelWidget::PalettePanelWidget(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_projectScrollArea = makeGridArea(this, &m_projectContainer, &m_projectGrid);
    m_linkButton = new QToolButton(this);
    setupPaletteAddButton(m_linkButton, QStringLiteral(":/Resources/colorpicker_palette_link.svg"),
                          tr("Create linked color from current color"), 30);
    m_editLinkedButton = new QToolButton(this);
    setupPaletteEditButton(m_editLinkedButton, tr("Edit linked color"), 22);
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

    m_paletteScrollArea = makeGridArea(this, &m_paletteContainer, &m_paletteGrid);
    m_dropIndicator = new QWidget(m_paletteContainer);
    m_dropIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropIndicator->setStyleSheet(
        QStringLiteral("background: transparent;border: 2px solid #a86add;border-radius: 999px;"));
    m_dropIndicator->hide();
    m_addButton = new QToolButton(this);
    setupPaletteAddButton(m_addButton, QStringLiteral(":/Resources/colorpicker_palette_add.svg"),
                          tr("Add current color to palette"), 30);
    m_editSwatchButton = new QToolButton(this);
    setupPaletteEditButton(m_editSwatchButton, tr("Edit swatch color"), 22);
    layout->addLayout(gridRow(m_paletteScrollArea, m_addButton, m_editSwatchButton));
    m_editLinkedButton->setEnabled(false);
    m_editSwatchButton->setEnabled(false);
    m_projectScrollArea->viewport()->installEventFilter(this);
    m_paletteScrollArea->viewport()->installEventFilter(this);

    m_swatchEditor = new SwatchEditorPopup(this);
    ColorPaletteStore& store = ColorPaletteStore::instance();
    connect(m_paletteCombo, &QComboBox::currentIndexChanged, this,
            &PalettePanelWidget::paletteSelectionChanged);
    connect(m_paletteCombo, &QComboBox::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPaletteOptionsMenu(m_paletteCombo, pos); });
    connect(m_optionsButton, &QToolButton::clicked, this,
            &PalettePanelWidget::openPaletteOptionsMenu);
    connect(m_addButton, &QToolButton::clicked, this, &PalettePanelWidget::addColorClicked);
    connect(m_linkButton, &QToolButton::clicked, this, &PalettePanelWidget::addLinkedColorClicked);
    connect(&projectPaletteNotifier(), &ProjectPaletteNotifier::changed, this,
            &PalettePanelWidget::rebuildProjectSwatches);
    connect(&store, &ColorPaletteStore::palettesChanged, this,
            &PalettePanelWidget::storePalettesChanged);
    connect(&store, &ColorPaletteStore::activePaletteChanged, this, [this] {
        rebuildPaletteCombo();
        rebuildPaletteSwatches();
    });
    connect(m_swatchEditor, &SwatchEditorPopup::swatchEditCommitted, this,
            &PalettePanelWidget::swatchEditCommitted);
    connect(m_editLinkedButton, &QToolButton::clicked, this, [this] {
        if (!m_selectedProjectSwatchId.isEmpty())
            emit inlineSwatchEditRequested(kProjectId, m_selectedProjectSwatchId);
    });
    connect(m_editSwatchButton, &QToolButton::clicked, this, [this] {
        if (!m_selectedPaletteId.isEmpty() && !m_selectedPaletteSwatchId.isEmpty())
            emit inlineSwatchEditRequested(m_selectedPaletteId, m_selectedPaletteSwatchId);
    });
    connect(m_projectScrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &PalettePanelWidget::relayoutProjectSwatches);
    connect(m_paletteScrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &PalettePanelWidget::relayoutPaletteSwatches);
    rebuildPaletteCombo();
    rebuildProjectSwatches();
    rebuildPaletteSwatches();
    refreshEditButtons();
}

void PalettePanelWidget::setCurrentPaintProvider(PaintProvider provider) {
    m_currentPaintProvider = std::move(provider);
    refreshEditButtons();
}

void PalettePanelWidget::currentPaintChanged(const GradientData&) {
    refreshEditButtons();
}

void PalettePanelWidget::setInlineEditActive(bool active) {
    m_inlineEditActive = active;
    refreshEditButtons();
}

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
    const QString id = m_paletteCombo->currentData().toString();
    return id.isEmpty() ? active : id;
}

QWidget* PalettePanelWidget::dialogParent() const {
    auto* self = const_cast<PalettePanelWidget*>(this);
    if (ColorPickerPopup* picker = PopupCloseHold::enclosingPicker(self))
        return picker;
    return self;
}

const ColorSwatch* PalettePanelWidget::findProjectSwatch(const QString& id) const {
    const ProjectPaletteAccess* access = projectPaletteAccess();
    return access ? findSwatch(id, access->projectPalette()) : nullptr;
}

const ColorSwatch* PalettePanelWidget::findPaletteSwatch(const QString& paletteId,
                                                         const QString& swatchId) const {
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    return palette ? findSwatch(swatchId, *palette) : nullptr;
}

GradientData PalettePanelWidget::currentPaint() const {
    GradientData paint = m_currentPaintProvider ? m_currentPaintProvider() : GradientData();
    paint.normalize();
    return paint;
}

// ---- Palette combo and grids -------------------------------------------------------------

void PalettePanelWidget::rebuildPaletteCombo() {
    const QSignalBlocker blocker(m_paletteCombo);
    const ColorPaletteStore& store = ColorPaletteStore::instance();
    const QString active = store.activePaletteId();
    m_paletteCombo->clear();
    for (const ColorPalette& palette : store.builtInPalettes())
        m_paletteCombo->addItem(QIcon(), palette.name, palette.id);
    if (!store.builtInPalettes().isEmpty() && !store.userPalettes().isEmpty())
        m_paletteCombo->insertSeparator(m_paletteCombo->count());
    for (const ColorPalette& palette : store.userPalettes())
        m_paletteCombo->addItem(QIcon(), palette.name, palette.id);
    const int index = m_paletteCombo->findData(active);
    if (index >= 0)
        m_paletteCombo->setCurrentIndex(index);
}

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

void PalettePanelWidget::rebuildProjectSwatches() {
    QList<ColorSwatch> linked;
    if (const ProjectPaletteAccess* access = projectPaletteAccess())
        for (const ColorSwatch& swatch : access->projectPalette().swatches)
            if (swatch.kind == ColorSwatch::Linked)
                linked.append(swatch);
    rebuildGrid(true, linked, kProjectId);
}

void PalettePanelWidget::rebuildPaletteSwatches() {
    hideDropIndicator();
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    if (!palette) {
        // An unknown palette leaves the grid empty and keeps the old size.
        for (QToolButton* button : std::as_const(m_paletteButtons)) {
            m_paletteGrid->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        m_paletteButtons.clear();
        m_palettePaints.clear();
        return;
    }
    rebuildGrid(false, palette->swatches, id);
}

void PalettePanelWidget::rebuildGrid(bool project, const QList<ColorSwatch>& swatches,
                                     const QString& paletteId) {
    QList<QToolButton*>& buttons = project ? m_projectButtons : m_paletteButtons;
    QList<GradientData>& paints = project ? m_projectPaints : m_palettePaints;
    QGridLayout* grid = project ? m_projectGrid : m_paletteGrid;
    QScrollArea* area = project ? m_projectScrollArea : m_paletteScrollArea;
    QWidget* container = project ? m_projectContainer : m_paletteContainer;
    // The button may be the one whose click is being handled.
    for (QToolButton* button : std::as_const(buttons)) {
        grid->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons.clear();
    paints.clear();
    (project ? m_projectIcons : m_paletteIcons).clear();
    const int n = int(swatches.size());
    const int s = swatchSizeForWidth(availableGridWidth(area, n));
    (project ? m_projectSwatchSize : m_paletteSwatchSize) = s;
    const int m = sideMarginFor(area->viewport()->width(), s);
    grid->setContentsMargins(m, 0, m, 0);
    for (int i = 0; i < n; ++i) {
        const ColorSwatch& swatch = swatches[i];
        auto* button = new QToolButton(container);
        button->setAutoRaise(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(s, s);
        button->setIconSize(QSize(s, s));
        button->setToolTip(swatchToolTip(swatch));
        button->setAccessibleName(swatchToolTip(swatch));
        button->setProperty("swatchId", swatch.id);
        button->setProperty("swatchIndex", i);
        button->setProperty("NoPadding", true);
        if (project) {
            button->setProperty("projectLinked", true);
        } else {
            button->setProperty("paletteId", paletteId);
            button->setAcceptDrops(true);
        }
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        if (project)
            connect(
                button, &QToolButton::clicked, this,
                [this, id = swatch.id, paint = swatch.paint] { projectSwatchClicked(id, paint); });
        else
            connect(button, &QToolButton::clicked, this, &PalettePanelWidget::swatchClicked);
        connect(button, &QToolButton::customContextMenuRequested, this,
                [this, button](const QPoint& pos) { openSwatchMenu(button, pos); });
        button->installEventFilter(this);
        grid->addWidget(button, i / kColumns, i % kColumns);
        buttons.append(button);
        paints.append(swatch.paint);
    }
    // Eight columns of the swatch size, even while a row is not full.
    for (int c = 0; c < kColumns; ++c) {
        grid->setColumnStretch(c, 0);
        grid->setColumnMinimumWidth(c, s);
    }
    for (int r = 0; r < (n + kColumns - 1) / kColumns; ++r) {
        grid->setRowMinimumHeight(r, s);
        grid->setRowStretch(r, 0);
    }
    area->setFixedHeight(kGridHeight);
    container->adjustSize();
    if (!project)
        m_dropIndicator->raise();
    refreshEditButtons();
}

int PalettePanelWidget::swatchSizeForWidth(int width) {
    return width <= 0 ? 14 : std::clamp(width / kColumns, 14, 24);
}

int PalettePanelWidget::sideMarginFor(int viewportWidth, int swatchSize) {
    return std::max(0, (viewportWidth - kColumns * swatchSize) / 2);
}

int PalettePanelWidget::availableGridWidth(const QScrollArea* scrollArea, int count) const {
    if (!scrollArea)
        return width();
    int w = scrollArea->viewport()->width();
    const QScrollBar* bar = scrollArea->verticalScrollBar();
    if (bar->isVisible())
        return w;
    // Past three full rows the scroll bar is about to take its room.
    if (count > 3 * kColumns)
        w -= bar->sizeHint().width();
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

void PalettePanelWidget::relayoutGrid(bool project) {
    const QList<QToolButton*>& buttons = project ? m_projectButtons : m_paletteButtons;
    QScrollArea* area = project ? m_projectScrollArea : m_paletteScrollArea;
    if (buttons.isEmpty() || !area)
        return;
    const int n = int(buttons.size());
    const int s = swatchSizeForWidth(availableGridWidth(area, n));
    int& stored = project ? m_projectSwatchSize : m_paletteSwatchSize;
    if (s == stored)
        return;
    stored = s;
    QGridLayout* grid = project ? m_projectGrid : m_paletteGrid;
    // One repaint and one layout pass for the whole grid, not one per button.
    QWidget* container = project ? m_projectContainer : m_paletteContainer;
    container->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([container] { container->setUpdatesEnabled(true); });
    const int m = sideMarginFor(area->viewport()->width(), s);
    grid->setContentsMargins(m, 0, m, 0);
    for (QToolButton* button : buttons) {
        button->setFixedSize(s, s);
        button->setIconSize(QSize(s, s));
    }
    refreshSwatchIcons();
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnMinimumWidth(c, s);
    for (int r = 0; r < (n + kColumns - 1) / kColumns; ++r)
        grid->setRowMinimumHeight(r, s);
    area->setFixedHeight(kGridHeight);
}

// ---- Selection, pencils and rings --------------------------------------------------------

void PalettePanelWidget::selectProjectSwatch(const QString& id, const GradientData& paint) {
    m_selectedProjectSwatchId = id;
    m_selectedProjectPaint = paint;
    m_selectedProjectPaint.normalize();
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
    m_selectedProjectSwatchId.clear();
    refreshEditButtons();
}

void PalettePanelWidget::refreshEditButtons() {
    const GradientData current = currentPaint();
    const bool a = !m_inlineEditActive && !m_selectedProjectSwatchId.isEmpty() &&
                   current == m_selectedProjectPaint;
    const bool b = !m_inlineEditActive && !m_selectedPaletteSwatchId.isEmpty() &&
                   current == m_selectedPalettePaint;
    const QIcon pencil(QStringLiteral(":/Resources/colorpicker_palette_pencil.svg"));
    const QIcon pencilOff(QStringLiteral(":/Resources/colorpicker_palette_pencil_disabled.svg"));
    m_editLinkedButton->setEnabled(a);
    m_editLinkedButton->setIcon(a ? pencil : pencilOff);
    m_editLinkedButton->setIconSize(QSize(22, 22));
    m_editSwatchButton->setEnabled(b);
    m_editSwatchButton->setIcon(b ? pencil : pencilOff);
    m_editSwatchButton->setIconSize(QSize(22, 22));
    refreshSwatchIcons();
}

void PalettePanelWidget::refreshSwatchIcons() {
    const GradientData current = currentPaint();
    const bool projectShown = m_inlineEditActive || current == m_selectedProjectPaint;
    const bool paletteShown = m_inlineEditActive || current == m_selectedPalettePaint;
    for (qsizetype i = 0; i < m_projectButtons.size(); ++i) {
        QToolButton* button = m_projectButtons[i];
        const bool ring = !m_selectedProjectSwatchId.isEmpty() &&
                          button->property("swatchId").toString() == m_selectedProjectSwatchId &&
                          projectShown;
        button->setIcon(
            swatchIcon(m_projectIcons, i, m_projectPaints[i], m_projectSwatchSize, ring));
    }
    for (qsizetype i = 0; i < m_paletteButtons.size(); ++i) {
        QToolButton* button = m_paletteButtons[i];
        const bool ring = !m_selectedPaletteSwatchId.isEmpty() &&
                          button->property("paletteId").toString() == m_selectedPaletteId &&
                          button->property("swatchId").toString() == m_selectedPaletteSwatchId &&
                          paletteShown;
        button->setIcon(
            swatchIcon(m_paletteIcons, i, m_palettePaints[i], m_paletteSwatchSize, ring));
    }
}

QIcon PalettePanelWidget::swatchIcon(QHash<qint64, QIcon>& cache, qsizetype index,
                                     const GradientData& paint, int size, bool ring) {
    // Only the one selected swatch wears a ring; the others are kept per
    // size, so that following the picker's paint or a resize back to a size
    // already shown paints nothing again.
    if (ring)
        return makeSwatchButtonIcon(paint, size, true);
    const qint64 key = (qint64(index) << 8) | size;
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    return *cache.insert(key, makeSwatchButtonIcon(paint, size, false));
}

// ---- Clicks ------------------------------------------------------------------------------

void PalettePanelWidget::projectSwatchClicked(const QString& id, const GradientData& paint) {
    if (std::exchange(m_suppressNextClick, false))
        return;
    selectProjectSwatch(id, paint);
    emit linkedSwatchApplyRequested(id, paint);
}

void PalettePanelWidget::swatchClicked() {
    if (std::exchange(m_suppressNextClick, false))
        return;
    const QObject* button = sender();
    if (!button)
        return;
    const QString paletteId = button->property("paletteId").toString();
    const QString swatchId = button->property("swatchId").toString();
    const ColorSwatch* swatch = findPaletteSwatch(paletteId, swatchId);
    if (!swatch)
        return;
    const GradientData paint = swatch->paint;
    selectPaletteSwatch(paletteId, swatchId, paint);
    emit swatchApplyRequested(paint);
}

void PalettePanelWidget::activateSwatchButton(QToolButton* button) {
    const QString swatchId = button->property("swatchId").toString();
    if (swatchId.isEmpty())
        return;
    if (button->property("projectLinked").toBool()) {
        const ColorSwatch* swatch = findProjectSwatch(swatchId);
        if (!swatch)
            return;
        const GradientData paint = swatch->paint;
        selectProjectSwatch(swatchId, paint);
        emit linkedSwatchApplyRequested(swatchId, paint);
        emit inlineSwatchEditRequested(kProjectId, swatchId);
        return;
    }
    const QString paletteId = button->property("paletteId").toString();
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
        if (event->type() == QEvent::Resize)
            relayoutGrid(watched == m_projectScrollArea->viewport());
        return QWidget::eventFilter(watched, event);
    }
    auto* button = qobject_cast<QToolButton*>(watched);
    const bool project = button && m_projectButtons.contains(button);
    if (!button || (!project && !m_paletteButtons.contains(button)))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        m_suppressNextClick = true;
        activateSwatchButton(button);
        return true;
    }
    if (!project && paletteButtonEvent(button, event))
        return true;
    if (project && event->type() == QEvent::MouseButtonRelease)
        m_pressIndex = -1;
    return QWidget::eventFilter(watched, event);
}

// ---- Adding and committing ---------------------------------------------------------------

void PalettePanelWidget::addColorClicked() {
    if (!m_currentPaintProvider)
        return;
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(currentPaletteId());
    if (palette && palette->swatches.size() >= ColorPaletteStore::maxPaletteSwatches) {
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
    const PopupCloseHold hold(this);
    const QString id = access->addProjectSwatch(paint, QString());
    ColorPickerPopup* picker = PopupCloseHold::enclosingPicker(this);
    access->applyProjectLinkedSwatch(id, picker ? picker->linkedColorTarget() : 0);
    if (picker)
        picker->setLinkedColorTarget(picker->linkedColorTarget());
}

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

QList<QToolButton*> PalettePanelWidget::swatchButtons(const QString& paletteId) const {
    if (paletteId == kProjectId)
        return m_projectButtons;
    return paletteId == currentPaletteId() ? m_paletteButtons : QList<QToolButton*>();
}
