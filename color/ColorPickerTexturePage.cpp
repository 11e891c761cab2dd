// The picker's texture page: a fill texture laid over the paint, chosen from
// a categorised grid, adjusted, kept as presets, and the user's own tiles and
// preset packs brought in and out.
#include "color/ColorPickerPopup.h"

#include "assets/BrushAssetSources.h"
#include "assets/BrushCategoryIds.h"
#include "assets/FillTextureLibrary.h"
#include "assets/FillTexturePacks.h"
#include "assets/UserStoreMessages.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushPanelDialogs.h"
#include "brushes/BrushTexturePixmaps.h"
#include "color/FillTextureGridCellWidget.h"
#include "color/PopupCloseHold.h"
#include "color/StrokeBrushPanelWidget.h"
#include "widgets/DeferredIcon.h"
#include "widgets/SliderEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// A preset change that could not be written still holds for this session;
// the user is told it will not outlast it.
void saveFillPresets(FillTextureLibrary& library, BrushPanelDialogs& dialogs, QWidget* parent,
                     const QString& title) {
    // A successful write returns before the hold is taken, so the common path shows nothing and
    // leaves the picker's hold count alone.
    if (library.saveFillTextureLibrary())
        return;
    // The hold lasts until this function returns, which keeps the picker from closing under the
    // warning. Callers such as saveFillTexturePreset already hold one of their own; holds are
    // counted, so nesting them is fine.
    const PopupCloseHold hold(parent);
    dialogs.warning(parent, title, unsavedFillPresetsMessage());
}

// Describes one slider. The field is a pointer to member, so a single loop can build, load and
// connect all the sliders without a switch over the settings. The label is stored untranslated and
// goes through tr() when the row is built.
struct TextureRow {
    const char* label;
    double FillTextureSettings::*field;
    bool integer;
    double min;
    double max;
    double standard;
    double step;
};

// The index is a contract: textureSlider() hands rows out by it, and rows 4 to 7 are the ones
// hidden while there is no texture. Reordering or resizing the table means changing those places,
// the two member arrays and the loops up to 8 as well.
const TextureRow textureRows[8] = {
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Scale"), &FillTextureSettings::scale, true, 16, 4096,
     128, 1},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "X Scale"), &FillTextureSettings::scaleX, false, 0.25, 4,
     1, 0.01},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Y Scale"), &FillTextureSettings::scaleY, false, 0.25, 4,
     1, 0.01},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Rotation"), &FillTextureSettings::rotation, true, 0,
     360, 0, 1},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Brightness"), &FillTextureSettings::brightness, false,
     0, 2, 1, 0.01},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Contrast"), &FillTextureSettings::contrast, false, 0, 2,
     1, 0.01},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Saturation"), &FillTextureSettings::saturation, false,
     0, 2, 1, 0.01},
    {QT_TRANSLATE_NOOP("ColorPickerPopup", "Strength"), &FillTextureSettings::strength, false, 0, 1,
     1, 0.01},
};

constexpr int cellSide = 68;
constexpr int iconSide = 60;
// These keys are compared with the ids from textureCategoryIds(), and the built-in one equals the
// initial value of m_textureCategory, so the spellings must stay in step.
const QString favoritesKey = QStringLiteral("favorites");
const QString builtinKey = QStringLiteral("builtin");
const QString customKey = QStringLiteral("custom");

// The grid's picture for "no texture": a checkerboard crossed out.
QPixmap noTextureIcon() {
    // One repeat of the pattern: two darker 6-pixel squares on the diagonal of a 12-pixel tile,
    // which join into an unbroken checkerboard when the pixmap is used as a brush.
    QPixmap checker(12, 12);
    checker.fill(QColor(245, 245, 245));
    {
        // The inner scope ends this painter before the pixmap is turned into a brush; a pixmap
        // should not be read while a painter is still active on it.
        QPainter painter(&checker);
        painter.fillRect(0, 0, 6, 6, QColor(220, 220, 220));
        painter.fillRect(6, 6, 6, 6, QColor(220, 220, 220));
    }
    QPixmap icon(iconSide, iconSide);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.fillRect(icon.rect(), QBrush(checker));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(120, 120, 120), 2));
    const int w = icon.width();
    const int h = icon.height();
    // With a 60-pixel icon the strokes run from (6, 6) to (54, 54) and from (54, 6) to (6, 54),
    // which leaves an even margin at the corners.
    painter.drawLine(6, 6, w - 6, h - 6);
    painter.drawLine(w - 6, 6, 6, h - 6);
    return icon;
}

// A 16-pixel icon whose disabled look is the picture at 35 % opacity.
QIcon pageButtonIcon(const QString& file) {
    // The file name is captured by copy because callers pass a temporary string, which would be
    // gone if the picture is made later.
    return deferredIcon([file] {
        const QPixmap normal = QIcon(file).pixmap(16, 16);
        QPixmap faded(normal.size());
        // A new pixmap has undefined contents, so it must be cleared before the translucent
        // picture is drawn over it.
        faded.fill(Qt::transparent);
        {
            QPainter painter(&faded);
            painter.setOpacity(0.35);
            painter.drawPixmap(0, 0, normal);
        }
        QIcon icon;
        icon.addPixmap(normal, QIcon::Normal);
        // Giving the disabled state its own pixmap stops Qt from deriving a greyed one from the
        // normal picture.
        icon.addPixmap(faded, QIcon::Disabled);
        return icon;
    });
}

