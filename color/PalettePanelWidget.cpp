#include "color/PalettePanelWidget.h"

#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"
#include "color/ProjectPaletteAccess.h"
#include "color/SwatchIcon.h"
#include "widgets/DeferredIcon.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int columns = 10;
const QString projectId = QStringLiteral("project");

ColorPickerPopup* enclosingPicker(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* picker = qobject_cast<ColorPickerPopup*>(w))
            return picker;
    return nullptr;
}

void clearGrid(QGridLayout* grid, int keep) {
    for (int i = grid->count() - 1; i >= keep; --i) {
        QLayoutItem* item = grid->takeAt(i);
        // The button may be the one whose click is being handled.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

PalettePanelWidget::PalettePanelWidget(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(tr("Project colors"), this));
    m_projectGrid = new QGridLayout;
    m_projectGrid->setSpacing(3);
    m_addLinked = new QToolButton(this);
    m_addLinked->setFixedSize(20, 20);
    m_addLinked->setIcon(deferredIcon(QStringLiteral(":/Resources/colorpicker_palette_add.svg")));
    m_addLinked->setToolTip(tr("Add the color as a linked project color"));
    m_addLinked->setAccessibleName(tr("Add linked color"));
    m_projectGrid->addWidget(m_addLinked, 0, 0);
    layout->addLayout(m_projectGrid);
    m_paletteChoice = new QComboBox(this);
    const ColorPaletteStore& store = ColorPaletteStore::instance();
    for (const QList<ColorPalette>* list : {&store.builtInPalettes(), &store.userPalettes()})
        for (const ColorPalette& palette : *list)
            m_paletteChoice->addItem(palette.name, palette.id);
    m_paletteChoice->setCurrentIndex(
        std::max(0, m_paletteChoice->findData(ColorPaletteStore::instance().activePaletteId())));
    layout->addWidget(m_paletteChoice);
    m_presetGrid = new QGridLayout;
    m_presetGrid->setSpacing(3);
    layout->addLayout(m_presetGrid);
    connect(m_addLinked, &QToolButton::clicked, this, &PalettePanelWidget::addLinkedColorClicked);
    connect(m_paletteChoice, &QComboBox::currentIndexChanged, this, [this] {
        ColorPaletteStore::instance().setActivePaletteId(m_paletteChoice->currentData().toString());
        refresh();
    });
    connect(&projectPaletteNotifier(), &ProjectPaletteNotifier::changed, this,
            &PalettePanelWidget::refresh);
    refresh();
}

void PalettePanelWidget::setPaintProvider(PaintProvider provider) {
    m_paintProvider = std::move(provider);
    refresh();
}

void PalettePanelWidget::refresh() {
    clearGrid(m_projectGrid, 1);
    clearGrid(m_presetGrid, 0);
    if (ProjectPaletteAccess* access = projectPaletteAccess())
        fillGrid(m_projectGrid, access->projectPalette(), 1);
    m_addLinked->setEnabled(projectPaletteAccess() != nullptr);
    if (const ColorPalette* palette =
            ColorPaletteStore::instance().findPalette(m_paletteChoice->currentData().toString()))
        fillGrid(m_presetGrid, *palette, 0);
}

void PalettePanelWidget::fillGrid(QGridLayout* grid, const ColorPalette& palette, int firstCell) {
    const GradientData current = m_paintProvider ? m_paintProvider() : GradientData();
    const QString paletteId = palette.id;
    int cell = firstCell;
    for (const ColorSwatch& swatch : palette.swatches) {
        auto* button = new QToolButton(this);
        button->setFixedSize(20, 20);
        button->setIconSize(QSize(18, 18));
        button->setIcon(
            makeSwatchIcon(QSize(18, 18), swatch.paint, swatch.kind == ColorSwatch::Linked));
        button->setToolTip(swatch.name);
        button->setAccessibleName(swatch.name);
        button->setProperty("swatchId", swatch.id);
        button->setCheckable(true);
        // The swatch of the paint shown, or the one being edited, is marked.
        button->setChecked(paletteId == m_editPaletteId ? swatch.id == m_editSwatchId
                                                        : swatch.paint == current);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QToolButton::clicked, this,
                [this, paletteId, swatch] { swatchClicked(paletteId, swatch); });
        connect(button, &QToolButton::customContextMenuRequested, this,
                [this, button, paletteId, id = swatch.id](const QPoint& at) {
                    openSwatchMenu(paletteId, id, button->mapToGlobal(at));
                });
        grid->addWidget(button, cell / columns, cell % columns);
        ++cell;
    }
}

void PalettePanelWidget::swatchClicked(const QString& paletteId, const ColorSwatch& swatch) {
    if (paletteId == projectId)
        emit linkedSwatchApplyRequested(swatch.id, swatch.paint);
    else
        emit swatchApplyRequested(swatch.paint);
}

QList<QToolButton*> PalettePanelWidget::swatchButtons(const QString& paletteId) const {
    QGridLayout* grid = paletteId == projectId ? m_projectGrid : m_presetGrid;
    if (paletteId != projectId && paletteId != m_paletteChoice->currentData().toString())
        return {};
    QList<QToolButton*> buttons;
    for (int i = paletteId == projectId ? 1 : 0; i < grid->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(grid->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

void PalettePanelWidget::openSwatchMenu(const QString& paletteId, const QString& swatchId,
                                        const QPoint& global) {
    QMenu menu(this);
    QAction* edit = menu.addAction(tr("Edit Color"));
    QAction* remove = paletteId == projectId ? menu.addAction(tr("Remove Color")) : nullptr;
    // The menu takes the focus; the picker stays open for its choice.
    ColorPickerPopup* picker = enclosingPicker(this);
    if (picker)
        picker->beginCloseHold();
    QAction* chosen = menu.exec(global);
    if (picker)
        picker->endCloseHold();
    if (chosen == edit)
        emit inlineSwatchEditRequested(paletteId, swatchId);
    else if (chosen && chosen == remove && projectPaletteAccess())
        projectPaletteAccess()->removeProjectSwatch(swatchId);
}

void PalettePanelWidget::setInlineEditing(bool editing, const QString& paletteId,
                                          const QString& swatchId) {
    m_editPaletteId = editing ? paletteId : QString();
    m_editSwatchId = editing ? swatchId : QString();
    refresh();
}

void PalettePanelWidget::commitInlineEdit(const QString& paletteId, const QString& swatchId,
                                          const GradientData& paint, const QString& name) {
    if (paletteId == projectId && projectPaletteAccess())
        projectPaletteAccess()->updateProjectSwatch(swatchId, paint, name);
    emit swatchEditCommitted(paletteId, swatchId, paint, name);
    refresh();
}

void PalettePanelWidget::addLinkedColorClicked() {
    ProjectPaletteAccess* access = projectPaletteAccess();
    if (!access)
        return;
    ColorPickerPopup* picker = enclosingPicker(this);
    const GradientData paint = m_paintProvider ? m_paintProvider() : GradientData();
    const QString id = access->addProjectSwatch(paint, QString());
    access->applyProjectLinkedSwatch(id, picker ? picker->linkedColorTarget() : 0);
    if (picker)
        picker->setLinkedColorTarget(picker->linkedColorTarget());
}
