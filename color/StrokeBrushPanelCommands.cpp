// The stroke brush panel's commands on the user's saved presets and custom
// stamps: save, import, export, the row context menus, deleting, reordering
// and the favourite star.

#include "color/StrokeBrushPanelWidget.h"

#include "assets/AbrImport.h"
#include "assets/BrushCategories.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushPackExport.h"
#include "assets/BrushPackFormat.h"
#include "assets/UserStampStore.h"
#include "assets/UserStoreMessages.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushPanelDialogs.h"
#include "color/BrushPanelServices.h"
#include "color/BrushStripRowWidget.h"
#include "color/ColorPickerPopup.h"
#include "color/PopupCloseHold.h"

#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

// The most names a delete question spells out: 10 are listed one per line, 11 become a count such
// as "11 presets".
constexpr qsizetype kMaxListedNames = 10;

// A name usable as a file name: characters that file systems refuse become "_".
QString fileBaseName(const QString& name) {
    // "Soft/Round?" becomes "Soft_Round_".
    QString base = name;
    for (QChar& c : base)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return base;
}

// No text means the dialog was cancelled; a name of blanks alone is refused too. The trimming
// serves only this test, so the caller still holds the text as typed.
bool accepted(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

// The preset a strip row shows, if the library still holds it.
std::optional<BrushLibraryEntry> presetEntryOf(const BrushStripRowWidget* row) {
    // Looked up afresh by id and returned as a copy, so the result stays usable after the row or
    // the library's entry is gone.
    const BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!row || !library)
        return std::nullopt;
    return library->findById(row->entryId());
}

} // namespace

BrushPanelDialogs& StrokeBrushPanelWidget::dialogs() const {
    return customDialogs ? *customDialogs : BrushPanelDialogs::standard();
}

// The panel keeps the bare pointer, so the object must stay alive until another is set; null goes
// back to the standard dialogs.
void StrokeBrushPanelWidget::setDialogs(BrushPanelDialogs* dialogs) {
    customDialogs = dialogs;
}

// Dialogs are parented to the picker when the panel sits in one, otherwise to the panel.
// PopupCloseHold starts its search at the widget it is given, so this result leads it to the same
// picker, or to none and then it holds nothing.
QWidget* StrokeBrushPanelWidget::dialogParentWidget() {
    for (QWidget* widget = this; widget; widget = widget->parentWidget())
        if (qobject_cast<ColorPickerPopup*>(widget))
            return widget;
    return this;
}

void StrokeBrushPanelWidget::forgetMissingCurrentPreset() {
    const BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!currentPresetId.isEmpty() && !(library && library->contains(currentPresetId)))
        currentPresetId.clear();
}

void StrokeBrushPanelWidget::saveLibraryOrWarn() {
    BrushPanelServices& services = brushPanelServices();
    const BrushLibrary* library = services.brushLibrary();
    // The edit lives on in memory; the user must know it is not on disk.
    if (library && !services.saveStrokeBrushLibrary())
        dialogs().warning(dialogParentWidget(), tr("Brush Presets"), library->lastError());
}

// The common end of a preset edit: save, drop cached previews, settle the current preset, then
// update the rows. A given id becomes the current preset; an empty one keeps the present choice
// unless that preset is gone.
void StrokeBrushPanelWidget::refreshAfterLibraryEdit(const QString& idToSelect) {
    saveLibraryOrWarn();
    clearPreviewCache();
    if (!idToSelect.isEmpty())
        currentPresetId = idToSelect;
    else
        forgetMissingCurrentPreset();
    // In favourites an edit can add, remove or reorder rows, so they are rebuilt; elsewhere the
    // rows stay and only their previews are refreshed.
    if (categoryKey == QLatin1String("favorites"))
        rebuildBrushRows();
    else
        refreshRowPreviews();
}

// Saves the panel's present brush as a new preset and makes it current. A brush index of 0 or
// below is not saved, and a refused name changes nothing.
void StrokeBrushPanelWidget::saveCurrentPreset() {
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (brush.brushIndex <= 0 || !library)
        return;
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    const std::optional<QString> name =
        dialogs().textInput(parent, tr("Save Brush Preset"), tr("Name:"), defaultPresetName(brush));
    if (!accepted(name))
        return;
    const QString id = library->addPreset(brush, *name);
    if (!id.isEmpty())
        refreshAfterLibraryEdit(id);
}