// The texture ids a category shows, in order.
QList<int> categoryTextures(const QString& key) {
    if (key == builtinKey)
        return builtinFillTextureIds();
    if (key == customKey) {
        // The live store is read when there is one, so a tile just imported or deleted shows up in
        // the next rebuild. Entries whose index is not a user tile index are left out.
        if (const UserTileTextureStore* store = brushAssetSources().userTileTextures) {
            QList<int> ids;
            for (const UserTileTexture& texture : store->textures)
                if (isUserTileTexture(texture.brushIndex))
                    ids.append(texture.brushIndex);
            return ids;
        }
        return userTileTextureIds();
    }
    // What remains must be the id of a bundled category; an unknown key gives an empty list and so
    // an empty grid. The favourites key is not expected here, since rebuildTextureGrid fills that
    // grid from the presets.
    if (!isBundledCategoryId(key))
        return {};
    // Both names are trimmed before they are compared, so stray spaces around a category name in a
    // pack do not lose its textures.
    const QString pack = bundledCategoryName(key).trimmed();
    QList<int> ids;
    for (const int id : packFillTextureIds())
        if (packFillTextureCategory(id).trimmed() == pack)
            ids.append(id);
    return ids;
}

void setAllChecked(QButtonGroup* group, const std::function<bool(QAbstractButton*)>& checked) {
    // An exclusive group would keep its one checked button.
    const bool exclusive = group && group->exclusive();
    // Lifting exclusivity also allows the outcome where no button is checked, for instance when
    // the selected texture is not in the category shown. A null group is accepted and does
    // nothing, because selections are synced before any grid exists.
    if (group)
        group->setExclusive(false);
    if (group)
        for (QAbstractButton* button : group->buttons())
            button->setChecked(checked(button));
    if (group)
        group->setExclusive(exclusive);
}

} // namespace

// ---- Building ------------------------------------------------------------------------------

QWidget* ColorPickerPopup::buildTexturePage() {
    // The member is set before anything else because the settings block, the button bar and the
    // category group built below all take it as their parent.
    m_texturePage = new QWidget(m_rightColumn);
    auto* page = new QVBoxLayout(m_texturePage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(8);

    auto* upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(6);
    upper->setAlignment(Qt::AlignTop);
    auto* categories = new QWidget(m_texturePage);
    categories->setFixedWidth(64);
    m_categoryColumn = new QVBoxLayout(categories);
    m_categoryColumn->setContentsMargins(0, 0, 0, 0);
    m_categoryColumn->setSpacing(4);
    upper->addWidget(categories);
    auto* area = new QScrollArea(m_texturePage);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumHeight(170);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_gridContent = new QWidget(area);
    m_grid = new QGridLayout(m_gridContent);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(6);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(m_gridContent);
    upper->addWidget(area, 1, Qt::AlignTop);
    page->addLayout(upper, 1);
    page->addWidget(buildTextureSettings());
    page->addWidget(buildTextureButtons());
    // This needs m_categoryColumn, so it comes after the upper row is made. The grid stays empty
    // here and is filled by rebuildTextureGrid once the page is really on screen.
    rebuildCategoryButtons();
    return m_texturePage;
}

// Builds the sliders from textureRows in a grid of nine rows: four sliders, the tint box, then the
// other four. Values are loaded later by showTextureSliders, and syncTextureAdjustments decides
// which rows are seen.
QWidget* ColorPickerPopup::buildTextureSettings() {
    m_textureSettings = new QWidget(m_texturePage);
    auto* grid = new QGridLayout(m_textureSettings);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 8; ++i) {
        const TextureRow& row = textureRows[i];
        // Row 4 of the grid is kept free for the tint box: sliders 0 to 3 sit in rows 0 to 3, and
        // sliders 4 to 7 move down to rows 5 to 8.
        const int gridRow = i < 4 ? i : i + 1;
        m_textureLabels[i] = new QLabel(tr(row.label), m_textureSettings);
        auto* slider = new SliderEdit(m_textureSettings);
        m_textureSliders[i] = slider;
        if (row.integer) {
            slider->useIntegerInput();
        } else {
            slider->useDecimalInput();
            slider->setDecimals(2);
        }
        slider->setRange(row.min, row.max);
        slider->setStep(row.step);
        slider->setDefaultValue(row.standard);
        // Range and value are set before the signal is connected below, so building the slider
        // cannot reach textureSettingChanged and alter the paint.
        slider->setValue(row.standard);
        slider->setTotalWidth(132);
        grid->addWidget(m_textureLabels[i], gridRow, 0);
        grid->addWidget(slider, gridRow, 1, 1, 2);
        // The member pointer is copied out so that the lambda carries its own value and keeps no
        // reference to the loop's row.
        const auto field = row.field;
        connect(slider, &SliderEdit::valueChanged, this,
                [this, field](double value, bool dragging) {
                    textureSettingChanged(field, value, dragging);
                });
        // The colour adjustments start hidden, as does the tint box, matching a paint without
        // texture; syncTextureAdjustments reveals them.
        if (i >= 4) {
            m_textureLabels[i]->hide();
            slider->hide();
        }
    }
    m_tint = new QCheckBox(tr("Tint with fill color"), m_textureSettings);
    m_tint->hide();
    grid->addWidget(m_tint, 4, 0, 1, 3);
    connect(m_tint, &QCheckBox::toggled, this, &ColorPickerPopup::textureTintWithFillColorChanged);
    return m_textureSettings;
}

