// Photoshop brush files come from anywhere: the descriptor, the sampled tips
// and the two file families are read with every count and length checked,
// and a damaged file gives its brushes so far or one clear error.
#include "assets/AbrDescriptor.h"
#include "assets/AbrFile.h"
#include "assets/AbrSamples.h"

#include "AbrTestFile.h"
#include "FuzzCorpus.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace abr;

namespace {

// The alpha values of one row of a tip.
QList<int> alphaRow(const QImage& image, int y) {
    // A null image has width 0, so a tip that failed to decode gives an empty list here and the
    // comparison with the expected row fails without reading a pixel.
    QList<int> values;
    for (int x = 0; x < image.width(); ++x)
        values.append(qAlpha(image.pixel(x, y)));
    return values;
}

// Returns the parser's verdict, and hands over the root only when the caller gives a place for it.
// The malformed cases pass no pointer because they test the verdict alone.
bool parses(const QByteArray& block, AbrDescriptorValue* out = nullptr) {
    AbrDescriptorValue root;
    const bool ok = parseAbrDescriptorBlock(block, root);
    // The copy is made whatever the verdict was, so a caller must check the result before it
    // relies on the tree.
    if (out)
        *out = root;
    return ok;
}

// The stored keys and the looked-up ones differ on purpose: "Nm  " is found as "Nm", "SZVR" as
// "SzVr" and "useTipDynamics" as "usetipdynamics". Brush files vary in both respects, and a lookup
// by exact bytes would lose these fields.
TEST(AbrDescriptor, KeysAreFoundWithoutTheirPaddingAndLetterCase) {
    AbrDescriptorValue root;
    ASSERT_TRUE(parses(descriptor({{"Nm  ", text("Chalk")},
                                   {"SZVR", object({{"jitter", number(12)}})},
                                   {"useTipDynamics", boolean(true)}}),
                       &root));
    EXPECT_EQ(root.type, "Objc");
    // child() gives null for a key that is not there, so each level is asserted before the next
    // line follows the pointer; a plain expectation would go on and crash the test run.
    ASSERT_NE(root.child("Nm"), nullptr);
    EXPECT_EQ(root.child("Nm")->text, QStringLiteral("Chalk"));
    ASSERT_NE(root.child("SzVr"), nullptr);
    ASSERT_NE(root.child("SzVr")->child("jitter"), nullptr);
    EXPECT_EQ(root.child("SzVr")->child("jitter")->number, 12.0);
    EXPECT_EQ(root.child("SzVr")->child("jitter")->unit, "#Pxl");
    EXPECT_EQ(root.child("usetipdynamics")->number, 1.0);
    EXPECT_EQ(root.child("Nope"), nullptr);
    EXPECT_EQ(root.child("Nm")->child("Nm"), nullptr) << "a value without fields has no children";
}

TEST(AbrDescriptor, ValuesReadAsTheirTypesSay) {
    AbrDescriptorValue root;
    // All values share one descriptor, so each also checks that the one before it consumed exactly
    // its own bytes. A value read one byte short or long would shift the rest and fail the whole
    // parse.
    ASSERT_TRUE(parses(descriptor({
                           {"comp", "comp" + u32(1) + u32(0)},
                           {"long", "long" + u32(0xFFFFFFFFu)},
                           {"bool", "bool" + u8(2)},
                           {"text", "TEXT" + u32(6) + u16('B') + u16('r') + u16('u') + u16('s') +
                                        u16('h') + u16(0)},
                           {"list", list({})},
                           {"doub", "doub" + f64(2.5)},
                           {"enum", "enum" + key("BlnM") + key("Nrml")},
                           {"alis", "alis" + u32(3) + "abc"},
                           {"glob", "GlbO" + unicode("x") + key("Cls ") + u32(0)},
                       }),
                       &root));
    // The 64-bit integer is stored high word first: a high word of 1 and a low word of 0 make 1 *
    // 2^32 = 4294967296, which a double holds exactly.
    EXPECT_EQ(root.child("comp")->number, 4294967296.0);
    // The 32-bit integer is signed, so 0xFFFFFFFF reads as -1 and not as 4294967295.
    EXPECT_EQ(root.child("long")->number, -1.0);
    // Any nonzero byte should count as true: the stored 2 comes back as 1, so callers can compare
    // with 1.
    EXPECT_EQ(root.child("bool")->number, 1.0);
    // The stored length of 6 counts the closing zero character, which must not end up in the text:
    // five letters remain.
    EXPECT_EQ(root.child("text")->text, QStringLiteral("Brush"));
    EXPECT_EQ(root.child("list")->type, "VlLs");
    EXPECT_TRUE(root.child("list")->items.isEmpty());
    EXPECT_EQ(root.child("doub")->number, 2.5);
    EXPECT_EQ(root.child("enum")->enumType, "BlnM");
    EXPECT_EQ(root.child("enum")->enumValue, "Nrml");
    // This type is skipped by its length and leaves the number at 0. Its 3 bytes carry no padding;
    // the next field, found below, proves that the reader stopped at the right place.
    EXPECT_EQ(root.child("alis")->number, 0.0);
    // A class id keeps its trailing space, whereas the lookup of a key ignores padding.
    EXPECT_EQ(root.child("glob")->classId, "Cls ");
}

TEST(AbrDescriptor, MalformedBlocksFailWhole) {
    // These 18 zero bytes take the place of everything ahead of the item count. Alone they fail,
    // and with a count of 0 behind them they parse, so the cases built on them fail for their
    // count or key and not for their lead.
    const QByteArray lead(18, '\0');
    EXPECT_FALSE(parses(lead)) << "the item count is missing";
    EXPECT_TRUE(parses(lead + u32(0)));
    // Each block has one fault. The "objc" value has a complete body, so only its letter case can
    // refuse it: type codes are matched exactly, unlike keys. A count of 1000 is under the limit
    // but has no bytes behind it, and the length 0xFFFFFFFF would become -1 in a signed 32-bit
    // variable, so it must not slip past the check against the remaining bytes.
    const struct {
        const char* what;
        QByteArray block;
    } cases[] = {
        {"lower-case type code",
         descriptor({{"obj ", "objc" + unicode("") + key("null") + u32(0)}})},
        {"unknown type", descriptor({{"ref ", "obj " + u32(0)}})},
        {"root count above the limit", lead + u32(100001)},
        {"root count past the bytes", lead + u32(1000)},
        {"list count above the limit", descriptor({{"list", "VlLs" + u32(100001)}})},
        {"key longer than the limit", lead + u32(1) + u32(10000001) + QByteArray(20, 'a')},
        {"string longer than the limit", descriptor({{"text", "TEXT" + u32(1000001)}})},
        {"string past the end", descriptor({{"text", "TEXT" + u32(4) + u16('a')}})},
        {"double cut short", descriptor({{"doub", "doub" + u32(0)}})},
        {"skipped length past the end", descriptor({{"tdta", "tdta" + u32(0xFFFFFFFFu)}})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parses(c.block)) << c.what;
}

TEST(AbrDescriptor, NestingStopsAtDepthSixtyFour) {
    // Root items sit at depth 0; each list holds the next one level deeper.
    const auto chain = [](int depth) {
        QByteArray value = boolean(true);
        // Each pass wraps the value in one more list. With depth 64 the lists sit at depths 0 to
        // 63 and the boolean at 64, the deepest place allowed; one more wrap puts it at 65 and the
        // block is refused.
        for (int level = 0; level < depth; ++level)
            value = list({value});
        return descriptor({{"deep", value}});
    };
    EXPECT_TRUE(parses(chain(64)));
    EXPECT_FALSE(parses(chain(65)));
}

TEST(AbrDescriptor, ManyTinyValuesAreRefusedPastTheBudget) {
    // 3,000 lists of 100 empty lists: 300,000 values from 2.4 MB.
    QList<QByteArray> inner(100, list({}));
    // An empty list takes 8 bytes, a type code and a count, so this list of 100 takes 808.
    const QByteArray small = list(inner);
    QByteArray items;
    for (int i = 0; i < 3000; ++i)
        items += small;
    // The counts 3000 and 100 are both far below the limit for a single list, so only a total kept
    // over the whole parse can refuse this block.
    EXPECT_FALSE(parses(descriptor({{"many", "VlLs" + u32(3000) + items}})));
    // The cut falls exactly after 100 inner lists, to match the count of 100 written before them.
    // That makes 10,000 empty lists, which the budget allows.
    EXPECT_TRUE(parses(descriptor({{"some", "VlLs" + u32(100) + items.left(small.size() * 100)}})));
}

TEST(AbrTip, HeadersOutsideTheLimitsAreRefused) {
    // The header fields are top, left, bottom and right as 32-bit numbers, then 16 bits of depth
    // and one byte of compression. The cases with a real area carry sample bytes too, so that they
    // are refused for the header and not for missing data.
    const struct {
        const char* what;
        QByteArray bytes;
        // Only the oversized tip tells the user why it is gone; the other refusals give a null
        // image and stay quiet.
        bool warns;
    } cases[] = {
        {"height 0", u32(0) + u32(0) + u32(0) + u32(10) + u16(8) + u8(0), false},
        {"8193 wide", u32(0) + u32(0) + u32(1) + u32(8193) + u16(8) + u8(0) + QByteArray(8193, 1),
         true},
        {"right before left", u32(0) + u32(5) + u32(1) + u32(2) + u16(8) + u8(0), false},
        {"depth 1", u32(0) + u32(0) + u32(1) + u32(8) + u16(1) + u8(0) + u8(255), false},
        {"depth 32", u32(0) + u32(0) + u32(1) + u32(1) + u16(32) + u8(0) + u32(7), false},
        {"compression 2", u32(0) + u32(0) + u32(1) + u32(1) + u16(8) + u8(2) + u8(7), false},
        {"header cut short", u32(0) + u32(0) + u32(1), false},
    };
    for (const auto& c : cases) {
        // The reader and the decoding state are made anew for each case, because warnings gather
        // in the decoding and would otherwise leak into the next check.
        AbrByteReader reader(c.bytes);
        AbrTipDecoding decoding;
        EXPECT_TRUE(decodeAbrTip(reader, decoding).isNull()) << c.what;
        // Comparing the two flags checks both directions: a missing warning fails as well as an
        // unexpected one.
        EXPECT_EQ(decoding.warnings.isEmpty(), !c.warns) << c.what;
    }
}

TEST(AbrTip, RowsDecodeToWhiteWithTheSamplesAsAlpha) {
    // The length is given because the data starts with a zero byte; without it the byte array
    // would end at that byte and be empty.
    const QByteArray rows("\x00\x80\xff\xff\x80\x00", 6);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"raw", tip(3, 2, rows)},
        {"run-length", tip(3, 2, rows, 8, 1)},
        {"16 bits keep the high byte",
         tip(3, 2, QByteArray("\x00\x34\x80\x12\xff\x00\xff\xff\x80\x01\x00\xff", 12), 16)},
    };
    // The three encodings must give the same picture. In the 16-bit rows the samples 0xff00 and
    // 0x00ff tell taking the high byte from scaling: the high bytes are 255 and 0, while dividing
    // by 257 and rounding would give 254 and 1.
    for (const auto& c : cases) {
        AbrByteReader reader(c.bytes);
        AbrTipDecoding decoding;
        const QImage image = decodeAbrTip(reader, decoding);
        ASSERT_EQ(image.size(), QSize(3, 2)) << c.what;
        // This format does not premultiply, so a pixel with alpha 0 can still be white; a
        // premultiplied one would turn it black and fail the colour check below.
        EXPECT_EQ(image.format(), QImage::Format_ARGB32) << c.what;
        EXPECT_EQ(alphaRow(image, 0), QList<int>({0, 128, 255})) << c.what;
        EXPECT_EQ(alphaRow(image, 1), QList<int>({255, 128, 0})) << c.what;
        // The bitwise and is 255 only if all three channels have every bit set, so one comparison
        // covers red, green and blue, each at a different pixel.
        EXPECT_EQ(qRed(image.pixel(0, 0)) & qGreen(image.pixel(1, 1)) & qBlue(image.pixel(2, 0)),
                  255)
            << c.what;
        // The decoder must consume the tip to its last byte, for the run-length form as well.
        EXPECT_TRUE(reader.atEnd()) << c.what;
    }
    AbrByteReader depth16(tip(1, 1, QByteArray("\x12\x34", 2), 16));
    AbrTipDecoding decoding;
    EXPECT_EQ(qAlpha(decodeAbrTip(depth16, decoding).pixel(0, 0)), 0x12);
}

