/*
 * Sends morph channels and morph weights through XML in both directions. One helper writes
 * channels to bytes, the other moves a reader to the first element and lets readMorphs fill a
 * list. Written values have to read back equal, while incomplete, odd or oversized input has to
 * end as a bounded list of usable channels. The weights are read into a map that may already hold
 * entries.
 */
#include "morphs/MorphXml.h"
#include "FuzzCorpus.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <gtest/gtest.h>

namespace {

std::vector<MorphChannel> readBack(const QByteArray& xml) {
    XmlReader reader(xml);
    // The loop also stops at the end of the input, so readMorphs is called even when the bytes
    // hold no element at all.
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    std::vector<MorphChannel> channels;
    readMorphs(reader, channels);
    return channels;
}

QByteArray written(const std::vector<MorphChannel>& channels) {
    QByteArray out;
    XmlWriter writer(&out);
    writeMorphs(writer, channels);
    // Flushing here means the returned bytes do not depend on when the writer is destroyed.
    writer.flush();
    return out;
}

// A channel whose stop touches every kind of record once.
MorphChannel richChannel() {
    MorphCubicChange cubic;
    // Slots 8 to 11 stay zero and slot k otherwise holds k + 0.5, so slot 3 is 3.5. As the
    // non-zero values all differ, two swapped slots would show up in the comparison.
    for (std::size_t k = 0; k < cubic.v.size(); ++k)
        cubic.v[k] = k < 8 || k >= 12 ? 0.5 + double(k) : 0.0; // no offsets: not written
    MorphStrokeState stroke;
    stroke.id = QStringLiteral("{stroke-1}");
    stroke.n = 3;
    stroke.cubics = {MorphCubicChange{}, cubic};
    stroke.holes = {{}, {cubic}};
    stroke.thick = 1.5;
    stroke.col = {-5, 6, 0, 1};
    stroke.filled.value = true;
    stroke.join.value = 2;
    stroke.fillGradient.stops = {{0.25, {1, 2, 3, 4}}};
    MorphSegmentState segment;
    segment.id = 4;
    segment.loc = QPointF(1, -2);
    // A third has no finite decimal form, so the ten written digits give back a slightly different
    // double.
    segment.ang = 1.0 / 3.0;
    segment.bhm.value = 1;
    segment.gf.value = 0;
    segment.z.value = QStringList{QStringLiteral("b"), QStringLiteral("a")};
    segment.strokeGradient.angle = 15;
    segment.strokes = {stroke};
    MorphFigureState figure;
    figure.id = 2;
    // 0.1 is not exact in binary either, but parsing the text 0.1 gives the same double again.
    figure.scale = 0.1;
    figure.tsc = {0, 0, -9, 0};
    figure.z.value = std::vector<int>{4, 5};
    figure.textGradient.stops = {{}, {0.0, {0, 10, 0, 0}}};
    figure.segments = {segment};
    MorphChannel channel;
    channel.name = QStringLiteral("Smile");
    channel.min = -1;
    channel.max = 2;
    channel.driver.fig = 2;
    // Both positions lie inside the range from -1 to 2, in ascending order, so reading has nothing
    // to adjust.
    channel.stops = {MorphStop{-1, {}}, MorphStop{0.5, {}}};
    channel.stops[1].changes.figures = {figure};
    channel.stops[1].changes.z.value = std::vector<int>{2, 1};
    return channel;
}

} // namespace

TEST(MorphXmlTest, ChannelsRoundTripEveryRecord) {
    const std::vector<MorphChannel> channels{richChannel()};
    const QByteArray xml = written(channels);
    EXPECT_FALSE(xml.contains("1e-10"));
    EXPECT_TRUE(xml.contains("ang=\"0.3333333333\"")) << "ten significant digits";
    EXPECT_TRUE(xml.contains("<Driver enabled=\"0\" fig=\"2\"")) << "a named figure keeps it";
    std::vector<MorphChannel> read = readBack(xml);
    // This has to be an ASSERT, because the code below indexes read[0].
    ASSERT_EQ(read.size(), 1u);
    // Numbers pass through ten digits; the third is the only inexact one.
    read[0].stops[1].changes.figures[0].segments[0].ang = 1.0 / 3.0;
    // An all-zero first cubic and first hole are not written but still read back as room.
    EXPECT_EQ(read, channels);
    EXPECT_TRUE(written({}).isEmpty()) << "no channels, no element";
}