QWidget* ColorPickerPopup::buildTextureButtons() {
    // The texts are only marked for translation in the table and translated as each button is
    // made. The slot is a member function pointer, so one connect call in the loop serves the
    // whole bar.
    struct Button {
        const char* name;
        const char* tip;
        const char* icon;
        void (ColorPickerPopup::*slot)();
    };
    const Button buttons[4] = {
        {QT_TR_NOOP("Save preset"),
         QT_TR_NOOP("Save the current fill texture settings as a named preset"),
         ":/Resources/brush_save.svg", &ColorPickerPopup::saveFillTexturePreset},
        {QT_TR_NOOP("Texture"), QT_TR_NOOP("Import a custom image texture"),
         ":/Resources/brush_stamp.svg", &ColorPickerPopup::importCustomTexture},
        {QT_TR_NOOP("Import"), QT_TR_NOOP("Import a fill texture library pack"),
         ":/Resources/brush_import.svg", &ColorPickerPopup::importFillTextureLibrary},
        {QT_TR_NOOP("Export"), QT_TR_NOOP("Export the current fill texture library"),
         ":/Resources/brush_export.svg", &ColorPickerPopup::exportFillTextureLibrary},
    };
    auto* bar = new QWidget(m_texturePage);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const Button& spec : buttons) {
        auto* button = new QToolButton(bar);
        button->setAutoRaise(true);
        button->setIcon(pageButtonIcon(QString::fromLatin1(spec.icon)));
        button->setIconSize(QSize(16, 16));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(28, 28);
        button->setToolTip(tr(spec.tip));
        // The buttons show only an icon, so the short name is given to screen readers here while
        // the longer text becomes the tooltip.
        button->setAccessibleName(tr(spec.name));
        row->addWidget(button);
        connect(button, &QToolButton::clicked, this, spec.slot);
    }
    row->addStretch(1);
    return bar;
}

// May be called as often as needed: the page is made once and later calls return early. build()
// has to run first because the page is put into the right column, which must exist by then.
void ColorPickerPopup::ensureTexturePage() {
    build();
    if (m_texturePage)
        return;
    // The cast relies on the right column having a box layout. Index 0 puts the page at the top,
    // and the stretch of 1 gives it the spare height.
    static_cast<QBoxLayout*>(m_rightColumn->layout())->insertWidget(0, buildTexturePage(), 1);
    m_texturePage->hide();
    // The paint may have been loaded before the page existed, when both of these calls return
    // without doing anything. Running them now brings the new sliders from their standard values
    // to the paint's own.
    showTextureSliders();
    syncTextureAdjustments();
    m_textureGridStale = true;
}

// The getter creates the page on first use, hence the const_cast: asking for a slider can build
// widgets. A row outside 0 to 7 gives null.
SliderEdit* ColorPickerPopup::textureSlider(int row) const {
    const_cast<ColorPickerPopup*>(this)->ensureTexturePage();
    return row >= 0 && row < 8 ? m_textureSliders[row] : nullptr;
}

// The pointer is kept, not copied, so the object must live for as long as the picker may open a
// dialog through it. A brush panel that already exists is switched over at the same time.
void ColorPickerPopup::setDialogs(BrushPanelDialogs* dialogs) {
    m_dialogs = dialogs;
    if (m_brushPanel)
        m_brushPanel->setDialogs(dialogs);
}

// The choice is made on every call, so a change through setDialogs applies from the next dialog
// on.
BrushPanelDialogs& ColorPickerPopup::dialogs() const {
    return m_dialogs ? *m_dialogs : BrushPanelDialogs::standard();
}

// Tells whether the opener's options offer the page, not whether it can be seen: a hidden picker
// can return true. That is why rebuildTextureGrid also tests isVisible().
bool ColorPickerPopup::texturePageShown() const {
    return !m_construction.swatchEditor && m_modeOptions.allowTexture &&
           m_modeOptions.extraPage == 1;
}

// ---- Categories and grid -------------------------------------------------------------------

