// The stroke brush panel's strip: rows of the shown category, their cached
// previews, current and favourite marks, and multi-selection by Ctrl and
// Shift clicks.

#include "color/StrokeBrushPanelWidget.h"

#include "assets/BrushCategories.h"
#include "assets/BrushLibrary.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushPreview.h"
#include "color/BrushPanelServices.h"
#include "color/BrushStripRowWidget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Enters the cache key through previewKey, so pixmaps cached at another height are not picked up
// by mistake.
constexpr int kPreviewHeight = 28;
// A strip that never paints (covered, or a platform without exposes) still
// gets its previews.
constexpr int kFirstPaintWaitMs = 50;

// The last position of a row matching the test; -1 when none does.
template <typename Match>
qsizetype lastRowPosition(const QList<BrushStripRowWidget*>& rows, Match match) {
    // Scans from the end, so with duplicates the later row wins. The index is signed: an empty
    // list starts at -1 and falls straight through to the return.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (match(rows[i]))
            return i;
    return -1;
}

} // namespace

// Throws away the strip's rows and builds new ones from categoryKey. Selections live in the id
// sets and not in the rows, so they survive a rebuild of the same category. Callers set
// categoryKey before they come here.
void StrokeBrushPanelWidget::rebuildBrushRows() {
    if (!stripContent || !stripLayout)
        return;
    for (BrushStripRowWidget* row : std::as_const(rows)) {
        stripLayout->removeWidget(row);
        // Deletion waits for the event loop, so a rebuild reached from a row's own callback does
        // not destroy the object still running it. Hiding keeps the doomed row off the screen
        // until then.
        row->hide();
        row->deleteLater();
    }
    rows.clear();
    // The set holds plain row pointers, so it has to be emptied together with the rows or it would
    // keep dangling ones.
    pendingPreviews.clear();

    const auto insertRow = [this](BrushStripRowWidget* row) {
        // Marked before the row is polished: a later mark polishes it again.
        row->setCurrent(isCurrentRow(row));
        // The layout's last item is the stretch added in the constructor, and rows go in before
        // it. With three rows and the stretch the count is 4, so the next row lands at index 3.
        stripLayout->insertWidget(std::max(stripLayout->count() - 1, 0), row);
        rows.append(row);
    };

    // Favourites rows stand for library entries and carry an entry id. Rows of the other
    // categories leave it empty, and the methods below tell the two kinds apart by that. Without a
    // library the strip is simply empty.
    if (categoryKey == QLatin1String("favorites")) {
        const BrushLibrary* library = brushPanelServices().brushLibrary();
        const QList<BrushLibraryEntry> entries =
            library ? library->entries() : QList<BrushLibraryEntry>();
        for (const BrushLibraryEntry& entry : entries) {
            auto* row =
                new BrushStripRowWidget(entry.name, entry.settings.brushIndex, stripContent);
            row->setEntryId(entry.id);
            row->setFavoriteVisible(true);
            row->setFavorite(true);
            row->setReorderEnabled(true);
            row->setToolTip(entry.name + QLatin1Char('\n') +
                            tr("Drag to reorder. Right-click for preset actions.\nCtrl+click or "
                               "Shift+click to select multiple, then right-click to delete."));
            // Restores the mark from the id set, since the new widget knows nothing of the
            // selection its predecessor showed.
            row->setSelected(selectedPresetIds.contains(entry.id));
            row->onClickedWithModifiers = [this](BrushStripRowWidget* clicked,
                                                 Qt::KeyboardModifiers modifiers) {
                onPresetRowClicked(clicked, modifiers);
            };
            row->onFavoriteToggled = [this](BrushStripRowWidget* r) { toggleFavoriteForRow(r); };
            row->onPreviewWidthChanged = [this](BrushStripRowWidget* r) { refreshRowPreview(r); };
            row->onContextMenuRequested = [this](BrushStripRowWidget* r, const QPoint& at) {
                showPresetContextMenu(r, at);
            };
            row->onReorderRequested = [this](const QString& id, BrushStripRowWidget* target,
                                             bool before) { reorderPresetRow(id, target, before); };
            insertRow(row);
        }
    } else {
        const bool custom = categoryKey == QLatin1String("custom");
        for (int id : brushesInCategory(categoryKey)) {
            const QString name = brushDisplayName(id);
            auto* row = new BrushStripRowWidget(name, id, stripContent);
            row->setToolTip(name);
            row->setFavoriteVisible(true);
            // The callback is stored in the row it captures, so the pointer is good whenever the
            // row calls it. The guard ignores clicks that arrive while the panel is changing its
            // own state.
            row->onClicked = [this, row] {
                if (!updating)
                    selectBrush(row->brushId(), true);
            };
            row->onFavoriteToggled = [this](BrushStripRowWidget* r) { toggleFavoriteForRow(r); };
            row->onPreviewWidthChanged = [this](BrushStripRowWidget* r) { refreshRowPreview(r); };
            // The project's stamps, listed after the user's, keep the plain click.
            if (custom && isUserStampBrush(id)) {
                row->setToolTip(name + QLatin1Char('\n') +
                                tr("Right-click to delete this custom stamp.\nCtrl+click or "
                                   "Shift+click to select multiple, then right-click to delete."));
                // Marks come from the stamp ids here, as these rows have no entry id.
                row->setSelected(selectedStampIds.contains(id));
                row->onClickedWithModifiers = [this](BrushStripRowWidget* clicked,
                                                     Qt::KeyboardModifiers modifiers) {
                    onStampRowClicked(clicked, modifiers);
                };
                row->onContextMenuRequested = [this](BrushStripRowWidget* r, const QPoint& at) {
                    showCustomStampContextMenu(r, at);
                };
            }
            insertRow(row);
        }
    }
    // The new rows have no preview yet and their width is not settled, so the lookup is left to
    // the next turn of the event loop.
    scheduleRowPreviews();
}

