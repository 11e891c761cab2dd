/*
 * Stores the selected figures of the current key as a one-frame .vxlib item in the library's
 * storage folder. The command slot passes an empty name, which asks for the next free numbered
 * one. The figures are copied into a fresh layer, so the edited layers stay as they are. Each
 * refusal shows a status message and returns false.
 */
#include "core/Director.h"

#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "project/ProjectFileService.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace {

// The next "Figure N" without a stored item.
QString nextFreeItemName(const QDir& folder) {
    // Counts from 1 on each call, so a gap is filled: with "Figure 1" and "Figure 3" stored, the
    // result is "Figure 2".
    for (int n = 1;; ++n) {
        const QString name = Director::tr("Figure %1").arg(n);
        if (!QFileInfo::exists(folder.filePath(name + QStringLiteral(".vxlib"))))
            return name;
    }
}

// An empty name passes, because saveToLibrary reads it as a request for a numbered one.
bool isPlainItemName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

void LibraryService::saveToLibraryCommand(bool) {
    saveToLibrary(QString());
}

bool LibraryService::saveToLibrary(const QString& name) {
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    if (!key || m_director.selection().selectedFigureIds.empty()) {
        emit m_director.transientStatusMessage(tr("Select the figures to add to the library."),
                                               4000);
        return false;
    }
    if (!m_director.library) {
        emit m_director.transientStatusMessage(tr("The library is not available."), 4000);
        return false;
    }
    if (!isPlainItemName(name)) {
        emit m_director.transientStatusMessage(tr("A library item name can't contain a folder."),
                                               4000);
        return false;
    }
    // The selected figures travel with everything attached to them.
    std::set<int> ids;
    for (const int id : m_director.selection().selectedFigureIds) {
        if (!key->findFigure(id))
            continue;
        // Two selected figures may belong to one group; the set keeps each id once.
        for (const int member : Utilities::attachmentGroupIds(*key, id))
            ids.insert(member);
    }
    Layer item;
    item.name = tr("Layer 1");
    Frame itemFrame;
    // Walking the key's own list, not the id set, keeps the figures in their order there; the set
    // is sorted by id.
    for (const Figure& figure : key->figures) {
        if (ids.contains(figure.id))
            itemFrame.figures.push_back(figure);
    }
    // Still empty when none of the selected ids belongs to a figure of this key.
    if (itemFrame.figures.empty()) {
        emit m_director.transientStatusMessage(tr("Select the figures to add to the library."),
                                               4000);
        return false;
    }
    item.frames[0] = std::move(itemFrame);

    const QDir folder(m_director.library->storageFolder());
    if (!QDir().mkpath(folder.path())) {
        emit m_director.transientStatusMessage(tr("Could not create the library folder."), 4000);
        return false;
    }
    const QString itemName = name.isEmpty() ? nextFreeItemName(folder) : name;
    const QString path = folder.filePath(itemName + QStringLiteral(".vxlib"));
    if (!m_director.projectFiles().saveToFile({item}, false, path, true)) {
        emit m_director.transientStatusMessage(
            tr("Could not write the library item %1.").arg(itemName), 6000);
        return false;
    }
    emit m_director.transientStatusMessage(tr("Added %1 to the library.").arg(itemName), 4000);
    return true;
}