// Chooses, imports, refreshes and then reports, so the rows are up to date when a message opens.
// Cancelling the file dialog or the import ends it without a refresh or a message.
void StrokeBrushPanelWidget::importLibrary() {
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!library)
        return;
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    const QString title = tr("Import Brush Pack");
    const QString path = dialogs().openFileName(
        parent, title,
        tr("Brush packs (*.vxbrush *.abr);;Brush packs (*.vxbrush);;Adobe brush presets "
           "(*.abr);;All files (*)"));
    if (path.isEmpty())
        return;
    // The suffix is what follows the last dot, compared without case: "set.v2.ABR" goes to the ABR
    // importer, while a file with any other suffix or none goes to the pack importer.
    const PackImportResult result =
        QFileInfo(path).suffix().compare(QLatin1String("abr"), Qt::CaseInsensitive) == 0
            ? importAbrBrushesWithProgress(*library, path, parent)
            : importBrushPack(path, *library);
    if (result.cancelled)
        return;
    // Stamps and tiles the pack brought are new rows even when no preset came.
    brushPanelServices().clearStampCache();
    clearPreviewCache();
    rebuildBrushRows();
    if (!result.errorMessage.isEmpty()) {
        dialogs().warning(parent, title, result.errorMessage);
        return;
    }
    if (result.importedCount <= 0) {
        QString text = tr("No brush presets were imported.");
        if (!result.warnings.isEmpty())
            text += QStringLiteral("\n\n") + result.warnings.join(QLatin1Char('\n'));
        dialogs().information(parent, title, text);
        return;
    }
    // The empty id leaves the user's current preset as it was instead of jumping to an imported
    // one.
    refreshAfterLibraryEdit(QString());
    QString text = tr("Imported %1 preset(s).").arg(result.importedCount);
    if (!result.warnings.isEmpty())
        text += QStringLiteral("\n\n") + result.warnings.join(QLatin1Char('\n'));
    dialogs().information(parent, title, text);
}

void StrokeBrushPanelWidget::importStamp() {
    BrushPanelServices& services = brushPanelServices();
    UserStampStore* store = services.userStampStore();
    if (!store)
        return;
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    const QString title = tr("Import Custom Stamp");
    const QStringList files = dialogs().openFileNames(parent, tr("Import Stamp Images"),
                                                      tr("PNG images (*.png);;All files (*)"));
    if (files.isEmpty())
        return;
    // The first file gives the suggested name: "leaf.01.png" offers "leaf.01", since only the last
    // suffix is cut.
    const std::optional<QString> name = dialogs().textInput(
        parent, title, tr("Name:"), QFileInfo(files.first()).completeBaseName());
    if (!accepted(name))
        return;
    const UserStampImportResult result = store->importStampImages(files, name->trimmed());
    if (!result.error.isEmpty()) {
        dialogs().warning(parent, title, result.error);
        return;
    }
    // A failed save does not undo the import: the stamp is selected all the same, and the result
    // kept here decides between the warning and the success message.
    const bool saved = services.saveUserStamps();
    setBrushSettings(StrokeBrushSettings(result.brushIndex));
    clearPreviewCache();
    if (!saved)
        dialogs().warning(parent, title, unsavedStampsMessage());
    else
        dialogs().information(parent, title,
                              result.count < 2
                                  ? tr("Imported 1 stamp variant.")
                                  : tr("Imported %1 stamp variants.").arg(result.count));
}

// Exports the panel's present settings, including changes not stored in a preset. The current
// preset lends only its name, and a blank or missing name falls back to the brush's default.
void StrokeBrushPanelWidget::exportCurrentBrush() {
    const BrushLibrary* library = brushPanelServices().brushLibrary();
    QString name;
    if (!currentPresetId.isEmpty() && library)
        if (const std::optional<BrushLibraryEntry> entry = library->findById(currentPresetId))
            name = entry->name;
    if (name.trimmed().isEmpty())
        name = defaultPresetName(brush);
    const PopupCloseHold hold(dialogParentWidget());
    exportEntry(name, BrushLibraryEntry{QStringLiteral("export"), name,
                                        explicitStrokeBrushSettings(brush)});
}

void StrokeBrushPanelWidget::exportPresetRow(BrushStripRowWidget* row) {
    const std::optional<BrushLibraryEntry> entry = presetEntryOf(row);
    if (!entry)
        return;
    const PopupCloseHold hold(dialogParentWidget());
    exportEntry(entry->name, *entry);
}