void StrokeBrushPanelWidget::scheduleRowPreviews() {
    // Rendered once the rows have their final layout.
    QTimer::singleShot(0, this, [this] { refreshRowPreviews(); });
}

// Picks the settings a row's picture is made from. The current row uses the live brush, so a
// slider edit shows at once; other rows use the stored settings of their brush or library entry.
// Favourite matching also goes through here.
StrokeBrushSettings
StrokeBrushPanelWidget::rowPreviewSettings(const BrushStripRowWidget* row) const {
    if (row->entryId().isEmpty()) {
        if (row->brushId() == brush.brushIndex && currentPresetId.isEmpty())
            return brush;
        return brushSettingsForId(row->brushId());
    }
    if (row->entryId() == currentPresetId)
        return brush;
    const BrushLibrary* library = brushPanelServices().brushLibrary();
    if (library)
        if (const std::optional<BrushLibraryEntry> entry = library->findById(row->entryId()))
            return entry->settings;
    // Reached when the entry has left the library or there is no library: the row then gets a
    // picture of default settings.
    return StrokeBrushSettings();
}

// A loaded preset takes the mark away from the plain row of the same brush. With brush 7 loaded
// from a preset, the preset's row is current in favourites, and the row of brush 7 in its own
// category is not.
bool StrokeBrushPanelWidget::isCurrentRow(const BrushStripRowWidget* row) const {
    if (!row->entryId().isEmpty())
        return row->entryId() == currentPresetId;
    return row->brushId() == brush.brushIndex && currentPresetId.isEmpty();
}

// The row's own width wins once it has one. Until then the width is estimated from the viewport:
// 200 wide gives max(196, 180) - 16 = 180, while 150 gives max(146, 180) - 16 = 164. The estimate
// is thus at least 164, the same value used without a strip.
int StrokeBrushPanelWidget::previewWidthForRow(const BrushStripRowWidget* row) const {
    const int own = row->previewWidth();
    if (own > 0)
        return own;
    if (!strip)
        return 164;
    const QWidget* viewport = strip->viewport();
    // A viewport that has no width yet is replaced by the strip's width less the scroll bar.
    const int available = viewport && viewport->width() > 0
                              ? viewport->width()
                              : strip->width() - strip->verticalScrollBar()->width();
    return std::max(available - 4, 180) - 16;
}

// Holds what the picture depends on: settings, size and colour including alpha. A change in one of
// them leads to a different cache entry, so edits need no explicit invalidation.
BrushPreviewKey StrokeBrushPanelWidget::previewKey(const BrushStripRowWidget* row) const {
    return {rowPreviewSettings(row), QSize(previewWidthForRow(row), kPreviewHeight),
            previewColor.rgba()};
}

// Shows a cached picture at once or queues the row for drawNextPendingPreview. A queued row keeps
// its old picture until the new one is drawn, which avoids a blank row during a slider drag.
void StrokeBrushPanelWidget::refreshRowPreview(BrushStripRowWidget* row) {
    if (!row || previewWidthForRow(row) <= 0)
        return;
    const QPixmap cached = BrushPreviewCache::shared().find(previewKey(row));
    if (!cached.isNull()) {
        row->setPreviewPixmap(cached);
        // The row may still be queued from an earlier miss, for instance when a slider went to a
        // new value and back to a cached one.
        pendingPreviews.remove(row);
        return;
    }
    pendingPreviews.insert(row);
    schedulePendingPreviews();
}