void ColorPickerPopup::rebuildCategoryButtons() {
    // Deleting a layout item does not delete its widget, so buttons are disposed of separately.
    // They are hidden at once because deleteLater leaves them alive until the event loop runs. The
    // trailing stretch comes out here too and has no widget.
    while (QLayoutItem* item = m_categoryColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_categoryButtons.clear();
    // The group does not own its buttons. Deleting it drops the outgoing ones from it, so
    // syncCategoryButtons only meets the new buttons.
    delete m_categoryGroup;
    m_categoryGroup = new QButtonGroup(m_texturePage);
    m_categoryGroup->setExclusive(true);
    QWidget* column = m_categoryColumn->parentWidget();
    for (const QString& key : textureCategoryIds()) {
        auto* button = new QToolButton(column);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setText(textureCategoryDisplayName(key));
        button->setToolTip(button->text());
        // The key travels with the button as a property; syncCategoryButtons and
        // refreshCategoryButtonsIfChanged read it back instead of relying on the translated text.
        button->setProperty("fillTextureTabKey", key);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(32);
        m_categoryColumn->addWidget(button);
        m_categoryButtons.append(button);
        m_categoryGroup->addButton(button);
        // clicked is sent for user presses and not for setChecked(), so checking a button from
        // syncCategoryButtons does not come back here and rebuild the grid.
        connect(button, &QToolButton::clicked, this, [this, key] { showTextureCategory(key); });
    }
    m_categoryColumn->addStretch(1);
    syncCategoryButtons();
}

void ColorPickerPopup::syncCategoryButtons() {
    if (!m_categoryGroup)
        return;
    setAllChecked(m_categoryGroup, [this](QAbstractButton* button) {
        return button->property("fillTextureTabKey").toString() == m_textureCategory;
    });
}

void ColorPickerPopup::refreshCategoryButtonsIfChanged() {
    if (!m_categoryColumn)
        return;
    QStringList shown;
    for (const QToolButton* button : std::as_const(m_categoryButtons))
        shown.append(button->property("fillTextureTabKey").toString());
    // Both lists are compared in order, so moved categories trigger a rebuild as well as added or
    // removed ones. An unchanged list keeps its buttons.
    if (shown != textureCategoryIds())
        rebuildCategoryButtons();
}

// Changes only what the grid displays; the paint and the selected texture stay as they are. The
// key is stored first because both calls below read it.
void ColorPickerPopup::showTextureCategory(const QString& key) {
    m_textureCategory = key;
    syncCategoryButtons();
    rebuildTextureGrid();
}

// Replaces all cells with those of the current category. Row and column are a running position
// that addTextureCell advances, so cells appear in the order they are added.
void ColorPickerPopup::rebuildTextureGrid() {
    if (!m_grid)
        return;
    // A picker that does not show the page builds its grid when it does:
    // openers load paints into hidden pickers often.
    if (!texturePageShown() || !isVisible()) {
        m_textureGridStale = true;
        return;
    }
    m_textureGridStale = false;
    for (FillTextureGridCellWidget* cell : std::as_const(m_cells)) {
        m_grid->removeWidget(cell);
        cell->hide();
        // The rebuild may run inside one of the cell's own handlers.
        cell->deleteLater();
    }
    m_cells.clear();
    // The old tiles live on until the event loop deletes them; dropping their group keeps them out
    // of the selection pass at the end.
    delete m_cellGroup;
    m_cellGroup = new QButtonGroup(m_gridContent);
    m_cellGroup->setExclusive(true);
    int row = 0;
    int column = 0;
    if (m_textureCategory == favoritesKey) {
        if (FillTextureLibrary* library = brushAssetSources().fillTextures) {
            for (const FillTexturePreset& preset : std::as_const(library->presets)) {
                // An empty id has to be skipped because syncGridSelection, syncFavoriteStars and
                // toggleFavorite take an empty entry id to mean a plain texture cell.
                if (preset.id.isEmpty() || preset.settings.textureId < 0)
                    continue;
                FillTextureGridCellWidget* cell =
                    addTextureCell(preset.settings.textureId, row, column);
                // The handler captures the id and looks the preset up when pressed, so it applies
                // the library's present settings and does nothing if the preset is gone by then.
                const QString id = preset.id;
                cell->setProperty("libraryEntryId", id);
                cell->tile()->setToolTip(preset.name);
                cell->setFavorite(true);
                cell->onPressed = [this, id](FillTextureGridCellWidget*) {
                    const FillTextureLibrary* current = brushAssetSources().fillTextures;
                    if (const std::optional<FillTexturePreset> found =
                            current ? current->findPreset(id) : std::nullopt)
                        applyLibraryEntry(*found, true);
                };
                // addTextureCell gives user tiles a menu for deleting the texture. Restoring the
                // default policy turns that off here, where a cell stands for a preset and not for
                // the tile itself.
                cell->tile()->setContextMenuPolicy(Qt::DefaultContextMenu);
            }
        }
    } else {
        // Only the built-in category begins with the cell for no texture, id 0. Its star is hidden
        // because toggleFavorite ignores that id.
        if (m_textureCategory == builtinKey) {
            FillTextureGridCellWidget* none = addTextureCell(0, row, column);
            none->tile()->setToolTip(tr("No Texture"));
            none->tile()->setIcon(QIcon(noTextureIcon()));
            none->star()->hide();
        }
        for (const int id : categoryTextures(m_textureCategory))
            addTextureCell(id, row, column);
    }
    syncGridSelection();
}

// Adds one cell at the given position and moves the position on. The cell starts as a plain
// texture; the favourites branch afterwards sets an entry id and replaces the press handler.
FillTextureGridCellWidget* ColorPickerPopup::addTextureCell(int textureId, int& row, int& column) {
    auto* cell = new FillTextureGridCellWidget(cellSide, m_gridContent);
    cell->setProperty("textureIndex", textureId);
    cell->setProperty("libraryEntryId", QString());
    QToolButton* tile = cell->tile();
    tile->setToolTip(brushTextureName(textureId));
    // Id 0 has no preview of its own; rebuildTextureGrid gives that cell the crossed-out
    // checkerboard.
    if (textureId > 0)
        tile->setIcon(QIcon(fillTexturePreviewPixmap(textureId, iconSide)));
    tile->setIconSize(QSize(iconSide, iconSide));
    m_cellGroup->addButton(tile);
    cell->onPressed = [this, textureId](FillTextureGridCellWidget*) {
        selectTexture(textureId, true);
    };
    cell->onFavoriteClicked = [this](FillTextureGridCellWidget* pressed) {
        toggleFavorite(pressed);
    };
    if (isUserTileTexture(textureId)) {
        tile->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tile, &QToolButton::customContextMenuRequested, this,
                [this, tile, textureId](const QPoint& at) {
                    // The request arrives in the tile's own coordinates, while the menu opens at a
                    // screen position.
                    showCustomTextureMenu(textureId, tile->mapToGlobal(at));
                });
    }
    m_grid->addWidget(cell, row, column, Qt::AlignLeft | Qt::AlignTop);
    m_cells.append(cell);
    // Three cells fill a row: after the third, column reaches 3, goes back to 0 and the row
    // advances, so the fourth cell lands in row 1, column 0.
    if (++column > 2) {
        column = 0;
        ++row;
    }
    return cell;
}