TEST(AbrTip, PackBitsRuns) {
    // A control byte n from 0 to 127 is followed by n + 1 literal bytes; from -1 to -127 it
    // repeats the next byte 1 - n times, so -3 gives 4 copies; -128 does nothing.
    const struct {
        const char* what;
        QByteArray coded;
        int n;
        QByteArray row;
        // Bytes left unread after the row. A run that overshoots is cut in the output but consumed
        // whole: control byte 4 takes all of "abcde" for a row of 3, and only "z" remains.
        qint64 left;
    } cases[] = {
        {"repeat", u8(-3) + u8(7), 4, QByteArray(4, 7), 0},
        {"-128 is skipped", u8(-128) + u8(1) + "ab", 2, "ab", 0},
        {"literal cut to the row", u8(4) + "abcde" + "z", 3, "abc", 1},
        {"repeat cut to the row", u8(-9) + u8(1) + "z", 2, QByteArray(2, 1), 1},
        {"empty row", "z", 0, "", 1},
    };
    for (const auto& c : cases) {
        AbrByteReader reader(c.coded);
        QByteArray row;
        ASSERT_TRUE(reader.readPackBits(c.n, row)) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(reader.remaining(), c.left) << c.what;
    }
    // In turn: no control byte at all, a repeat without the byte to repeat, and a run of 4
    // literals with 2 present. Each must fail, not give a short row.
    for (const QByteArray& cut : {QByteArray(), u8(-3), u8(3) + "ab"}) {
        AbrByteReader reader(cut);
        QByteArray row;
        EXPECT_FALSE(reader.readPackBits(4, row));
    }
}

