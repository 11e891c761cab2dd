// A user store's file as two running copies of the program share it: each
// saves merged with what the other saved, so neither loses the other's
// changes, and what one removed does not come back from the other's file.
#include "assets/BrushLibrary.h"
#include "io/JsonFiles.h"
#include "io/JsonStoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The id is what the merge matches entries by; the name is the content that the cases change.
QJsonObject entry(const char* id, const char* name) {
    return {{QStringLiteral("id"), QLatin1String(id)}, {QStringLiteral("name"), QLatin1String(name)}};
}

QJsonObject listRoot(std::initializer_list<QJsonObject> entries) {
    QJsonArray list;
    for (const QJsonObject& e : entries)
        list.append(e);
    return {{QStringLiteral("version"), 1}, {QStringLiteral("entries"), list}};
}

// "id=name" of each entry, in order.
QStringList shown(const QJsonObject& root) {
    QStringList names;
    // A root without the list gives an empty array here, and so an empty result rather than a
    // failure.
    for (const QJsonValue& value : root.value(QStringLiteral("entries")).toArray())
        names.append(value[QStringLiteral("id")].toString() + QLatin1Char('=') +
                     value[QStringLiteral("name")].toString());
    return names;
}

// One merge case. The name ends up in the test's own name, so it must be unique and made of
// letters, digits or underscores.
struct TwoCopies {
    const char* name;
    // What copy A saves and then copy B saves, both having read {a=A, b=B, c=C}.
    QJsonObject a;
    // Saved second, so it wins where both copies changed the same entry.
    QJsonObject b;
    // Entries as "id=name" in the order they are written: copy B's own first, then what it took
    // over from copy A.
    QStringList onDisk;
};

class JsonStoreFileMerge : public ::testing::TestWithParam<TwoCopies> {};

// Both copies load the same start before either saves, so copy B's save meets a file that has
// changed since it read it.
TEST_P(JsonStoreFileMerge, TheSecondSaveKeepsTheFirstCopysChanges) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.json"));
    // A separate store writes the start, so both copies know it only from loading.
    JsonStoreFile seed(QStringLiteral("entries"));
    QJsonObject start = listRoot({entry("a", "A"), entry("b", "B"), entry("c", "C")});
    ASSERT_TRUE(seed.save(path, start));
    JsonStoreFile copyA(QStringLiteral("entries"));
    JsonStoreFile copyB(QStringLiteral("entries"));
    QJsonObject read;
    // What a copy loaded is what lets its save tell a removal from the other's addition. In
    // EachAdds, copy B lacks x and never read it, so x stays; in EachRemovesAnother it lacks b but
    // did read it, so b goes.
    ASSERT_TRUE(copyA.load(path, read));
    ASSERT_TRUE(copyB.load(path, read));

    // Working copies, because save() replaces the root it is given with the merged one.
    QJsonObject a = GetParam().a;
    QJsonObject b = GetParam().b;
    ASSERT_TRUE(copyA.save(path, a));
    ASSERT_TRUE(copyB.save(path, b));
    EXPECT_EQ(shown(b), GetParam().onDisk) << "copy B holds what it wrote";
    // Read without a JsonStoreFile, so this checks the file itself and not what a store remembers.
    ASSERT_TRUE(readJsonObjectFile(path, read, JsonStoreFile::defaultMaxBytes));
    EXPECT_EQ(shown(read), GetParam().onDisk);

    // Copy A saves again without a change of its own: every entry stays,
    // in copy A's order.
    QJsonObject again = a;
    ASSERT_TRUE(copyA.save(path, again));
    QStringList kept = shown(again);
    QStringList expected = GetParam().onDisk;
    // Sorted because only the order may differ: in EachAdds the file had y before x, while copy A
    // has its own x first.
    kept.sort();
    expected.sort();
    EXPECT_EQ(kept, expected);
}