void ColorPickerPopup::syncGridSelection() {
    const FillTextureLibrary* library = brushAssetSources().fillTextures;
    // The states are worked out per cell first, because setAllChecked walks the buttons of the
    // group, which do not know their cells.
    std::map<const QAbstractButton*, bool> checked;
    for (const FillTextureGridCellWidget* cell : std::as_const(m_cells)) {
        const QString entry = cell->property("libraryEntryId").toString();
        const int texture = cell->property("textureIndex").toInt();
        bool on = false;
        if (!entry.isEmpty()) {
            const std::optional<FillTexturePreset> preset =
                library ? library->findPreset(entry) : std::nullopt;
            // A preset cell needs the selected entry id and, while the library still has the
            // preset, the same texture as the selection. If the preset cannot be found, the id
            // alone decides.
            on = entry == m_selectedLibraryEntry &&
                 (!preset || preset->settings.textureId == m_selectedTexture);
        } else {
            // Plain cells stay unchecked while a preset is selected, even the one with the same
            // texture, so a preset and its bare texture are not confused.
            on = texture == m_selectedTexture && m_selectedLibraryEntry.isEmpty();
        }
        checked[cell->tile()] = on;
    }
    setAllChecked(m_cellGroup, [&checked](QAbstractButton* button) { return checked[button]; });
    syncFavoriteStars();
}

void ColorPickerPopup::syncFavoriteStars() {
    const FillTextureLibrary* library = brushAssetSources().fillTextures;
    for (FillTextureGridCellWidget* cell : std::as_const(m_cells)) {
        const QString entry = cell->property("libraryEntryId").toString();
        const int texture = cell->property("textureIndex").toInt();
        // A preset cell is starred while its preset exists. A plain cell is starred when some
        // preset equals the settings it stands for; for the selected texture those are the current
        // slider values, so moving a slider can switch its star on or off.
        if (!entry.isEmpty())
            cell->setFavorite(library && library->containsPreset(entry));
        else if (texture > 0)
            cell->setFavorite(
                library && !library->findPresetBySettings(textureSettingsFor(texture)).isEmpty());
        else
            cell->setFavorite(false);
    }
}

// ---- Texture and settings ------------------------------------------------------------------

FillTextureSettings ColorPickerPopup::textureSettingsFor(int textureId) const {
    // Only the texture being edited without a preset answers with the paint's own settings. Any
    // other id answers with defaults at its tile size, and id 0 with a scale of 128. With a preset
    // selected, even the same texture answers with defaults, so its plain star does not follow the
    // preset.
    if (textureId == m_paint.texture.textureId && m_selectedLibraryEntry.isEmpty())
        return m_paint.texture;
    FillTextureSettings defaults;
    defaults.textureId = textureId;
    defaults.scale = textureId > 0 ? brushTextureTileSize(textureId) : 128.0;
    return defaults;
}

void ColorPickerPopup::showTextureSliders() {
    // The sliders are made together, so the first one stands for all; before the page exists there
    // is nothing to load.
    if (!m_textureSliders[0])
        return;
    // While the flag is set, textureSettingChanged ignores the values written here. The earlier
    // value is put back instead of false because applyLibraryEntry calls this with the flag
    // already set and still needs it afterwards.
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    for (int i = 0; i < 8; ++i)
        m_textureSliders[i]->setValue(m_paint.texture.*textureRows[i].field);
    m_updatingUi = wasUpdating;
}

