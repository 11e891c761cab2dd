// The palette store: nine built-in palettes, the user's own kept in
// "palettes.json" after every change, the active one remembered, and edits of
// a built-in palette going to a custom copy only when the user agrees.
#include "FuzzCorpus.h"
#include "LargePalette.h"
#include "MemoryCap.h"
#include "color/ColorPaletteStore.h"
#include "color/PaletteFileReader.h"
#include "color/PaletteJson.h"
#include "io/JsonFiles.h"
#include "model/GlobalConstants.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// The store's fallback for the active palette, and also the id of the small palette it makes up
// when no resource loads.
const QString essentials = QStringLiteral("builtin:essentials");

// Each test drives the one store of the process through its public calls, then often calls start()
// again to see what a restart would read back. What survives between two starts is the palettes
// file in the settings folder and "storedActive"; everything else must be rebuilt from them.
class PaletteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removed before start(), since starting reads the palettes file and a leftover one would
        // add palettes to the test.
        QDir(settingsFolderPath()).removeRecursively();
        start();
    }
    void TearDown() override {
        // The question set by answer() captures this fixture, and the store outlives it, so it is
        // taken away before the fixture goes.
        store().setQuestion({});
        QDir(settingsFolderPath()).removeRecursively();
    }
    // Initializes the same store anew, which serves as a restart of the program: the lists are
    // read again from the resources and the file, and the active id from "storedActive".
    void start(const QStringList& resources = builtInPaletteResources) {
        store().initialize(
            {[this] { return storedActive; }, [this](const QString& id) { storedActive = id; }},
            resources);
    }
    static ColorPaletteStore& store() { return ColorPaletteStore::instance(); }
    static QStringList userNames() {
        QStringList names;
        for (const ColorPalette& palette : store().userPalettes())
            names.append(palette.name);
        return names;
    }
    static QStringList swatchNames(const QString& id) {
        QStringList names;
        for (const ColorSwatch& swatch : store().findPalette(id)->swatches)
            names.append(swatch.name);
        return names;
    }
    // Answers the built-in question and counts it.
    void answer(bool yes) {
        // Recording "title|text" lets a test check both the wording and how often the user was
        // asked.
        store().setQuestion([this, yes](QWidget*, const QString& title, const QString& text) {
            questions.append(title + QLatin1Char('|') + text);
            return yes;
        });
    }

    // Stands for the remembered setting. The store reads it at start and writes to it when the
    // active palette changes or the remembered id proves useless.
    QString storedActive;
    QStringList questions;
    // A widget to ask over. Edits given a null parent instead cannot put the question.
    QWidget parent;
    QTemporaryDir dir;
};

TEST_F(PaletteStoreTest, StartsWithTheNineBuiltInPalettes) {
    const QList<ColorPalette>& builtIn = store().builtInPalettes();
    ASSERT_EQ(builtIn.size(), 9);
    // In the order of builtInPaletteResources, which is also the order of the loaded list; a
    // resource added or moved changes this list too.
    const QList<int> counts{32, 20, 21, 18, 18, 15, 18, 18, 12};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(builtIn[i].builtIn);
        EXPECT_EQ(builtIn[i].swatches.size(), counts[i]) << builtIn[i].id.toStdString();
        // The id comes from the file's name and not from its content: ":/palettes/earth.json"
        // gives "builtin:earth".
        EXPECT_EQ(builtIn[i].id, QStringLiteral("builtin:") +
                                     QFileInfo(builtInPaletteResources[i]).completeBaseName());
    }
    EXPECT_EQ(builtIn[4].name, QStringLiteral("Sky & Water"));
    const ColorSwatch& red = builtIn[0].swatches[2];
    EXPECT_EQ(red.id, QStringLiteral("e03"));
    EXPECT_EQ(red.name, QStringLiteral("Red"));
    EXPECT_EQ(red.paint, GradientData::fromColor(QColor(0xCC, 0x45, 0x34)));
    EXPECT_EQ(builtIn[0].swatches.last().name, QStringLiteral("Plum"));
    EXPECT_TRUE(store().userPalettes().isEmpty());
    EXPECT_EQ(store().activePaletteId(), essentials);
    EXPECT_EQ(storedActive, essentials) << "the active id is written back";
}

