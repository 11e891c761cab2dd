#include "assets/PackArchive.h"
#include "assets/PackContainer.h"

#include "FuzzCorpus.h"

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
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PackArchiveTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // An archive of three entries, one named twice.
    QString sample() {
        PackArchiveWriter writer;
        writer.addEntry(QStringLiteral("\\\\assets\\stamps\\a\\0.png"), "PNGDATA");
        writer.addEntry(QStringLiteral("notes.txt"), "first");
        writer.addEntry(QStringLiteral("/notes.txt"), "second");
        const QString file = path("sample.zip");
        EXPECT_TRUE(writer.write(file, nullptr));
        return file;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PackArchiveTest, RoundTripKeepsOrderAndNormalisesNames) {
    PackArchiveReader reader;
    ASSERT_TRUE(reader.open(sample(), nullptr));
    EXPECT_EQ(reader.entryNames(),
              (QStringList{"assets/stamps/a/0.png", "notes.txt", "notes.txt"}));
    QByteArray bytes;
    ASSERT_TRUE(reader.readEntry(QStringLiteral("\\assets\\stamps\\a\\0.png"), bytes, nullptr));
    EXPECT_EQ(bytes, QByteArray("PNGDATA"));
    ASSERT_TRUE(reader.readEntry(QStringLiteral("notes.txt"), bytes, nullptr));
    EXPECT_EQ(bytes, QByteArray("first"));

    QString error;
    bytes = "untouched";
    EXPECT_FALSE(reader.readEntry(QStringLiteral("NOTES.TXT"), bytes, &error));
    EXPECT_EQ(error, QStringLiteral("Missing ZIP entry: NOTES.TXT"));
    EXPECT_EQ(bytes, QByteArray("untouched"));
}

TEST_F(PackArchiveTest, EmptyArchiveIsOneEndRecord) {
    const QString file = path("empty.zip");
    ASSERT_TRUE(PackArchiveWriter().write(file, nullptr));
    EXPECT_EQ(readAll(file).size(), 22);
    PackArchiveReader reader;
    EXPECT_TRUE(reader.open(file, nullptr));
    EXPECT_TRUE(reader.entryNames().isEmpty());
}

