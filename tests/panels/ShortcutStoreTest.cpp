/*
 * Checks how command shortcuts are captured as text, applied back to their actions, stored as
 * overrides, and exported to or imported from JSON and CSV files. A ShortcutMap carries the data
 * between these steps: it maps a command id to its keys as one string, and an empty string means
 * no key. The actions live in the Commands singleton, so the fixture registers its own set for
 * each test and then records their keys as the defaults. The readers report failure as a message
 * and success as an empty string. Most file tests write into a temporary folder, while the last
 * test uses the store's own overrides path.
 */
#include "panels/ShortcutStore.h"
#include "core/Commands.h"
#include "panels/ShortcutMapFiles.h"

#include "FuzzCorpus.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ShortcutStore::ShortcutMap;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A handful of registered commands with their built-in keys; each test
// starts from them.
class ShortcutStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several entries are chosen for their edge cases: t_redo has two keys, t_zoom has a comma
        // and quotes in its label, t_comma's key is the CSV separator, t_none has neither label
        // nor key, and delete is a command whose keys the store refuses to change.
        const struct {
            const char* id;
            const char* text;
            int category;
            QList<QKeySequence> keys;
        } commands[] = {
            {"t_play", "Play", PlaybackCategory, {QKeySequence(Qt::Key_Space)}},
            {"t_redo",
             "Redo",
             EditingCategory,
             {QKeySequence(QStringLiteral("Ctrl+Y")),
              QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
            {"t_zoom", "Zoom, \"in\"", ViewCategory, {QKeySequence(QStringLiteral("Ctrl+="))}},
            {"t_comma", "Step", OtherCategory, {QKeySequence(QStringLiteral(","))}},
            {"t_bracket", "Smaller", DrawingCategory, {QKeySequence(QStringLiteral("Shift+["))}},
            {"t_none", "", SceneCategory, {}},
            {"delete",
             "Delete",
             EditingCategory,
             {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}},
        };
        for (const auto& command : commands) {
            auto action = std::make_unique<QAction>(QString::fromUtf8(command.text));
            action->setShortcuts(command.keys);
            // The registry is handed a raw pointer; ownership stays with the fixture's actions
            // vector, so an action must be kept there for as long as the test looks it up.
            Commands::instance()->registerAction(action.get(), command.id, command.category);
            actions.push_back(std::move(action));
        }
        // The capture must come after the loop, since it takes the keys the actions hold at that
        // moment. restoreDefaults and the removal of an unneeded overrides file both depend on
        // this record.
        ShortcutStore::setDefaultShortcuts(ShortcutStore::captureShortcuts());
    }

    QAction* find(const char* id) const {
        return Commands::instance()->find(QString::fromLatin1(id));
    }

    std::vector<std::unique_ptr<QAction>> actions;
    QTemporaryDir folder;
};