TEST_F(PaletteStoreTest, StartUpCopesWithMissingAndDamagedFiles) {
    // Made only so that the store writes a genuine palettes file, whose bytes and palette id the
    // cases below reuse.
    const QString user = store().createPalette(QStringLiteral("Mine"));
    struct Case {
        const char* what;
        QStringList resources;
        QByteArray userFile; // empty: the file is removed
        QString stored;
        int builtIn;
        QStringList userNames;
        QString active;
        bool keptAside;
    };
    const QByteArray saved = [] {
        QFile file(ColorPaletteStore::userPalettesFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(saved.isEmpty());
    // A missing resource leaves one fallback palette and the user's are unaffected. A remembered
    // id that names no loaded palette gives way to the essentials, and just the garbled file is
    // put aside. In the last case the entry without an id is dropped, while the other loses its
    // built-in mark because it came from the user's file.
    const Case cases[] = {
        {"no resources", {":/palettes/missing.json"}, saved, user, 1, {"Mine"}, user, false},
        {"no user file", builtInPaletteResources, {}, user, 9, {}, essentials, false},
        {"garbled user file",
         builtInPaletteResources,
         "{\"palettes\": [",
         essentials,
         9,
         {},
         essentials,
         true},
        {"unknown active id",
         builtInPaletteResources,
         saved,
         "gone",
         9,
         {"Mine"},
         essentials,
         false},
        {"palette without an id",
         builtInPaletteResources,
         writePaletteFileJson(
             {ColorPalette{QString(), "Nameless", {}, false}, ColorPalette{"x", "Kept", {}, true}}),
         "x",
         9,
         {"Kept"},
         "x",
         false},
    };
    for (const Case& c : cases) {
        // Cleared for every case, or the file put aside in one would be counted in the next.
        QDir(settingsFolderPath()).removeRecursively();
        if (!c.userFile.isEmpty()) {
            QDir().mkpath(settingsFolderPath());
            // The file is local to this block, so it is closed and its bytes are on disk before
            // start() reads it.
            QFile file(ColorPaletteStore::userPalettesFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.userFile);
        }
        // Has to be set before start(), which reads it once and then writes back the id it settled
        // on.
        storedActive = c.stored;
        start(c.resources);
        EXPECT_EQ(store().builtInPalettes().size(), c.builtIn) << c.what;
        EXPECT_EQ(userNames(), c.userNames) << c.what;
        EXPECT_EQ(store().activePaletteId(), c.active) << c.what;
        EXPECT_EQ(storedActive, c.active) << c.what;
        for (const ColorPalette& palette : store().userPalettes())
            EXPECT_FALSE(palette.builtIn) << c.what;
        // A file that cannot be read is renamed with this prefix and not overwritten, so one match
        // means the user's data is still there.
        const QStringList aside = QDir(settingsFolderPath()).entryList({"palettes.corrupt-*"});
        EXPECT_EQ(aside.size(), c.keptAside ? 1 : 0) << c.what;
    }
    // The fallback when no resource loads.
    start({":/palettes/missing.json"});
    const ColorPalette& fallback = store().builtInPalettes().front();
    EXPECT_EQ(fallback.id, essentials);
    ASSERT_EQ(fallback.swatches.size(), 2);
    EXPECT_EQ(fallback.swatches[0].id, QStringLiteral("fallback01"));
    EXPECT_EQ(fallback.swatches[1].paint, GradientData::fromColor(QColor(26, 26, 26)));
}

TEST_F(PaletteStoreTest, NamesAreMadeUnique) {
    // An empty name asks for the default one, while a name of blanks, three lines down, is trimmed
    // to nothing and becomes "Palette".
    EXPECT_EQ(store().findPalette(store().createPalette(""))->name, QStringLiteral("New palette"));
    EXPECT_EQ(store().findPalette(store().createPalette(""))->name,
              QStringLiteral("New palette (2)"));
    EXPECT_EQ(store().findPalette(store().createPalette("   "))->name, QStringLiteral("Palette"));
    store().createPalette(QStringLiteral("My Colors"));
    // Names are compared without regard to case, yet the new one keeps the case it was typed in.
    EXPECT_EQ(store().findPalette(store().createPalette("my colors"))->name,
              QStringLiteral("my colors (2)"));
    const QString copy = store().duplicatePalette(essentials);
    const QString copy2 = store().duplicatePalette(essentials);
    EXPECT_EQ(store().findPalette(copy)->name, QStringLiteral("Copy of Essentials"));
    EXPECT_EQ(store().findPalette(copy2)->name, QStringLiteral("Copy of Essentials (2)"));
    // A duplicate gets new swatch ids, while a custom copy keeps the built-in ones, as "e32" shows
    // below. An edit aimed at a built-in swatch by its id can therefore still find it in the copy.
    EXPECT_NE(store().findPalette(copy)->swatches[0].id, QStringLiteral("e01"));
    const QString custom = store().createCustomCopy(essentials);
    const QString custom2 = store().createCustomCopy(essentials);
    EXPECT_EQ(store().findPalette(custom)->name, QStringLiteral("Essentials (custom)"));
    EXPECT_EQ(store().findPalette(custom2)->name, QStringLiteral("Essentials (custom) (2)"));
    EXPECT_EQ(store().findPalette(custom2)->swatches[31].id, QStringLiteral("e32"));
    EXPECT_EQ(store().createCustomCopy(copy), copy) << "only built-in palettes get custom copies";
    EXPECT_TRUE(store().duplicatePalette("nothing").isEmpty());
    EXPECT_EQ(store().activePaletteId(), custom2) << "each new palette is made active";

    EXPECT_TRUE(store().renamePalette(copy, QStringLiteral("copy of essentials")))
        << "its own name in another case";
    EXPECT_EQ(store().findPalette(copy)->name, QStringLiteral("copy of essentials"));
    EXPECT_TRUE(store().renamePalette(copy, QStringLiteral("My colors")));
    // "My Colors" and "my colors (2)" are both taken, ignoring case, so the first free number is
    // 3.
    EXPECT_EQ(store().findPalette(copy)->name, QStringLiteral("My colors (3)"));
    // Renaming refuses a blank name, where creating a palette would fill one in.
    EXPECT_FALSE(store().renamePalette(copy, QStringLiteral("  ")));
    EXPECT_FALSE(store().renamePalette(essentials, QStringLiteral("Mine")));
    EXPECT_FALSE(store().deletePalette(essentials));
    EXPECT_TRUE(questions.isEmpty());

    // A fresh start reads the same palettes back.
    const QStringList before = userNames();
    // The palettes come back from the file and the active id from "storedActive", so this checks
    // that every change above was saved as it was made.
    start();
    EXPECT_EQ(userNames(), before);
    EXPECT_EQ(store().activePaletteId(), custom2);
}

TEST_F(PaletteStoreTest, BuiltInPalettesAreEditedThroughACopyOnlyWhenTheUserAgrees) {
    QSignalSpy changes(&store(), &ColorPaletteStore::palettesChanged);
    const GradientData blue = GradientData::fromColor(QColor(0, 0, 255));
    // The second case would get a yes, but with no parent the question is not put, and an edit
    // without an answer is refused like a declined one.
    const struct {
        const char* what;
        bool yes;
        QWidget* parent;
        bool result;
        int asked;
    } cases[] = {
        {"declined", false, &parent, false, 1},
        {"no parent to ask over", true, nullptr, false, 0},
    };
    for (const auto& c : cases) {
        // Emptied so that each case counts its own questions.
        questions.clear();
        answer(c.yes);
        EXPECT_EQ(store().addSwatch(essentials, blue, "Blue", c.parent), c.result) << c.what;
        EXPECT_EQ(questions.size(), c.asked) << c.what;
        if (c.asked) {
            EXPECT_EQ(questions.front(), QStringLiteral("Edit built-in palette|\"Essentials\" is a "
                                                        "built-in palette. Create a custom copy to "
                                                        "edit?"));
        }
        EXPECT_TRUE(store().userPalettes().isEmpty()) << c.what;
        EXPECT_EQ(changes.size(), 0) << c.what;
    }

    answer(true);
    EXPECT_TRUE(store().addSwatch(essentials, blue, "", &parent));
    ASSERT_EQ(store().userPalettes().size(), 1);
    // A reference into the store's list, good only until the list changes; the failed move below
    // adds a palette, so it is not used after that.
    const ColorPalette& copy = store().userPalettes().front();
    EXPECT_EQ(copy.name, QStringLiteral("Essentials (custom)"));
    // The built-in palette's 32 swatches and the new one. The edit went to the copy although it
    // was addressed to the built-in id.
    EXPECT_EQ(copy.swatches.size(), 33);
    EXPECT_EQ(store().activePaletteId(), copy.id);
    EXPECT_EQ(changes.size(), 2) << "the copy, then the edit";
    // An edit that fails after the copy was made still leaves the copy.
    EXPECT_FALSE(store().moveSwatch(essentials, 3, 3, &parent));
    // Moving a swatch to its own place is refused, but the user had agreed and the copy was made
    // before the move was tried.
    EXPECT_EQ(store().userPalettes().size(), 2);
}

TEST_F(PaletteStoreTest, SwatchEdits) {
    const QString id = store().createPalette(QStringLiteral("Lines"));
    for (const char* name : {"A", "B", "C", "D", "E"})
        ASSERT_TRUE(store().addSwatch(id, GradientData::fromColor(Qt::red), name, nullptr));
    // The second number is the place the swatch has afterwards: A is taken out, leaving B C D E,
    // and put in at index 3, which gives B C D A E.
    EXPECT_TRUE(store().moveSwatch(id, 0, 3, nullptr));
    EXPECT_EQ(swatchNames(id), QStringList({"B", "C", "D", "A", "E"}));
    EXPECT_TRUE(store().moveSwatch(id, 4, 0, nullptr));
    EXPECT_EQ(swatchNames(id), QStringList({"E", "B", "C", "D", "A"}));
    // Its own place, a negative index and both ends one past the last of five swatches are
    // refused, so callers may pass an unchecked index.
    for (const auto& [from, to] :
         std::initializer_list<std::pair<int, int>>{{1, 1}, {-1, 2}, {0, 5}, {5, 0}})
        EXPECT_FALSE(store().moveSwatch(id, from, to, nullptr)) << from << " " << to;

    // E is first after the moves, and its id is kept because positions change while ids do not.
    const QString e = store().findPalette(id)->swatches[0].id;
    // Blanks become the plain name "Color", but an empty name asks for one made up from the paint
    // or otherwise chosen by the store.
    EXPECT_TRUE(store().addSwatch(id, GradientData::fromColor(Qt::blue), " ", nullptr));
    EXPECT_EQ(swatchNames(id).last(), QStringLiteral("Color"));
    EXPECT_TRUE(store().addSwatch(id, GradientData::fromColor(Qt::blue), "", nullptr));
    EXPECT_NE(swatchNames(id).last(), QStringLiteral("Color")) << "an automatic name";
    EXPECT_TRUE(store().renameSwatch(id, e, QStringLiteral("b"), nullptr));
    // "B" is already there, ignoring case, so a number is added. Swatches take it after a blank,
    // palettes in brackets.
    EXPECT_EQ(swatchNames(id).front(), QStringLiteral("b 2"));
    EXPECT_FALSE(store().renameSwatch(id, e, QStringLiteral("  "), nullptr));
    EXPECT_TRUE(store().updateSwatch(id, e, GradientData::fromColor(Qt::green), "", nullptr));
    EXPECT_EQ(swatchNames(id).front(), QStringLiteral("b 2")) << "a blank name keeps the name";
    EXPECT_EQ(store().findPalette(id)->swatches[0].paint, GradientData::fromColor(Qt::green));
    EXPECT_FALSE(store().updateSwatch(id, "none", GradientData(), "x", nullptr));
    EXPECT_TRUE(store().removeSwatch(id, e, nullptr));
    EXPECT_FALSE(store().removeSwatch(id, e, nullptr));
    // Five swatches, two added and one removed; the second removal found nothing and took nothing
    // away.
    EXPECT_EQ(swatchNames(id).size(), 6);
}

TEST_F(PaletteStoreTest, ExportedPalettesImportAsNewOnes) {
    const QString id = store().createPalette(QStringLiteral("Lines"));
    store().addSwatch(id, GradientData::fromColor(Qt::red), "Ink", nullptr);
    const QString file = dir.filePath("lines.vxpalette");
    ASSERT_TRUE(store().exportPalette(id, file));
    EXPECT_FALSE(store().exportPalette("none", dir.filePath("none.vxpalette")));
    QSignalSpy active(&store(), &ColorPaletteStore::activePaletteChanged);
    // The same file is imported twice. Each time the palette gets a new id and the next free name,
    // while its swatches keep the ids they were exported with.
    for (const char* expected : {"Lines (2)", "Lines (3)"}) {
        const PaletteImportResult result = store().importPalettes(file);
        EXPECT_EQ(result.added, 1);
        EXPECT_TRUE(result.errorMessage.isEmpty());
        const ColorPalette& imported = store().userPalettes().last();
        EXPECT_EQ(imported.name, QString::fromLatin1(expected));
        EXPECT_NE(imported.id, id);
        EXPECT_EQ(imported.swatches[0].id, store().findPalette(id)->swatches[0].id);
    }
    EXPECT_EQ(active.size(), 0) << "an import does not change the active palette";

    const PaletteImportResult resource = store().importPalettes(":/palettes/earth.json");
    EXPECT_EQ(resource.added, 1);
    // Whatever the source, an imported palette belongs to the user and can be edited without a
    // copy.
    EXPECT_FALSE(store().userPalettes().last().builtIn);
    EXPECT_EQ(store().userPalettes().last().name, QStringLiteral("Earth"));

    // Returns the path. The file closes as the function ends, so its text is complete on disk
    // before an import opens it.
    const auto write = [this](const char* name, const QByteArray& text) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return out.fileName();
    };
    // Three kinds of failure: the file cannot be opened, its text is not JSON with an object at
    // the top, or it is sound JSON without a palette in it.
    const struct {
        QString path;
        const char* error;
    } failures[] = {
        {dir.filePath("missing.vxpalette"), "Could not open file."},
        {write("array.vxpalette", "[1, 2]"), "Invalid palette file."},
        {write("garbled.vxpalette", "{\"palettes\": "), "Invalid palette file."},
        {write("empty.vxpalette", "{\"palettes\": []}"), "No palettes found in file."},
        {write("nameless.vxpalette", "{\"swatches\": []}"), "No palettes found in file."},
        {write("numbers.vxpalette", "{\"palettes\": [3, 4]}"), "No palettes found in file."},
        {write("versioned.vxpalette", "{\"version\": 1}"), "No palettes found in file."},
    };
    const int before = int(store().userPalettes().size());
    for (const auto& failure : failures) {
        const PaletteImportResult result = store().importPalettes(failure.path);
        EXPECT_EQ(result.errorMessage, QString::fromLatin1(failure.error));
        EXPECT_EQ(result.added, 0);
    }
    EXPECT_EQ(store().userPalettes().size(), before);

    // The palettes of a list that holds other things too come in, and the
    // user is told what was passed over.
    const PaletteImportResult mixed = store().importPalettes(
        write("mixed.vxpalette", R"({"palettes": [1, {"id": "m", "name": "Mixed"}, "x"]})"));
    // Palettes were added and there is still a message, so whether an import brought anything has
    // to be judged by the count and not by the message. The entries 1 and "x" are the two passed
    // over.
    EXPECT_EQ(mixed.added, 1);
    EXPECT_EQ(store().userPalettes().last().name, QStringLiteral("Mixed"));
    EXPECT_EQ(mixed.errorMessage,
              QStringLiteral("2 entries of the file are not palettes and were passed over."));
}

// Every kept input reads as an import reads it: a list or a refusal with a
// reason, never both; the seeds, which the program's writers made, are read.
TEST_F(PaletteStoreTest, FuzzCorpusReadsCleanly) {
    const auto inputs = fuzzCorpus("palette");
    ASSERT_FALSE(inputs.isEmpty());
    // Taken by value, because QBuffer needs bytes it may change.
    for (auto [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // The room given to the reader is one MiB and eight palettes, and no kept input may reach
        // it, as the check on "full" says.
        const PaletteFileRead read = readPaletteFile(buffer, {1 << 20, 8});
        EXPECT_TRUE(read.error.isEmpty() || read.palettes.isEmpty());
        EXPECT_EQ(read.error.isEmpty(), name.startsWith(QLatin1String("seed")));
        EXPECT_FALSE(read.full);
    }
}

// Every kept input imports as the panels import it: palettes added, or a
// reason and nothing added, never both ("refused-…" inputs name no palette).
TEST_F(PaletteStoreTest, FuzzCorpusImportsCleanly) {
    const auto inputs = fuzzCorpus("palette_import");
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        QFile out(dir.filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Taken anew for each input, since the palettes of earlier ones stay in the store.
        const int before = int(store().userPalettes().size());
        const PaletteImportResult result = store().importPalettes(out.fileName());
        // Holds as long as no input mixes palettes with other entries: such a list gives both
        // added palettes and a message, and would fail here.
        EXPECT_EQ(result.errorMessage.isEmpty(), result.added > 0);
        EXPECT_EQ(store().userPalettes().size(), before + result.added);
        EXPECT_EQ(result.added == 0, name.startsWith(QLatin1String("refused")));
    }
}

TEST_F(PaletteStoreTest, PalettesPastTheSwatchCapAreRefusedWhole) {
    constexpr int cap = ColorPaletteStore::maxPaletteSwatches;
    const QString over = dir.filePath("over.vxpalette");
    // The small palette comes first and would fit, so a reader that stored palettes as it went
    // would have kept it by the time the huge one is refused.
    ASSERT_TRUE(writePaletteFile(over, {largePalette("Small", 3), largePalette("Huge", cap + 1)}));
    const int before = int(store().userPalettes().size());
    const PaletteImportResult refused = store().importPalettes(over);
    EXPECT_EQ(refused.added, 0);
    EXPECT_EQ(refused.errorMessage,
              QStringLiteral("The palette \"Huge\" has %1 swatches; a palette may hold at most %2.")
                  .arg(cap + 1)
                  .arg(cap));
    EXPECT_EQ(store().userPalettes().size(), before) << "the small palette is not kept either";

    const QString full = dir.filePath("full.vxpalette");
    ASSERT_TRUE(writePaletteFile(full, {largePalette("Full", cap)}));
    ASSERT_EQ(store().importPalettes(full).added, 1);
    const QString id = store().userPalettes().last().id;
    EXPECT_EQ(store().findPalette(id)->swatches.size(), cap);
    // The cap binds single additions as well as imports, and a full palette is left as it was.
    EXPECT_FALSE(store().addSwatch(id, GradientData::fromColor(Qt::red), "One more", nullptr));
    EXPECT_EQ(store().findPalette(id)->swatches.size(), cap);
}

// An import takes palettes while the store may hold them, in number and in
// bytes, and refuses the rest with the reason: at the next start every
// palette taken is there, the store never set aside.
TEST_F(PaletteStoreTest, ImportsStopWhereTheStoreStillLoads) {
    constexpr int cap = ColorPaletteStore::maxUserPalettes;
    QList<ColorPalette> many;
    for (int k = 0; k < cap; ++k)
        many.append(largePalette(QStringLiteral("P%1").arg(k), 2));
    const QString upToTheCap = dir.filePath("many.vxpalette");
    ASSERT_TRUE(writePaletteFile(upToTheCap, many));
    // Exactly as many as the store may hold, so the limit itself must still be accepted without a
    // message.
    const PaletteImportResult all = store().importPalettes(upToTheCap);
    EXPECT_EQ(all.added, cap);
    EXPECT_TRUE(all.errorMessage.isEmpty()) << all.errorMessage.toStdString();
    const QString oneMore = dir.filePath("one.vxpalette");
    // Two palettes are offered to a full store; the first already finds no room, hence "after 0"
    // in the message.
    ASSERT_TRUE(writePaletteFile(oneMore, {largePalette("Extra", 2), largePalette("Other", 2)}));
    const PaletteImportResult refused = store().importPalettes(oneMore);
    EXPECT_EQ(refused.added, 0);
    EXPECT_EQ(refused.errorMessage,
              QStringLiteral("Your palettes may hold at most %1 palettes and 64 MiB together: "
                             "the import stopped there, after 0 of the file's palettes.")
                  .arg(cap));
    start();
    EXPECT_TRUE(store().loadProblem().isEmpty());
    ASSERT_EQ(store().userPalettes().size(), cap);
    EXPECT_EQ(store().userPalettes().last().name, QStringLiteral("P%1").arg(cap - 1));

    // Bytes bind before the count: palettes of long swatch names, of which
    // the store holds the first few.
    QDir(settingsFolderPath()).removeRecursively();
    start();
    QList<ColorPalette> heavy;
    // The room is 64 MiB, or 67,108,864 bytes, so seven palettes of nine million fit and the
    // eighth does not. The four million left over cover what the file needs around the names.
    constexpr qint64 perPalette = 9'000'000;
    for (int k = 0; k < 8; ++k) {
        ColorPalette palette = largePalette(QStringLiteral("H%1").arg(k), 1);
        palette.swatches.front().name = QString(perPalette, QLatin1Char('a' + k));
        heavy.append(palette);
    }
    const QString large = dir.filePath("heavy.vxpalette");
    ASSERT_TRUE(writePaletteFile(large, heavy));
    // Eight names of nine million characters take about 144 MB at two bytes each, which is given
    // back before the import needs memory of its own.
    heavy.clear();
    const PaletteImportResult some = store().importPalettes(large);
    const int fits = int(ColorPaletteStore::maxStoreBytes / perPalette);
    ASSERT_LT(fits, 8);
    EXPECT_EQ(some.added, fits);
    EXPECT_TRUE(some.errorMessage.endsWith(QStringLiteral("after %1 of the file's palettes.").arg(fits)))
        << some.errorMessage.toStdString();
    // The true test of the limit: had the import taken too much, this start would refuse the file
    // and show no palettes.
    start();
    EXPECT_TRUE(store().loadProblem().isEmpty());
    EXPECT_EQ(store().userPalettes().size(), fits);
}

// Many small swatches take several times their size once the store writes
// them indented: an import measures what the store's file will hold, so the
// file stays within the import's room, and a restart shows every palette.
TEST_F(PaletteStoreTest, AnImportOfSmallSwatchesIsMeasuredAsTheStoreWritesIt) {
    const QString terse = dir.filePath("terse.vxpalette");
    ASSERT_TRUE(writeTersePaletteFile(terse, 200, ColorPaletteStore::maxPaletteSwatches));
    const PaletteImportResult result = store().importPalettes(terse);
    // Both bounds matter: taking none would mean the measure is far too strict, and taking all 200
    // that the room was not reached.
    ASSERT_GT(result.added, 0);
    EXPECT_LT(result.added, 200);
    EXPECT_EQ(result.errorMessage,
              QStringLiteral("Your palettes may hold at most 512 palettes and 64 MiB together: the "
                             "import stopped there, after %1 of the file's palettes.")
                  .arg(result.added));
    const qint64 written = QFileInfo(ColorPaletteStore::userPalettesFilePath()).size();
    EXPECT_LE(written, ColorPaletteStore::maxStoreBytes);
    // Above about 60.4 million bytes. An import that overestimated the stored size would stay
    // within the room too, but would turn away palettes that fit.
    EXPECT_GT(written, ColorPaletteStore::maxStoreBytes * 9 / 10) << "filled near the room";
    start();
    EXPECT_TRUE(store().loadProblem().isEmpty()) << store().loadProblem().toStdString();
    EXPECT_EQ(store().userPalettes().size(), result.added);
}

// A palette file far larger than the store's room is read only as far as the
// room goes, in a bounded memory, however large the file.
TEST_F(PaletteStoreTest, AHugePaletteFileIsReadOnlyAsFarAsTheStoreTakes) {
    const QString huge = dir.filePath("huge.vxpalette");
    ASSERT_TRUE(writeTersePaletteFile(huge, 3100, ColorPaletteStore::maxPaletteSwatches));
    // Makes sure the file really is several times the store's room, without which the memory check
    // would prove little.
    ASSERT_GT(QFileInfo(huge).size(), 240LL * 1024 * 1024);
    EXPECT_TRUE(runsAloneWithinMemory(640LL * 1024 * 1024, [&] {
        const PaletteImportResult result = store().importPalettes(huge);
        // Fewer than 200 palettes of this make fit the store, as the test before shows, so a
        // larger count would mean the limit was passed.
        return result.added > 0 && result.added < 200 &&
               QFileInfo(ColorPaletteStore::userPalettesFilePath()).size() <=
                   ColorPaletteStore::maxStoreBytes;
    }));
}

// The reader cuts the list's items out of the text as JSON reads them:
// brackets and quotes inside strings, keys in any order, blanks anywhere.
TEST_F(PaletteStoreTest, PaletteFilesAreReadAsJsonReadsThem) {
    struct Case {
        const char* text;
        QStringList names; // of the palettes read
        const char* error;
        int skipped = 0;
    };
    // In the second case the "palettes" inside "x" is not the list meant, and 7, "s" and [] make
    // the three skipped. A fault anywhere in the text, even after a complete palette, drops what
    // was read before it. An empty list is no error to the reader; it is the import that turns it
    // into "No palettes found in file."
    const Case cases[] = {
        {R"({"palettes": [{"id": "a", "name": "A ] } [ {", "swatches": []}]})", {"A ] } [ {"}, ""},
        // Entries that are no palette, an id-less object among them, are
        // passed over and counted, so the import can say so.
        {R"({"x": {"palettes": [1]}, "palettes" : [ 7, "s", [], {"id":"b","name":"q\"]"} ] })",
         {"q\"]"}, "", 3},
        {R"({"palettes": [{"name": "No id"}, null, {"id": "c", "name": "C"}]})", {"C"}, "", 2},
        {R"({"palettes": [3]})", {}, "", 1},
        // A bare palette is read whatever its version.
        {R"({"version": 7, "name": "Bare", "swatches": [{"name": "w"}]})", {"Bare"}, ""},
        {R"({"palettes": [{"id": "a", "name": "A"}, {"id": "b",)", {}, "Invalid palette file."},
        {R"({"palettes": [{"id": "a", "name": "A"}]} trailing)", {}, "Invalid palette file."},
        {R"({"palettes": [{"id": "a" "name": "A"}]})", {}, "Invalid palette file."},
        {R"([{"id": "a"}])", {}, "Invalid palette file."},
        {"", {}, "Invalid palette file."},
        {"{", {}, "Invalid palette file."},
        {R"({"palettes": []})", {}, ""},
        {R"({"palettes": {}})", {}, ""},
        {R"({"version": 1})", {}, ""},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("case.vxpalette");
        QFile file(path);
        // The same path serves every case, so the former text is cut off first, and the file is
        // closed before the reader opens it by its path.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        const PaletteFileRead read = readPaletteFile(path, {1 << 20, 8});
        QStringList names;
        for (const ColorPalette& palette : read.palettes)
            names.append(palette.name);
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(read.error, QLatin1String(c.error)) << c.text;
        EXPECT_EQ(read.skipped, c.skipped) << c.text;
        EXPECT_FALSE(read.full) << c.text;
    }

    // The room: by count, then by bytes; what follows is not read.
    const QString terse = dir.filePath("terse.vxpalette");
    ASSERT_TRUE(writeTersePaletteFile(terse, 6, 4));
    // The file holds six palettes, so stopping at two is due to the count. "full" tells the caller
    // that the end of the file was not the reason.
    const PaletteFileRead two = readPaletteFile(terse, {1 << 20, 2});
    EXPECT_EQ(two.palettes.size(), 2);
    EXPECT_TRUE(two.full);
    // The size is that of the palette as the store would write it after an import, not its size in
    // the terse file, since that is what the reader's room counts.
    const qint64 one = ColorPaletteStore::storedPaletteBytes(
        ColorPaletteStore::importedForm(two.palettes.front()));
    // Room for three and a half: three palettes fit and the fourth does not, and the half absorbs
    // small differences in size between them.
    const PaletteFileRead three = readPaletteFile(terse, {3 * one + one / 2, 8});
    EXPECT_EQ(three.palettes.size(), 3);
    EXPECT_TRUE(three.full);

    // A cancel stops the reading and keeps nothing.
    int reports = 0;
    // Returning false asks the reader to stop. It does so at the first report, which is why the
    // count is 1 and nothing already read is handed over.
    const PaletteFileRead cancelled = readPaletteFile(terse, {1 << 20, 8}, [&](int, int) {
        ++reports;
        return false;
    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.palettes.isEmpty());
    EXPECT_EQ(reports, 1);
}