TEST(AbrTip, RowsCutShortOrPastTheFileBudgetAreSkippedWithAWarning) {
    const QByteArray whole = tip(4, 4, QByteArray(16, char(200)), 8, 1);
    // The cuts are a raw tip with 15 of its 16 samples, a run-length tip without its last byte,
    // and one that ends inside its table of row lengths: 19 header bytes and 4 of the table's 8,
    // at 2 bytes for each of 4 rows.
    for (const QByteArray& cut :
         {tip(4, 4, QByteArray(15, 1)), whole.left(whole.size() - 1), whole.left(19 + 4)}) {
        AbrByteReader reader(cut);
        AbrTipDecoding decoding;
        EXPECT_TRUE(decodeAbrTip(reader, decoding).isNull());
        EXPECT_EQ(decoding.warnings,
                  QStringList{"A sampled brush tip was truncated and was skipped."});
    }
    // A header asking for the largest tip from a few bytes makes no image.
    AbrByteReader huge(u32(0) + u32(0) + u32(8192) + u32(8192) + u16(8) + u8(1) +
                       QByteArray(2 * 8192, '\0') + u8(-127) + u8(9));
    AbrTipDecoding decoding;
    // The header claims 8192 * 8192 = 67,108,864 samples, but the rows are coded as empty and one
    // run of 128 samples follows. The size is within the limits, so the refusal must come from the
    // rows themselves.
    EXPECT_TRUE(decodeAbrTip(huge, decoding).isNull());
    EXPECT_EQ(decoding.warnings.size(), 1);

    AbrTipDecoding budget;
    // The budget lives in the decoding state and is shared by the tips read with it. The first tip
    // takes 16 of the 20 samples, and the second needs 16 with 4 left.
    budget.samplesLeft = 20;
    AbrByteReader first(whole);
    EXPECT_FALSE(decodeAbrTip(first, budget).isNull());
    AbrByteReader second(whole);
    EXPECT_TRUE(decodeAbrTip(second, budget).isNull()) << "16 + 16 samples pass the budget";
    // A single warning also shows that the first tip, which fitted, added none.
    ASSERT_EQ(budget.warnings.size(), 1);
    EXPECT_TRUE(budget.warnings.front().contains(QStringLiteral("million pixels")));
}

