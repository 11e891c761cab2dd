/*
 * Checks how backup files are named, recognised, turned back into project paths, found and pruned.
 * The naming tests work on fixed clock values and strings alone, while the folder tests fill
 * temporary directories with small files whose modification times they set themselves. Those
 * times, not the stamps inside the names, decide which backup counts as the newest.
 */
#include "project/Backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The flush has to come before the time is set, since bytes still buffered would be written on
// close and could move the modification time to now. A failed ASSERT leaves only this helper, not
// the test that called it.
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

TEST(Backups, StampsAndNamesComeFromTheClockAndTheProject) {
    // The 59 seconds are dropped, not rounded up: 14:30:59 gives 02_30_pm.
    const QDateTime afternoon(QDate(2025, 3, 5), QTime(14, 30, 59));
    EXPECT_EQ(backupStamp(afternoon), QStringLiteral("Mar_05_2025_02_30_pm"));
    // Midnight and noon are the edges of the twelve-hour clock: 00:07 becomes 12_07_am and 12:00
    // becomes 12_00_pm.
    EXPECT_EQ(backupStamp(QDateTime(QDate(2024, 12, 31), QTime(0, 7))),
              QStringLiteral("Dec_31_2024_12_07_am"));
    EXPECT_EQ(backupStamp(QDateTime(QDate(2024, 1, 1), QTime(12, 0))),
              QStringLiteral("Jan_01_2024_12_00_pm"));
    EXPECT_EQ(backupStamp(afternoon).size(), 20);

    struct Case {
        const char* project;
        const char* base;
    };
    // The base name ends at the first dot, so my.scene.vxproj gives "my", and an empty project
    // path falls back to "Untitled".
    for (const Case& c : {Case{"Untitled", "Untitled"}, Case{"", "Untitled"},
                          Case{"/work/my.scene.vxproj", "my"}, Case{"/work/Story.vxproj", "Story"},
                          Case{"C.vxproj", "C"}})
        EXPECT_EQ(backupBaseName(QString::fromUtf8(c.project)), QString::fromUtf8(c.base))
            << c.project;
    EXPECT_EQ(backupFilePath(QStringLiteral("/b"), QStringLiteral("/w/my.scene.vxproj"), afternoon),
              QStringLiteral("/b/my_Mar_05_2025_02_30_pm.vxproj"));
}

TEST(Backups, BackupNamesAreRecognisedExactly) {
    // Only the tail has to match: the part before the stamp may hold underscores or be empty.
    for (const char* name : {"Story_Mar_05_2025_02_30_pm.vxproj", "a_b_Dec_31_2024_12_07_am.vxproj",
                             "_Jan_01_2024_12_00_pm.vxproj"})
        EXPECT_TRUE(isBackupFileName(QString::fromUtf8(name))) << name;
    // Near misses: no stamp, text after the extension, an upper-case PM, and a day with one digit
    // instead of two.
    for (const char* name : {"Story.vxproj", "Story_Mar_05_2025_02_30_pm.vxproj.txt",
                             "Story_Mar_05_2025_02_30_PM.vxproj", "notes.txt",
                             "Story_Mar_5_2025_02_30_pm.vxproj"})
        EXPECT_FALSE(isBackupFileName(QString::fromUtf8(name))) << name;
}

TEST(Backups, RecoveredBackupsBecomeDesktopProjectsOrUntitled) {
    struct Case {
        const char* backup;
        const char* project;
    };
    // The stamp is cut from the end, so underscores inside a project name survive. An empty or
    // "Untitled" base gives the bare word "Untitled" and no path on the desktop.
    for (const Case& c :
         {Case{"/b/Story_Mar_05_2025_02_30_pm.vxproj", "/desk/Story.vxproj"},
          Case{"/b/Untitled_Mar_05_2025_02_30_pm.vxproj", "Untitled"},
          Case{"/b/my_big_walk_cycle_Mar_05_2025_02_30_pm.vxproj", "/desk/my_big_walk_cycle.vxproj"},
          Case{"/b/_Mar_05_2025_02_30_pm.vxproj", "Untitled"}})
        EXPECT_EQ(projectPathForBackup(QString::fromUtf8(c.backup), QStringLiteral("/desk")),
                  QString::fromUtf8(c.project))
            << c.backup;
}

