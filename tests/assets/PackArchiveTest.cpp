/*
 * Tests the ZIP layer and the pack format built on it. The lower tests write archives with
 * PackArchiveWriter, at times patch the bytes, and read them back with PackArchiveReader; the
 * others go through writePackFile and readPackFile, which deal in a manifest, data and an asset
 * map. Each test has its own temporary folder, and readAll and writeAll carry raw bytes in and out
 * of it so that damage can be made by hand.
 */
#include "assets/PackArchive.h"
#include "assets/PackContainer.h"

#include "FuzzCorpus.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT leaves just this helper, and the calling test runs on. The file is closed on return,
    // so its bytes are complete before a reader opens it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PackArchiveTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // An archive of three entries, two named in other spellings.
    QString sample() {
        PackArchiveWriter writer;
        writer.addEntry(QStringLiteral("\\\\assets\\stamps\\a\\0.png"), "PNGDATA");
        writer.addEntry(QStringLiteral("notes.txt"), "first");
        writer.addEntry(QStringLiteral("/docs/readme.txt"), "second");
        const QString file = path("sample.zip");
        EXPECT_TRUE(writer.write(file, nullptr));
        return file;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PackArchiveTest, RoundTripKeepsOrderAndNormalisesNames) {
    const QString file = sample();
    PackArchiveReader reader;
    ASSERT_TRUE(reader.open(file, nullptr));
    EXPECT_EQ(reader.entryNames(),
              (QStringList{"assets/stamps/a/0.png", "notes.txt", "docs/readme.txt"}));
    QByteArray bytes;
    // The lookup normalises its argument as the writer normalised the stored name, so the leading
    // backslash does no harm. Letter case is not folded, as NOTES.TXT shows below.
    ASSERT_TRUE(reader.readEntry(QStringLiteral("\\assets\\stamps\\a\\0.png"), bytes, nullptr));
    EXPECT_EQ(bytes, QByteArray("PNGDATA"));
    ASSERT_TRUE(reader.readEntry(QStringLiteral("/docs/readme.txt"), bytes, nullptr));
    EXPECT_EQ(bytes, QByteArray("second"));

    QString error;
    bytes = "untouched";
    EXPECT_FALSE(reader.readEntry(QStringLiteral("NOTES.TXT"), bytes, &error));
    EXPECT_EQ(error, QStringLiteral("Missing ZIP entry: NOTES.TXT"));
    EXPECT_EQ(bytes, QByteArray("untouched"));

    // Stored, so that every earlier version of the program reads it.
    const QByteArray written = readAll(file);
    EXPECT_TRUE(written.contains("PNGDATA") && written.contains("first"));
}

TEST_F(PackArchiveTest, EmptyArchiveIsOneEndRecord) {
    const QString file = path("empty.zip");
    ASSERT_TRUE(PackArchiveWriter().write(file, nullptr));
    // 22 bytes is the fixed length of a ZIP end record that has no comment.
    EXPECT_EQ(readAll(file).size(), 22);
    PackArchiveReader reader;
    EXPECT_TRUE(reader.open(file, nullptr));
    EXPECT_TRUE(reader.entryNames().isEmpty());
}

TEST_F(PackArchiveTest, TheWriterRefusesNamesTheReaderWould) {
    const QString file = path("refused.zip");
    // Something must already be there, or a refused write that first emptied the target would go
    // unnoticed.
    writeAll(file, "earlier pack");
    const struct {
        QString name;
        QString error;
    } cases[] = {
        {"assets/../x.png", "The ZIP file holds an unsafe entry name: assets/../x.png"},
        {"assets/C:/x.png", "The ZIP file holds an unsafe entry name: assets/C:/x.png"},
        {"notes.txt", "The ZIP file names an entry more than once."},
        {"\\notes.txt", "The ZIP file names an entry more than once."},
    };
    for (const auto& c : cases) {
        PackArchiveWriter writer;
        writer.addEntry(QStringLiteral("notes.txt"), "first");
        writer.addEntry(c.name, "second");
        QString error;
        EXPECT_FALSE(writer.write(file, &error)) << c.name.toStdString();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(readAll(file), QByteArray("earlier pack")) << "the old file stays whole";
    }
}