TEST_F(PackArchiveTest, Crc32MatchesTheZipChecksum) {
    EXPECT_EQ(packCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(packCrc32(QByteArray()), 0u);
}

TEST_F(PackArchiveTest, DamagedArchivesGiveClearErrors) {
    const QByteArray good = readAll(sample());
    struct Case {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    const QByteArray trailing(65535, 'x');
    const Case cases[] = {
        {"short", good.left(21), false},
        {"no end record", good.left(good.size() - 22) + QByteArray(22, '\0'), false},
        {"central cut", good.left(good.size() - 40), false},
        {"trailing data", good + trailing, true},
        {"too much trailing", good + trailing + "y", false},
    };
    for (const Case& c : cases) {
        const QString file = path(c.name);
        writeAll(file, c.bytes);
        PackArchiveReader reader;
        QString error;
        EXPECT_EQ(reader.open(file, &error), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(error, QStringLiteral("Invalid ZIP file.")) << c.name;
        }
    }
    PackArchiveReader missing;
    QString error;
    EXPECT_FALSE(missing.open(path("absent.zip"), &error));
    EXPECT_EQ(error, QStringLiteral("Could not open file."));
}

TEST_F(PackArchiveTest, EntryProblemsShowOnlyWhenRead) {
    QByteArray bytes = readAll(sample());
    // Mark the first entry deflated in the central directory.
    const qsizetype central = bytes.indexOf(QByteArray::fromHex("504b0102"));
    ASSERT_GT(central, 0);
    bytes[central + 10] = 8;
    const QString deflated = path("deflated.zip");
    writeAll(deflated, bytes);
    PackArchiveReader reader;
    ASSERT_TRUE(reader.open(deflated, nullptr));
    QByteArray out;
    QString error;
    EXPECT_FALSE(reader.readEntry(QStringLiteral("assets/stamps/a/0.png"), out, &error));
    EXPECT_EQ(error, QStringLiteral("Unsupported ZIP compression method."));
    EXPECT_TRUE(reader.readEntry(QStringLiteral("notes.txt"), out, nullptr));

    // A local header pointing past the end.
    bytes = readAll(sample());
    const qsizetype second = bytes.indexOf(QByteArray::fromHex("504b0102"));
    bytes[second + 42] = char(0xF0);
    bytes[second + 45] = char(0x7F);
    const QString broken = path("broken.zip");
    writeAll(broken, bytes);
    ASSERT_TRUE(reader.open(broken, nullptr));
    EXPECT_FALSE(reader.readEntry(QStringLiteral("assets/stamps/a/0.png"), out, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid ZIP file."));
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
    const QByteArray placeholder(name.size(), 'Q');
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("named.vxbrush"));
    EXPECT_TRUE(writePackFile(file, QJsonObject{{"format", "x"}}, QJsonObject{},
                              {{QString::fromLatin1(placeholder), "bytes"}}, nullptr));
    QByteArray bytes = readAll(file);
    EXPECT_EQ(bytes.count(placeholder), 2) << name.constData();
    return bytes.replace(placeholder, name);
}

} // namespace

TEST_F(PackArchiveTest, EntryNamesThatCouldLeaveTheirFolderRefuseTheWholePack) {
    const struct {
        QByteArray name;
        bool safe;
    } cases[] = {
        {"assets/stamps/x/0.png", true},
        {"assets/a b/c...d.json", true},
        {"assets/../../evil.txt", false},
        {"assets/x/..", false},
        {"../evil.txt", false},
        {"/etc/evil", false},
        {"assets/C:/drive.txt", false},
        {"C:evil.txt", false},
        {"assets\\a\\b.png", false},
        {"assets/./dot", false},
        {"assets//double", false},
        {QByteArray("assets/nul\0name.txt", 19), false},
    };
    for (const auto& c : cases) {
        const QString file = path("named.vxbrush");
        writeAll(file, packNaming(c.name));
        QJsonObject manifest{{"kept", true}};
        QJsonObject data{{"kept", true}};
        PackAssetMap assets{{"assets/kept", "kept"}};
        QString error;
        EXPECT_EQ(readPackFile(file, manifest, data, assets, &error), c.safe) << c.name.constData();
        if (c.safe) {
            EXPECT_EQ(assets.keys(), QStringList{QString::fromUtf8(c.name)});
            continue;
        }
        EXPECT_TRUE(error.startsWith("The ZIP file holds an unsafe entry name: "))
            << error.toStdString();
        EXPECT_FALSE(error.contains(QChar(0)));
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
    EXPECT_FALSE(readPackFile(fuzzCase("unsafe-entry-names.vxbrush"), manifest, data, assets, &error));
    EXPECT_EQ(error, QStringLiteral("The ZIP file holds an unsafe entry name: assets/../../evil4.txt"));
    EXPECT_EQ(assets.keys(), QStringList{"assets/kept"});
}

TEST_F(PackArchiveTest, ThousandsOfEntriesReadInOnePass) {
    // 65,535 entries: looking each one up by a scan of all names took seconds.
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
    ASSERT_TRUE(readPackFile(fuzzCase("slow-65535-entries.vxbrush"), manifest, data, assets, nullptr));
    EXPECT_EQ(assets.size(), 65533);
    EXPECT_TRUE(assets.contains("assets/1ekc"));
}

TEST_F(PackArchiveTest, OnlyRegularFilesAreOpened) {
    const QString fifo = path("pipe.vxbrush");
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
        if (!readPackFile(file, manifest, data, assets, &error)) {
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
            continue;
        }
        for (auto it = assets.constBegin(); it != assets.constEnd(); ++it)
            EXPECT_TRUE(it.key().startsWith("assets/") && isSafeEntryName(it.key()))
                << name.toStdString() << " " << it.key().toStdString();
    }
}
