/*
 * Builds a list of candidate folders, desktop first, and returns the first that exists as a
 * directory.
 */
#include "io/StartFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

QString startFolder(const QString& remembered, StartFolderUse use) {
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    std::vector<QStandardPaths::StandardLocation> standard{QStandardPaths::DesktopLocation};
    switch (use) {
    case StartFolderUse::Documents:
        standard.push_back(QStandardPaths::DocumentsLocation);
        break;
    case StartFolderUse::Videos:
        // Order is preference: without a desktop or movies folder, Videos falls to pictures.
        standard.push_back(QStandardPaths::MoviesLocation);
        standard.push_back(QStandardPaths::PicturesLocation);
        break;
    case StartFolderUse::Pictures:
        standard.push_back(QStandardPaths::PicturesLocation);
        break;
    }
    for (const auto location : standard) {
        const QString folder = QStandardPaths::writableLocation(location);
        // writableLocation() can return an empty string or a path not yet created, so both are
        // tested.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}