TEST_F(ShortcutStoreTest, CaptureKeepsEveryShortcutSoCancelAndSaveKeepTheSecondOne) {
    const ShortcutMap snapshot = ShortcutStore::captureShortcuts();
    // The keys of one command are joined with a semicolon and a space, in the order the action
    // holds them.
    EXPECT_EQ(snapshot.value(QStringLiteral("t_redo")), QStringLiteral("Ctrl+Y; Ctrl+Shift+Z"));
    EXPECT_EQ(snapshot.value(QStringLiteral("t_none")), QString());

    // setShortcut replaces the whole list with the one key, so finding two keys after the apply
    // shows that both came from the snapshot.
    find("t_redo")->setShortcut(QKeySequence(QStringLiteral("F5")));
    ShortcutStore::applyShortcuts(snapshot);
    EXPECT_EQ(find("t_redo")->shortcuts().size(), 2);

    // Stored and read back at the next start, both keys are still there.
    const QString path = folder.filePath(QStringLiteral("shortcuts.json"));
    // Something must differ from the defaults here, because saving a map equal to them leaves no
    // file, as the end of this test shows.
    find("t_play")->setShortcut(QKeySequence(QStringLiteral("P")));
    ASSERT_TRUE(ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts(), path));
    // With the keys cleared first, whatever t_redo holds afterwards can only come from the apply.
    find("t_redo")->setShortcuts({});
    ShortcutStore::applyShortcuts(ShortcutStore::readOverrides(path));
    EXPECT_EQ(find("t_redo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Y")),
                                   QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));

    // Back to the defaults, the file goes.
    ShortcutStore::restoreDefaults();
    // The file from the earlier save is still there, so this save has to delete it and still
    // report success.
    ASSERT_TRUE(ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts(), path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ShortcutStoreTest, KeyListsHoldingTheSeparatorKeysReadBackWhole) {
    // The semicolon separates the keys of one command and the comma separates the strokes inside a
    // QKeySequence string, yet both are also keys. Joined the way t_redo's keys are, the first
    // list would read ";; F2", which a plain split at semicolons would tear apart.
    const QList<QStringList> lists{
        {";", "F2"}, {"F2", ";"}, {"Ctrl+;", "Shift+;"}, {",", "Ctrl+,"}, {"Space", "Ctrl+Space"}};
    for (const QStringList& keys : lists) {
        QList<QKeySequence> sequences;
        for (const QString& key : keys)
            sequences.append(QKeySequence(key));
        find("t_redo")->setShortcuts(sequences);
        const ShortcutMap map = ShortcutStore::captureShortcuts();
        // Emptied so that a key lost in reading shows up as a shorter list instead of being hidden
        // by the old one.
        find("t_redo")->setShortcuts({});
        ShortcutStore::applyShortcuts(map);
        EXPECT_EQ(find("t_redo")->shortcuts(), sequences) << keys.join(' ').toStdString();
    }
}

TEST_F(ShortcutStoreTest, ProtectedCommandsAndEscapeAreNeverApplied) {
    // Four ways an entry can be special: a protected command, the Escape key, a key name that
    // cannot be parsed, and a blank string. The first three leave the command's keys as they were;
    // the blank one is a valid request and clears them.
    ShortcutStore::applyShortcuts({{QStringLiteral("delete"), QStringLiteral("X")},
                                   {QStringLiteral("t_play"), QStringLiteral("Esc")},
                                   {QStringLiteral("t_zoom"), QStringLiteral("Ctrl+Nonsense")},
                                   {QStringLiteral("t_comma"), QStringLiteral("  ")}});
    EXPECT_EQ(find("delete")->shortcuts().size(), 2);
    EXPECT_EQ(find("t_play")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(find("t_zoom")->shortcut(), QKeySequence(QStringLiteral("Ctrl+=")));
    EXPECT_TRUE(find("t_comma")->shortcuts().isEmpty());
    EXPECT_TRUE(ShortcutStore::isEscapeSequence(QKeySequence(Qt::Key_Escape)));
    // Only the bare Escape key is reserved; with a modifier it is an ordinary shortcut.
    EXPECT_FALSE(ShortcutStore::isEscapeSequence(QKeySequence(QStringLiteral("Shift+Esc"))));
}

TEST_F(ShortcutStoreTest, BracesMatchTheirShiftedBrackets) {
    // On layouts where a brace is typed as Shift and a bracket, "{" and "Shift+[" are one key
    // press, also with further modifiers. The brace does not match the bare bracket, an empty
    // sequence matches nothing, not even another empty one, and the equivalence is not extended to
    // sequences of several strokes such as "{, A".
    const struct {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"{", "Shift+[", true},
        {"Ctrl+}", "Ctrl+Shift+]", true},
        {"{", "[", false},
        {"", "", false},
        {"A", "", false},
        {"Ctrl+A", "Ctrl+A", true},
        {"{, A", "Shift+[, A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutStore::sequencesMatch(QKeySequence(QString::fromLatin1(c.a)),
                                                QKeySequence(QString::fromLatin1(c.b))),
                  c.match)
            << c.a << " / " << c.b;
}