TEST(AbrSamples, RecordsArePaddedAndAllListed) {
    // The second record is 6 bytes long: 2 padding bytes follow it.
    const QByteArray shortRecord = u8(2) + "ab" + "xyz";
    const QByteArray tipRecord = u8(1) + "t" + QByteArray(10, '\0') + flatTip(2, 2, 90);
    const QByteArray last = u8(2) + "Lx" + QByteArray(10, '\0') + flatTip(1, 1, 10);
    const QByteArray data = u32(uint(tipRecord.size())) + padded(tipRecord) + u32(6) + shortRecord +
                            u8(0) + u8(0) + u32(uint(last.size())) + last;
    // Guards the test data itself: if the helper's tip changed size to a multiple of 4, the case
    // of missing padding at the end would silently no longer be tested.
    ASSERT_NE(last.size() % 4, 0) << "the last record ends the block without its padding";
    QList<AbrSample> samples;
    AbrTipDecoding decoding;
    // The second argument selects the record layout. With 1 a single tip follows the id and 10
    // bytes; the test below passes 2 for records that hold a list of channels.
    readAbrSamples(data, 1, samples, decoding);
    ASSERT_EQ(samples.size(), 3);
    EXPECT_EQ(samples[0].id, "t");
    EXPECT_EQ(qAlpha(samples[0].image.pixel(1, 1)), 90);
    EXPECT_EQ(samples[1].id, "ab");
    EXPECT_TRUE(samples[1].image.isNull()) << "a sample without a tip is still listed";
    EXPECT_EQ(samples[2].id, "Lx");
    EXPECT_FALSE(samples[2].image.isNull());
    EXPECT_TRUE(decoding.warnings.isEmpty());

    // A record longer than the block keeps the samples before it.
    samples.clear();
    readAbrSamples(u32(uint(tipRecord.size())) + padded(tipRecord) + u32(500) + "abc", 1, samples,
                   decoding);
    EXPECT_EQ(samples.size(), 1);
    EXPECT_EQ(decoding.warnings, QStringList{"A sampled brush tip was truncated and was skipped."});
}