TEST_F(PackArchiveTest, DamagedArchivesGiveClearErrors) {
    const QByteArray good = readAll(sample());
    const qsizetype central = good.indexOf(QByteArray::fromHex("504b0102"));
    ASSERT_GT(central, 0);
    QByteArray deflatedInCentral = good;
    // Offset 10 in a central record is the compression method, and 8 means deflate. The local
    // header still says stored, so the two disagree although each is valid by itself.
    deflatedInCentral[central + 10] = 8;
    QByteArray headerPastEnd = good;
    // Bytes 42 to 45 hold the local header's offset, lowest byte first. The first entry starts at
    // 0, so this makes it 0x7F0000F0: far past the end, yet still positive as a signed 32-bit
    // number.
    headerPastEnd[central + 42] = char(0xF0);
    headerPastEnd[central + 45] = char(0x7F);
    QByteArray cutInData = good;
    // A local header has 30 fixed bytes before its name, so bytes 40 to 42 lie in the first
    // entry's name. Without them all that follows moves three bytes forward, and the recorded
    // offsets no longer fit.
    cutInData.remove(40, 3);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The end record is the last 22 bytes. 21 bytes are too few for any archive, zeroing the 22
    // keeps the length but loses the signature, and cutting 40 also takes 18 bytes of the central
    // directory.
    const Case cases[] = {
        {"short", good.left(21)},
        {"no end record", good.left(good.size() - 22) + QByteArray(22, '\0')},
        {"central cut", good.left(good.size() - 40)},
        {"local and central differ", deflatedInCentral},
        {"local header past the end", headerPastEnd},
        {"cut inside an entry", cutInData},
    };
    for (const Case& c : cases) {
        const QString file = path(c.name);
        writeAll(file, c.bytes);
        PackArchiveReader reader;
        QString error;
        EXPECT_FALSE(reader.open(file, &error)) << c.name;
        EXPECT_EQ(error, QStringLiteral("Invalid ZIP file.")) << c.name;
        EXPECT_TRUE(reader.entryNames().isEmpty()) << c.name;
    }
    PackArchiveReader missing;
    QString error;
    EXPECT_FALSE(missing.open(path("absent.zip"), &error));
    EXPECT_EQ(error, QStringLiteral("Could not open file."));
}

TEST_F(PackArchiveTest, DamagedDataIsFoundByItsChecksum) {
    QByteArray bytes = readAll(sample());
    // No entry name contains this text, so the match is the content of notes.txt. Changing one
    // letter keeps all lengths and offsets right.
    const qsizetype data = bytes.indexOf("first");
    ASSERT_GT(data, 0);
    bytes[data] = 'F';
    const QString file = path("damaged.zip");
    writeAll(file, bytes);
    PackArchiveReader reader;
    // Opening succeeds because the structure is intact; the checksum is compared when the entry is
    // read. One damaged entry leaves the others readable, as the last line checks.
    ASSERT_TRUE(reader.open(file, nullptr));
    QByteArray out = "untouched";
    QString error;
    EXPECT_FALSE(reader.readEntry(QStringLiteral("notes.txt"), out, &error));
    EXPECT_EQ(error, QStringLiteral("Damaged ZIP entry: notes.txt"));
    EXPECT_EQ(out, QByteArray("untouched"));
    EXPECT_TRUE(reader.readEntry(QStringLiteral("docs/readme.txt"), out, nullptr));
}

TEST_F(PackArchiveTest, ArchivesOfOtherToolsRead) {
    // Deflated entries and folder entries, as general ZIP tools write them.
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    ASSERT_TRUE(
        readPackFile(QStringLiteral(VEXLORA_TEST_DATA_DIR "/packs/deflated-with-folders.vxbrush"),
                     manifest, data, assets, nullptr));
    EXPECT_EQ(manifest.value("format").toString(), QStringLiteral("vx-brush-pack"));
    EXPECT_EQ(data.value("name").toString(), QStringLiteral("Deflated"));
    EXPECT_EQ(assets.keys(), (QStringList{"assets/stamps/x/0.png", "assets/stamps/x/meta.json"}));
    EXPECT_EQ(assets.value("assets/stamps/x/0.png"), QByteArray("not really a png, stored"));
    // The raw string ends in a space, which must be there too: assets come back byte for byte, not
    // as parsed and rewritten JSON.
    EXPECT_TRUE(assets.value("assets/stamps/x/meta.json").startsWith(R"({"displayName":"X"} )"));
}

