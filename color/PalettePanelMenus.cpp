// The palette panel's menus, palette commands and the reordering of a
// palette's swatches by drag and drop.

#include "color/PalettePanelWidget.h"

#include "color/ColorPaletteStore.h"
#include "color/PopupCloseHold.h"
#include "color/ProjectPaletteAccess.h"
#include "color/SwatchEditorPopup.h"
#include "color/SwatchGrid.h"
#include "widgets/WorkerProgress.h"

#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QToolButton>
#include <QUuid>

namespace {

// Takes the place of a palette id for the project's own swatches. updateSwatchWithCurrentPaint
// compares against it to choose ProjectPaletteAccess over the store, so a stored palette must not
// use this id.
const QString kProjectId = QStringLiteral("project");

// Names this process in drag payloads, so a drop from another program
// running the same panel is refused.
const QByteArray& processTag() {
    // Made on the first call and kept until the process ends. The text holds no space, which the
    // payload's split relies on.
    static const QByteArray tag = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return tag;
}

QString paletteFileFilter() {
    return PalettePanelWidget::tr("Color palettes (*.vxpalette);;All files (*)");
}

} // namespace

// ---- Drag payload ------------------------------------------------------------------------

QString PalettePanelWidget::swatchDragMimeType() {
    return QStringLiteral("application/x-zelk-palette-swatch-index");
}

QByteArray PalettePanelWidget::swatchDragPayload(int index) const {
    // Three fields parted by spaces: process tag, palette id, index. A palette id with a space in
    // it would split into more parts and be refused by parseSwatchDragPayload.
    return processTag() + ' ' + currentPaletteId().toUtf8() + ' ' + QByteArray::number(index);
}

int PalettePanelWidget::parseSwatchDragPayload(const QByteArray& payload) const {
    const QList<QByteArray> parts = payload.split(' ');
    if (parts.size() != 3 || parts[0] != processTag() ||
        QString::fromUtf8(parts[1]) != currentPaletteId())
        return -1;
    bool ok = false;
    const int index = parts[2].toInt(&ok, 10);
    // The index is measured against the grid as it is now, not as it was when the drag began. With
    // 4 swatches, 3 passes and 4 gives -1.
    return ok && index >= 0 && index < m_paletteGrid->count() ? index : -1;
}

// ---- Reordering --------------------------------------------------------------------------

void PalettePanelWidget::hideDropIndicator() {
    m_paletteGrid->setDropTargetIndex(-1);
}

// Returns true once it has accepted or refused a drag in the panel's own format. Other formats,
// leaving and unrelated events return false.
bool PalettePanelWidget::paletteGridDragEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasFormat(swatchDragMimeType()))
            return false;
        const int from = parseSwatchDragPayload(drag->mimeData()->data(swatchDragMimeType()));
        if (from < 0) {
            // Not ours to reorder: another palette, process or garbled data.
            hideDropIndicator();
            drag->ignore();
            return true;
        }
        const int index = m_paletteGrid->indexAt(drag->position().toPoint());
        // The marker shows only over a swatch other than the dragged one. The drag is accepted
        // elsewhere in the grid too, where a drop moves nothing.
        m_paletteGrid->setDropTargetIndex(index >= 0 && from != index ? index : -1);
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        hideDropIndicator();
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(swatchDragMimeType()))
            return false;
        // Parsed anew, because the current palette or its size may have changed since the last
        // move event.
        const int from = parseSwatchDragPayload(drop->mimeData()->data(swatchDragMimeType()));
        hideDropIndicator();
        if (from < 0) {
            drop->ignore();
            return true;
        }
        const int index = m_paletteGrid->indexAt(drop->position().toPoint());
        if (index >= 0 && from != index) {
            const PopupCloseHold hold(this);
            ColorPaletteStore::instance().moveSwatch(currentPaletteId(), from, index,
                                                     dialogParent());
        }
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