TEST_F(ShortcutStoreTest, CsvExportQuotesWhatNeedsItAndReadsBackTheSameMap) {
    // The upper-case suffix is deliberate input: the CSV form must be chosen whatever the case of
    // the suffix.
    const QString path = folder.filePath(QStringLiteral("map.CSV"));
    const ShortcutMap map = ShortcutStore::captureShortcuts();
    ASSERT_TRUE(ShortcutStore::exportShortcutMap(path, map));
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.startsWith("action_id,shortcut,label,category\n"));
    // The leading newline in these patterns ties the match to the start of a row. A field holding
    // a comma is put in quotes, and quotes inside a field are doubled, so the label Zoom, "in"
    // becomes "Zoom, ""in""".
    EXPECT_TRUE(bytes.contains("\nt_comma,\",\",Step,other\n"));
    EXPECT_TRUE(bytes.contains("\nt_zoom,Ctrl+=,\"Zoom, \"\"in\"\"\",view\n"));
    // A command without a label is exported with its id in the label column, and its shortcut
    // column stays empty.
    EXPECT_TRUE(bytes.contains("\nt_none,,t_none,scene\n"));
    EXPECT_LT(bytes.indexOf("t_bracket"), bytes.indexOf("t_comma")) << "ids in order";
    ShortcutMap read;
    EXPECT_EQ(ShortcutStore::readShortcutMapFile(path, read), QString());
    // Equality also covers the commands without keys, so an empty shortcut column has to read back
    // as an entry and not be dropped.
    EXPECT_EQ(read, map);
}

TEST_F(ShortcutStoreTest, JsonExportIsTheIndentedMapAndOtherSuffixesWriteJson) {
    const QString path = folder.filePath(QStringLiteral("map.txt"));
    ASSERT_TRUE(ShortcutStore::exportShortcutMap(
        path, {{QStringLiteral("t_play"), QStringLiteral("P")}, {QStringLiteral("b"), QString()}}));
    // Compared byte for byte: keys come out sorted at both levels, so b precedes t_play. The id b
    // is not registered, yet it is written as given.
    EXPECT_EQ(fileBytes(path), QByteArray("{\n"
                                          "    \"application\": \"Vexlora\",\n"
                                          "    \"shortcuts\": {\n"
                                          "        \"b\": \"\",\n"
                                          "        \"t_play\": \"P\"\n"
                                          "    },\n"
                                          "    \"version\": 1\n"
                                          "}\n"));
    EXPECT_FALSE(ShortcutStore::exportShortcutMap(QString(), {}));
    // The export above made map.txt a plain file, so no file can be created beneath it; this check
    // needs that export to have run first.
    EXPECT_FALSE(ShortcutStore::exportShortcutMap(
        folder.filePath(QStringLiteral("map.txt/inside.json")), {}));
}

TEST_F(ShortcutStoreTest, CsvReaderTable) {
    const struct {
        const char* name;
        const char* bytes;
        const char* error;
        ShortcutMap map;
    } cases[] = {
        {"id and keys header", "id,keys\nt_play,P\n", "", {{"t_play", "P"}}},
        {"shortcut third",
         "action,label,shortcut\nt_play,Play,Ctrl+P\n",
         "",
         {{"t_play", "Ctrl+P"}}},
        {"no header", "t_play,P,x\n", "", {{"t_play", "P"}}},
        {"quoted comma", "t_play,\",\"\n", "", {{"t_play", ","}}},
        {"comments and blanks", "# c\n\n  \nid,key\n t_play , Q \n", "", {{"t_play", "Q"}}},
        {"later row wins", "a,1\na,2\n", "", {{"a", "2"}}},
        {"blank id skipped", ",1\nb,2\n", "", {{"b", "2"}}},
        {"unclosed quote", "# c\nt_play,\"P\n", "Invalid CSV on line 2.", {}},
        {"CR LF counts lines alike",
         "# c\r\n\r\nid,key\r\nt_play\r\n",
         "Invalid CSV on line 4 (missing shortcut column).",
         {}},
        {"header only", "action_id,shortcut\n", "No shortcuts were found in the file.", {}},
        {"empty", "", "No shortcuts were found in the file.", {}},
    };
    for (const auto& c : cases) {
        ShortcutMap map;
        EXPECT_EQ(ShortcutStore::parseCsvShortcutMap(QByteArray(c.bytes), map),
                  QString::fromLatin1(c.error))
            << c.name;
        // The map is compared only on success; what a failed parse leaves in it is not fixed by
        // this test.
        if (!*c.error) {
            EXPECT_EQ(map, c.map) << c.name;
        }
    }
}