// Each row starts from a, b and c. In OneRemovesTheOtherAdds, copy B still lists b unchanged, and
// that must not bring back what copy A removed. In EachRenamesAnother, each copy also carries the
// old name of the entry the other renamed, and the unchanged old name gives way to the new one.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStoreFileMerge,
    ::testing::Values(
        TwoCopies{"EachAdds", listRoot({entry("a", "A"), entry("b", "B"), entry("c", "C"), entry("x", "X")}),
                  listRoot({entry("a", "A"), entry("b", "B"), entry("c", "C"), entry("y", "Y")}),
                  {"a=A", "b=B", "c=C", "y=Y", "x=X"}},
        TwoCopies{"OneRemovesTheOtherAdds", listRoot({entry("a", "A"), entry("c", "C")}),
                  listRoot({entry("a", "A"), entry("b", "B"), entry("c", "C"), entry("y", "Y")}),
                  {"a=A", "c=C", "y=Y"}},
        TwoCopies{"EachRenamesAnother", listRoot({entry("a", "A2"), entry("b", "B"), entry("c", "C")}),
                  listRoot({entry("a", "A"), entry("b", "B2"), entry("c", "C")}),
                  {"a=A2", "b=B2", "c=C"}},
        TwoCopies{"BothRenameOneTheLaterWins",
                  listRoot({entry("a", "first"), entry("b", "B"), entry("c", "C")}),
                  listRoot({entry("a", "second"), entry("b", "B"), entry("c", "C")}),
                  {"a=second", "b=B", "c=C"}},
        TwoCopies{"EachRemovesAnother", listRoot({entry("b", "B"), entry("c", "C")}),
                  listRoot({entry("a", "A"), entry("c", "C")}), {"c=C"}}),
    [](const ::testing::TestParamInfo<TwoCopies>& info) { return std::string(info.param.name); });

// A map store (keys of an object) merges key by key the same way.
TEST(JsonStoreFile, AMapMergesByItsKeys) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keys.json"));
    const auto map = [](std::initializer_list<std::pair<const char*, const char*>> keys) {
        QJsonObject object;
        for (const auto& [key, value] : keys)
            object.insert(QLatin1String(key), QLatin1String(value));
        return QJsonObject{{QStringLiteral("keys"), object}};
    };
    JsonStoreFile copyA(QStringLiteral("keys"));
    JsonStoreFile copyB(QStringLiteral("keys"));
    // hold() gives a copy its starting point without a file; nothing exists at the path until copy
    // A saves.
    copyA.hold(map({{"undo", "Ctrl+Z"}, {"redo", "Ctrl+Y"}}));
    copyB.hold(map({{"undo", "Ctrl+Z"}, {"redo", "Ctrl+Y"}}));
    QJsonObject a = map({{"undo", "Alt+Z"}, {"redo", "Ctrl+Y"}});
    QJsonObject b = map({{"undo", "Ctrl+Z"}, {"redo", "Alt+Y"}});
    ASSERT_TRUE(copyA.save(path, a));
    ASSERT_TRUE(copyB.save(path, b));
    // Copy B never changed undo, so copy A's Alt+Z stands, while its own change to redo is kept.
    EXPECT_EQ(b, map({{"undo", "Alt+Z"}, {"redo", "Alt+Y"}}));
}

// The writer refuses what the loader would refuse, and the old file stays.
TEST(JsonStoreFile, AFileLargerThanTheCapIsNeitherWrittenNorRead) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capped.json"));
    constexpr qint64 cap = 1024 * 1024;
    JsonStoreFile file(QStringLiteral("entries"), cap);
    QJsonObject small = listRoot({entry("a", "A")});
    ASSERT_TRUE(file.save(path, small));
    const qint64 before = QFileInfo(path).size();
    // Compact, this fits; written, it does not.
    QJsonArray many;
    // Compact, an entry takes at most 25 bytes with its comma, so the list stays near 750,000
    // bytes, under the cap of 1,048,576. The written form is longer and passes it.
    for (int k = 0; k < 30000; ++k)
        many.append(QJsonObject{{QStringLiteral("id"), QString::number(k)},
                                {QStringLiteral("n"), k}});
    QJsonObject large{{QStringLiteral("entries"), many}};
    // These two checks hold the premise: if the written layout ever shrank below the cap, the
    // refusal further down would no longer be tested.
    ASSERT_LE(QJsonDocument(large).toJson(QJsonDocument::Compact).size(), cap);
    ASSERT_GT(jsonFileText(large).size(), cap);
    QString problem;
    EXPECT_FALSE(file.save(path, large, &problem));
    EXPECT_EQ(problem, QStringLiteral("it would be larger than 1 MiB"));
    // The refused save must leave the small file in place, judged here by its size.
    EXPECT_EQ(QFileInfo(path).size(), before);

    // Written around the store, since save() would refuse it, to give the loader a file over the
    // cap.
    QFile grown(path);
    ASSERT_TRUE(grown.open(QIODevice::WriteOnly));
    grown.write(jsonFileText(large));
    // Closing flushes the buffered text; the load must see the file at its full size.
    grown.close();
    QJsonObject read;
    EXPECT_FALSE(file.load(path, read, &problem));
    EXPECT_EQ(problem, QStringLiteral("larger than 1 MiB"));
}

