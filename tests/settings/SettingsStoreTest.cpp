/*
 * Checks how the settings store writes its file when the disk has no room and when nothing has
 * changed. A size limit of half the current file, held for a scope, stands for the full disk, so
 * an attempted write shows itself by failing. The tests then compare the file's bytes, the
 * messages given to the failure listener and the result of the sync. Values are read back through
 * a copy of the file, apart from the store that wrote them.
 */
#include "settings/SettingsStore.h"
#include "FileSizeLimit.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. A test that compares
// bytes therefore needs to know first that the file had content.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a later start of the program reads from the file.
QVariant storedValue(const QString& path, const QString& key) {
    // QSettings objects on one path share their state within a process, so opening the original
    // could show values that never reached the disk. A copy under a fresh path has to be parsed
    // from its bytes. If the copy fails, the result is an invalid QVariant.
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("read.ini"));
    QFile::copy(path, copy);
    return QSettings(copy, QSettings::IniFormat).value(key);
}

TEST(SettingsStore, AWriteOnAFullDiskKeepsTheOldFileWholeAndSaysSo) {
    SettingsStore store;
    QStringList said;
    store.setWriteFailureListener([&](const QString& message) { said << message; });
    // Puts a complete file in place first; its size then sets the limit below.
    store.writeDefaultSettings();
    ASSERT_TRUE(store.syncSettings());
    const QString path = store.fileName();
    const QByteArray before = fileBytes(path);
    ASSERT_GT(before.size(), 200);
    const QString note(400, QLatin1Char('x'));
    {
        // The disk fills up halfway through the new file.
        const FileSizeLimit full(rlim_t(before.size() / 2));
        store.updateSettingString(QStringLiteral("test/note"), note);
    }
    EXPECT_EQ(fileBytes(path), before) << "the old file, whole";
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.front().contains(path)) << said.front().toStdString();
    EXPECT_EQ(store.getSettingString(QStringLiteral("test/note")), note)
        << "the value is held for the next write";
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".previous")));

    // With room again a plain write brings the held value in, and the next
    // change another.
    EXPECT_TRUE(store.syncSettings());
    EXPECT_EQ(storedValue(path, QStringLiteral("test/note")).toString(), note);
    store.updateSettingBool(QStringLiteral("test/flag"), true);
    // Still the one message from the full disk; the later writes succeed without a report.
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(storedValue(path, QStringLiteral("test/note")).toString(), note);
    EXPECT_TRUE(storedValue(path, QStringLiteral("test/flag")).toBool());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".previous")));
}

// A value the file already holds, as a later start reads it back, writes
// nothing (on a full disk nothing fails); a changed one is written.
TEST(SettingsStore, OnlyAChangedValueWritesTheFile) {
    struct Case {
        QVariant stored;
        QVariant set;
        bool writes;
    };
    const Case cases[] = {
        {true, true, false},
        {true, false, true},
        {12, 12, false},
        {12, 13, true},
        {40.0, 40.0, false},
        {40.0, 40.5, true},
        {QStringLiteral("a b"), QStringLiteral("a b"), false},
        {QStringLiteral("a b"), QStringLiteral("a c"), true},
    };
    const QString key = QStringLiteral("test/value");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.stored.toString().toStdString() + " then " +
                     test.set.toString().toStdString());
        QString path;
        {
            // The block ends this store's life before the next one opens, so the next has to take
            // the stored value from the file.
            SettingsStore first;
            first.setSettingValue(key, test.stored);
            ASSERT_TRUE(first.syncSettings());
            path = first.fileName();
        }
        const QByteArray before = fileBytes(path);
        QStringList said;
        {
            SettingsStore next;
            next.setWriteFailureListener([&](const QString& message) { said << message; });
            // Declared after the store and so destroyed before it: the limit is lifted by the time
            // the store goes away.
            const FileSizeLimit full(rlim_t(before.size() / 2));
            next.setSettingValue(key, test.set);
            // Under the limit, failure is the proof of a write. Setting 12 over 12 syncs
            // successfully with no message, while 13 over 12 makes the sync return false and
            // reports once. The old bytes stay in both cases.
            EXPECT_EQ(next.syncSettings(), !test.writes);
            EXPECT_EQ(said.size(), test.writes ? 1 : 0);
            EXPECT_EQ(fileBytes(path), before);
        }
        SettingsStore roomy;
        roomy.setSettingValue(key, test.set);
        ASSERT_TRUE(roomy.syncSettings());
        // Compared as text, since an INI file keeps no number or boolean types: 40.5 comes back as
        // a string.
        EXPECT_EQ(storedValue(path, key).toString(), test.set.toString());
    }
}

} // namespace