TEST(AbrSamples, ChannelListsGiveTheirFirstDecodedChannel) {
    const auto record = [](const QByteArray& id, std::uint32_t channels,
                           const QByteArray& entries) {
        // The size written ahead of the record is that of the body without its padding, so the
        // reader must round it up to a multiple of 4 itself to find the next record.
        const QByteArray body = u8(int(id.size())) + id + QByteArray(12, '\0') +
                                QByteArray(16, '\0') + u32(channels) + entries;
        return u32(uint(body.size())) + padded(body);
    };
    const QByteArray channel = QByteArray(4, '\0') + flatTip(2, 1, 77);
    // An entry whose first field is 0 ends there: no length and no data follow, so the reader must
    // move on by 4 bytes only.
    const QByteArray skipped = u32(0);
    // The length of 6 is true, but the bytes are too few for a tip header. As the entry's end is
    // known, the reader can step over it and try the next channel.
    const QByteArray broken = u32(1) + u32(6) + QByteArray(6, '\0');
    const QByteArray good = u32(1) + u32(uint(channel.size())) + channel;
    QList<AbrSample> samples;
    AbrTipDecoding decoding;
    // Record a has its good channel last, behind a skipped and a broken one. Record b starts with
    // a channel that would decode, so its empty image shows that the count of 600 is refused
    // outright. Record c has no channels, and d claims 900 bytes it does not have; neither may
    // stop the list.
    readAbrSamples(record("a", 3, skipped + broken + good) + record("b", 600, good) +
                       record("c", 0, QByteArray()) + record("d", 1, u32(1) + u32(900)),
                   2, samples, decoding);
    ASSERT_EQ(samples.size(), 4);
    ASSERT_FALSE(samples[0].image.isNull());
    EXPECT_EQ(qAlpha(samples[0].image.pixel(1, 0)), 77);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(samples[i].image.isNull()) << samples[i].id.constData();
}

class AbrFileTest : public ::testing::Test {
protected:
    // Repeated calls with the default name overwrite the same file, which lets the loops below
    // reuse it. The file is closed when the function returns, so the bytes are on disk before the
    // reader opens it.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("brushes.abr")) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // An expectation and not an assertion, because GoogleTest's assertions return without a
        // value and cannot be used in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Every test gets a fixture of its own, so this folder starts empty and is removed with its
    // files when the test ends.
    QTemporaryDir dir;
};

TEST_F(AbrFileTest, UnusableFilesGiveOneErrorAndNoBrushes) {
    const QByteArray tipFile = sampBlock({{"t", flatTip(2, 2, 9)}});
    // The first 16 bits choose the family: 1 and 2 lead to the legacy errors, 6 to those of block
    // files. The samples cut at their head keep 10 of the 12 bytes of signature, key and length,
    // so the block is never entered.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"one byte", u8(1), "File is too small to be a valid .abr brush file."},
        {"legacy without a count", u16(1) + u8(0), "Legacy .abr header is truncated."},
        {"legacy with no records", u16(2) + u16(0),
         "No brush presets could be extracted from this legacy .abr file."},
        {"legacy with only short records", legacyFile(2, {{2, QByteArray(3, '\0')}}),
         "No brush presets could be extracted from this legacy .abr file."},
        {"block file with nothing", blockFile(1, block("patt", "1234")),
         "No brush data found in this file."},
        {"version and nothing else", u16(6), "No brush data found in this file."},
        {"an empty descriptor", blockFile(1, block("desc", descriptor({}))),
         "No brush presets could be extracted from this file."},
        {"samples cut at their head", blockFile(1, tipFile.left(10)),
         "No brush data found in this file."},
    };
    for (const auto& c : cases) {
        const AbrReadResult result = readAbrFile(write(c.bytes));
        // The texts are compared in full, so a reworded message must be changed here as well.
        EXPECT_EQ(result.error, QString::fromLatin1(c.error)) << c.what;
        EXPECT_TRUE(result.brushes.isEmpty()) << c.what;
    }
    const QString missing = dir.filePath("missing.abr");
    EXPECT_EQ(readAbrFile(missing).error, QStringLiteral("Could not open %1.").arg(missing));

    // A huge file is refused before it is read (sparse: it takes no room).
    QFile huge(dir.filePath("huge.abr"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte past the limit is the smallest size that must be refused.
    ASSERT_TRUE(huge.resize(kAbrMaxFileBytes + 1));
    huge.close();
    const AbrReadResult refused = readAbrFile(huge.fileName());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("256 MiB"))) << refused.error.toStdString();
}