// Two brush libraries on one home, as two running copies hold them.
TEST(JsonStoreFile, TwoBrushLibrariesOnOneHomeKeepBothCopiesPresets) {
    // The libraries take no path and share the settings folder, so it is emptied before the test
    // and again after it.
    QDir(settingsFolderPath()).removeRecursively();
    BrushLibrary seed;
    const QString shared = seed.addPreset(StrokeBrushSettings(50), QStringLiteral("Shared"));
    ASSERT_TRUE(seed.save());
    BrushLibrary copyA;
    BrushLibrary copyB;
    // Both load before either changes anything, so both know the preset "Shared".
    ASSERT_TRUE(copyA.load());
    ASSERT_TRUE(copyB.load());
    const QString fromA = copyA.addPreset(StrokeBrushSettings(51), QStringLiteral("From A"));
    ASSERT_TRUE(copyA.save());
    // The removal reaches the file only with copy B's save, which must also take in "From A" from
    // there.
    EXPECT_TRUE(copyB.removePreset(shared));
    const QString fromB = copyB.addPreset(StrokeBrushSettings(52), QStringLiteral("From B"));
    ASSERT_TRUE(copyB.save());
    EXPECT_TRUE(copyB.contains(fromA)) << "copy B takes in what copy A saved";

    // Copy A saves again: the preset copy B removed stays removed.
    ASSERT_TRUE(copyA.renamePreset(fromA, QStringLiteral("From A, renamed")));
    ASSERT_TRUE(copyA.save());
    // A fresh library knows only what is on disk, so it shows the final state free of either
    // copy's memory.
    BrushLibrary restarted;
    ASSERT_TRUE(restarted.load());
    QStringList names;
    for (const BrushLibraryEntry& preset : restarted.entries())
        names.append(preset.name);
    EXPECT_EQ(names, (QStringList{"From A, renamed", "From B"}));
    EXPECT_TRUE(restarted.contains(fromB));
    QDir(settingsFolderPath()).removeRecursively();
}

} // namespace

namespace {

// Two copies saving at the same moment take turns: each save merges with
// the other's last, and no entry of either is lost.
TEST(JsonStoreFile, SavesAtOnceTakeTurnsAndKeepEveryEntry) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("busy.json"));
    constexpr int each = 40;
    // Runs one copy and reports failure by its result, as the ASSERT macros need a function
    // returning void. Each call has its own store, so the two threads share nothing but the path.
    const auto copy = [&path](const char* prefix) {
        JsonStoreFile file(QStringLiteral("entries"));
        QJsonArray mine;
        for (int k = 0; k < each; ++k) {
            // The prefix keeps the ids apart: a0 to a39 from one copy, b0 to b39 from the other.
            mine.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("%1%2").arg(prefix).arg(k)}});
            QJsonObject root{{QStringLiteral("entries"), mine}};
            if (!file.save(path, root))
                return false;
            // Takes over the merged list, including the other copy's entries. Without this the
            // next root would lack them, and they could pass for entries this copy removed.
            mine = root.value(QStringLiteral("entries")).toArray();
        }
        return true;
    };
    bool firstSaved = false;
    std::thread first([&] { firstSaved = copy("a"); });
    const bool secondSaved = copy("b");
    // The flag set by the thread may be read only after the join.
    first.join();
    EXPECT_TRUE(firstSaved);
    EXPECT_TRUE(secondSaved);
    QJsonObject read;
    ASSERT_TRUE(readJsonObjectFile(path, read, JsonStoreFile::defaultMaxBytes));
    QSet<QString> ids;
    for (const QJsonValue& value : read.value(QStringLiteral("entries")).toArray())
        ids.insert(value[QStringLiteral("id")].toString());
    // All 80 ids must be there; a single save that overwrote the other's last one would leave
    // fewer.
    EXPECT_EQ(ids.size(), 2 * each);
}

} // namespace
