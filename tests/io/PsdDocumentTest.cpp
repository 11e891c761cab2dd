#include "io/PsdDocument.h"
#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "PsdTestFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

QRgb pixelAt(const PsdLayer& layer, int x, int y) {
    return layer.picture.pixel(x - layer.rect.left(), y - layer.rect.top());
}

const QString unreadable = QStringLiteral("The Photoshop file could not be read.");

} // namespace

TEST(PsdDocument, LayersAndGroupsComeBottomFirstWithTheirEntries) {
    PsdTestFile file(100, 80);
    file.addLayer(QStringLiteral("Back"), QRect(0, 0, 100, 80), Qt::white);
    file.addLayer(QStringLiteral("Body"), QRect(10, 20, 30, 40), Qt::red);
    file.beginGroup();
    file.addLayer(QStringLiteral("Frame 1"), QRect(0, 0, 5, 5), Qt::green, false);
    file.addLayer(QString(), QRect(50, 50, 10, 10), Qt::blue);
    file.endGroup(QStringLiteral("Walk"));
    const PsdDocument document = readPsdDocumentFromBytes(file.bytes());
    ASSERT_TRUE(document.message.isEmpty()) << document.message.toStdString();
    EXPECT_EQ(document.width, 100);
    EXPECT_EQ(document.height, 80);
    ASSERT_EQ(document.layers.size(), 3u) << "the plain white background is left out";
    EXPECT_EQ(document.layers[0].name, QStringLiteral("Body"));
    EXPECT_EQ(document.layers[0].rect, QRect(10, 20, 30, 40));
    EXPECT_EQ(pixelAt(document.layers[0], 10, 20), qRgba(255, 0, 0, 255));
    EXPECT_EQ(document.layers[0].group, -1);
    EXPECT_FALSE(document.layers[1].visible);
    ASSERT_EQ(document.groups.size(), 1u);
    const PsdGroup& walk = document.groups[0];
    EXPECT_EQ(walk.name, QStringLiteral("Walk"));
    EXPECT_EQ(walk.layers, (std::vector<int>{1, 2}));
    EXPECT_TRUE(walk.frameGroupCandidate);
    EXPECT_EQ(document.topLayers, std::vector<int>{0});
    EXPECT_EQ(document.topGroups, std::vector<int>{0});
    ASSERT_EQ(document.entries.size(), 4u);
    EXPECT_EQ(document.entries[1].kind, 1);
    EXPECT_EQ(document.entries[2].index, 1);
    // The first visible layer plays first.
    EXPECT_EQ(psdGroupFrameLayers(document, 0), (std::vector<int>{2, 1}));
    EXPECT_TRUE(psdGroupFrameLayers(document, 3).empty());
}

TEST(PsdDocument, EveryChannelCompressionAndPsbDecodes) {
    struct Case {
        PsdTestFile::Compression compression;
        bool big;
    };
    for (const Case& c : {Case{PsdTestFile::Raw, false}, Case{PsdTestFile::Rle, false},
                          Case{PsdTestFile::Zip, false}, Case{PsdTestFile::ZipPredicted, false},
                          Case{PsdTestFile::Rle, true}, Case{PsdTestFile::Zip, true}}) {
        SCOPED_TRACE(int(c.compression) * 10 + c.big);
        PsdTestFile file(300, 40, c.big);
        file.addLayer(QStringLiteral("Wide"), QRect(5, 6, 290, 20), QColor(10, 200, 30, 128), true,
                      c.compression);
        const PsdDocument document = readPsdDocumentFromBytes(file.bytes());
        ASSERT_TRUE(document.message.isEmpty()) << document.message.toStdString();
        ASSERT_EQ(document.layers.size(), 1u);
        EXPECT_EQ(document.layers[0].rect, QRect(5, 6, 290, 20));
        EXPECT_EQ(pixelAt(document.layers[0], 294, 25), qRgba(10, 200, 30, 128));
    }
}