TEST_F(AbrFileTest, LegacyFilesListComputedAndSampledBrushes) {
    const QByteArray rows("\x10\x20\x30\x40\x50\x60", 6);
    // Only version 2 records carry a name. The same list is written in both versions, so the
    // expected names differ while tips and diameters stay equal.
    for (int version : {1, 2}) {
        const AbrReadResult result = readAbrFile(write(legacyFile(
            version, {{1, QByteArray(14, '\0')},
                      {2, legacySampled(version, "  Leaf ", tip(3, 2, rows))},
                      {2, legacySampled(version, QString(), tip(2, 5, QByteArray(10, 1), 8, 1))},
                      {2, legacySampled(version, "Bad depth", tip(7, 3, QByteArray(21, 1), 3))}})));
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        ASSERT_EQ(result.brushes.size(), 4) << version;
        const AbrBrush& computed = result.brushes[0];
        EXPECT_EQ(computed.name, QStringLiteral("Brush 1"));
        EXPECT_TRUE(computed.tip.isNull());
        // A computed brush has no tip to measure, so it gets a fixed diameter of 64.
        EXPECT_EQ(computed.diameter, 64.0);
        const AbrBrush& leaf = result.brushes[1];
        // The stored name is trimmed of its spaces. Nameless brushes are numbered by their place
        // in the file, counting the named ones too: the third record is "Brush 3" even after a
        // named "Leaf".
        EXPECT_EQ(leaf.name, version == 2 ? QStringLiteral("Leaf") : QStringLiteral("Brush 2"));
        ASSERT_EQ(leaf.tip.size(), QSize(3, 2));
        EXPECT_EQ(alphaRow(leaf.tip, 1), QList<int>({0x40, 0x50, 0x60}));
        // The diameter is the longer side of the tip: 3 for 3 by 2, and 5 for the 2 by 5 brush
        // below.
        EXPECT_EQ(leaf.diameter, 3.0);
        EXPECT_EQ(result.brushes[2].name, QStringLiteral("Brush 3"));
        EXPECT_EQ(result.brushes[2].tip.size(), QSize(2, 5));
        EXPECT_EQ(result.brushes[2].diameter, 5.0);
        // Its header fails the depth check: still listed, without a tip.
        EXPECT_EQ(result.brushes[3].name,
                  version == 2 ? QStringLiteral("Bad depth") : QStringLiteral("Brush 4"));
        EXPECT_TRUE(result.brushes[3].tip.isNull());
        // The size still comes from the header, 7 by 3, although the tip was refused for its
        // depth.
        EXPECT_EQ(result.brushes[3].diameter, 7.0);
        EXPECT_TRUE(result.warnings.isEmpty());
    }
}

TEST_F(AbrFileTest, LegacyDamageKeepsWhatCameBefore) {
    // A name count past the limit leaves the name empty; reading goes on after it.
    QByteArray badName = QByteArray(6, '\0') + u32(2000000) + u8(1) + flatTip(2, 2, 50);
    QByteArray file = legacyFile(2, {{2, badName}, {2, legacySampled(2, "Cut", flatTip(9, 9, 1))}});
    // The bytes come off the second record, so its stated length runs past the end of the file.
    // Such a record is dropped whole, not listed without a tip.
    file.chop(40);
    const AbrReadResult result = readAbrFile(write(file));
    ASSERT_EQ(result.brushes.size(), 1);
    EXPECT_EQ(result.brushes[0].name, QStringLiteral("Brush 1"));
    EXPECT_EQ(qAlpha(result.brushes[0].tip.pixel(1, 1)), 50);
    EXPECT_EQ(
        result.warnings,
        QStringList{"A legacy brush record was truncated; the rest of the file was skipped."});

    // A tip whose rows run short in its record: listed without a tip, with a warning.
    QByteArray shortRows = legacySampled(2, "Short", flatTip(4, 4, 1));
    // The bytes are removed before the record is wrapped, so the record's length agrees with its
    // contents and only the tip inside runs short. That is why this brush is still listed, unlike
    // the cut record above.
    shortRows.chop(3);
    const AbrReadResult cut = readAbrFile(write(legacyFile(2, {{2, shortRows}})));
    ASSERT_EQ(cut.brushes.size(), 1);
    EXPECT_TRUE(cut.brushes[0].tip.isNull());
    EXPECT_EQ(cut.warnings, QStringList{"A sampled brush tip was truncated and was skipped."});
}

