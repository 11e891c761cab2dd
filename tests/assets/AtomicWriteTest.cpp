// Every per-user store and pack writer replaces its file only with a whole one.
#include "TestEnvironment.h"
#include "assets/PackArchive.h"
#include "io/AtomicFile.h"
#include "io/JsonFiles.h"
#include "io/JsonStoreFile.h"
#include "library/Library.h"
#include "panels/ShortcutStore.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs write with the process's file-size limit at limit bytes: the disk
// "fills up" in the middle of the write.
bool writeUnderSizeLimit(qint64 limit, const std::function<bool()>& write) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return written;
}

struct WriterCase {
    const char* name;
    // Writes a file of about size bytes to path.
    std::function<bool(const QString& path, int size, QString* problem)> write;
};

class AtomicWriteTest : public testing::TestWithParam<WriterCase> {};

TEST_P(AtomicWriteTest, AWriteCutShortKeepsTheOldFileWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.file"));
    QString problem;
    ASSERT_TRUE(GetParam().write(path, 1000, &problem)) << problem.toStdString();
    const QByteArray old = bytesOf(path);
    ASSERT_FALSE(old.isEmpty());

    // Small enough to sit in a write buffer until the commit.
    const bool written = writeUnderSizeLimit(old.size() + 500, [&] {
        return GetParam().write(path, 4000, &problem);
    });
    EXPECT_FALSE(written) << "a truncated write is not a success";
    EXPECT_EQ(bytesOf(path), old) << "the old file, byte for byte";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("store.file")})
        << "no temporary file left behind";

    ASSERT_TRUE(GetParam().write(path, 4000, &problem)) << "writes again without the limit";
    EXPECT_GT(bytesOf(path).size(), 4000);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, AtomicWriteTest,
    testing::Values(
        WriterCase{"bytes",
                   [](const QString& path, int size, QString* problem) {
                       return writeFileAtomically(path, QByteArray(size + 1, 'x'), problem);
                   }},
        WriterCase{"json",
                   [](const QString& path, int size, QString* problem) {
                       QJsonObject root;
                       root.insert(QStringLiteral("text"), QString(size, QLatin1Char('y')));
                       return writeJsonFileAtomically(path, root, JsonStoreFile::defaultMaxBytes, problem);
                   }},
        WriterCase{"shortcuts",
                   [](const QString& path, int size, QString*) {
                       return ShortcutStore::saveShortcuts(
                           {{QStringLiteral("edit.undo"), QString(size, QLatin1Char('U'))}}, path);
                   }},
        WriterCase{"pack",
                   [](const QString& path, int size, QString* problem) {
                       PackArchiveWriter writer;
                       writer.addEntry(QStringLiteral("data.bin"), QByteArray(size + 1, 'z'));
                       return writer.write(path, problem);
                   }}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// An imported item file is copied under a free name; a copy the disk cuts
// short lists nothing and leaves no part of a file behind.
TEST(AtomicWrite, ALibraryItemCutShortAddsNothing) {
    QTemporaryDir storage;
    const QString item = testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib");
    Library library;
    library.setRoots(QString(), storage.path());
    ASSERT_TRUE(library.importFile(item));
    EXPECT_FALSE(writeUnderSizeLimit(1500, [&] { return library.importFile(item); }));
    EXPECT_EQ(library.items().size(), 1u);
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("seed-rich.vxlib")});
}

} // namespace