void ColorPickerPopup::syncTextureAdjustments() {
    if (!m_textureSettings)
        return;
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    const int id = m_paint.texture.textureId;
    const bool textured = id > 0;
    const bool keepsColours = textured && brushTexturePreservesColor(id);
    // This edits the paint and not just the widgets: tinting is meaningful only for a texture that
    // keeps its own colours. Callers that report a paint therefore run this before emitting, so
    // that the reported paint already has the corrected flag.
    if (!keepsColours)
        m_paint.texture.tintWithFillColor = false;
    m_tint->setVisible(keepsColours);
    m_tint->setChecked(m_paint.texture.tintWithFillColor);
    for (int i = 4; i < 8; ++i) {
        m_textureLabels[i]->setVisible(textured);
        m_textureSliders[i]->setVisible(textured);
    }
    // 206 is the height with everything shown; the tint row accounts for 22 and the four lower
    // sliders for 88. That leaves 184 for a texture without the tint box and 96 without a texture.
    // Adding a row means adjusting these numbers.
    m_textureSettings->setFixedHeight(206 - (keepsColours ? 0 : 22) - (textured ? 0 : 88));
    m_updatingUi = wasUpdating;
}

// Makes a plain texture, or none for id 0, the paint's texture. The state is settled first, then
// the widgets, and the signal goes out last, so listeners see the finished paint. Id 0 keeps the
// remaining settings such as scale and rotation.
void ColorPickerPopup::selectTexture(int textureId, bool notify) {
    m_selectedLibraryEntry.clear();
    m_selectedTexture = textureId;
    m_paint.texture.textureId = textureId;
    if (textureId > 0) {
        FillTextureSettings defaults;
        // A texture from a pack may bring its own settings, which replace the current ones
        // entirely. During a UI update this is skipped, as is the scale change below, so a paint
        // being loaded keeps the values it came with.
        if (!m_updatingUi && findPackFillPreset(textureId, defaults)) {
            defaults.textureId = textureId;
            m_paint.texture = defaults;
            showTextureSliders();
        } else if (!m_updatingUi) {
            double& scale = m_paint.texture.scale;
            // A scale the user chose is carried over to the next texture: 300 stays 300. It is
            // replaced by the tile size when it is not positive, is still the standard 128, or the
            // new texture is a user tile.
            if (scale <= 0.0 || scale == 128.0 || isUserTileTexture(textureId)) {
                scale = brushTextureTileSize(textureId);
                showTextureSliders();
            }
        }
        // The grid follows the texture to its own category so that the checked cell can be seen.
        // Someone browsing favourites is left there.
        if (m_textureCategory != favoritesKey) {
            const QString category = textureCategoryIdForTexture(textureId);
            if (category != m_textureCategory)
                showTextureCategory(category);
        }
    }
    syncModeUi();
    syncGridSelection();
    syncTextureAdjustments();
    refreshPreview();
    if (notify)
        emitPaintChanged(false);
}

// Takes over a saved preset as a whole. The selected texture is read from the normalized settings,
// not from the preset, so that it agrees with the paint. The category stays unchanged.
void ColorPickerPopup::applyLibraryEntry(const FillTexturePreset& preset, bool notify) {
    const bool wasUpdating = std::exchange(m_updatingUi, true);
    m_selectedLibraryEntry = preset.id;
    m_paint.texture = normalizedFillTextureSettings(preset.settings);
    m_selectedTexture = m_paint.texture.textureId;
    showTextureSliders();
    syncTextureAdjustments();
    // The flag only covers loading the controls; the mode, grid and preview updates below run with
    // the caller's state again.
    m_updatingUi = wasUpdating;
    syncModeUi();
    syncGridSelection();
    refreshPreview();
    if (notify)
        emitPaintChanged(false);
}

void ColorPickerPopup::textureModeToggled(bool checked) {
    if (m_updatingUi)
        return;
    const bool textured = m_paint.texture.textureId > 0;
    if (checked) {
        if (!textured) {
            const QList<int> all = fillTextureIds();
            if (!all.isEmpty()) {
                // selectTexture sends the change itself, so returning here keeps it from being
                // reported twice.
                selectTexture(all.front(), true);
                return;
            }
        }
        syncModeUi();
        refreshPreview();
        // Reached when the paint already has a texture, which is kept, or when there are none to
        // choose from.
        emitPaintChanged(false);
    } else if (textured) {
        clearTexture();
        emitPaintChanged(false);
    }
}

// Removes the texture without reporting it; both callers emit the change afterwards. Only the id
// is reset, so the other adjustments remain in the paint.
void ColorPickerPopup::clearTexture() {
    m_selectedLibraryEntry.clear();
    m_selectedTexture = 0;
    m_paint.texture.textureId = 0;
    syncModeUi();
    syncGridSelection();
    syncTextureAdjustments();
    refreshPreview();
}

void ColorPickerPopup::textureSettingChanged(double FillTextureSettings::*field, double value,
                                             bool dragging) {
    if (m_updatingUi)
        return;
    // The value is stored even when there is no texture, so it can apply to one chosen later; in
    // that case nothing is emitted, since the visible paint has not changed.
    m_paint.texture.*field = value;
    const bool textured = m_paint.texture.textureId > 0;
    if (dragging) {
        // Every step of a drag goes out at once; the preview follows at the end.
        m_textureSettingDrag = true;
        if (textured)
            emitPaintChanged(true);
        return;
    }
    m_textureSettingDrag = false;
    refreshPreview();
    // The new values may now match a saved preset or no longer match one, so the stars are checked
    // again once the drag is over.
    syncFavoriteStars();
    if (textured)
        emitPaintChanged(false);
}

