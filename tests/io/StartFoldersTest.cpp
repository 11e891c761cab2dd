// A file dialog opens in a folder that exists: the remembered one, else the
// desktop, else the folders of its use, else home.
#include "io/StartFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace {

// The path is given whether or not the folder exists, so the test can name folders it has yet to
// make.
QString location(QStandardPaths::StandardLocation where) {
    return QStandardPaths::writableLocation(where);
}

TEST(StartFolders, AMissingFolderIsNeverOfferedAndTheFirstThatExistsIs) {
    // Remembered but never created, to force the fallback.
    const QString gone = QDir::home().filePath(QStringLiteral("gone"));
    const QTemporaryDir kept;
    EXPECT_EQ(startFolder(kept.path(), StartFolderUse::Pictures), kept.path());

    const QStandardPaths::StandardLocation all[] = {
        QStandardPaths::DesktopLocation, QStandardPaths::MoviesLocation,
        QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation};
    std::vector<QString> existedBefore;
    for (const auto where : all)
        if (QDir(location(where)).exists())
            existedBefore.push_back(location(where));
    // Sets the stage for one case: all four folders go first, so nothing made for an earlier case
    // can win, then only the listed ones are made.
    const auto made = [&all](std::initializer_list<QStandardPaths::StandardLocation> folders) {
        for (const auto where : all)
            QDir(location(where)).removeRecursively();
        for (const auto where : folders)
            QDir().mkpath(location(where));
    };
    struct Case {
        const char* name;
        // The list owns nothing; the arrays written in the table below live as long as the table,
        // so a copied Case must not outlive it.
        std::initializer_list<QStandardPaths::StandardLocation> existing;
        StartFolderUse use;
        QString expected;
    };
    // Each row leaves only some folders in place, so the expected one shows the order of choice:
    // with just pictures there, a video falls to pictures, while a picture with just videos there
    // falls to home.
    const Case cases[] = {
        {"nothing but home", {}, StartFolderUse::Videos, QDir::homePath()},
        {"videos before pictures",
         {QStandardPaths::MoviesLocation, QStandardPaths::PicturesLocation},
         StartFolderUse::Videos,
         location(QStandardPaths::MoviesLocation)},
        {"pictures for a video without a videos folder",
         {QStandardPaths::PicturesLocation},
         StartFolderUse::Videos,
         location(QStandardPaths::PicturesLocation)},
        {"a picture never goes to videos",
         {QStandardPaths::MoviesLocation},
         StartFolderUse::Pictures,
         QDir::homePath()},
        {"documents", {QStandardPaths::DocumentsLocation}, StartFolderUse::Documents,
         location(QStandardPaths::DocumentsLocation)},
        {"the desktop first",
         {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation},
         StartFolderUse::Documents,
         location(QStandardPaths::DesktopLocation)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        made(c.existing);
        // A remembered folder that is missing and none remembered at all must fall back alike.
        EXPECT_EQ(startFolder(gone, c.use), c.expected);
        EXPECT_EQ(startFolder({}, c.use), c.expected);
    }
    // Clears the desktop and documents folders of the last case, so that only those noted at the
    // start are made again.
    made({});
    EXPECT_FALSE(QDir(gone).exists()) << "nothing is made";
    for (const QString& folder : existedBefore)
        QDir().mkpath(folder);
}

} // namespace