// A store that could not be read is said at start, and its file kept.
TEST_F(PaletteStoreTest, AStoreSetAsideIsSaidAndKept) {
    // The folder was removed before the test, and QFile does not create missing folders.
    QDir().mkpath(settingsFolderPath());
    QFile file(ColorPaletteStore::userPalettesFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"palettes\": [");
    file.close();
    start();
    const QStringList aside = QDir(settingsFolderPath()).entryList({"palettes.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(store().loadProblem().startsWith(QStringLiteral("Your palettes could not be read")))
        << store().loadProblem().toStdString();
    // The message names the file put aside, so the user can find it.
    EXPECT_TRUE(store().loadProblem().contains(aside.front()))
        << store().loadProblem().toStdString();
    // The damaged file has been moved away, so this start finds none and has no problem to tell.
    start();
    EXPECT_TRUE(store().loadProblem().isEmpty()) << "said once, for the start that set it aside";
}

TEST_F(PaletteStoreTest, SignalsComeInTheirOrder) {
    QStringList order;
    // The connections belong to this object and end with it, so the store does not call into the
    // test's variables afterwards.
    QObject receiver;
    QObject::connect(&store(), &ColorPaletteStore::palettesChanged, &receiver, [&order] {
        // Notes whether the file exists at the moment of the signal, which shows that the palettes
        // are saved before anyone is told of them.
        order << QStringLiteral("palettes") +
                     (QFile::exists(ColorPaletteStore::userPalettesFilePath()) ? "+file" : "");
    });
    QObject::connect(&store(), &ColorPaletteStore::activePaletteChanged, &receiver,
                     [&order](const QString& id) { order << QStringLiteral("active ") + id; });
    const QString id = store().createPalette(QStringLiteral("Mine"));
    EXPECT_EQ(order, QStringList({"active " + id, "palettes+file"}));
    order.clear();
    EXPECT_TRUE(store().deletePalette(id));
    // Deleting the active palette first moves the choice to the essentials, so listeners do not
    // see the list change while the active id still names a palette that is gone.
    EXPECT_EQ(order, QStringList({"active " + essentials, "palettes+file"}));
    order.clear();
    // Choosing the palette already active and choosing an unknown one both change nothing, and so
    // neither is signalled.
    store().setActivePaletteId(essentials);
    store().setActivePaletteId(QStringLiteral("nothing"));
    EXPECT_TRUE(order.isEmpty());

    // A save that fails is told, and the change lives on in memory.
    QSignalSpy failed(&store(), &ColorPaletteStore::saveFailed);
    QDir(settingsFolderPath()).removeRecursively();
    // A folder at the file's own path makes the write fail. The old file had to be removed first,
    // because a folder cannot be made where a file stands.
    QDir().mkpath(ColorPaletteStore::userPalettesFilePath());
    store().createPalette(QStringLiteral("Unsaved"));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(userNames(), QStringList{"Unsaved"});
}

} // namespace
