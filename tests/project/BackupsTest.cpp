#include "project/Backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("backup");
    file.flush();
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST(Backups, FolderLiesBelowDocuments) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(backupFolderPath(), documents + QStringLiteral("/Vexlora/Backups"));
}

TEST(Backups, PruningKeepsTheNewestBackupsAndTouchesNothingElse) {
    QTemporaryDir folder;
    QTemporaryDir outside;
    ASSERT_TRUE(folder.isValid() && outside.isValid());
    const QDir dir(folder.path());
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Backup i is i minutes newer than backup 0.
    for (int i = 0; i < 5; ++i)
        writeFile(dir.filePath(QStringLiteral("Scene_%1.vxproj").arg(i)), base.addSecs(60 * i));
    writeFile(dir.filePath(QStringLiteral("notes.txt")), base.addDays(-30));
    writeFile(dir.filePath(QStringLiteral("noextension")), base.addDays(-30));
    const QString linked = outside.filePath(QStringLiteral("Old.vxproj"));
    writeFile(linked, base.addDays(-30));
    ASSERT_TRUE(QFile::link(linked, dir.filePath(QStringLiteral("Linked.vxproj"))));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Folder.vxproj")));

    pruneBackupFolder(folder.path(), 3);

    QStringList left = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Folder.vxproj", "Linked.vxproj", "Scene_2.vxproj",
                                 "Scene_3.vxproj", "Scene_4.vxproj", "noextension", "notes.txt"}));
    EXPECT_TRUE(QFile::exists(linked));
}

TEST(Backups, PruningAMissingFolderDoesNothing) {
    QTemporaryDir folder;
    pruneBackupFolder(folder.filePath(QStringLiteral("missing")), 25);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));
}