// Takes no hold of its own: exportCurrentBrush() and exportPresetRow() each hold the picker before
// calling. The character replacement touches only the suggested file name; the entry keeps its
// name.
void StrokeBrushPanelWidget::exportEntry(const QString& name, const BrushLibraryEntry& entry) {
    QWidget* parent = dialogParentWidget();
    const QString title = tr("Export Brush Preset");
    const QString path =
        dialogs().saveFileName(parent, title, fileBaseName(name) + QStringLiteral(".vxbrush"),
                               tr("Brush packs (*.vxbrush);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportBrushPack(entry, path, &error))
        dialogs().warning(parent, title, error);
}

// Builds the menu for one preset row and passes the choice on. The delete-selected action exists
// only when this row is part of a selection of two or more, the update action only when it is the
// current preset.
void StrokeBrushPanelWidget::showPresetContextMenu(BrushStripRowWidget* row,
                                                   const QPoint& globalPosition) {
    const std::optional<BrushLibraryEntry> entry = presetEntryOf(row);
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!entry || !library)
        return;
    const bool isCurrent = brush.brushIndex > 0 && currentPresetId == entry->id;
    const bool multi = selectedPresetIds.size() > 1 && selectedPresetIds.contains(entry->id);

    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    QMenu menu(parent);
    QAction* deleteSelected = nullptr;
    QAction* update = nullptr;
    if (multi) {
        deleteSelected =
            menu.addAction(tr("Delete %1 Selected Presets…").arg(selectedPresetIds.size()));
        menu.addSeparator();
    }
    if (isCurrent) {
        update = menu.addAction(tr("Update with Current Settings"));
        menu.addSeparator();
    }
    QAction* rename = menu.addAction(tr("Rename…"));
    QAction* duplicate = menu.addAction(tr("Duplicate"));
    menu.addSeparator();
    QAction* exportAction = menu.addAction(tr("Export preset…"));
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete…"));

    // The row may be deleted while the menu is up; the guarded pointer then turns null and the
    // commands that need the row are skipped.
    const QPointer<BrushStripRowWidget> target(row);
    QAction* chosen = dialogs().execMenu(menu, globalPosition);
    // This must come before the comparisons: deleteSelected and update are null when not offered,
    // so a null choice would match one of them and run it.
    if (!chosen)
        return;
    if (chosen == deleteSelected) {
        deleteSelectedFavorites();
    } else if (chosen == update) {
        library->updatePreset(entry->id, brush);
        refreshAfterLibraryEdit(entry->id);
    } else if (target) {
        if (chosen == rename)
            renamePresetRow(target);
        else if (chosen == duplicate)
            duplicatePresetRow(target);
        else if (chosen == exportAction)
            exportPresetRow(target);
        else if (chosen == remove)
            deletePresetRow(target);
    }
}

// When called from the row menu, the hold taken there is still in force and covers this dialog. A
// successful rename also makes the preset the current one, through the id passed on.
void StrokeBrushPanelWidget::renamePresetRow(BrushStripRowWidget* row) {
    const std::optional<BrushLibraryEntry> entry = presetEntryOf(row);
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!entry || !library)
        return;
    const std::optional<QString> name =
        dialogs().textInput(dialogParentWidget(), tr("Rename Preset"), tr("Name:"), entry->name);
    if (accepted(name) && library->renamePreset(entry->id, *name))
        refreshAfterLibraryEdit(entry->id);
}

void StrokeBrushPanelWidget::duplicatePresetRow(BrushStripRowWidget* row) {
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!row || row->entryId().isEmpty() || !library)
        return;
    const QString id = library->duplicatePreset(row->entryId());
    if (!id.isEmpty())
        refreshAfterLibraryEdit(id);
}

void StrokeBrushPanelWidget::deletePresetRow(BrushStripRowWidget* row) {
    const std::optional<BrushLibraryEntry> entry = presetEntryOf(row);
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!entry || !library)
        return;
    // The removal is the second operand, so it runs only after a yes; a no or a failed removal
    // leaves the selection and the rows untouched.
    if (!dialogs().question(dialogParentWidget(), tr("Delete Preset"),
                            tr("Delete preset \"%1\"?").arg(entry->name)) ||
        !library->removePreset(entry->id))
        return;
    selectedPresetIds.remove(entry->id);
    refreshAfterLibraryEdit(QString());
}