void PalettePanelWidget::startSwatchDrag(int index) {
    if (index < 0 || index >= m_paletteGrid->count())
        return;
    // setMimeData hands the data to the drag, and Qt deletes the drag object itself once it is
    // over, so neither is deleted here.
    auto* drag = new QDrag(m_paletteGrid);
    auto* data = new QMimeData;
    data->setData(swatchDragMimeType(), swatchDragPayload(index));
    drag->setMimeData(data);
    const QPixmap pixmap = m_paletteGrid->swatchPixmap(index);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    // exec runs an event loop until the drop, and the panel may be destroyed in that time, so
    // members are touched afterwards only if it still exists. The move itself happens in the Drop
    // case above, which is why exec's result is not used.
    const QPointer<PalettePanelWidget> self(this);
    drag->exec(Qt::MoveAction);
    if (self)
        hideDropIndicator();
}

// ---- Questions ---------------------------------------------------------------------------

QString PalettePanelWidget::askText(const QString& title, const QString& label, const QString& text,
                                    bool* ok) {
    // Blocks until the dialog closes. The typed text comes back after a cancel as well, so callers
    // must look at ok before using it; it is neither trimmed nor checked for being empty.
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setWindowModality(Qt::WindowModal);
    *ok = dialog.exec() == QDialog::Accepted;
    return dialog.textValue();
}