void ColorPickerPopup::textureTintWithFillColorChanged(bool checked) {
    if (m_updatingUi)
        return;
    m_paint.texture.tintWithFillColor = checked;
    const bool textured = m_paint.texture.textureId > 0;
    // During a slider drag the change is sent as part of that drag. The preview and stars are left
    // to the slider's final, non-dragging change.
    if (m_textureSettingDrag) {
        if (textured)
            emitPaintChanged(true);
        return;
    }
    syncFavoriteStars();
    refreshPreview();
    if (textured)
        emitPaintChanged(false);
}

// ---- Favourites and presets ----------------------------------------------------------------

void ColorPickerPopup::toggleFavorite(FillTextureGridCellWidget* cell) {
    FillTextureLibrary* library = brushAssetSources().fillTextures;
    if (!library)
        return;
    const QString entry = cell->property("libraryEntryId").toString();
    const int texture = cell->property("textureIndex").toInt();
    if (!entry.isEmpty()) {
        // A cell in the favourites grid can only be taken out. If it was the selected entry, the
        // id is forgotten too, while the paint keeps its settings and no change is reported.
        library->deletePreset(entry);
        if (m_selectedLibraryEntry == entry)
            m_selectedLibraryEntry.clear();
    } else if (texture > 0) {
        // For a plain cell the star is a toggle over settings, not over the texture alone: a
        // preset with equal settings is deleted, otherwise a new one is created. The same texture
        // at another scale can thus be a second favourite.
        const FillTextureSettings settings = textureSettingsFor(texture);
        const QString found = library->findPresetBySettings(settings);
        if (found.isEmpty()) {
            library->createPreset(settings, QString());
        } else {
            library->deletePreset(found);
            if (m_selectedLibraryEntry == found)
                m_selectedLibraryEntry.clear();
        }
    } else {
        return;
    }
    saveFillPresets(*library, dialogs(), this, tr("Favorite Fill Textures"));
    // The favourites grid lists the presets themselves and must be built again; in other
    // categories the cells stay and only their stars can differ.
    if (m_textureCategory == favoritesKey)
        rebuildTextureGrid();
    else
        syncFavoriteStars();
}

void ColorPickerPopup::saveFillTexturePreset() {
    FillTextureLibrary* library = brushAssetSources().fillTextures;
    if (!library || m_paint.texture.textureId <= 0)
        return;
    // One hold covers both the name prompt and a possible warning from saveFillPresets.
    const PopupCloseHold hold(this);
    const std::optional<QString> name = dialogs().textInput(
        this, tr("Save Fill Texture Preset"), tr("Name:"), defaultPresetName(m_paint.texture));
    // No value means the prompt was cancelled; a name of only spaces is treated the same way, and
    // nothing is created.
    if (!name || name->trimmed().isEmpty())
        return;
    library->createPreset(m_paint.texture, name->trimmed());
    saveFillPresets(*library, dialogs(), this, tr("Save Fill Texture Preset"));
    if (m_textureCategory == favoritesKey)
        rebuildTextureGrid();
    else
        syncFavoriteStars();
}

// ---- Own tiles -----------------------------------------------------------------------------

void ColorPickerPopup::importCustomTexture() {
    UserTileTextureStore* store = brushAssetSources().userTileTextures;
    if (!store)
        return;
    const PopupCloseHold hold(this);
    const QString title = tr("Import Custom Texture");
    const QString path = dialogs().openFileName(
        this, title, tr("Images (*.png *.jpg *.jpeg *.webp);;All files (*)"));
    if (path.isEmpty())
        return;
    // Passed by reference to the prompt: it sets the option's starting state and brings back the
    // user's choice.
    bool preserveColors = false;
    const std::optional<QString> name =
        dialogs().textInputWithOption(this, title, tr("Name:"), QFileInfo(path).completeBaseName(),
                                      tr("Preserve original colors"), preserveColors);
    if (!name || name->trimmed().isEmpty())
        return;
    const UserTileTextureImportResult result =
        importTextureImage(*store, path, name->trimmed(), preserveColors);
    if (!result.error.isEmpty()) {
        dialogs().warning(this, title, result.error);
        return;
    }
    // The result is kept and reported at the end. A failed write does not undo the import, so the
    // tile is still shown, selected and usable in this session.
    const bool saved = store->saveUserTileTextures();
    m_textureCategory = customKey;
    syncCategoryButtons();
    // The rebuild has to come before selecting: selectTexture refreshes the grid only when the
    // category changes, so with the custom category already open the new tile would get no cell.
    rebuildTextureGrid();
    selectTexture(result.brushIndex, true);
    if (m_brushPanel)
        m_brushPanel->refreshBrushes();
    if (!saved)
        dialogs().warning(this, title, unsavedTexturesMessage());
    else
        dialogs().information(this, title,
                              tr("Imported %1 (%2×%3).")
                                  .arg(brushTextureName(result.brushIndex))
                                  .arg(result.width)
                                  .arg(result.height));
}