TEST_F(AbrFileTest, BlockFilesJoinDescriptorEntriesToTheirTips) {
    const Fields dynamics{
        {"useTipDynamics", boolean(true)},
        {"SzVr", object({{"jitter", number(40)}})},
        {"angleDynamics", object({{"jitter", number(25)}, {"bVTy", integer(6)}})},
        {"useScatter", boolean(true)},
        {"scatterDynamics", object({{"jitter", number(120)}})},
        {"Cnt ", number(40)},
        {"useColorDynamics", boolean(true)},
        {"H   ", number(20)},
        {"Strt", number(30)},
        {"Brgh", number(10)},
        {"usePaintDynamics", boolean(true)},
        {"opVr", object({{"jitter", number(55)}})},
        {"dualBrush", object({{"useDualBrush", boolean(true)}})},
        {"Wtdg", boolean(true)},
        {"Rpt ", boolean(true)},
    };
    // Of the five items the text is passed over without a warning. Two entries name the same
    // sample, one names none and one names a sample that is not in the file.
    const QByteArray desc = descriptor({{"Brsh", list({
                                                     brushEntry("Ink", "tip-a", 120, dynamics),
                                                     text("not an object"),
                                                     brushEntry("Ink again", "tip-a", 90),
                                                     brushEntry("Round", QString(), 33),
                                                     brushEntry("Lost", "tip-z", 10),
                                                 })}});
    const QByteArray file =
        blockFile(1, sampBlock({{"tip-a", flatTip(2, 2, 200)}, {"tip-b", flatTip(3, 3, 100)}}) +
                         block("desc", desc) + "NOPE" + QByteArray(20, 'x'));
    const AbrReadResult result = readAbrFile(write(file));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << "a foreign signature ends the walk quietly";
    // Four from the descriptor's objects, in their order, and then one for the sample that no
    // entry named; "tip-a" was used and is not listed again.
    ASSERT_EQ(result.brushes.size(), 5);
    const AbrBrush& ink = result.brushes[0];
    EXPECT_EQ(ink.name, QStringLiteral("Ink"));
    EXPECT_EQ(ink.diameter, 120.0);
    EXPECT_EQ(ink.hardness, 80.0);
    EXPECT_EQ(ink.angle, 30.0);
    EXPECT_EQ(ink.roundness, 60.0);
    EXPECT_EQ(ink.spacing, 40.0);
    EXPECT_EQ(qAlpha(ink.tip.pixel(0, 0)), 200);
    EXPECT_TRUE(ink.sizeJitterOn && ink.angleJitterOn && ink.scatterOn && ink.colorDynamicsOn &&
                ink.opacityJitterOn);
    EXPECT_EQ(ink.sizeJitter, 40.0);
    EXPECT_EQ(ink.angleJitter, 25.0);
    EXPECT_TRUE(ink.angleFollowsDirection);
    EXPECT_EQ(ink.scatter, 120.0);
    // The file asks for 40, and the count is held to at most 16.
    EXPECT_EQ(ink.count, 16);
    EXPECT_EQ(ink.hue, 20.0);
    EXPECT_EQ(ink.saturation, 30.0);
    EXPECT_EQ(ink.brightness, 10.0);
    EXPECT_EQ(ink.opacityJitter, 55.0);
    EXPECT_TRUE(ink.dualBrush && ink.wetEdges && ink.noiseOrAirbrush);
    EXPECT_FALSE(ink.texture);
    EXPECT_FALSE(result.brushes[1].tip.isNull()) << "a sample named twice tips both brushes";
    // The second entry shares the tip only; the dynamics of the first must not carry over.
    EXPECT_FALSE(result.brushes[1].sizeJitterOn);
    EXPECT_TRUE(result.brushes[2].tip.isNull());
    EXPECT_EQ(result.brushes[2].diameter, 33.0);
    EXPECT_TRUE(result.brushes[3].tip.isNull()) << "no sample of that name";
    EXPECT_EQ(result.brushes[4].name, QStringLiteral("tip-b"))
        << "an unmatched sample is a brush of its own";
    EXPECT_EQ(result.brushes[4].tip.size(), QSize(3, 3));
}