TEST_F(ShortcutStoreTest, FilesOfEachFormFailWithTheirMessage) {
    // The suffix .json demands a JSON object, so CSV text and a bare array both fail there with
    // one message. For .txt the content decides: plain rows are read as CSV and text holding a
    // JSON object is read as JSON.
    const struct {
        const char* file;
        const char* bytes;
        const char* error;
    } cases[] = {
        {"a.json", "{\"shortcuts\": {}}", "No shortcuts were found in the file."},
        {"b.json", "[1]", "The file is not valid JSON."},
        {"c.json", "t_play,P", "The file is not valid JSON."},
        {"d.txt", "t_play,P\n", ""},
        {"e.txt", "{\"shortcuts\": {\"t_play\": 5}}", ""},
        {"f.txt", "t_play,\"P\n", "Invalid CSV on line 1."},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes to disk before the store opens the same path.
        file.close();
        ShortcutMap map;
        EXPECT_EQ(ShortcutStore::readShortcutMapFile(path, map), QString::fromLatin1(c.error))
            << c.file;
    }
    ShortcutMap map;
    EXPECT_EQ(ShortcutStore::readShortcutMapFile(folder.filePath(QStringLiteral("gone.json")), map),
              QStringLiteral("Could not open the file."));
    ShortcutStore::readShortcutMapFile(folder.filePath(QStringLiteral("e.txt")), map);
    // The file loads without an error even though its only value is a number, unlike a file whose
    // shortcuts object is empty.
    EXPECT_EQ(map.value(QStringLiteral("t_play")), QString()) << "a number reads as no key";
}

TEST_F(ShortcutStoreTest, TruncatedHostileAndOversizedFilesGiveAClearMessage) {
    const QString exported = folder.filePath(QStringLiteral("whole.json"));
    ASSERT_TRUE(ShortcutStore::exportShortcutMap(exported, ShortcutStore::captureShortcuts()));
    const QByteArray whole = fileBytes(exported);
    const QString huge = folder.filePath(QStringLiteral("huge.csv"));
    // Doubling a complete row keeps the content well-formed CSV at any length, so its size is the
    // one thing that can get the file refused. The loop stops at the first doubling above the
    // limit.
    QByteArray padding("t_play,P\n");
    while (padding.size() <= ShortcutStore::maxShortcutFileBytes)
        padding += padding;
    // The same half of a JSON export fails differently by suffix: as .txt it is no longer readable
    // JSON, so it is tried as CSV, where its first line has no second column. The array starting
    // with NUL bytes needs its explicit length, or it would end at the first one.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"cut.json", whole.left(whole.size() / 2), "The file is not valid JSON."},
        {"cut.txt", whole.left(whole.size() / 2),
         "Invalid CSV on line 1 (missing shortcut column)."},
        {"cut.csv", QByteArray("action_id,shortcut\nt_play,\"Ctrl+"), "Invalid CSV on line 2."},
        {"nul.csv", QByteArray("\0\0\xff\xfe", 4),
         "Invalid CSV on line 1 (missing shortcut column)."},
        {"huge.csv", padding, "The file is too large to be a shortcut map."},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        ShortcutMap map;
        EXPECT_EQ(ShortcutStore::readShortcutMapFile(path, map), QString::fromLatin1(c.error))
            << c.file;
    }
    // The overrides file of the same size is ignored, as any unreadable one is.
    EXPECT_TRUE(ShortcutStore::readOverrides(huge).isEmpty());
}