// Ids the library no longer holds are left out of the names and the count, so with 3 selected and
// 1 gone the question speaks of 2. If none is left, only the selection is cleared.
void StrokeBrushPanelWidget::deleteSelectedFavorites() {
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (selectedPresetIds.isEmpty() || !library)
        return;
    QStringList names;
    for (const QString& id : std::as_const(selectedPresetIds))
        if (const std::optional<BrushLibraryEntry> entry = library->findById(id))
            names.append(entry->name);
    if (names.isEmpty()) {
        clearPresetSelection();
        return;
    }
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    const QString summary = names.size() > kMaxListedNames ? tr("%1 presets").arg(names.size())
                                                           : names.join(QLatin1Char('\n'));
    // Both values go in through one arg() call, so a preset name that contains "%1" or "%2" is
    // shown as it is rather than being replaced.
    if (!dialogs().question(
            parent, tr("Delete Presets"),
            tr("Delete %1 selected presets?\n\n%2").arg(QString::number(names.size()), summary)))
        return;
    for (const QString& id : std::as_const(selectedPresetIds))
        library->removePreset(id);
    clearPresetSelection();
    refreshAfterLibraryEdit(QString());
}

// Offers deletion for user stamps alone; other brush rows get no menu. The selected-stamps action
// appears only if the row belongs to a selection of at least two.
void StrokeBrushPanelWidget::showCustomStampContextMenu(BrushStripRowWidget* row,
                                                        const QPoint& globalPosition) {
    if (!row || !isUserStampBrush(row->brushId()))
        return;
    const bool multi = selectedStampIds.size() > 1 && selectedStampIds.contains(row->brushId());
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    QMenu menu(parent);
    QAction* deleteSelected = nullptr;
    if (multi) {
        deleteSelected =
            menu.addAction(tr("Delete %1 Selected Custom Stamps…").arg(selectedStampIds.size()));
        menu.addSeparator();
    }
    QAction* deleteOne = menu.addAction(tr("Delete custom stamp…"));
    const QPointer<BrushStripRowWidget> target(row);
    QAction* chosen = dialogs().execMenu(menu, globalPosition);
    // Without the test of the choice, dismissing a menu that lacks the selected-stamps action
    // would compare null with null and start a deletion.
    if (chosen && chosen == deleteSelected)
        deleteSelectedCustomStamps();
    else if (chosen && chosen == deleteOne && target)
        deleteCustomStampRow(target);
}

void StrokeBrushPanelWidget::deleteCustomStampRow(BrushStripRowWidget* row) {
    BrushPanelServices& services = brushPanelServices();
    UserStampStore* store = services.userStampStore();
    if (!row || !store || !isUserStampBrush(row->brushId()))
        return;
    const int index = row->brushId();
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    const QString title = tr("Delete Custom Stamp");
    if (!dialogs().question(
            parent, title,
            tr("Delete custom stamp \"%1\"?\n\nThis removes the imported PNG(s) from your library "
               "and any saved presets that use this stamp. Strokes already in this project keep "
               "their embedded copy when the file is saved.")
                .arg(brushDisplayName(index))))
        return;
    // Taken before the removal, which switches category when it has to replace a deleted current
    // brush.
    const QString rememberedKey = categoryKey;
    QString error;
    if (!removeCustomStamp(*store, index, &error)) {
        dialogs().warning(parent, title, error);
        return;
    }
    selectedStampIds.remove(index);
    finishCustomStampRemoval(rememberedKey);
}

// Deletes the selected stamps one by one, so a failure does not stop the rest; saving and
// rebuilding happen once at the end.
void StrokeBrushPanelWidget::deleteSelectedCustomStamps() {
    BrushPanelServices& services = brushPanelServices();
    UserStampStore* store = services.userStampStore();
    if (selectedStampIds.isEmpty() || !store)
        return;
    // The selection is cleared on the way (a deleted current brush switches
    // category), so work from a copy.
    const QList<int> indices = selectedStampIds.values();
    // Names are read before any stamp is deleted and in the order of indices, so names[i] still
    // belongs to indices[i] when failures are listed.
    QStringList names;
    for (int index : indices)
        names.append(brushDisplayName(index));
    QWidget* parent = dialogParentWidget();
    const PopupCloseHold hold(parent);
    const QString title = tr("Delete Custom Stamps");
    const QString summary = names.size() > kMaxListedNames
                                ? tr("%1 custom stamps").arg(names.size())
                                : names.join(QLatin1Char('\n'));
    if (!dialogs().question(
            parent, title,
            tr("Delete %1 selected custom stamps?\n\n%2\n\nThis removes the imported PNG(s) from "
               "your library and any saved presets that use them. Strokes already in this project "
               "keep their embedded copy when the file is saved.")
                .arg(QString::number(names.size()), summary)))
        return;

    const QString rememberedKey = categoryKey;
    QStringList failed;
    for (qsizetype i = 0; i < indices.size(); ++i)
        if (!removeCustomStamp(*store, indices[i], nullptr))
            failed.append(names[i]);
    selectedStampIds.clear();
    stampSelectionAnchor = -1;
    finishCustomStampRemoval(rememberedKey);
    if (!failed.isEmpty())
        dialogs().warning(parent, title,
                          tr("Could not delete: %1").arg(failed.join(QStringLiteral(", "))));
}