TEST(Backups, PruningKeepsTheNewestBackupsAndTouchesNothingElse) {
    QTemporaryDir folder;
    QTemporaryDir outside;
    ASSERT_TRUE(folder.isValid() && outside.isValid());
    const QDir dir(folder.path());
    // Starting a day back keeps the newest file, 29 minutes later, still in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Backup i is i minutes newer than backup 0; names sort against their age.
    QStringList backups;
    // Backup 0 is stamped Jan_01_2025_12_00_am and backup 1 Dec_31_2024_11_59_pm, though backup 1
    // has the later file time. Code that trusted the stamps would keep the wrong end of the list.
    for (int i = 0; i < 30; ++i) {
        const QString name = backupFilePath(folder.path(), QStringLiteral("Scene"),
                                            QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(-60 * i));
        writeFile(name, base.addSecs(60 * i));
        backups.append(QFileInfo(name).fileName());
    }
    // These are far older than the backups, so pruning by age alone would delete them first.
    writeFile(dir.filePath(QStringLiteral("notes.txt")), base.addDays(-30));
    writeFile(dir.filePath(QStringLiteral("Mine.vxproj")), base.addDays(-30));
    const QString linked = outside.filePath(QStringLiteral("Old_Jan_01_2020_01_00_am.vxproj"));
    writeFile(linked, base.addDays(-30));
    // The link and the folder below carry valid backup names, so the name alone must not be enough
    // for deletion.
    ASSERT_TRUE(QFile::link(linked, dir.filePath(QStringLiteral("Linked_Jan_01_2020_01_00_am.vxproj"))));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Folder_Jan_01_2020_01_00_am.vxproj")));

    EXPECT_EQ(newestBackup(folder.path()), dir.filePath(backups.last()));
    pruneBackupFolder(folder.path(), 25);

    QStringList left = dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    // With 30 backups and a limit of 25, the five oldest go, which are indexes 0 to 4.
    QStringList expected = backups.mid(5);
    expected << "Folder_Jan_01_2020_01_00_am.vxproj" << "Linked_Jan_01_2020_01_00_am.vxproj"
             << "Mine.vxproj" << "notes.txt";
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(QFile::exists(linked));
    EXPECT_TRUE(isInBackupFolder(dir.filePath(backups.last()), folder.path()));
    EXPECT_FALSE(isInBackupFolder(linked, folder.path()));
}

// An autosave of an untitled scene, then within the same second one under
// the name a Save As gave it: the newest is the later, whatever their names.
TEST(Backups, TheNewestOfTwoInOneSecondIsTheLater) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDateTime second = QDateTime(QDate(2026, 6, 1), QTime(10, 0, 5));
    // Names hold no seconds, so both files get the same stamp and only the file times, 100 and 700
    // ms into the second, can order them.
    const QDateTime stamp(QDate(2026, 6, 1), QTime(10, 0));
    const QString untitled = backupFilePath(folder.path(), QStringLiteral("Untitled"), stamp);
    const QString named =
        backupFilePath(folder.path(), QStringLiteral("/somewhere/walk.vxproj"), stamp);
    // Running both orders rules out a tie broken by name, which would pass one round and fail the
    // other.
    for (const bool namedLater : {true, false}) {
        writeFile(untitled, second.addMSecs(namedLater ? 100 : 700));
        writeFile(named, second.addMSecs(namedLater ? 700 : 100));
        EXPECT_EQ(newestBackup(folder.path()), namedLater ? named : untitled);
    }
}

TEST(Backups, PruningAMissingFolderDoesNothing) {
    QTemporaryDir folder;
    // Pruning must not create the folder it was asked to clean.
    pruneBackupFolder(folder.filePath(QStringLiteral("missing")), 25);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(newestBackup(folder.filePath(QStringLiteral("missing"))).isEmpty());
}
