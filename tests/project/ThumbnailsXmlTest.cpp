/*
 * Checks that timeline markers and thumbnails survive being written to XML and read back, and how
 * the readers treat malformed input. The tests write maps through writtenXml or build XML by hand,
 * then parse it with readMarkers or readThumbnails. Thumbnails travel either inline or as keys
 * into an AssetMap, so the map filled while writing must be handed to the reading side.
 */
#include "XmlTestSupport.h"

#include "io/ThumbnailDecoder.h"
#include "project/ThumbnailsXml.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QImage picture(const QColor& color, int width = 6) {
    QImage image(width, 4, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

std::map<int, QColor> readMarkers(const QString& xml) {
    XmlAt at(xml);
    std::map<int, QColor> markers;
    readTimelineMarkersXml(at.reader, markers);
    return markers;
}

// The decoder lives for one call, so its pixel budget starts afresh with each text read. The empty
// default map resolves no hash, which is enough for inline pictures.
std::map<int, QImage> readThumbnails(const QString& xml, const AssetMap& assets = {}) {
    XmlAt at(xml);
    std::map<int, QImage> thumbnails;
    ThumbnailDecoder decoder;
    readThumbnailsXml(at.reader, assets, thumbnails, decoder);
    return thumbnails;
}

} // namespace

TEST(TimelineMarkersXml, GreenIsTheDefaultAndAlphaIsDropped) {
    const std::map<int, QColor> markers{{2, QColor(0, 255, 0)}, {9, QColor(255, 0, 0, 80)}};
    const QString xml = writtenXml([&](XmlWriter& w) { writeTimelineMarkersXml(w, markers); });
    EXPECT_EQ(xml, QStringLiteral("<TimelineMarkers><Marker_2/><Marker_9><Color>#ff0000</Color>"
                                  "</Marker_9></TimelineMarkers>"));
    const std::map<int, QColor> read = readMarkers(xml);
    EXPECT_EQ(read, (std::map<int, QColor>{{2, QColor(0, 255, 0)}, {9, QColor(255, 0, 0)}}));
    EXPECT_EQ(writtenXml([](XmlWriter& w) { writeTimelineMarkersXml(w, {}); }), QString());
}

TEST(TimelineMarkersXml, HostileNamesAndColoursStayHarmless) {
    const std::map<int, QColor> read = readMarkers(QStringLiteral(
        "<TimelineMarkers><Marker_x/><Marker_4><Color>nonsense</Color><Deep><Color>#000</Color>"
        "</Deep></Marker_4><Marker_99999999999/><Marker_-3/><Other_1/><Marker_4b/>"
        "</TimelineMarkers>"));
    ASSERT_EQ(read.size(), 2u) << "frame 0 (no number, twice) and frame 4";
    EXPECT_EQ(read.at(0), QColor(0, 255, 0));
    // The Color inside Deep is a valid black, so an invalid result shows that it did not replace
    // the unreadable value of the direct child.
    EXPECT_FALSE(read.at(4).isValid());
}

TEST(ThumbnailsXml, ContainerSavesReferToAssetsPlainBodiesInline) {
    // Frames 0 and 3 hold equal pictures and frame 7 a null one, so three references to two assets
    // are expected and no element for frame 7.
    const std::map<int, QImage> thumbnails{
        {0, picture(Qt::red)}, {3, picture(Qt::red)}, {5, picture(Qt::blue)}, {7, QImage()}};
    AssetMap assets;
    const QString byKey =
        writtenXml([&](XmlWriter& w) { writeThumbnailsXml(w, thumbnails, true, &assets); });
    EXPECT_EQ(assets.size(), 2u) << "one asset per distinct picture";
    EXPECT_EQ(byKey.count(QStringLiteral("<ThumbnailHash>")), 3);
    EXPECT_FALSE(byKey.contains(QStringLiteral("Thumb_7")));
    const QString inlined =
        writtenXml([&](XmlWriter& w) { writeThumbnailsXml(w, thumbnails, true, nullptr); });
    EXPECT_EQ(inlined.count(QStringLiteral("<Thumbnail>")), 3);

    // The inline text is read without assets, so a picture stored there as a key would be missing
    // from the result.
    for (const auto& read : {readThumbnails(byKey, assets), readThumbnails(inlined)}) {
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read.at(3), thumbnails.at(3));
        EXPECT_EQ(read.at(5), thumbnails.at(5));
    }
    // Autosaves and scenes without thumbnails write nothing.
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writeThumbnailsXml(w, thumbnails, false, &assets); }),
              QString());
    EXPECT_EQ(writtenXml([&](XmlWriter& w) { writeThumbnailsXml(w, {}, true, &assets); }),
              QString());
}

TEST(ThumbnailsXml, TheLaterPictureOfAFrameWinsAndBadOnesAreDropped) {
    AssetMap assets;
    // This key is present in the map but its data is empty, unlike the key "missing" below, which
    // the map lacks.
    const QString keyOfNothing = addProjectAsset(assets, QByteArray());
    const QString xml = writtenXml([&](XmlWriter& w) {
        writeThumbnailsXml(w, {{1, picture(Qt::red)}}, true, nullptr);
    });
    const QString blue = writtenXml([&](XmlWriter& w) {
        writeThumbnailsXml(w, {{1, picture(Qt::blue, 9)}}, true, nullptr);
    });
    // Joins both texts into one container with two Thumb_1 elements by dropping the first closing
    // tag and the second opening tag. The widths, 6 and then 9, tell which picture was kept.
    const QString twice = QString(xml).replace(QStringLiteral("</Thumbnails>"), QString()) +
                          blue.mid(QStringLiteral("<Thumbnails>").size());
    const auto read = readThumbnails(twice);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(1).width(), 9);

    const auto bad = readThumbnails(
        QStringLiteral("<Thumbnails><Thumb_2><Thumbnail>bm90IGFuIGltYWdl</Thumbnail></Thumb_2>"
                       "<Thumb_3><ThumbnailHash>%1</ThumbnailHash></Thumb_3>"
                       "<Thumb_4><ThumbnailHash>missing</ThumbnailHash></Thumb_4></Thumbnails>")
            .arg(keyOfNothing),
        assets);
    EXPECT_TRUE(bad.empty());
}

TEST(ThumbnailsXml, PicturesComeAtThumbnailHeightWithinOneBudgetPerFile) {
    QImage tall(1024, 2048, QImage::Format_RGB32);
    tall.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && tall.save(&buffer, "PNG"));
    AssetMap assets;
    const QString key = addProjectAsset(assets, png);
    // Every frame names the same picture: each one counts.
    const qint64 fitting = ThumbnailDecoder::pixelBudget / (1024 * 2048);
    QString xml = QStringLiteral("<Thumbnails>");
    // Asks for three frames more than the budget holds. Each one costs the full 1024 * 2048 =
    // 2097152 source pixels, however small the kept image is.
    for (int frame = 0; frame < fitting + 3; ++frame)
        xml += QStringLiteral("<Thumb_%1><ThumbnailHash>%2</ThumbnailHash></Thumb_%1>")
                   .arg(frame)
                   .arg(key);
    xml += QStringLiteral("</Thumbnails>");

    const std::map<int, QImage> read = readThumbnails(xml, assets);
    ASSERT_EQ(qint64(read.size()), fitting);
    // The source is half as wide as it is high, so a width of 36 goes with a height of 72.
    EXPECT_EQ(read.at(0).size(), QSize(36, ThumbnailDecoder::height));
    EXPECT_EQ(read.at(0).pixelColor(10, 10), QColor(Qt::darkCyan));
}