// Rows outside the visible part of the strip stay pending until they are scrolled in, so true does
// not mean that a drawing is about to happen.
bool StrokeBrushPanelWidget::hasPendingPreview(const BrushStripRowWidget* row) const {
    return pendingPreviews.contains(row);
}

// Does nothing while the panel is hidden; the queue is kept and showEvent gets it going again.
// Starting a running timer restarts it, so many requests in one turn end in a single timeout.
void StrokeBrushPanelWidget::schedulePendingPreviews() {
    if (pendingPreviews.isEmpty() || !isVisible())
        return;
    // After the first paint drawing starts on the next turn. Before it, the wait gives the window
    // time to appear, and the paint seen in eventFilter cuts the wait short.
    previewTimer->start(stripPainted ? 0 : kFirstPaintWaitMs);
}

// A partly visible row counts too: a row 40 high at y = -30 still shows 10 pixels and intersects.
// The mapping works because the rows sit in the scroll area's content widget, a descendant of the
// viewport.
bool StrokeBrushPanelWidget::isScrolledIntoView(const BrushStripRowWidget* row) const {
    const QWidget* viewport = strip->viewport();
    return row->isVisible() &&
           QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).intersects(viewport->rect());
}

// Looks for the first queued row in view and draws it, then restarts the timer if a second one was
// found. Rows out of view are left in the queue without a timer; a scroll, a resize or a refresh
// starts the next round.
void StrokeBrushPanelWidget::drawNextPendingPreview() {
    if (!isVisible())
        return;
    // One row per turn, so the window answers between rows.
    BrushStripRowWidget* next = nullptr;
    bool more = false;
    for (BrushStripRowWidget* row : std::as_const(rows)) {
        if (!pendingPreviews.contains(row) || !isScrolledIntoView(row))
            continue;
        if (next) {
            more = true;
            break;
        }
        next = row;
    }
    if (!next)
        return;
    pendingPreviews.remove(next);
    // The key is made now and not when the row was queued, so edits or a new width since then are
    // taken into account.
    const BrushPreviewKey key = previewKey(next);
    if (key.size.width() > 0) {
        // The application's renderer is asked first, and the built-in preview drawing steps in
        // when it returns a null pixmap.
        QPixmap pixmap = brushPanelServices().renderStrokeBrushPickerPreview(
            key.settings, previewColor, key.size);
        if (pixmap.isNull())
            pixmap = strokeBrushPreviewPixmap(key.settings, previewColor, key.size);
        BrushPreviewCache::shared().insert(key, pixmap);
        next->setPreviewPixmap(pixmap);
    }
    if (more)
        previewTimer->start(0);
}

// The full refresh, used when the current brush, the colour or the layout has changed. Marks are
// set in the same pass because the old current row has to lose its mark as the new one gains it.
void StrokeBrushPanelWidget::refreshRowPreviews() {
    for (BrushStripRowWidget* row : std::as_const(rows)) {
        row->setCurrent(isCurrentRow(row));
        refreshRowPreview(row);
    }
    refreshFavoriteMarks();
}

// The cheap refresh for an edit, which changes the picture of one row. If the current brush is not
// in the shown category there is nothing to redraw.
void StrokeBrushPanelWidget::refreshCurrentRowPreview() {
    for (BrushStripRowWidget* row : std::as_const(rows)) {
        if (isCurrentRow(row)) {
            refreshRowPreview(row);
            refreshFavoriteMarks();
            return;
        }
    }
}

// A preset row is a favourite while its id is in the library. A plain row is one when some entry
// matches its settings, and for the current row those are the live settings, so moving a slider
// can switch its mark.
void StrokeBrushPanelWidget::refreshFavoriteMarks() {
    const BrushLibrary* library = brushPanelServices().brushLibrary();
    for (BrushStripRowWidget* row : std::as_const(rows)) {
        if (!row->entryId().isEmpty())
            row->setFavorite(library && library->contains(row->entryId()));
        else
            row->setFavorite(library && !library->findMatching(rowPreviewSettings(row)).isEmpty());
    }
}

// The cache is shared by the panels, so this affects all of them. Pictures already set on rows
// stay until the next refresh.
void StrokeBrushPanelWidget::clearPreviewCache() {
    BrushPreviewCache::shared().clear();
}

// --- Clicks and selections --------------------------------------------------