TEST_F(ShortcutStoreTest, ImportClearsConflictsInIdOrderAndCountsTheRest) {
    // The map is walked by id, not in the order written here. Of eight entries, t_comma, t_none
    // and t_zoom are applied, delete and t_play are reserved, and the two nope ids are unknown.
    // That makes seven: t_redo, whose key cannot be read, is counted nowhere. t_comma counts as
    // applied although t_zoom takes F2 from it afterwards.
    ShortcutMap map{{"t_comma", "F2"}, {"t_zoom", "F2"}, {"delete", "F3"}, {"t_play", "Esc"},
                    {"t_none", "{"},   {"nope_b", "F4"}, {"nope_a", "F4"}, {"t_redo", "Bogus+Key"}};
    const ShortcutStore::ShortcutImportResult result = ShortcutStore::importShortcuts(map);
    EXPECT_EQ(result.applied, 3);
    EXPECT_EQ(result.reserved, 2);
    EXPECT_EQ(result.unknown, 2);
    EXPECT_EQ(result.unknownIds, (QStringList{"nope_a", "nope_b"}));
    EXPECT_TRUE(find("t_comma")->shortcuts().isEmpty()) << "the later id keeps F2";
    EXPECT_EQ(find("t_zoom")->shortcut(), QKeySequence(QStringLiteral("F2")));
    EXPECT_EQ(find("t_none")->shortcut(), QKeySequence(QStringLiteral("{")));
    // Conflicts are cleared on commands outside the imported map too; t_bracket has no entry in
    // it.
    EXPECT_TRUE(find("t_bracket")->shortcuts().isEmpty()) << "Shift+[ is the same key as {";
    EXPECT_EQ(find("t_play")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(find("t_redo")->shortcuts().size(), 2) << "an unreadable key is skipped";
    EXPECT_EQ(find("delete")->shortcuts().size(), 2);
}

// Every kept map reads as JSON and as CSV, and what reads is applied: each
// entry counted once, and no command left holding Escape.
TEST_F(ShortcutStoreTest, FuzzCorpusReadsAndApplies) {
    const auto inputs = fuzzCorpus("shortcut_map");
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        for (const char* suffix : {".json", ".csv"}) {
            SCOPED_TRACE(name.toStdString() + suffix);
            const QString path = folder.filePath(name + QLatin1String(suffix));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            ShortcutMap map;
            // A refused input is a valid outcome here. Nothing has been applied at this point, so
            // skipping the restore below does no harm.
            if (!ShortcutStore::readShortcutMapFile(path, map).isEmpty())
                continue;
            const ShortcutStore::ShortcutImportResult result = ShortcutStore::importShortcuts(map);
            // Not an equality, because an entry with an unreadable key falls into none of the
            // three counts.
            EXPECT_LE(result.applied + result.unknown + result.reserved, map.size());
            for (const auto& action : actions)
                for (const QKeySequence& key : action->shortcuts())
                    EXPECT_FALSE(ShortcutStore::isEscapeSequence(key));
            // Without this, the keys applied from one input would carry over into the import of
            // the next.
            ShortcutStore::restoreDefaults();
        }
    }
}