TEST_F(PackArchiveTest, PacksWrittenBeforeStillRead) {
    // Written by the program's earlier, hand-made ZIP writer.
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    ASSERT_TRUE(readPackFile(
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/pack/seed-preset-earlier-writer.vxbrush"),
        manifest, data, assets, nullptr));
    EXPECT_EQ(manifest.value("packKind").toString(), QStringLiteral("preset"));
    EXPECT_EQ(data.value("name").toString(), QStringLiteral("Leaf"));
    EXPECT_EQ(assets.keys(),
              (QStringList{"assets/stamps/leaf/0.png", "assets/stamps/leaf/meta.json",
                           "assets/textures/paper/tile.json", "assets/textures/paper/tile.png"}));
    EXPECT_TRUE(assets.value("assets/stamps/leaf/0.png").startsWith("\x89PNG"));
}

TEST_F(PackArchiveTest, PackFilesRoundTripTheirJsonAndAssets) {
    const QJsonObject manifest{{"format", "vx-brush-pack"}, {"version", 1}};
    const QJsonObject data{{"name", "Preset"}, {"list", QJsonArray{1, 2}}};
    const PackAssetMap assets{{"assets/stamps/x/meta.json", "{}"},
                              {"assets/stamps/x/0.png", "png"}};
    const QString file = path("pack.vxbrush");
    ASSERT_TRUE(writePackFile(file, manifest, data, assets, nullptr));

    PackArchiveReader reader;
    ASSERT_TRUE(reader.open(file, nullptr));
    // manifest.json and data.json come first, then the assets in key order: 0.png stands before
    // meta.json though the map above lists them the other way round.
    EXPECT_EQ(reader.entryNames(),
              (QStringList{"manifest.json", "data.json", "assets/stamps/x/0.png",
                           "assets/stamps/x/meta.json"}));

    QJsonObject readManifest;
    QJsonObject readData;
    PackAssetMap readAssets;
    ASSERT_TRUE(readPackFile(file, readManifest, readData, readAssets, nullptr));
    EXPECT_EQ(readManifest, manifest);
    EXPECT_EQ(readData, data);
    EXPECT_EQ(readAssets, assets);

    // writePackFile takes a QJsonObject and so cannot produce this case: a manifest of [1] is
    // valid JSON, but not an object. The plain writer builds the pack instead.
    PackArchiveWriter writer;
    writer.addEntry(QStringLiteral("manifest.json"), QJsonDocument(QJsonArray{1}).toJson());
    writer.addEntry(QStringLiteral("data.json"), "{}");
    ASSERT_TRUE(writer.write(file, nullptr));
    QString error;
    EXPECT_FALSE(readPackFile(file, readManifest, readData, readAssets, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid JSON in manifest.json."));
}

namespace {

QString fuzzCase(const char* name) {
    return QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/pack/") + QLatin1String(name);
}

// A pack whose one asset entry is named exactly so: written under a
// placeholder of the same length, then renamed in the bytes.
QByteArray packNaming(const QByteArray& name) {
    // Equal length keeps the name lengths and offsets in the headers right, and the entry's
    // checksum covers its data, not its name. Written directly, a name such as /etc/evil would
    // lose its leading slash.
    const QByteArray placeholder(name.size(), 'Q');
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("named.vxbrush"));
    EXPECT_TRUE(writePackFile(file, QJsonObject{{"format", "x"}}, QJsonObject{},
                              {{QString::fromLatin1(placeholder), "bytes"}}, nullptr));
    QByteArray bytes = readAll(file);
    // Once in the local header and once in the central directory. Any other count would mean that
    // the replacement misses a copy or changes other bytes.
    EXPECT_EQ(bytes.count(placeholder), 2) << name.constData();
    return bytes.replace(placeholder, name);
}

} // namespace

TEST_F(PackArchiveTest, EntryNamesThatCouldLeaveTheirFolderRefuseTheWholePack) {
    const struct {
        // A QByteArray so that the NUL case can give its length: 19 bytes, where a plain C string
        // would end after the 10 of assets/nul.
        QByteArray name;
        const char* readAs; // null: the pack is refused
    } cases[] = {
        {"assets/stamps/x/0.png", "assets/stamps/x/0.png"},
        {"assets/a b/c...d.json", "assets/a b/c...d.json"},
        // The ZIP library reads a NUL in a name as a space: none reaches a key.
        {QByteArray("assets/nul\0name.txt", 19), "assets/nul name.txt"},
        {"assets/../../evil.txt", nullptr},
        {"assets/x/..", nullptr},
        {"../evil.txt", nullptr},
        {"/etc/evil", nullptr},
        {"assets/C:/drive.txt", nullptr},
        {"C:evil.txt", nullptr},
        {"assets\\a\\b.png", nullptr},
        {"assets/./dot", nullptr},
        {"assets//double", nullptr},
        {"assets/folder/", nullptr}, // a folder entry holding data
    };
    for (const auto& c : cases) {
        const QString file = path("named.vxbrush");
        // Reading is stricter than writing: backslashes and a leading slash, which the writer
        // normalises, are refused when they stand in the file itself.
        writeAll(file, packNaming(c.name));
        // Each output starts with a marker. A refused pack must leave all three; an accepted one
        // replaces the map, so assets/kept is gone from the keys compared below.
        QJsonObject manifest{{"kept", true}};
        QJsonObject data{{"kept", true}};
        PackAssetMap assets{{"assets/kept", "kept"}};
        QString error;
        EXPECT_EQ(readPackFile(file, manifest, data, assets, &error), c.readAs != nullptr)
            << c.name.constData();
        if (c.readAs) {
            EXPECT_EQ(assets.keys(), QStringList{QString::fromUtf8(c.readAs)});
            continue;
        }
        EXPECT_TRUE(error.startsWith("The ZIP file holds an unsafe entry name: "))
            << error.toStdString();
        EXPECT_EQ(manifest, (QJsonObject{{"kept", true}})) << "nothing is filled";
        EXPECT_EQ(data, (QJsonObject{{"kept", true}}));
        EXPECT_EQ(assets.keys(), QStringList{"assets/kept"});
    }

    // Found by fuzzing: every kind at once, and a backslash entry that used to
    // fail the read halfway through filling the assets.
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets{{"assets/kept", "kept"}};
    QString error;
    EXPECT_FALSE(
        readPackFile(fuzzCase("unsafe-entry-names.vxbrush"), manifest, data, assets, &error));
    EXPECT_EQ(error,
              QStringLiteral("The ZIP file holds an unsafe entry name: assets/../../evil4.txt"));
    EXPECT_EQ(assets.keys(), QStringList{"assets/kept"});
}

TEST_F(PackArchiveTest, ThousandsOfEntriesReadInOnePass) {
    // Looking each entry up by a scan of all names took seconds at this size.
    PackAssetMap many;
    for (int i = 0; i < 20000; ++i)
        many.insert(QStringLiteral("assets/stamps/s%1/0.png").arg(i), QByteArray::number(i));
    const QString file = path("many.vxbrush");
    ASSERT_TRUE(writePackFile(file, QJsonObject{{"format", "x"}}, QJsonObject{}, many, nullptr));
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    ASSERT_TRUE(readPackFile(file, manifest, data, assets, nullptr));
    EXPECT_EQ(assets, many);

    // 65,535 entries sharing one local header: refused as a whole, at once.
    QString error;
    EXPECT_FALSE(
        readPackFile(fuzzCase("slow-65535-entries.vxbrush"), manifest, data, assets, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid ZIP file."));
}

TEST_F(PackArchiveTest, OnlyRegularFilesAreOpened) {
    const QString fifo = path("pipe.vxbrush");
    // Opening a pipe for reading waits until somebody writes to it, so a reader that opened first
    // and checked the file type later would hang here. Reading /dev/zero to its end would never
    // finish.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& file : {fifo, dir.path(), QStringLiteral("/dev/zero")}) {
        PackArchiveReader reader;
        QString error;
        EXPECT_FALSE(reader.open(file, &error)) << file.toStdString();
        EXPECT_EQ(error, QStringLiteral("Could not open file.")) << file.toStdString();
    }
}

TEST_F(PackArchiveTest, EveryFuzzInputReadsOrGivesAReason) {
    const auto corpus = fuzzCorpus("pack");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        const QString file = path("input.vxbrush");
        writeAll(file, bytes);
        QJsonObject manifest;
        QJsonObject data;
        PackAssetMap assets;
        QString error;
        // Damaged bytes may be read or refused, but a refusal must give its reason, and an
        // accepted pack may hold only keys below assets/ that isSafeEntryName accepts.
        if (!readPackFile(file, manifest, data, assets, &error)) {
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
            continue;
        }
        for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
            EXPECT_TRUE(it.key().startsWith("assets/") && isSafeEntryName(it.key()))
                << name.toStdString() << " " << it.key().toStdString();
    }
}
