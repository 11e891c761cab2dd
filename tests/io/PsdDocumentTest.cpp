/*
 * Checks the reading of Photoshop files into layers, folders and a drawing order, along with the
 * frame order that a folder's layers suggest. In the usual path PsdTestFile collects layers from
 * the bottom up, turns them into bytes in memory, and readPsdDocumentFromBytes() reads these back.
 * Some tests alter or cut those bytes to reach the error paths, and others read stored files or
 * build the result by hand. Layers and folders refer to each other by index into the result's
 * lists, so the checks on list sizes come before the lookups.
 */
#include "io/PsdDocument.h"
#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "PsdTestFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Takes canvas coordinates, while the image holds only the layer's own rectangle: (294, 25) in a
// layer at (5, 6) is image pixel (289, 19). The point must lie inside the rectangle.
QRgb pixelAt(const PsdLayerImage& layer, int x, int y) {
    return layer.image.pixel(x - layer.rect.left(), y - layer.rect.top());
}

// Some checks compare the whole message and others only its start, where more text may follow.
const QString unreadable = QStringLiteral("The Photoshop file could not be read.");

} // namespace

TEST(PsdDocument, LayersAndGroupsComeBottomFirstWithTheirEntries) {
    PsdTestFile file(100, 80);
    file.addLayer(QStringLiteral("Back"), QRect(0, 0, 100, 80), Qt::white);
    file.addLayer(QStringLiteral("Body"), QRect(10, 20, 30, 40), Qt::red);
    // Layers added between beginGroup() and endGroup() belong to the group, whose name is given
    // only at the end.
    file.beginGroup();
    file.addLayer(QStringLiteral("Frame 1"), QRect(0, 0, 5, 5), Qt::green, false);
    file.addLayer(QString(), QRect(50, 50, 10, 10), Qt::blue);
    file.endGroup(QStringLiteral("Walk"));
    const PsdImportResult document = readPsdDocumentFromBytes(file.bytes());
    ASSERT_TRUE(document.error.isEmpty()) << document.error.toStdString();
    EXPECT_EQ(document.width, 100);
    EXPECT_EQ(document.height, 80);
    // Dropping "Back" shifts the numbering: "Body" is layer 0, "Frame 1" is 1 and the unnamed
    // layer is 2.
    ASSERT_EQ(document.layers.size(), 3u) << "the plain white background is left out";
    EXPECT_EQ(document.layers[0].name, QStringLiteral("Body"));
    EXPECT_EQ(document.layers[0].rect, QRect(10, 20, 30, 40));
    EXPECT_EQ(pixelAt(document.layers[0], 10, 20), qRgba(255, 0, 0, 255));
    // -1 marks a layer that lies in no folder.
    EXPECT_EQ(document.layers[0].folder, -1);
    EXPECT_FALSE(document.layers[1].visible);
    ASSERT_EQ(document.folders.size(), 1u);
    const PsdFolder& walk = document.folders[0];
    EXPECT_EQ(walk.name, QStringLiteral("Walk"));
    EXPECT_EQ(walk.layers, (std::vector<int>{1, 2}));
    EXPECT_TRUE(walk.offersFrames);
    EXPECT_EQ(document.topLevelLayers, std::vector<int>{0});
    EXPECT_EQ(document.topLevelFolders, std::vector<int>{0});
    // The order holds Body, the folder Walk, then its two layers, so entry 2 is layer 1, "Frame
    // 1".
    ASSERT_EQ(document.order.size(), 4u);
    EXPECT_TRUE(document.order[1].isFolder);
    EXPECT_EQ(document.order[2].index, 1);
    // The first visible layer plays first.
    EXPECT_EQ(defaultFrameOrder(document, 0), (std::vector<int>{2, 1}));
    // There is no folder 3, and an unknown index gives an empty order.
    EXPECT_TRUE(defaultFrameOrder(document, 3).empty());
}