TEST(MorphXmlTest, ReadingAppliesDefaultsAndSkipsWhatItCannotUse) {
    struct Case {
        const char* xml;
        std::function<void(const std::vector<MorphChannel>&)> check;
    };
    const Case cases[] = {
        {"<Morphs><Channel min=\"1\" max=\"1\"/><Channel name=\"\"/><Channel name=\"a\"/></Morphs>",
         [](const auto& c) {
             // The first channel has no name attribute and the second an empty one. The one that
             // stays gives no range and gets 0 to 1.
             ASSERT_EQ(c.size(), 1u) << "nameless channels are dropped";
             EXPECT_EQ(c[0].min, 0.0);
             EXPECT_EQ(c[0].max, 1.0);
         }},
        {"<Morphs><Channel name=\"a\" min=\"1\" max=\"1\"><Stop pos=\"0.5\"/><Odd><Stop pos=\"9\"/>"
         "</Odd><Stop pos=\"-1\"/><Stop pos=\"1\"/></Channel><Channel name=\"b\"/></Morphs>",
         [](const auto& c) {
             ASSERT_EQ(c.size(), 2u) << "reading goes on after an unknown element";
             // The text says 1 for both ends. The maximum comes back one above the minimum, so the
             // range is never empty.
             EXPECT_EQ(c[0].max, 2.0);
             // The stops come as 0.5, -1, 1 and are read in ascending order. The stop at 9 sits
             // inside the unknown element and does not count.
             ASSERT_EQ(c[0].stops.size(), 3u);
             EXPECT_EQ(c[0].stops[0].pos, -1.0);
             EXPECT_EQ(c[0].stops[2].pos, 1.0);
         }},
        {"<Morphs><Channel name=\"a\"><Stop pos=\"1\"><F id=\"1\" col=\"1 2\"><S id=\"2\">"
         "<K id=\"k\" n=\"2\"><C i=\"3\" h=\"p\">1 1 1 1 2 2 3 3 0 0 0 0</C>"
         "<C i=\"0\">0 0 1 1 2 2 3 3 0 0 0 0</C><C i=\"1\">1 2 3</C></K><K n=\"1\"/>"
         "</S></F></Stop></Channel></Morphs>",
         [](const auto& c) {
             const MorphFigureState& f = c.at(0).stops.at(0).changes.figures.at(0);
             EXPECT_TRUE(f.col.isZero()) << "two integers are no colour change";
             ASSERT_EQ(f.segments.at(0).strokes.size(), 1u) << "a nameless stroke is dropped";
             const MorphCubicChanges& list = f.segments[0].strokes[0].cubics;
             // The highest index is 3, so the list has four entries, although the text never
             // mentions index 2.
             ASSERT_EQ(list.size(), 4u);
             using I = MorphCubicChange;
             // With h="p" the numbers go to the angle and length slots and the offsets stay zero.
             EXPECT_EQ(list[3].v[I::Angle1], 1.0);
             EXPECT_EQ(list[3].v[I::Length2], 2.0);
             EXPECT_EQ(list[3].v[I::Offset1X], 0.0);
             // The older form keeps control points as handle offsets.
             EXPECT_EQ(list[0].v[I::Offset1X], 1.0);
             // The second handle is measured from the end point, 2 - 3 = -1, and the first from
             // the start point, 1 - 0 = 1.
             EXPECT_EQ(list[0].v[I::Offset2Y], -1.0);
             EXPECT_EQ(list[0].v[I::P3X], 3.0);
             EXPECT_EQ(list[0].v[I::Angle1], 0.0);
             EXPECT_TRUE(list[1].isZero()) << "eleven numbers change nothing";
         }},
    };
    // A failed ASSERT in a check leaves only that lambda, so the remaining rows still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        c.check(readBack(c.xml));
    }
}