void ColorPickerPopup::showCustomTextureMenu(int brushIndex, const QPoint& globalPosition) {
    const PopupCloseHold hold(this);
    QMenu menu(this);
    QAction* remove = menu.addAction(tr("Delete custom texture…"));
    // Dismissing the menu gives no match with the action, and nothing happens. The deletion runs
    // while this hold is still in place and adds its own.
    if (dialogs().execMenu(menu, globalPosition) == remove)
        deleteCustomTexture(brushIndex);
}

void ColorPickerPopup::deleteCustomTexture(int brushIndex) {
    UserTileTextureStore* store = brushAssetSources().userTileTextures;
    if (!store || !isUserTileTexture(brushIndex))
        return;
    const PopupCloseHold hold(this);
    const QString title = tr("Delete Custom Texture");
    if (!dialogs().question(
            this, title,
            tr("Delete \"%1\" from your custom texture library?\n\nProjects already "
               "using this texture will keep their current appearance until "
               "reloaded.")
                .arg(brushTextureName(brushIndex))))
        return;
    QString error;
    // Nothing else is touched if the store refuses the deletion: presets, selection and grid stay
    // as they were.
    if (!deleteUserTileTexture(*store, brushIndex, &error)) {
        dialogs().warning(this, title, error);
        return;
    }
    // A failed write is only reported. The tile is already gone from the store in memory, so the
    // presets and the paint must still be brought in line with that.
    if (!store->saveUserTileTextures())
        dialogs().warning(this, title, unsavedTexturesMessage());
    if (FillTextureLibrary* library = brushAssetSources().fillTextures) {
        // Presets built on this tile would otherwise refer to a texture that no longer exists. The
        // selected entry may be among them, hence the check that follows.
        library->removePresetsUsingTexture(brushIndex);
        saveFillPresets(*library, dialogs(), this, title);
        if (!m_selectedLibraryEntry.isEmpty() && !library->containsPreset(m_selectedLibraryEntry))
            m_selectedLibraryEntry.clear();
    }
    // If the paint was using the tile it falls back to no texture, and openers are told. The
    // built-in category is chosen because it holds the cell for that state.
    if (m_selectedTexture == brushIndex) {
        m_textureCategory = builtinKey;
        syncCategoryButtons();
        clearTexture();
        emitPaintChanged(false);
    }
    // Needed whether or not the tile was selected, since the custom and favourites grids may both
    // have lost cells.
    rebuildTextureGrid();
    if (m_brushPanel)
        m_brushPanel->refreshBrushes();
}

// ---- Fill packs ----------------------------------------------------------------------------

void ColorPickerPopup::importFillTextureLibrary() {
    FillTextureLibrary* library = brushAssetSources().fillTextures;
    if (!library)
        return;
    const PopupCloseHold hold(this);
    const QString title = tr("Import Fill Texture Pack");
    const QString path =
        dialogs().openFileName(this, title, tr("Fill texture packs (*.vxfill);;All files (*)"));
    if (path.isEmpty())
        return;
    PackImportResult result = importFillTexturePack(*library, path);
    // The library is written only after an import that added something. A failed write joins the
    // pack's own warnings, so the user gets one box instead of two.
    if (result.errorMessage.isEmpty() && result.importedCount > 0 &&
        !library->saveFillTextureLibrary())
        result.warnings.append(unsavedFillPresetsMessage());
    // An error takes precedence and leaves the grid alone. Warnings come before the success
    // message because presets may have been imported despite them, which is why that branch
    // rebuilds the grid too.
    if (!result.errorMessage.isEmpty()) {
        dialogs().warning(this, title, result.errorMessage);
    } else if (!result.warnings.isEmpty()) {
        rebuildTextureGrid();
        dialogs().warning(this, title, result.warnings.join(QLatin1Char('\n')));
    } else if (result.importedCount > 0) {
        rebuildTextureGrid();
        if (!result.presetNames.isEmpty())
            dialogs().information(this, title,
                                  tr("Imported %1 preset(s).\n\n%2")
                                      .arg(result.importedCount)
                                      .arg(result.presetNames.join(QLatin1Char('\n'))));
    } else {
        dialogs().information(this, title, tr("No fill texture presets were imported."));
    }
}

void ColorPickerPopup::exportFillTextureLibrary() {
    const FillTextureLibrary* library = brushAssetSources().fillTextures;
    if (!library)
        return;
    const QString title = tr("Export Fill Texture Library");
    // An empty library is reported before any file is asked for, so no pack without presets is
    // written.
    if (library->presets.isEmpty()) {
        dialogs().information(this, title,
                              tr("There are no saved fill texture presets to export."));
        return;
    }
    const PopupCloseHold hold(this);
    const QString path =
        dialogs().saveFileName(this, title, QStringLiteral("fill-texture-library.vxfill"),
                               tr("Fill texture packs (*.vxfill);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    // Success is silent; only a failed export shows a box, with the text the export filled in.
    if (!exportFillTexturePack(*library, path, &error))
        dialogs().warning(this, title, error);
}