TEST(PsdDocument, EveryChannelCompressionAndPsbDecodes) {
    struct Case {
        PsdTestFile::Compression compression;
        bool big;
    };
    for (const Case& c : {Case{PsdTestFile::Raw, false}, Case{PsdTestFile::Rle, false},
                          Case{PsdTestFile::Zip, false}, Case{PsdTestFile::ZipPredicted, false},
                          Case{PsdTestFile::Rle, true}, Case{PsdTestFile::Zip, true}}) {
        // Folds both fields into one number for the failure message: the last digit is 1 for PSB,
        // the rest is the compression.
        SCOPED_TRACE(int(c.compression) * 10 + c.big);
        PsdTestFile file(300, 40, c.big);
        file.addLayer(QStringLiteral("Wide"), QRect(5, 6, 290, 20), QColor(10, 200, 30, 128), true,
                      c.compression);
        const PsdImportResult document = readPsdDocumentFromBytes(file.bytes());
        ASSERT_TRUE(document.error.isEmpty()) << document.error.toStdString();
        ASSERT_EQ(document.layers.size(), 1u);
        EXPECT_EQ(document.layers[0].rect, QRect(5, 6, 290, 20));
        // The last pixel of the layer, as 5 + 290 - 1 = 294 and 6 + 20 - 1 = 25. A decoder that
        // loses its place in an earlier row would show it here.
        EXPECT_EQ(pixelAt(document.layers[0], 294, 25), qRgba(10, 200, 30, 128));
    }
}

// Alpha 10 and 11 lie on either side of the limit. A layer in which no pixel reaches 11 is left
// out altogether instead of staying with an empty image.
TEST(PsdDocument, ImagesAreCroppedToPixelsThatShow) {
    PsdTestFile file(50, 50);
    file.addLayer(QStringLiteral("Faint"), QRect(0, 0, 10, 10), QColor(0, 0, 0, 10));
    file.addLayer(QStringLiteral("Ink"), QRect(20, 20, 10, 10), QColor(0, 0, 0, 11));
    const PsdImportResult document = readPsdDocumentFromBytes(file.bytes());
    ASSERT_EQ(document.layers.size(), 1u) << "alpha under 11 shows nothing";
    EXPECT_EQ(document.layers[0].name, QStringLiteral("Ink"));
}

TEST(PsdDocument, UnsupportedAndEmptyDocumentsSayWhy) {
    const QString unsupported = QStringLiteral(
        "This Photoshop file uses a color mode Vexlora cannot import.\nSupported modes are RGB "
        "and grayscale, at 8, 16, or 32 bits.");
    // Bitmap, indexed, CMYK, multichannel, duotone, Lab; RGB at 1 and 24 bits.
    for (const auto& [mode, depth] : std::vector<std::pair<int, int>>{
             {0, 8}, {2, 8}, {4, 8}, {7, 8}, {8, 8}, {9, 8}, {3, 1}, {3, 24}}) {
        PsdTestFile file(10, 10);
        // The mode and depth are set before bytes() is called, so that they go into the header.
        file.colourMode = mode;
        file.depth = depth;
        const PsdImportResult result = readPsdDocumentFromBytes(file.bytes());
        EXPECT_EQ(result.error, unsupported) << mode << " " << depth;
        // An unsupported file reports no size, unlike the one without layers further down.
        EXPECT_EQ(result.width, 0);
    }
    // One pixel wider than the 30,000 that the PSD format allows.
    PsdTestFile huge(30001, 10);
    EXPECT_TRUE(readPsdDocumentFromBytes(huge.bytes()).error.startsWith(unreadable));
    const QString nothing =
        QStringLiteral("This Photoshop file has no visible image layers to import.");
    PsdTestFile hidden(10, 10);
    // The layer itself is visible; only its group is closed with visibility off.
    hidden.beginGroup();
    hidden.addLayer(QStringLiteral("In"), QRect(0, 0, 5, 5), Qt::red);
    hidden.endGroup(QStringLiteral("Off"), false);
    EXPECT_EQ(readPsdDocumentFromBytes(hidden.bytes()).error, nothing)
        << "a visible layer in a hidden folder does not count";
    // Without layers the size is still known.
    const PsdImportResult flat = readPsdDocumentFromBytes(PsdTestFile(12, 7).bytes());
    EXPECT_EQ(flat.error, nothing);
    // The size is filled in although the error is set, so a caller can have both.
    EXPECT_EQ(flat.width, 12);
    EXPECT_EQ(flat.height, 7);
    // A file that cannot be opened has its own message, apart from one that opens but makes no
    // sense.
    EXPECT_EQ(readPsdDocument(QStringLiteral("/nonexistent/a.psd")).error,
              QStringLiteral("The Photoshop file could not be opened."));
    EXPECT_EQ(readPsdDocumentFromBytes(QByteArray()).error, unreadable);
}

