/*
 * Checks how the program's cache folder is worked out and how its files are cleared. The folder
 * comes back as an empty path when the application or organisation name leads out of the generic
 * cache, or when the folder is missing or a link. Clearing an empty path removes nothing, so the
 * two functions can be chained. Apart from the last test, these work on the one cache location of
 * Qt's test mode.
 */
#include "core/CacheFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not the
// calling test.
void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Restores the application and organisation names a test changes.
class NamesGuard {
public:
    ~NamesGuard() {
        QCoreApplication::setApplicationName(application);
        QCoreApplication::setOrganizationName(organization);
    }

private:
    // The names are read when the guard is constructed, so it has to be declared before the first
    // change.
    QString application = QCoreApplication::applicationName();
    QString organization = QCoreApplication::organizationName();
};

} // namespace

TEST(CacheFolder, IsTheProgramsOwnFolderInTestMode) {
    ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The folder must exist, since a missing one is refused.
    ASSERT_TRUE(QDir().mkpath(cache));
    const QString folder = applicationCacheFolder();
    EXPECT_EQ(folder, QDir::cleanPath(cache));
    // The last two parts of the path are the organisation and the application name.
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Vexlora/Vexlora")));
    EXPECT_TRUE(folder.contains(QStringLiteral("qttest")));
}

TEST(CacheFolder, RefusesNamesThatLeaveTheGenericCache) {
    const NamesGuard guard;
    // With the path built as generic cache, organisation, application, the name ".." ends at the
    // generic cache itself. The other two end one level above it: in "a/../../.." the first ".."
    // cancels "a", the second the organisation, and the third leaves the cache.
    for (const QString& name :
         {QStringLiteral(".."), QStringLiteral("../.."), QStringLiteral("a/../../..")}) {
        QCoreApplication::setApplicationName(name);
        EXPECT_TRUE(applicationCacheFolder().isEmpty()) << name.toStdString();
    }
    // The application name is made ordinary again, so that the organisation name alone causes the
    // refusal.
    QCoreApplication::setApplicationName(QStringLiteral("Vexlora"));
    QCoreApplication::setOrganizationName(QStringLiteral(".."));
    EXPECT_TRUE(applicationCacheFolder().isEmpty());
}

TEST(CacheFolder, RefusesALinkedOrMissingFolder) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    writeFile(elsewhere.filePath(QStringLiteral("precious.txt")));

    QDir(cache).removeRecursively();
    EXPECT_TRUE(applicationCacheFolder().isEmpty());

    // The parent must exist and the folder's own name must be free, or the link cannot be created.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cache).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), cache));
    EXPECT_TRUE(applicationCacheFolder().isEmpty());
    removeCacheFiles(applicationCacheFolder());
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("precious.txt"))));
    // Removes the link itself and not the folder it points to.
    QFile::remove(cache);
}

TEST(CacheFolder, RemovesOnlyRegularFilesDirectlyInside) {
    QTemporaryDir cache;
    QTemporaryDir outside;
    ASSERT_TRUE(cache.isValid() && outside.isValid());
    const QDir dir(cache.path());
    writeFile(dir.filePath(QStringLiteral("frame.png")));
    writeFile(dir.filePath(QStringLiteral("no_suffix")));
    writeFile(dir.filePath(QStringLiteral(".hidden")));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("sub")));
    writeFile(dir.filePath(QStringLiteral("sub/inner.wav")));
    const QString target = outside.filePath(QStringLiteral("target.txt"));
    writeFile(target);
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link.txt"))));

    // The three are frame.png, no_suffix and .hidden. The subfolder with its content and the link
    // with its target stay.
    EXPECT_EQ(removeCacheFiles(cache.path()), 3);
    // Without the Hidden flag a .hidden file left behind would not show up in this list.
    EXPECT_EQ(QDir(cache.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("link.txt"), QStringLiteral("sub")}));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub/inner.wav"))));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(removeCacheFiles(QString()), 0);
}