TEST_F(ShortcutStoreTest, TooltipsShowTheCurrentKeysOnceHoweverOftenRefreshed) {
    QAction* redo = find("t_redo");
    ShortcutStore::setTooltipBase(redo, QStringLiteral("Redo"));
    ShortcutStore::refreshActionTooltip(redo);
    // Built with NativeText because the spelling of key names differs between platforms; a fixed
    // string would fail on macOS.
    const QString expected =
        QStringLiteral("Redo (%1, %2)")
            .arg(QKeySequence(QStringLiteral("Ctrl+Y")).toString(QKeySequence::NativeText),
                 QKeySequence(QStringLiteral("Ctrl+Shift+Z")).toString(QKeySequence::NativeText));
    EXPECT_EQ(redo->toolTip(), expected);
    // A trailing bracket is removed only when its content reads as a key hint and some text
    // remains before it. So "Undo (Ctrl + Z)" loses its hint in spite of the spaces, while " (A)"
    // stays whole because nothing would be left.
    const struct {
        const char* tooltip;
        const char* stripped;
    } hints[] = {{"Add Frame (A)", "Add Frame"},
                 {"Shape tool (hold for variants)", "Shape tool (hold for variants)"},
                 {"Decrease Brush Size ([)", "Decrease Brush Size ([)"},
                 {" (A)", " (A)"},
                 {"Undo (Ctrl + Z)", "Undo"}};
    for (const auto& hint : hints)
        EXPECT_EQ(ShortcutStore::stripShortcutHint(QString::fromLatin1(hint.tooltip)),
                  QString::fromLatin1(hint.stripped));
    // Numbers outside the known categories, negative ones included, fall back to other.
    EXPECT_EQ(ShortcutStore::categoryId(-1), QStringLiteral("other"));
    EXPECT_EQ(ShortcutStore::categoryId(12), QStringLiteral("other"));
    EXPECT_EQ(ShortcutStore::categoryFilterIds(),
              (QStringList{"all", "playback", "editing", "drawing", "view", "file", "library",
                           "scene", "other"}));
}

} // namespace

namespace {

// Two running copies on one home: this copy's save keeps the change the
// other copy saved meanwhile and takes it in; a key this copy then sets
// back to its default stays so.
TEST_F(ShortcutStoreTest, ASaveKeepsAndTakesInWhatASecondCopySaved) {
    const QString path = ShortcutStore::overridesFilePath();
    // Loading with no file present gives this copy a starting point without overrides, against
    // which the later changes on either side are told apart.
    QFile::remove(path);
    ShortcutStore::loadOverrides();

    ShortcutMap theirs = ShortcutStore::defaultShortcuts();
    theirs.insert(QStringLiteral("t_play"), QStringLiteral("P"));
    QJsonObject keys;
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
        keys.insert(it.key(), it.value());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Written directly and not through saveShortcuts, so that this copy's store knows nothing of
    // the change until its own save.
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QJsonDocument(QJsonObject{{"version", 1}, {"shortcuts", keys}}).toJson());
    other.close();

    find("t_zoom")->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    // The captured map still has Space for t_play, while the file says P. This copy never touched
    // t_play, so P wins and is put on the action as well; t_zoom was changed here, so Ctrl+K is
    // kept.
    ASSERT_TRUE(ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts()));
    EXPECT_EQ(find("t_play")->shortcut(), QKeySequence(QStringLiteral("P")));
    EXPECT_EQ(ShortcutStore::readOverrides().value(QStringLiteral("t_play")), QStringLiteral("P"));
    EXPECT_EQ(ShortcutStore::readOverrides().value(QStringLiteral("t_zoom")),
              QStringLiteral("Ctrl+K"));

    // P has been taken in by now, so going back to Space is this copy's own change. It must be
    // stored although it equals the default, and must not be overruled by the P still in the file.
    find("t_play")->setShortcut(QKeySequence(Qt::Key_Space));
    ASSERT_TRUE(ShortcutStore::saveShortcuts(ShortcutStore::captureShortcuts()));
    EXPECT_EQ(ShortcutStore::readOverrides().value(QStringLiteral("t_play")),
              QStringLiteral("Space"));
    // This path lies outside the temporary folder, so the file has to be removed by hand or a
    // later load would pick it up.
    QFile::remove(path);
}

} // namespace