TEST(PsdDocument, EveryDepthModeAndCompressionGivesTheSamePixels) {
    // Mode 1 is grayscale and mode 3 is RGB. With three depths and four compressions this makes 24
    // files, all drawn from the same colour.
    for (const int mode : {1, 3})
        for (const int depth : {8, 16, 32})
            for (const auto compression : {PsdTestFile::Raw, PsdTestFile::Rle, PsdTestFile::Zip,
                                           PsdTestFile::ZipPredicted}) {
                SCOPED_TRACE(QStringLiteral("mode %1 depth %2 compression %3")
                                 .arg(mode)
                                 .arg(depth)
                                 .arg(int(compression))
                                 .toStdString());
                PsdTestFile file(40, 30);
                file.colourMode = mode;
                file.depth = depth;
                file.addLayer(QStringLiteral("Ink"), QRect(3, 4, 17, 9), QColor(200, 100, 50, 128),
                              true, compression);
                const PsdImportResult result = readPsdDocumentFromBytes(file.bytes());
                ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
                ASSERT_EQ(result.layers.size(), 1u);
                const PsdLayerImage& layer = result.layers[0];
                EXPECT_EQ(layer.rect, QRect(3, 4, 17, 9));
                // The colour must come back unscaled by alpha: red stays 200 at alpha 128, where
                // premultiplied storage would hold about 100.
                EXPECT_EQ(layer.image.format(), QImage::Format_ARGB32) << "straight alpha";
                // In grayscale the one value, 200, fills red, green and blue alike.
                const QRgb expected =
                    mode == 1 ? qRgba(200, 200, 200, 128) : qRgba(200, 100, 50, 128);
                EXPECT_EQ(pixelAt(layer, 3, 4), expected);
                // The far corner: 3 + 17 - 1 = 19 and 4 + 9 - 1 = 12.
                EXPECT_EQ(pixelAt(layer, 19, 12), expected);
            }
}

TEST(PsdDocument, DeepSamplesBecomeBytes) {
    const auto bigEndian = [](std::initializer_list<int> bytes) {
        QByteArray out;
        for (int b : bytes)
            out.append(char(b));
        return out;
    };
    // Copies the float's bits into an integer and writes the high byte first, so the sample is
    // big-endian on any host.
    const auto floatSample = [](float value) {
        quint32 word = 0;
        std::memcpy(&word, &value, sizeof word);
        QByteArray out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(word >> shift));
        return out;
    };
    // The arguments are the data, the sample's index and the bits per sample; index 1 at 8 bits is
    // the second byte.
    EXPECT_EQ(channelValueToByte(bigEndian({0x12, 0x34}), 1, 8), 0x34);
    EXPECT_EQ(channelValueToByte(bigEndian({0xff, 0xff}), 0, 16), 255);
    // 0x80ff gives 128, its high byte, and is not rounded up to 129.
    EXPECT_EQ(channelValueToByte(bigEndian({0x80, 0xff}), 0, 16), 128);
    // Float samples run from 0 to 1, and values beyond either end are clamped. 0.5 * 255 = 127.5
    // rounds up to 128. NaN compares false with both bounds, so clamping alone would not settle
    // it; it must give 0.
    EXPECT_EQ(channelValueToByte(floatSample(1.5f), 0, 32), 255);
    EXPECT_EQ(channelValueToByte(floatSample(-0.2f), 0, 32), 0);
    EXPECT_EQ(channelValueToByte(floatSample(0.5f), 0, 32), 128);
    EXPECT_EQ(channelValueToByte(floatSample(std::nanf("")), 0, 32), 0);
    // Sample 1 at 16 bits would take bytes 2 and 3, but the data has only one byte.
    EXPECT_EQ(channelValueToByte(bigEndian({0x80}), 1, 16), 0) << "past the data reads nothing";
}

