#include "assets/PackArchive.h"
#include "assets/PackContainer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
