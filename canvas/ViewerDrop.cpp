// Drops onto the canvas: projects open, library files join the Library panel,
// Library-panel items are placed, images become image figures at the drop point.
#include "canvas/Viewer.h"

#include "core/Hub.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/frames/KeyEditService.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "library/LibraryService.h"
#include "model/ImageReading.h"
#include "project/ProjectFileService.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

namespace {

// Bounds the loops of both dragEnterEvent and dropEvent: of 40 dropped entries the last 8 are not
// looked at.
constexpr int maximumDropEntries = 32;

bool isProjectPath(const QString& local) {
    return local.endsWith(QLatin1String(".vxproj"));
}

bool isLibraryPath(const QString& local) {
    return local.endsWith(QLatin1String(".vxlib"), Qt::CaseInsensitive);
}

// A library item dragged out of the panel carries its bare path, which is
// no file URL ("zelk" for the built-in stick figure); a file from the
// desktop's browser is one.
bool isLibraryItemDrag(const QUrl& url) {
    // A desktop file has the scheme "file" and fails the first test, even when its name ends in
    // the library ending.
    return url.scheme().isEmpty() &&
           (isLibraryPath(url.toString()) || url.toString() == QLatin1String("zelk"));
}

bool isImageName(const QString& name) {
    // Case is ignored, so "photo.PNG" passes. "photo.jpeg" does not, in line with the refusal text
    // in dropEvent that names .jpg.
    for (const char* ending : {"gif", "jpg", "png", "webp"})
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// Decides whether Qt will offer the drop at all, since an ignored drag enter leads to no
// dropEvent. Projects and library entries count at any position within the limit, while pictures
// are judged by the first entry alone.
void Viewer::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data->hasUrls()) {
        // Image data alone is placed by the drop.
        if (data->hasImage())
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // The whole URL text is used, not the local path, so a web address ending in "png" is let in
    // too. From such a drag dropEvent takes just the image data that may come with it.
    const QString firstText = urls.front().toString();
    for (int i = 0; i < urls.size() && i < maximumDropEntries; ++i) {
        const QString local = urls[i].toLocalFile();
        if (isProjectPath(local) || isLibraryPath(local) || isLibraryItemDrag(urls[i])) {
            event->acceptProposedAction();
            return;
        }
        if (isImageName(firstText)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
        // Not the last word while entries remain: for a text file followed by a project, the first
        // round ignores the event and the second accepts it.
        event->ignore();
    }
}

void Viewer::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // The view offset comes off before the mapping, as in ViewerCanvasView::scenePoint. Everything
    // placed by this drop shares the one point.
    const QPointF point = mapToCanvas(QPointF(event->position().toPoint()) - viewOffset);
    if (data->hasImage())
        hub->keys().pasteImage(qvariant_cast<QImage>(data->imageData()), point);
    if (!data->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    // The loop sorts the entries and the reports come after it, so several missing or imported
    // files give one message instead of one each.
    QList<QString> images;
    QStringList notPictures;
    QStringList missing;
    bool libraryAdded = false;
    const QList<QUrl> urls = data->urls();
    for (int i = 0; i < urls.size() && i < maximumDropEntries; ++i) {
        // Tested before toLocalFile, which gives an empty string for a URL without the file scheme
        // and would lose the bare path.
        if (isLibraryItemDrag(urls[i])) {
            // Only an item the panel lists is read; any other path gets the
            // not-found message.
            const LibraryItem* item =
                hub->library ? hub->library->itemOfPath(urls[i].toString()) : nullptr;
            hub->libraries().addFigureFromLibrary(item ? item->path() : QString(), point);
            continue;
        }
        const QString local = urls[i].toLocalFile();
        if (isProjectPath(local)) {
            hub->projectFiles().openProject(local);
            // Entries after the project are not looked at.
            break;
        }
        if (isLibraryPath(local)) {
            // Checked before the import, so an absent file is named in the status line and never
            // reaches importFile.
            if (!QFileInfo(local).isFile()) {
                missing << QFileInfo(local).fileName();
                continue;
            }
            if (hub->library && hub->library->importFile(local))
                libraryAdded = true;
            continue;
        }
        if (!local.isEmpty() && isImageName(local))
            images.push_back(local);
        else if (!local.isEmpty())
            notPictures << refusedPictureLine(
                local, tr("Only GIF, JPEG (.jpg), PNG and WebP pictures are taken."));
    }
    if (!missing.isEmpty())
        hub->showTransientStatus(
            tr("Library file not found: %1").arg(missing.join(QStringLiteral(", "))), 6000);
    if (libraryAdded)
        QMessageBox::information(nullptr, tr("Library"),
                                 tr("Files successfully added to the Library."));
    // Entered as well when each picture was refused, so that addImageFiles still receives the
    // refusal lines.
    if (!images.isEmpty() || !notPictures.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // Other bits, such as the keypad's, are masked out before the exact comparison. Ctrl alone
        // gives true, and Ctrl with Shift gives false.
        const Qt::KeyboardModifiers m =
            event->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        hub->imageCommands().addImageFiles(images, point, m == Qt::ControlModifier, notPictures);
    }
    event->acceptProposedAction();
}