TEST(PsdDocument, PicturesAreCroppedToPixelsThatShow) {
    PsdTestFile file(50, 50);
    file.addLayer(QStringLiteral("Faint"), QRect(0, 0, 10, 10), QColor(0, 0, 0, 10));
    file.addLayer(QStringLiteral("Ink"), QRect(20, 20, 10, 10), QColor(0, 0, 0, 11));
    const PsdDocument document = readPsdDocumentFromBytes(file.bytes());
    ASSERT_EQ(document.layers.size(), 1u) << "alpha under 11 shows nothing";
    EXPECT_EQ(document.layers[0].name, QStringLiteral("Ink"));
}

TEST(PsdDocument, UnsupportedAndEmptyDocumentsSayWhy) {
    PsdTestFile cmyk(10, 10);
    cmyk.colourMode = 4;
    EXPECT_TRUE(readPsdDocumentFromBytes(cmyk.bytes()).message.contains(QStringLiteral("CMYK")));
    PsdTestFile deep(10, 10);
    deep.depth = 16;
    EXPECT_TRUE(readPsdDocumentFromBytes(deep.bytes()).message.startsWith(unreadable + "\n"));
    PsdTestFile huge(30001, 10);
    EXPECT_TRUE(readPsdDocumentFromBytes(huge.bytes()).message.startsWith(unreadable));
    PsdTestFile hidden(10, 10);
    hidden.beginGroup();
    hidden.addLayer(QStringLiteral("In"), QRect(0, 0, 5, 5), Qt::red);
    hidden.endGroup(QStringLiteral("Off"), false);
    EXPECT_EQ(readPsdDocumentFromBytes(hidden.bytes()).message,
              QStringLiteral("This Photoshop file has no visible image layers to import."));
    EXPECT_EQ(readPsdDocument(QStringLiteral("/nonexistent/a.psd")).message,
              QStringLiteral("The Photoshop file could not be opened."));
}

TEST(PsdDocument, TruncatedFilesNeverCrash) {
    PsdTestFile file(40, 30);
    file.addLayer(QStringLiteral("A"), QRect(1, 2, 30, 20), Qt::red, true, PsdTestFile::Rle);
    file.beginGroup();
    file.addLayer(QStringLiteral("B"), QRect(3, 3, 9, 9), Qt::blue, true, PsdTestFile::Zip);
    file.endGroup(QStringLiteral("G"));
    const QByteArray bytes = file.bytes();
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        const PsdDocument document = readPsdDocumentFromBytes(bytes.left(length));
        // A cut inside the layer data is an error, never a half-read layer.
        if (!document.message.isEmpty()) {
            EXPECT_TRUE(document.message.startsWith(unreadable) ||
                        document.message.startsWith(QStringLiteral("This Photoshop file has no")))
                << length;
        }
    }
}

TEST(PsdDocument, HostileLengthsAreRefused) {
    PsdTestFile file(40, 30);
    file.addLayer(QStringLiteral("A"), QRect(0, 0, 20, 20), Qt::red, true, PsdTestFile::Rle);
    const QByteArray bytes = file.bytes();
    // Header, three section lengths, the layer info length and the count.
    const qsizetype record = 26 + 4 + 4 + 4 + 4 + 2;
    // The bottom edge pushed far down: a layer too large to make is dropped.
    QByteArray tall = bytes;
    tall[record + 8] = char(0x7f);
    EXPECT_TRUE(readPsdDocumentFromBytes(tall).layers.empty());
    // A channel claiming more bytes than the file holds.
    QByteArray longChannel = bytes;
    longChannel[record + 16 + 2 + 2] = char(0x7f);
    EXPECT_EQ(readPsdDocumentFromBytes(longChannel).message, unreadable);
}

TEST(PsdDocument, FuzzCorpusReadsCleanly) {
    const auto inputs = fuzzCorpus("psd");
    EXPECT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        const PsdDocument document = readPsdDocumentFromBytes(bytes);
        for (const PsdGroup& group : document.groups)
            for (int layer : psdGroupFrameLayers(document, group.index))
                EXPECT_LT(std::size_t(layer), document.layers.size()) << name.toStdString();
    }
}

