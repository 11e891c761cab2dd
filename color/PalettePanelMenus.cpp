// The palette panel's menus, palette commands and the reordering of a
// palette's swatches by drag and drop.

#include "color/PalettePanelWidget.h"

#include "color/ColorPaletteStore.h"
#include "color/PopupCloseHold.h"
#include "color/ProjectPaletteAccess.h"
#include "color/SwatchEditorPopup.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QUuid>

namespace {

const QString kProjectId = QStringLiteral("project");

// Names this process in drag payloads, so a drop from another program
// running the same panel is refused.
const QByteArray& processTag() {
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
    return processTag() + ' ' + currentPaletteId().toUtf8() + ' ' + QByteArray::number(index);
}

int PalettePanelWidget::parseSwatchDragPayload(const QByteArray& payload) const {
    const QList<QByteArray> parts = payload.split(' ');
    if (parts.size() != 3 || parts[0] != processTag() ||
        QString::fromUtf8(parts[1]) != currentPaletteId())
        return -1;
    bool ok = false;
    const int index = parts[2].toInt(&ok, 10);
    return ok && index >= 0 && index < m_paletteButtons.size() ? index : -1;
}

// ---- Reordering --------------------------------------------------------------------------

void PalettePanelWidget::hideDropIndicator() {
    m_dropTargetIndex = -1;
    m_dropIndicator->hide();
}

bool PalettePanelWidget::paletteButtonEvent(QToolButton* button, QEvent* event) {
    const int index = button->property("swatchIndex").toInt();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressIndex = index;
            m_pressPos = mouse->globalPosition().toPoint();
            m_dragging = false;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint delta = mouse->globalPosition().toPoint() - m_pressPos;
        if (m_dragging || m_pressIndex != index || !(mouse->buttons() & Qt::LeftButton) ||
            delta.manhattanLength() < QApplication::startDragDistance())
            return false;
        startSwatchDrag(button, m_pressIndex);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressIndex = -1;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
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
        if (index >= 0 && from != index) {
            m_dropTargetIndex = index;
            m_dropIndicator->setGeometry(button->geometry().adjusted(-2, -2, 2, 2));
            m_dropIndicator->raise();
            m_dropIndicator->show();
        } else {
            hideDropIndicator();
        }
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        if (index == m_dropTargetIndex)
            hideDropIndicator();
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(swatchDragMimeType()))
            return false;
        const int from = parseSwatchDragPayload(drop->mimeData()->data(swatchDragMimeType()));
        hideDropIndicator();
        if (from < 0) {
            drop->ignore();
            return true;
        }
        if (index >= 0 && from != index) {
            const PopupCloseHold hold(this);
            ColorPaletteStore::instance().moveSwatch(currentPaletteId(), from, index,
                                                     dialogParent());
        }
        drop->acceptProposedAction();
        m_suppressNextClick = true;
        return true;
    }
    default:
        return false;
    }
}

void PalettePanelWidget::startSwatchDrag(QToolButton* button, int index) {
    if (!button || index < 0)
        return;
    auto* drag = new QDrag(button);
    auto* data = new QMimeData;
    data->setData(swatchDragMimeType(), swatchDragPayload(index));
    drag->setMimeData(data);
    const QPixmap pixmap = button->icon().pixmap(button->iconSize());
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    }
    m_dragging = true;
    const QPointer<PalettePanelWidget> self(this);
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    hideDropIndicator();
    m_dragging = false;
    m_pressIndex = -1;
    m_suppressNextClick = true;
}

// ---- Questions ---------------------------------------------------------------------------

QString PalettePanelWidget::askText(const QString& title, const QString& label, const QString& text,
                                    bool* ok) {
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setWindowModality(Qt::WindowModal);
    *ok = dialog.exec() == QDialog::Accepted;
    return dialog.textValue();
}