// An index decides how long a list becomes, so without a bound one short element could ask for two
// thousand million entries.
TEST(MorphXmlTest, HostileIndicesNeverGrowListsPastTheBound) {
    QByteArray xml = "<Morphs><Channel name=\"a\"><Stop pos=\"1\"><F id=\"1\">"
                     "<Grad slot=\"fill\"><GS i=\"2000000000\" c=\"1 1 1 1\"/><GS i=\"-4\"/></Grad>"
                     "<S id=\"1\"><K id=\"k\" n=\"1\">"
                     "<C i=\"99999999\" h=\"p\">1 1 1 1 1 1 1 1 1 1 1 1</C>"
                     "<Hole i=\"2147483647\"><C i=\"0\">1 1 1 1 1 1 1 1 1 1 1 1</C></Hole>"
                     "<Hole i=\"-1\"><C i=\"0\">1 1 1 1 1 1 1 1 1 1 1 1</C></Hole>";
    // Many elements at the largest allowed index spend the read's budget.
    for (int i = 0; i < 200; ++i)
        xml += "<Hole i=\"" + QByteArray::number(MorphXmlMaxIndex - 1) + "\"><C i=\"" +
               QByteArray::number(MorphXmlMaxIndex - 1) + "\">1 1 1 1 1 1 1 1 1 1 1 1</C></Hole>";
    xml += "</K></S></F></Stop></Channel></Morphs>";
    const std::vector<MorphChannel> channels = readBack(xml);
    const MorphFigureState& f = channels.at(0).stops.at(0).changes.figures.at(0);
    // One index is far too large and the other negative. Both entries are dropped, not moved to a
    // nearby valid index.
    EXPECT_TRUE(f.fillGradient.stops.empty());
    const MorphStrokeState& k = f.segments.at(0).strokes.at(0);
    EXPECT_TRUE(k.cubics.empty());
    EXPECT_LE(k.holes.size(), std::size_t(MorphXmlMaxIndex));
    // Holes and the cubics inside them are added up, because both levels grow by index. The limit
    // for the sum is 2^18 = 262144.
    std::size_t entries = 0;
    for (const auto& hole : k.holes)
        entries += hole.size();
    EXPECT_LE(entries + k.holes.size(), std::size_t(1 << 18)) << "the read's budget holds";
}

TEST(MorphXmlTest, WeightsKeepTheLastOfANameAndSkipTheNameless) {
    XmlReader reader(QByteArray("<MorphWeights><W name=\"a\" v=\"0.5\"/><W v=\"1\"/>"
                                "<W name=\"b\"/><Junk><W name=\"c\" v=\"2\"/></Junk>"
                                "<W name=\"a\" v=\"0.25\"/></MorphWeights>"));
    // The reader has to stand on the weights element before readMorphWeights is called.
    reader.readNextStartElement();
    MorphWeights weights{{QStringLiteral("kept"), 1.0}};
    readMorphWeights(reader, weights);
    // The later 0.25 replaces 0.5, a missing v counts as 0, and the entry inside the unknown
    // element is ignored. What was in the map beforehand stays.
    EXPECT_EQ(weights, (MorphWeights{{QStringLiteral("a"), 0.25},
                                     {QStringLiteral("b"), 0.0},
                                     {QStringLiteral("kept"), 1.0}}));
    QByteArray out;
    XmlWriter writer(&out);
    writeMorphWeights(writer, {});
    writer.flush();
    EXPECT_TRUE(out.isEmpty());
}

TEST(MorphXmlTest, FuzzCorpusReadsCleanly) {
    // Arbitrary bytes have no expected result, so only the rules that hold for every channel are
    // checked: it has a name and its range is not empty.
    for (const auto& [name, bytes] : fuzzCorpus("morph_xml")) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<MorphChannel> channels = readBack(bytes);
        for (const MorphChannel& channel : channels) {
            EXPECT_FALSE(channel.name.isEmpty());
            EXPECT_LT(channel.min, channel.max);
        }
    }
}