TEST(PsdDocument, OpacityAndTheUserMaskShapeTheAlpha) {
    struct Case {
        const char* name;
        int alpha, opacity;
        std::optional<std::tuple<QRect, int, int, bool, int>>
            mask; // rect, value, outside, off, density
        QRect expectedRect;
        int expectedAlpha;
    };
    const QRect layer(10, 10, 20, 10);
    const Case cases[] = {
        {"opacity multiplies the alpha", 200, 128, std::nullopt, layer, 100},
        {"a mask showing the left half", 255, 255,
         std::make_tuple(QRect(10, 10, 10, 10), 255, 0, false, 0), QRect(10, 10, 10, 10), 255},
        {"a mask hiding the left half", 255, 255,
         std::make_tuple(QRect(10, 10, 10, 10), 0, 255, false, 0), QRect(20, 10, 10, 10), 255},
        {"a grey mask with opacity", 255, 128,
         std::make_tuple(QRect(0, 0, 50, 50), 100, 0, false, 0), layer, 50},
        {"a mask turned off", 255, 255, std::make_tuple(QRect(10, 10, 10, 10), 0, 0, true, 0),
         layer, 255},
        {"a mask at half density", 255, 255, std::make_tuple(QRect(0, 0, 50, 50), 0, 0, false, 128),
         layer, 127},
    };
    for (const Case& c : cases) {
        for (const PsdTestFile::Compression compression : {PsdTestFile::Raw, PsdTestFile::Rle}) {
            SCOPED_TRACE(std::string(c.name) + (compression == PsdTestFile::Rle ? " RLE" : ""));
            PsdTestFile file(60, 40);
            file.addLayer(QStringLiteral("Lid"), layer, QColor(0, 0, 255, c.alpha), true,
                          compression);
            file.setOpacity(c.opacity);
            if (c.mask) {
                const auto& [rect, value, outside, off, density] = *c.mask;
                file.setMask(rect, value, outside, off, density);
            }
            const PsdDocument document = readPsdDocumentFromBytes(file.bytes());
            ASSERT_TRUE(document.message.isEmpty()) << document.message.toStdString();
            ASSERT_EQ(document.layers.size(), 1u);
            const PsdLayer& read = document.layers[0];
            EXPECT_EQ(read.rect, c.expectedRect);
            EXPECT_EQ(pixelAt(read, c.expectedRect.left(), c.expectedRect.top()),
                      qRgba(0, 0, 255, c.expectedAlpha));
            EXPECT_EQ(pixelAt(read, c.expectedRect.right(), c.expectedRect.bottom()),
                      qRgba(0, 0, 255, c.expectedAlpha));
        }
    }
}

TEST(PsdDocument, LayersWithoutPixelDataCostNothing) {
    // A 94-byte layer record naming no channels over a 2-gigabyte area, and
    // PSB channel lengths above 2^63 that once turned negative: each read
    // ends at once, in little memory, with no picture built.
    for (const char* name :
         {"slow-layer-without-channels-2gib.psd", "slow-channel-lengths-above-2-63.psb"}) {
        SCOPED_TRACE(name);
        QFile file(testDataFolder() + QStringLiteral("/fuzz/psd/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(runsWithinMemory(
            64 << 20,
            [&] {
                const PsdDocument document = readPsdDocumentFromBytes(bytes);
                return document.layers.empty() && !document.message.isEmpty();
            },
            10));
    }
    // A layer missing one colour channel has no picture either.
    PsdTestFile file(40, 30);
    file.addLayer(QStringLiteral("A"), QRect(0, 0, 20, 20), Qt::red);
    QByteArray bytes = file.bytes();
    // The blue channel's id (2) becomes a second green (1).
    const qsizetype record = 26 + 4 + 4 + 4 + 4 + 2;
    const qsizetype blueId = record + 16 + 2 + 3 * 6;
    ASSERT_EQ(bytes[blueId + 1], char(2));
    bytes[blueId + 1] = char(1);
    EXPECT_TRUE(readPsdDocumentFromBytes(bytes).layers.empty());
}