TEST(PsdDocument, FoldersComeBeforeTheirLayersInOrder) {
    PsdTestFile file(100, 100);
    // The tree is Outer with Solo and Inner, and Inner with a and the hidden b. Since "Hidden top"
    // is left out, Solo becomes layer 0, a layer 1 and b layer 2.
    file.addLayer(QStringLiteral("Hidden top"), QRect(0, 0, 5, 5), Qt::red, false);
    file.beginGroup();
    file.addLayer(QStringLiteral("Solo"), QRect(0, 0, 5, 5), Qt::red);
    file.beginGroup();
    file.addLayer(QStringLiteral("a"), QRect(10, 0, 5, 5), Qt::red);
    file.addLayer(QStringLiteral("b"), QRect(20, 0, 5, 5), Qt::red, false);
    file.endGroup(QStringLiteral("Inner"));
    file.endGroup(QStringLiteral("Outer"));
    const PsdImportResult result = readPsdDocumentFromBytes(file.bytes());
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.layers.size(), 3u) << "a hidden layer outside folders is never read";
    EXPECT_FALSE(result.layers[2].visible) << "a hidden layer inside a folder is read";
    ASSERT_EQ(result.folders.size(), 2u);
    // Folders are numbered by their own records: the inner one closes first.
    const PsdFolder& inner = result.folders[0];
    const PsdFolder& outer = result.folders[1];
    EXPECT_EQ(inner.name, QStringLiteral("Inner"));
    // The parent is an index into the same list, so it can point forward: Inner is 0 and its
    // parent Outer is 1.
    EXPECT_EQ(inner.parent, 1);
    EXPECT_EQ(outer.subfolders, std::vector<int>{0});
    EXPECT_EQ(outer.layers, std::vector<int>{0});
    EXPECT_FALSE(outer.offersFrames) << "layers of subfolders do not count";
    // Two layers directly inside are enough, even with one of them hidden; Outer has only Solo.
    EXPECT_TRUE(inner.offersFrames);
    EXPECT_EQ(result.topLevelFolders, std::vector<int>{1});
    EXPECT_TRUE(result.topLevelLayers.empty());
    // Each pair says whether the entry is a folder and gives its index in the folders or the
    // layers: Outer, Solo, Inner, a, b. A folder precedes its contents here, although Inner has
    // the lower folder number.
    const std::vector<std::pair<bool, int>> expected{
        {true, 1}, {false, 0}, {true, 0}, {false, 1}, {false, 2}};
    ASSERT_EQ(result.order.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.order[i].isFolder, expected[i].first) << i;
        EXPECT_EQ(result.order[i].index, expected[i].second) << i;
    }
}