TEST_F(AbrFileTest, ScatterCountIsRoundedAndBounded) {
    // The count is rounded and kept at 1 or more: 2.5 becomes 3, and -3 becomes 1. Not-a-number
    // also gives 1 and must be caught before the conversion, since turning it into an int is
    // undefined in C++. With scatter off, the stored 9 is ignored.
    const struct {
        Fields fields;
        bool scatterOn;
        double scatter;
        int count;
    } cases[] = {
        {{{"useScatter", boolean(true)}}, true, 0.0, 1},
        {{{"useScatter", boolean(true)}, {"Cnt ", number(-3)}}, true, 0.0, 1},
        {{{"useScatter", boolean(true)}, {"Cnt ", number(2.5)}}, true, 0.0, 3},
        {{{"useScatter", boolean(true)}, {"Cnt ", "doub" + f64(std::nan(""))}}, true, 0.0, 1},
        {{{"useScatter", boolean(false)}, {"Cnt ", number(9)}}, false, 0.0, 1},
    };
    for (const auto& c : cases) {
        // There is no sample block in this file: a descriptor alone is enough to give brushes.
        const AbrReadResult result = readAbrFile(write(blockFile(
            1, block("desc", descriptor({{"Brsh", list({brushEntry("B", "", 5, c.fields)})}})))));
        ASSERT_EQ(result.brushes.size(), 1);
        EXPECT_EQ(result.brushes[0].scatterOn, c.scatterOn);
        EXPECT_EQ(result.brushes[0].scatter, c.scatter);
        EXPECT_EQ(result.brushes[0].count, c.count);
    }
}

TEST_F(AbrFileTest, DamagedBlocksWarnAndKeepTheTips) {
    // Each tip is one pixel whose alpha is its position, so the checks below can tell that the
    // order was kept as well as the number.
    const QByteArray five = sampBlock({{"one", flatTip(1, 1, 1)},
                                       {"two", flatTip(1, 1, 2)},
                                       {"three", flatTip(1, 1, 3)},
                                       {"four", flatTip(1, 1, 4)},
                                       {"five", flatTip(1, 1, 5)}});
    const struct {
        const char* what;
        QByteArray file;
        const char* warning;
    } cases[] = {
        {"descriptor that does not parse",
         five + block("desc", descriptor({{"x", "what" + u32(1)}})),
         "Could not parse brush dynamics (unsupported descriptor layout); imported brushes will "
         "use default settings."},
        {"descriptor without a brush list", five + block("desc", descriptor({{"Brsh", text("x")}})),
         "Brush dynamics list was missing or in an unexpected format; imported brushes will use "
         "default settings."},
        {"block cut short", five + "8BIMdesc" + u32(400) + "abc",
         "The file ended unexpectedly while reading a desc block."},
    };
    for (const auto& c : cases) {
        const AbrReadResult result = readAbrFile(write(blockFile(1, c.file)));
        ASSERT_TRUE(result.error.isEmpty()) << c.what;
        // The whole list is compared, so a second warning for the same damage would fail too.
        EXPECT_EQ(result.warnings, QStringList{QString::fromLatin1(c.warning)}) << c.what;
        ASSERT_EQ(result.brushes.size(), 5) << c.what;
        EXPECT_EQ(result.brushes[2].name, QStringLiteral("three")) << c.what;
        EXPECT_EQ(qAlpha(result.brushes[4].tip.pixel(0, 0)), 5) << c.what;
        // Without usable descriptor entries the brushes fall back to the default spacing of 25.
        EXPECT_EQ(result.brushes[4].spacing, 25.0) << c.what;
    }
}

TEST(AbrFuzzCorpus, EveryInputReadsCleanly) {
    const auto inputs = fuzzCorpus("abr");
    // With an empty corpus the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        const AbrReadResult result = readAbrBytes(bytes);
        // The two flags must differ: either there is an error and no brushes, or brushes and no
        // error. A result with both, or with neither, fails.
        EXPECT_NE(result.error.isEmpty(), result.brushes.isEmpty()) << name.toStdString();
        // A brush without a tip passes, as a null image has sides of 0.
        for (const AbrBrush& brush : result.brushes)
            EXPECT_LE(std::max(brush.tip.width(), brush.tip.height()), kAbrMaxTipSide);
    }
}

} // namespace