bool PalettePanelWidget::askYesNo(const QString& title, const QString& text) {
    // No is the default button, and an answer other than Yes counts as no.
    return QMessageBox::question(dialogParent(), title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// ---- Swatch menus ------------------------------------------------------------------------

void PalettePanelWidget::openSwatchMenu(bool project, int index, const QPoint& pos) {
    const SwatchGrid* grid = project ? m_projectGrid : m_paletteGrid;
    if (index < 0 || index >= grid->count())
        return;
    // The swatch goes by its id from here on, since an index could point at another swatch after a
    // change made while the menu is open.
    const QString swatchId = grid->swatches().at(index).id;
    const QPoint global = grid->mapToGlobal(pos);
    // The editor opens under the swatch, as it did under its button.
    const QRect r = grid->swatchRect(index);
    // bottom() is the last row inside the rectangle, so one more gives the first row below it: top
    // 10 and height 20 make bottom 29 and the anchor 30.
    const QPoint anchor = grid->mapToGlobal(QPoint(r.left(), r.bottom() + 1));
    if (project)
        showProjectSwatchMenu(swatchId, global, anchor);
    else
        showPaletteSwatchMenu(m_gridPaletteId, swatchId, global, anchor);
}

void PalettePanelWidget::showProjectSwatchMenu(const QString& swatchId, const QPoint& global,
                                               const QPoint& anchor) {
    const ColorSwatch* found = findProjectSwatch(swatchId);
    if (!found)
        return;
    // Copied because the pointer may not outlive the menu's event loop, in which the project's
    // swatches can change.
    const QString name = found->name;
    const PopupCloseHold hold(this);
    QMenu menu(dialogParent());
    QAction* edit = menu.addAction(tr("Edit color..."));
    QAction* update = menu.addAction(tr("Update with Current Color"));
    QAction* rename = menu.addAction(tr("Rename..."));
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(global);
    ProjectPaletteAccess* access = projectPaletteAccess();
    if (!chosen || !access)
        return;
    if (chosen == edit) {
        // Looked up again by id: the swatch may be gone by now, and then nothing opens.
        if (const ColorSwatch* swatch = findProjectSwatch(swatchId))
            swatchEditor()->openForSwatch(kProjectId, *swatch, anchor);
    } else if (chosen == update) {
        updateSwatchWithCurrentPaint(kProjectId, swatchId);
    } else if (chosen == rename) {
        bool ok = false;
        const QString text = askText(tr("Rename linked color"), tr("Name:"), name, &ok);
        // Found after the dialog, so the rename writes back the paint the swatch has now.
        // updateProjectSwatch takes paint and name together, and an older paint would undo a
        // change made meanwhile.
        const ColorSwatch* swatch = findProjectSwatch(swatchId);
        if (ok && swatch)
            access->updateProjectSwatch(swatchId, swatch->paint, text);
    } else if (chosen == remove) {
        if (askYesNo(tr("Delete linked color"),
                     tr("Delete linked color \"%1\"? Bound colors will keep their current "
                        "appearance.")
                         .arg(name)))
            access->removeProjectSwatch(swatchId);
    }
}

void PalettePanelWidget::showPaletteSwatchMenu(const QString& paletteId, const QString& swatchId,
                                               const QPoint& global, const QPoint& anchor) {
    const ColorSwatch* found = findPaletteSwatch(paletteId, swatchId);
    if (!found)
        return;
    const QString name = found->name;
    const PopupCloseHold hold(this);
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    QMenu menu(dialogParent());
    QAction* edit = menu.addAction(tr("Edit color..."));
    // For a built-in palette this entry is left out and update stays null; edit, rename and delete
    // are offered either way.
    QAction* update =
        palette && !palette->builtIn ? menu.addAction(tr("Update with Current Color")) : nullptr;
    QAction* rename = menu.addAction(tr("Rename..."));
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(global);
    if (!chosen)
        return;
    ColorPaletteStore& store = ColorPaletteStore::instance();
    if (chosen == edit) {
        if (const ColorSwatch* swatch = findPaletteSwatch(paletteId, swatchId))
            swatchEditor()->openForSwatch(paletteId, *swatch, anchor);
    } else if (update && chosen == update) {
        updateSwatchWithCurrentPaint(paletteId, swatchId);
    } else if (chosen == rename) {
        bool ok = false;
        const QString text = askText(tr("Rename swatch"), tr("Swatch name:"), name, &ok);
        if (ok)
            store.renameSwatch(paletteId, swatchId, text, dialogParent());
    } else if (chosen == remove) {
        if (askYesNo(tr("Delete swatch"), tr("Delete swatch \"%1\"?").arg(name)))
            store.removeSwatch(paletteId, swatchId, dialogParent());
    }
}

void PalettePanelWidget::updateSwatchWithCurrentPaint(const QString& paletteId,
                                                      const QString& swatchId) {
    // Without a picker there is no current colour to take.
    if (!m_currentPaintProvider)
        return;
    // Taken once, so the swatch and the selected copy below get the same paint.
    const GradientData paint = currentPaint();
    if (paletteId == kProjectId) {
        const ColorSwatch* swatch = findProjectSwatch(swatchId);
        ProjectPaletteAccess* access = projectPaletteAccess();
        if (!swatch || !access)
            return;
        // The old name is passed back in because this call takes both paint and name.
        access->updateProjectSwatch(swatchId, paint, swatch->name);
        // The panel keeps its own copy of the selected swatch's paint; without this step it would
        // still hold the old colour when the edit buttons are refreshed.
        if (swatchId == m_selectedProjectSwatchId) {
            m_selectedProjectPaint = paint;
            refreshEditButtons();
        }
        return;
    }
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    const ColorSwatch* swatch = palette ? findSwatch(swatchId, *palette) : nullptr;
    // A found swatch implies a found palette, so builtIn can be read without another null test.
    // Built-in palettes are refused here too, not just in the menu.
    if (!swatch || palette->builtIn)
        return;
    ColorPaletteStore::instance().updateSwatch(paletteId, swatchId, paint, swatch->name,
                                               dialogParent());
    if (paletteId == m_selectedPaletteId && swatchId == m_selectedPaletteSwatchId) {
        m_selectedPalettePaint = paint;
        refreshEditButtons();
    }
}

// ---- Palette options ---------------------------------------------------------------------

void PalettePanelWidget::openPaletteOptionsMenu() {
    showPaletteOptionsMenu(m_optionsButton, QPoint(0, m_optionsButton->height()));
}

void PalettePanelWidget::showPaletteContextMenu(const QPoint& localPos) {
    showPaletteOptionsMenu(m_paletteCombo, localPos);
}

// Serves the button and the combo box; localPos is in the anchor's own coordinates. Without a
// current palette, editable is false, which disables renaming and deleting.
void PalettePanelWidget::showPaletteOptionsMenu(QWidget* anchor, const QPoint& localPos) {
    if (!anchor)
        return;
    const PopupCloseHold hold(this);
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    const bool editable = palette && !palette->builtIn;
    QMenu menu(dialogParent());
    QAction* create = menu.addAction(tr("New palette..."));
    QAction* duplicate = menu.addAction(tr("Duplicate palette..."));
    QAction* rename = menu.addAction(tr("Rename palette..."));
    rename->setEnabled(editable);
    QAction* remove = menu.addAction(tr("Delete palette..."));
    remove->setEnabled(editable);
    menu.addSeparator();
    QAction* import = menu.addAction(tr("Import..."));
    QAction* exportAction = menu.addAction(tr("Export..."));
    QAction* chosen = menu.exec(anchor->mapToGlobal(localPos));
    // A dismissed menu gives null, which equals none of the actions, so nothing runs.
    if (chosen == create)
        createPaletteClicked();
    else if (chosen == duplicate)
        ColorPaletteStore::instance().duplicatePalette(id);
    else if (chosen == rename)
        renamePaletteClicked();
    else if (chosen == remove)
        deletePaletteClicked();
    else if (chosen == import)
        importPaletteClicked();
    else if (chosen == exportAction)
        exportPaletteClicked();
}

void PalettePanelWidget::createPaletteClicked() {
    bool ok = false;
    const QString name = askText(tr("New palette"), tr("Palette name:"), tr("New palette"), &ok);
    if (ok)
        ColorPaletteStore::instance().createPalette(name);
}

void PalettePanelWidget::renamePaletteClicked() {
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    // Checked here as well, so the rule holds however the method is reached.
    if (!palette || palette->builtIn)
        return;
    bool ok = false;
    // palette is read before the dialog runs and not after it; the rename goes by id.
    const QString name = askText(tr("Rename palette"), tr("Palette name:"), palette->name, &ok);
    if (ok)
        ColorPaletteStore::instance().renamePalette(id, name);
}

void PalettePanelWidget::deletePaletteClicked() {
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    if (!palette || palette->builtIn)
        return;
    if (askYesNo(tr("Delete palette"),
                 tr("Delete palette \"%1\"? This cannot be undone.").arg(palette->name)))
        ColorPaletteStore::instance().deletePalette(id);
}

void PalettePanelWidget::importPaletteClicked() {
    const QString path = QFileDialog::getOpenFileName(dialogParent(), tr("Import palette"),
                                                      QString(), paletteFileFilter());
    if (path.isEmpty())
        return;
    // Read off the window's thread, behind progress, within the store's room.
    ColorPaletteStore& store = ColorPaletteStore::instance();
    // Measured here, before the work starts, so the reader gets plain numbers and needs no access
    // to the store's palettes from its thread.
    const PaletteRoom room = store.importRoom();
    PaletteFileRead read;
    // The lambda captures locals by reference, so this relies on runWithProgress returning only
    // after the work is over.
    runWithProgress(
        dialogParent(), [](int) { return tr("Reading palettes…"); },
        [&](const WorkerReport& report) { read = readPaletteFile(path, room, report); });
    if (read.cancelled)
        return;
    // read.error is not tested here: the whole read goes to the store, and what to tell the user
    // comes back in the result.
    const PaletteImportResult result = store.addImportedPalettes(read);
    // Palettes up to the store's cap come in even when the rest are refused.
    if (result.added > 0)
        storePalettesChanged();
    // A partial import refreshes the panel and still shows the message. Success without a message
    // stays silent.
    if (!result.errorMessage.isEmpty()) {
        QMessageBox::warning(this, tr("Import palette"), result.errorMessage, QMessageBox::Ok);
    } else if (result.added == 0) {
        QMessageBox::information(this, tr("Import palette"), tr("No palettes were imported."),
                                 QMessageBox::Ok);
    }
}

void PalettePanelWidget::exportPaletteClicked() {
    // Built-in palettes can be exported as well, so only existence is checked.
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    if (!palette)
        return;
    // A palette named Warm is offered as "Warm.vxpalette".
    const QString path = QFileDialog::getSaveFileName(dialogParent(), tr("Export palette"),
                                                      palette->name + QStringLiteral(".vxpalette"),
                                                      paletteFileFilter());
    if (path.isEmpty())
        return;
    if (!ColorPaletteStore::instance().exportPalette(id, path))
        QMessageBox::warning(dialogParent(), tr("Export palette"), tr("Could not export palette."),
                             QMessageBox::Ok);
}