// Builds the result by hand, because the frame order depends only on the folder's layer list and
// each layer's record number and visibility.
TEST(PsdDocument, TheFirstVisibleLayerLeadsTheFrameOrder) {
    PsdImportResult result;
    PsdFolder folder;
    folder.index = 0;
    folder.layers = {0, 1, 2};
    result.folders.push_back(folder);
    for (const auto& [record, visible] :
         std::vector<std::pair<int, bool>>{{4, false}, {7, true}, {9, false}}) {
        PsdLayerImage layer;
        layer.index = int(result.layers.size());
        // The record number is the layer's place in the file and differs from its index in the
        // list: layers 0, 1 and 2 have records 4, 7 and 9.
        layer.recordIndex = record;
        layer.visible = visible;
        result.layers.push_back(layer);
    }
    // Records 7, 9, 4.
    EXPECT_EQ(defaultFrameOrder(result, 0), (std::vector<int>{1, 2, 0}));
    // With no visible layer left to start from, the order runs from the highest record down: 9, 7,
    // 4.
    result.layers[1].visible = false;
    EXPECT_EQ(defaultFrameOrder(result, 0), (std::vector<int>{2, 1, 0})) << "top first";
    // -1, the value for "no folder", gives an empty order as well.
    EXPECT_TRUE(defaultFrameOrder(result, -1).empty());
}

TEST(PsdDocument, OnlyAWhitePaperCoveringTheCanvasIsDropped) {
    struct Case {
        QRect rect;
        QColor colour;
        bool dropped;
    };
    // Colour channels of 250 still count as white, while a single 249 in green or in alpha keeps
    // the layer. The paper may reach past the canvas, as the second one does from -5 to 34 across,
    // but starting at x = 1 leaves a column uncovered.
    for (const Case& c : {Case{QRect(0, 0, 20, 10), Qt::white, true},
                          Case{QRect(-5, -5, 40, 30), QColor(250, 250, 250), true},
                          Case{QRect(0, 0, 20, 10), QColor(255, 249, 255), false},
                          Case{QRect(0, 0, 20, 10), QColor(255, 255, 255, 249), false},
                          Case{QRect(1, 0, 19, 10), Qt::white, false}}) {
        PsdTestFile file(20, 10);
        file.addLayer(QStringLiteral("Paper"), c.rect, c.colour);
        const PsdImportResult result = readPsdDocumentFromBytes(file.bytes());
        EXPECT_EQ(result.layers.empty(), c.dropped)
            << c.rect.x() << " " << c.colour.name().toStdString();
        // The list is empty when the paper was dropped, so the lookup is made only for layers that
        // stay.
        if (!c.dropped) {
            EXPECT_EQ(result.layers[0].rect, c.rect) << "outside pixels are kept";
        }
    }
}

TEST(PsdDocument, TruncatedFilesNeverCrash) {
    PsdTestFile file(40, 30);
    // One layer is RLE and the other Zip, so that cuts fall inside the data of both decoders.
    file.addLayer(QStringLiteral("A"), QRect(1, 2, 30, 20), Qt::red, true, PsdTestFile::Rle);
    file.beginGroup();
    file.addLayer(QStringLiteral("B"), QRect(3, 3, 9, 9), Qt::blue, true, PsdTestFile::Zip);
    file.endGroup(QStringLiteral("G"));
    const QByteArray bytes = file.bytes();
    // Tries each length from nothing up to one byte short of the full file.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        const PsdImportResult document = readPsdDocumentFromBytes(bytes.left(length));
        // A cut inside the layer data is an error, never a half-read layer.
        if (!document.error.isEmpty()) {
            // A cut can also leave a file without readable layers, so that message is accepted
            // too. A result with no error passes without further checks.
            EXPECT_TRUE(document.error.startsWith(unreadable) ||
                        document.error.startsWith(QStringLiteral("This Photoshop file has no")))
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
    // A layer record starts with top, left, bottom and right, four bytes each, so offset 8 is the
    // high byte of the bottom edge. It turns 20 into 2,130,706,452. Only the layer is lost, and
    // the file is not rejected as a whole here.
    tall[record + 8] = char(0x7f);
    EXPECT_TRUE(readPsdDocumentFromBytes(tall).layers.empty());
    // A channel claiming more bytes than the file holds.
    QByteArray longChannel = bytes;
    // After the 16-byte rectangle come two bytes of channel count and two of channel id, then the
    // high byte of the first channel's length. The claim grows past 2 billion bytes, and the whole
    // file is refused.
    longChannel[record + 16 + 2 + 2] = char(0x7f);
    EXPECT_EQ(readPsdDocumentFromBytes(longChannel).error, unreadable);
}

TEST(PsdDocument, FuzzCorpusReadsCleanly) {
    const auto inputs = fuzzCorpus("psd");
    // With no inputs the loop below would pass without testing anything.
    EXPECT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        const PsdImportResult document = readPsdDocumentFromBytes(bytes);
        for (const PsdFolder& folder : document.folders)
            for (int layer : defaultFrameOrder(document, folder.index))
                EXPECT_LT(std::size_t(layer), document.layers.size()) << name.toStdString();
    }
}