void StrokeBrushPanelWidget::onStampRowClicked(BrushStripRowWidget* row,
                                               Qt::KeyboardModifiers modifiers) {
    if (updating || !row)
        return;
    const int clicked = row->brushId();
    // Shift extends the selection from the anchor and leaves the anchor where it is. Ranges add
    // up: with the anchor at position 2, Shift clicks on 5 and then on 3 leave 2 to 5 selected.
    // Without an anchor (-1) the click is treated as if Shift were not held.
    if ((modifiers & Qt::ShiftModifier) && stampSelectionAnchor >= 0) {
        const qsizetype from = lastRowPosition(
            rows, [&](const BrushStripRowWidget* r) { return r->brushId() == clicked; });
        const qsizetype to = lastRowPosition(rows, [&](const BrushStripRowWidget* r) {
            return r->brushId() == stampSelectionAnchor;
        });
        if (from >= 0 && to >= 0) {
            // The range can run in either direction. Project stamps inside it are skipped, since
            // the selection holds the user's own stamps.
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
                if (isUserStampBrush(rows[i]->brushId()))
                    selectedStampIds.insert(rows[i]->brushId());
        } else if (isUserStampBrush(clicked)) {
            selectedStampIds.insert(clicked);
        }
        updateStampSelectionMarks();
    } else if (modifiers & Qt::ControlModifier) {
        // Toggles the clicked stamp and makes it the anchor for a later Shift click, even when
        // this click deselected it.
        if (selectedStampIds.contains(clicked))
            selectedStampIds.remove(clicked);
        else if (isUserStampBrush(clicked))
            selectedStampIds.insert(clicked);
        stampSelectionAnchor = clicked;
        updateStampSelectionMarks();
    } else {
        // A plain click drops the multi-selection, becomes the new anchor and loads the brush.
        stampSelectionAnchor = clicked;
        if (!selectedStampIds.isEmpty()) {
            selectedStampIds.clear();
            updateStampSelectionMarks();
        }
        selectBrush(clicked, true);
    }
}

void StrokeBrushPanelWidget::onPresetRowClicked(BrushStripRowWidget* row,
                                                Qt::KeyboardModifiers modifiers) {
    if (updating || !row || row->entryId().isEmpty())
        return;
    const QString clicked = row->entryId();
    if ((modifiers & Qt::ShiftModifier) && !presetSelectionAnchor.isEmpty()) {
        selectPresetRange(presetSelectionAnchor, clicked);
        updatePresetSelectionMarks();
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        // remove() returns false when the id was not selected, so this one test does the toggling.
        if (!selectedPresetIds.remove(clicked))
            selectedPresetIds.insert(clicked);
        presetSelectionAnchor = clicked;
        updatePresetSelectionMarks();
        return;
    }
    presetSelectionAnchor = clicked;
    if (!selectedPresetIds.isEmpty()) {
        selectedPresetIds.clear();
        updatePresetSelectionMarks();
    }
    const BrushLibrary* library = brushPanelServices().brushLibrary();
    const std::optional<BrushLibraryEntry> entry =
        library ? library->findById(clicked) : std::nullopt;
    // The anchor has moved and the selection is cleared by now, but a vanished entry or a negative
    // brush index leaves the current brush untouched.
    if (!entry || entry->settings.brushIndex < 0)
        return;
    // The outgoing brush is stored before it is overwritten, or its latest edits would be lost.
    // The second store makes the preset's settings the stored ones of its brush.
    storeBrush();
    currentPresetId = clicked;
    brush = entry->settings;
    storeBrush();
    // The id and the brush must both be set before this, because the current mark and the live
    // preview depend on the pair.
    refreshRowPreviews();
    syncControlsFromSettings();
    updateControlsExpansion();
    emit brushChanged(brush, sliderDragging);
    emit layoutChanged();
}

void StrokeBrushPanelWidget::selectPresetRange(const QString& anchorId, const QString& clickedId) {
    const qsizetype from = lastRowPosition(
        rows, [&](const BrushStripRowWidget* r) { return r->entryId() == clickedId; });
    const qsizetype to = lastRowPosition(
        rows, [&](const BrushStripRowWidget* r) { return r->entryId() == anchorId; });
    // The anchor may no longer be in the strip, for instance after its preset was deleted. The
    // clicked row is then selected on its own.
    if (from < 0 || to < 0) {
        if (!clickedId.isEmpty())
            selectedPresetIds.insert(clickedId);
        return;
    }
    for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
        if (!rows[i]->entryId().isEmpty())
            selectedPresetIds.insert(rows[i]->entryId());
}

// Fits the custom strip, where a brush id names one stamp. Preset rows go by entry id instead, as
// several presets can share a brush.
void StrokeBrushPanelWidget::updateStampSelectionMarks() {
    for (BrushStripRowWidget* row : std::as_const(rows))
        row->setSelected(selectedStampIds.contains(row->brushId()));
}

void StrokeBrushPanelWidget::updatePresetSelectionMarks() {
    for (BrushStripRowWidget* row : std::as_const(rows))
        row->setSelected(selectedPresetIds.contains(row->entryId()));
}