// Deletes from the store first, so that a failure there leaves the stamp's presets, texture and
// brush choice alone. If the deleted stamp was the current brush, the panel falls back to
// kFirstStampId with fresh settings. Saving the library and rebuilding the rows are left to
// finishCustomStampRemoval(), which must follow.
bool StrokeBrushPanelWidget::removeCustomStamp(UserStampStore& store, int index, QString* error) {
    if (!store.deleteUserStamp(index, error))
        return false;
    BrushPanelServices& services = brushPanelServices();
    if (BrushLibrary* library = services.brushLibrary())
        library->removePresetsOfBrush(index);
    services.invalidateBrushTexture(index);
    if (index == brush.brushIndex)
        setBrushSettings(StrokeBrushSettings(kFirstStampId));
    return true;
}

// Saves stamps and presets separately, each with its own warning, so a failure of one does not
// keep the other from being tried. The category is restored before the rebuild; otherwise the rows
// would be those of the category the fallback brush switched to.
void StrokeBrushPanelWidget::finishCustomStampRemoval(const QString& rememberedKey) {
    BrushPanelServices& services = brushPanelServices();
    services.clearStampCache();
    if (!services.saveUserStamps())
        dialogs().warning(dialogParentWidget(), tr("Delete Custom Stamp"), unsavedStampsMessage());
    saveLibraryOrWarn();
    forgetMissingCurrentPreset();
    restoreCategoryAfterStampDelete(rememberedKey);
    clearPreviewCache();
    rebuildBrushRows();
}

void StrokeBrushPanelWidget::restoreCategoryAfterStampDelete(const QString& rememberedKey) {
    if (categoryKey == rememberedKey)
        return;
    categoryKey = rememberedKey;
    updateCategoryTabChecks();
}

// Moves a dragged preset next to the target row. A drop on itself, or an id no longer in the
// library, does nothing.
void StrokeBrushPanelWidget::reorderPresetRow(const QString& sourceId, BrushStripRowWidget* target,
                                              bool before) {
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!library || sourceId.isEmpty() || !target || target->entryId().isEmpty() ||
        target->entryId() == sourceId)
        return;
    qsizetype targetPosition = -1;
    qsizetype sourcePosition = -1;
    const QList<BrushLibraryEntry>& entries = library->entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].id == target->entryId())
            targetPosition = i;
        if (entries[i].id == sourceId)
            sourcePosition = i;
    }
    if (targetPosition < 0 || sourcePosition < 0)
        return;
    const qsizetype insertAt = before ? targetPosition : targetPosition + 1;
    // Taking the source out shifts the entries after it down by one. In A B C D, moving A before D
    // gives insertAt 3 and position 2, so B C A D; moving D before B gives insertAt 1 and position
    // 1, so A D B C.
    const qsizetype position = sourcePosition < insertAt ? insertAt - 1 : insertAt;
    // Passing the current id keeps the current preset as it was, whichever one was moved.
    if (library->movePreset(sourceId, int(position)))
        refreshAfterLibraryEdit(currentPresetId);
}

// A preset row loses its preset at once, without a question. Any other row is looked up by its
// settings: a match is removed, no match adds a new preset, which does not become the current one.
void StrokeBrushPanelWidget::toggleFavoriteForRow(BrushStripRowWidget* row) {
    BrushLibrary* library = brushPanelServices().brushLibrary();
    if (!row || !library)
        return;
    if (!row->entryId().isEmpty()) {
        const QString id = row->entryId();
        library->removePreset(id);
        selectedPresetIds.remove(id);
        refreshAfterLibraryEdit(QString());
        return;
    }
    const StrokeBrushSettings settings = rowPreviewSettings(row);
    const QString match = library->findMatching(settings);
    if (match.isEmpty()) {
        library->addPreset(settings, QString());
    } else {
        library->removePreset(match);
    }
    refreshAfterLibraryEdit(QString());
}