TEST(PsdDocument, OpacityAndTheUserMaskShapeTheAlpha) {
    // One combination of layer alpha, opacity and mask, with the rectangle and alpha that must
    // remain.
    struct Case {
        const char* name;
        int alpha, opacity;
        // The outside value applies beyond the mask's rectangle. A density of 0 in these rows does
        // not weaken the mask: in the left-half case the right half still disappears.
        std::optional<std::tuple<QRect, int, int, bool, int>>
            mask; // rect, value, outside, off, density
        QRect expectedRect;
        int expectedAlpha;
    };
    const QRect layer(10, 10, 20, 10);
    // Alpha and opacity multiply as 200 * 128 / 255 = 100, and the grey mask as 100 * 128 / 255 =
    // 50. At density 128 a mask value of 0 still lets 255 - 128 = 127 through. Where a mask hides
    // half the layer, the rectangle shrinks to the other half. The mask that is turned off would
    // hide everything if it were applied.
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
            // The opacity and the mask go to the layer just added, so these calls follow
            // addLayer().
            file.setOpacity(c.opacity);
            if (c.mask) {
                const auto& [rect, value, outside, off, density] = *c.mask;
                file.setMask(rect, value, outside, off, density);
            }
            const PsdImportResult document = readPsdDocumentFromBytes(file.bytes());
            ASSERT_TRUE(document.error.isEmpty()) << document.error.toStdString();
            ASSERT_EQ(document.layers.size(), 1u);
            const PsdLayerImage& read = document.layers[0];
            EXPECT_EQ(read.rect, c.expectedRect);
            EXPECT_EQ(pixelAt(read, c.expectedRect.left(), c.expectedRect.top()),
                      qRgba(0, 0, 255, c.expectedAlpha));
            // QRect::right() and bottom() name the last column and row inside the rectangle, so
            // this is the opposite corner pixel.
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
        // The bytes are loaded beforehand, so the limited run below has only the parsing to do.
        const QByteArray bytes = file.readAll();
        // The limit is 64 << 20 = 67,108,864 bytes. The read must also end with an error and
        // without layers.
        EXPECT_TRUE(runsWithinMemory(
            64 << 20,
            [&] {
                const PsdImportResult document = readPsdDocumentFromBytes(bytes);
                return document.layers.empty() && !document.error.isEmpty();
            },
            10));
    }
    // A layer missing one colour channel has no picture either.
    PsdTestFile file(40, 30);
    file.addLayer(QStringLiteral("A"), QRect(0, 0, 20, 20), Qt::red);
    QByteArray bytes = file.bytes();
    // The blue channel's id (2) becomes a second green (1).
    const qsizetype record = 26 + 4 + 4 + 4 + 4 + 2;
    // Skips the rectangle, the channel count and three channel entries of six bytes each, an id
    // and a length: 44 + 16 + 2 + 18 = 80.
    const qsizetype blueId = record + 16 + 2 + 3 * 6;
    // Makes sure the offset really hits the blue id before it is changed; otherwise a new layout
    // in the test file's writer would alter some other byte.
    ASSERT_EQ(bytes[blueId + 1], char(2));
    bytes[blueId + 1] = char(1);
    EXPECT_TRUE(readPsdDocumentFromBytes(bytes).layers.empty());
}