bool PalettePanelWidget::askYesNo(const QString& title, const QString& text) {
    return QMessageBox::question(dialogParent(), title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// ---- Swatch menus ------------------------------------------------------------------------

void PalettePanelWidget::openSwatchMenu(QToolButton* button, const QPoint& pos) {
    if (!button)
        return;
    const QString swatchId = button->property("swatchId").toString();
    if (button->property("projectLinked").toBool())
        showProjectSwatchMenu(swatchId, button, pos);
    else
        showPaletteSwatchMenu(button->property("paletteId").toString(), swatchId, button, pos);
}

void PalettePanelWidget::showProjectSwatchMenu(const QString& swatchId, QToolButton* button,
                                               const QPoint& pos) {
    const ColorSwatch* found = findProjectSwatch(swatchId);
    if (!found || !button)
        return;
    const QString name = found->name;
    const PopupCloseHold hold(this);
    const QPoint anchor = button->mapToGlobal(QPoint(0, button->height()));
    QMenu menu(dialogParent());
    QAction* edit = menu.addAction(tr("Edit color..."));
    QAction* update = menu.addAction(tr("Update with Current Color"));
    QAction* rename = menu.addAction(tr("Rename..."));
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(button->mapToGlobal(pos));
    ProjectPaletteAccess* access = projectPaletteAccess();
    if (!chosen || !access)
        return;
    if (chosen == edit) {
        if (const ColorSwatch* swatch = findProjectSwatch(swatchId))
            m_swatchEditor->openForSwatch(kProjectId, *swatch, anchor);
    } else if (chosen == update) {
        updateSwatchWithCurrentPaint(kProjectId, swatchId);
    } else if (chosen == rename) {
        bool ok = false;
        const QString text = askText(tr("Rename linked color"), tr("Name:"), name, &ok);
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
                                               QToolButton* button, const QPoint& pos) {
    const ColorSwatch* found = findPaletteSwatch(paletteId, swatchId);
    if (!found || !button)
        return;
    const QString name = found->name;
    const PopupCloseHold hold(this);
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    const QPoint anchor = button->mapToGlobal(QPoint(0, button->height()));
    QMenu menu(dialogParent());
    QAction* edit = menu.addAction(tr("Edit color..."));
    QAction* update =
        palette && !palette->builtIn ? menu.addAction(tr("Update with Current Color")) : nullptr;
    QAction* rename = menu.addAction(tr("Rename..."));
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(button->mapToGlobal(pos));
    if (!chosen)
        return;
    ColorPaletteStore& store = ColorPaletteStore::instance();
    if (chosen == edit) {
        if (const ColorSwatch* swatch = findPaletteSwatch(paletteId, swatchId))
            m_swatchEditor->openForSwatch(paletteId, *swatch, anchor);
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
    const GradientData paint = currentPaint();
    if (paletteId == kProjectId) {
        const ColorSwatch* swatch = findProjectSwatch(swatchId);
        ProjectPaletteAccess* access = projectPaletteAccess();
        if (!swatch || !access)
            return;
        access->updateProjectSwatch(swatchId, paint, swatch->name);
        if (swatchId == m_selectedProjectSwatchId) {
            m_selectedProjectPaint = paint;
            refreshEditButtons();
        }
        return;
    }
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    const ColorSwatch* swatch = palette ? findSwatch(swatchId, *palette) : nullptr;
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
    if (!palette || palette->builtIn)
        return;
    bool ok = false;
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
    const PaletteImportResult result = ColorPaletteStore::instance().importPalettes(path);
    if (!result.errorMessage.isEmpty()) {
        QMessageBox::warning(this, tr("Import palette"), result.errorMessage, QMessageBox::Ok);
    } else if (result.added > 0) {
        storePalettesChanged();
    } else {
        QMessageBox::information(this, tr("Import palette"), tr("No palettes were imported."),
                                 QMessageBox::Ok);
    }
}

void PalettePanelWidget::exportPaletteClicked() {
    const QString id = currentPaletteId();
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(id);
    if (!palette)
        return;
    const QString path = QFileDialog::getSaveFileName(dialogParent(), tr("Export palette"),
                                                      palette->name + QStringLiteral(".vxpalette"),
                                                      paletteFileFilter());
    if (path.isEmpty())
        return;
    if (!ColorPaletteStore::instance().exportPalette(id, path))
        QMessageBox::warning(dialogParent(), tr("Export palette"), tr("Could not export palette."),
                             QMessageBox::Ok);
}
