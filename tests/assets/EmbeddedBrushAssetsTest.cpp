// The ledger a body read keeps of custom brush references, and how the open
// answers it: embedded items land in the catalogue, the rest resolve as usual.
#include "assets/EmbeddedBrushAssets.h"
#include "MemoryCap.h"
#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedAssetBundles.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueGuard.h"
#include "brushes/BrushTestSupport.h"
#include "model/Figure.h"
#include "model/Group.h"
#include "model/ImageReading.h"
#include "model/Layer.h"

#include <QtEndian>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// The name is set to the id, so a message about a left-out record can be matched by the id given
// here.
EmbeddedAsset asset(const QString& id, int index, QByteArray data, int variants = 1) {
    EmbeddedAsset item;
    item.id = id;
    item.name = id;
    item.index = index;
    item.variants = variants;
    item.data = std::move(data);
    return item;
}

// A new fixture is built for each test, so the guard is held through the whole test body and
// released afterwards, even when an assertion ends the test early.
class EmbeddedBrushAssetsTest : public ::testing::Test {
    BrushCatalogueGuard catalogue;
};

} // namespace

TEST_F(EmbeddedBrushAssetsTest, ReadsRecordCustomReferencesAsPlaceholders) {
    EmbeddedReferences ledger;
    // Outside a read nothing changes.
    EXPECT_EQ(embeddedLoadIndex(300), 300);
    EXPECT_EQ(embeddedLoadPlaceholder(QStringLiteral("user-stamp"), QStringLiteral("a"), 300), -1);
    {
        // While this object lives, the load functions write to this ledger. At the closing brace
        // they go back to passing numbers through, which the last line of the test checks with
        // 5007.
        const ScopedEmbeddedLoad load(ledger);
        const int named = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "a", 300);
        EXPECT_GT(named, 1000000);
        EXPECT_EQ(embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "a", 300), named);
        // Kind and id together identify a reference: the same id "a" under another kind gets a
        // placeholder of its own.
        EXPECT_NE(embeddedLoadPlaceholder(QStringLiteral("project-tile"), "a", 5003), named);
        // Built-in and pack kinds, and numbers of the built-in ranges, stay.
        EXPECT_EQ(embeddedLoadPlaceholder(QStringLiteral("builtin-stamp"), "stamp/grass", 103), -1);
        EXPECT_EQ(embeddedLoadIndex(103), 103);
        EXPECT_EQ(embeddedLoadIndex(4), 4);
        const int bare = embeddedLoadIndex(5007);
        EXPECT_GT(bare, 1000000);
        EXPECT_EQ(embeddedLoadIndex(5007), bare);
        // The reference readers go through the ledger.
        EXPECT_EQ(resolveBrushTextureRef(QStringLiteral("user-stamp"), "a", 300), named);
    }
    // The three are the user stamp "a", the project tile "a" and the bare number 5007. Repeated
    // lookups, the built-in numbers and the calls made before the scope add nothing.
    EXPECT_EQ(ledger.references.size(), 3u);
    EXPECT_EQ(embeddedLoadIndex(5007), 5007);
}

// Shows the two stages of an open. Under the load scope each reference is swapped for a
// placeholder; afterwards the resolve step matches the ledger with the records and returns a map
// from placeholder to final index, plus a line for each record it had to leave out.
TEST_F(EmbeddedBrushAssetsTest, TheOpenRegistersWhatTheBodyCarriesAndRefusesBadBytes) {
    EmbeddedReferences ledger;
    int strip = -1, broken = -1, tile = -1, bareTile = -1, missing = -1, bareOther = -1;
    {
        const ScopedEmbeddedLoad load(ledger);
        strip = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "strip", 900);
        broken = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "broken", 901);
        tile = embeddedLoadPlaceholder(QStringLiteral("user-tile"), "tile", 6000);
        // A reference that has a number and no id. It is matched through the index stored in the
        // tile's record, so it must end at the same slot as the named reference above.
        bareTile = embeddedLoadIndex(6000);
        missing = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "nowhere", 902);
        bareOther = embeddedLoadIndex(7000);
    }
    EmbeddedAssets stamps;
    // The strip is 24 × 8 with three variants, so each cell is 8 × 8.
    stamps.assets = {asset("strip", 900, solidPng(24, 8, Qt::red), 3),
                     asset("broken", 901, QByteArray("not a picture"))};
    EmbeddedAssets textures;
    textures.assets = {asset("tile", 6000, solidPng(16, 16, Qt::green))};
    // The two lists are changed as well as read: a record's index is rewritten to the slot it was
    // given, which keeps records and strokes in step.
    const EmbeddedResolution resolution = resolveEmbeddedReferences(ledger, stamps, textures);
    const std::map<int, int>& remap = resolution.remap;

    // at() throws when a placeholder has no entry, so these lookups also check that references
    // without a record are still in the map.
    const int stamp = remap.at(strip);
    EXPECT_TRUE(isProjectStampBrush(stamp));
    EXPECT_EQ(stampVariantCount(stamp), 3);
    EXPECT_EQ(stamps.assets[0].index, stamp);
    // Bytes that are no picture are named; their strokes keep pointing at
    // the record, which keeps its bytes, through a stand-in of its own.
    const int standIn = remap.at(broken);
    EXPECT_TRUE(isProjectStampBrush(standIn));
    EXPECT_NE(standIn, stamp);
    EXPECT_EQ(stamps.assets[1].index, standIn);
    EXPECT_EQ(stamps.assets[1].data, QByteArray("not a picture"));
    EXPECT_FALSE(stampTipPixmap(standIn).isNull());
    // One line for six references: what the body does not carry at all is not reported here, just
    // the record whose bytes could not be used.
    ASSERT_EQ(resolution.leftOut.size(), 1);
    EXPECT_TRUE(resolution.leftOut[0].startsWith(QStringLiteral("broken: ")))
        << resolution.leftOut[0].toStdString();
    EXPECT_TRUE(isProjectTexture(remap.at(tile)));
    EXPECT_EQ(remap.at(bareTile), remap.at(tile));
    // What the body does not carry resolves as before: nothing, or the number.
    EXPECT_EQ(remap.at(missing), 0);
    EXPECT_EQ(remap.at(bareOther), 7000);
}

namespace {

// Bundle fields are four bytes, lowest byte first: 64 becomes 40 00 00 00 in hex.
QByteArray le32(qint32 value) {
    char raw[4];
    qToLittleEndian<qint32>(value, raw);
    return QByteArray(raw, 4);
}

} // namespace

// The blob starts with a four-byte mark, the cell size and the variant count, twelve bytes in all.
// Then each variant follows as a length and its bytes.
TEST(StampBundle, RoundTripsAndRefusesEveryDamagedForm) {
    const QByteArray a = solidPng(8, 8, Qt::red);
    // 16 × 8 matches neither the other picture nor the cell size of 128. Packing carries the
    // pictures byte for byte and does not measure them.
    const QByteArray b = solidPng(16, 8, Qt::blue);
    const QByteArray blob = packStampVariants(128, {a, b});
    int cell = 0;
    QList<QByteArray> images;
    ASSERT_TRUE(unpackStampVariants(blob, cell, images));
    EXPECT_EQ(cell, 128);
    EXPECT_EQ(images, (QList<QByteArray>{a, b}));

    // Mark and cell size, the first eight bytes. The rows below add the count and the entries, so
    // a row can be wrong in one field and right up to there.
    const QByteArray head = QByteArray("mst1") + le32(64);
    // The first row ends one byte short of the twelve-byte header. In the row with 0x7fffffff the
    // entry's bytes start at offset 16, and 16 + 2147483647 no longer fits a signed 32-bit number.
    // A check that added the two in that width would turn negative and let the entry pass, so the
    // length has to be compared with the bytes that remain.
    const struct {
        const char* what;
        QByteArray blob;
    } damaged[] = {
        {"11 bytes", blob.left(11)},
        {"foreign magic", QByteArray("mst2") + blob.mid(4)},
        {"no variants", head + le32(0) + le32(4) + "abcd"},
        {"33 variants", head + le32(33) + le32(4) + "abcd"},
        {"empty entry", head + le32(1) + le32(0)},
        {"negative length", head + le32(1) + le32(-8) + "abcdefgh"},
        {"past the end", head + le32(1) + le32(100) + "abcd"},
        {"length wraps", head + le32(1) + le32(0x7fffffff) + "abcd"},
        {"second entry missing", head + le32(2) + le32(4) + "abcd"},
        {"truncated length", head + le32(1) + "ab"},
    };
    for (const auto& d : damaged) {
        // The list is filled beforehand, so an unpack that fails must empty it and not just leave
        // it untouched. Otherwise a caller could go on with pictures from an earlier blob.
        images = {a};
        EXPECT_FALSE(unpackStampVariants(d.blob, cell, images)) << d.what;
        EXPECT_TRUE(images.isEmpty()) << d.what;
    }
    // Packing refuses the same counts as unpacking, none and 33, and answers with an empty array,
    // so callers must test for that before storing the result.
    EXPECT_TRUE(packStampVariants(64, {}).isEmpty());
    EXPECT_TRUE(packStampVariants(64, QList<QByteArray>(33, a)).isEmpty());
}

TEST_F(EmbeddedBrushAssetsTest, BundlesAndEarlierStripsBothInstallTheirVariants) {
    EmbeddedReferences ledger;
    int bundled = -1, strip = -1, damaged = -1;
    {
        const ScopedEmbeddedLoad load(ledger);
        bundled = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "bundle", 910);
        strip = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "strip", 911);
        damaged = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "damaged", 912);
    }
    // The record's own variants value stays at 1. The count of 3 expected below can come only from
    // the bundle's header.
    EmbeddedAsset bundle = asset("bundle", 910, QByteArray());
    bundle.data = packStampVariants(
        64, {solidPng(64, 64, Qt::red), solidPng(64, 64, Qt::green), solidPng(64, 64, Qt::blue)});
    // The container is well formed, with right lengths and count, and unpacks without trouble. The
    // failure comes later, when the second entry is decoded as a picture.
    EmbeddedAsset broken = asset("damaged", 912, QByteArray());
    broken.data = packStampVariants(64, {solidPng(64, 64, Qt::red), QByteArray("not a picture")});
    EmbeddedAssets stamps;
    stamps.assets = {bundle, asset("strip", 911, solidPng(32, 16, Qt::red), 2), broken};
    EmbeddedAssets textures;
    const std::map<int, int> remap = resolveEmbeddedReferences(ledger, stamps, textures).remap;

    EXPECT_EQ(stampVariantCount(remap.at(bundled)), 3);
    // Variant 2 is the third picture packed, so blue shows that the order survives.
    EXPECT_EQ(stampVariantPixmap(remap.at(bundled), 2).toImage().pixelColor(5, 5),
              QColor(Qt::blue));
    EXPECT_EQ(stampVariantCount(remap.at(strip)), 2);
    // The 32 × 16 strip is cut into two cells, 32 / 2 = 16 pixels wide.
    EXPECT_EQ(stampVariantPixmap(remap.at(strip), 0).size(), QSize(16, 16));
    // One variant that does not decode refuses the whole stamp.
    EXPECT_EQ(stampVariantCount(remap.at(damaged)), 1);
    EXPECT_EQ(stamps.assets[2].index, remap.at(damaged));
}

TEST_F(EmbeddedBrushAssetsTest, ClashingStampsMoveAndTheSceneFollows) {
    // Two records of the file claim the built-in stamp 105 and one free slot.
    EmbeddedReferences ledger;
    int first = -1, second = -1, third = -1;
    {
        const ScopedEmbeddedLoad load(ledger);
        // The same stored number under three ids must give three placeholders. If the number alone
        // were the key, the three stamps could not be told apart once it clashed.
        first = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "first", 105);
        second = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "second", 105);
        third = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "third", 105);
    }
    EmbeddedAssets stamps;
    // The third asks for the slot the second is handed: no two may share one.
    ensureBuiltinStampTips();
    // Asked for once the built-in tips are in place, so that they do not take this slot
    // afterwards. If first moves from 105 to fresh and second to fresh + 1, the number stored by
    // third is already taken and it has to move too.
    const int fresh = nextStampBrushIndex();
    stamps.assets = {asset("first", 105, solidPng(8, 8, Qt::red)),
                     asset("second", 105, solidPng(8, 8, Qt::green)),
                     asset("third", fresh + 1, solidPng(8, 8, Qt::blue))};
    EmbeddedAssets textures;
    const std::map<int, int> remap = resolveEmbeddedReferences(ledger, stamps, textures).remap;
    const int a = remap.at(first);
    const int b = remap.at(second);
    const int c = remap.at(third);
    EXPECT_TRUE(isProjectStampBrush(a));
    EXPECT_TRUE(isProjectStampBrush(b));
    EXPECT_TRUE(isProjectStampBrush(c));
    EXPECT_NE(a, 105);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);

    // Figures, strokes and preset keys read as placeholders land on the same slot.
    std::vector<Layer> layers(1);
    // A default Layer must already have a frame, since none is added here before the first is
    // used.
    Frame& frame = layers[0].frames[0];
    frame.figures.emplace_back();
    Figure& figure = frame.figures.back();
    figure.brush.edit().brushIndex = first;
    figure.segments.emplace_back();
    figure.segments.back().drawingStrokes.emplace_back();
    figure.segments.back().drawingStrokes.back().brush.edit().brushIndex = first;
    std::vector<Group> clips;
    ProjectBrushPresets presets;
    // A preset holds the index twice, as its key in the map and inside its settings. Both must
    // move: with the key alone changed, the preset would be found under the new slot but still
    // name the placeholder.
    StrokeBrushSettings preset(first);
    preset.setOverride(BrushSetting::Spacing, 2.0);
    presets.insert(first, preset);
    // Rewrites layers, clips and presets in place. The brush of a figure and the brushes of the
    // strokes in its segments are separate values, so both are checked below.
    remapEmbeddedIndexes(remap, layers, clips, presets);
    const Figure& moved = layers[0].frames[0].figures.front();
    EXPECT_EQ(moved.brush->brushIndex, a);
    EXPECT_EQ(moved.segments.front().drawingStrokes.front().brush->brushIndex, a);
    ASSERT_TRUE(presets.contains(a));
    EXPECT_EQ(presets.value(a).brushIndex, a);
}

namespace {

// Records a ledger would hold for `count` named stamps or tiles "<prefix><n>".
std::vector<int> placeholders(EmbeddedReferences& ledger, const char* kind, const QString& prefix,
                              int count, int firstStored) {
    // The scope ends with this function, so the ledger is filled and no longer active when the
    // caller resolves it. Entry k of the result belongs to id prefix + k stored at firstStored +
    // k: prefix "s" from 3000 gives s7 at 3007.
    const ScopedEmbeddedLoad load(ledger);
    std::vector<int> found;
    for (int k = 0; k < count; ++k)
        found.push_back(embeddedLoadPlaceholder(QString::fromLatin1(kind),
                                                prefix + QString::number(k), firstStored + k));
    return found;
}

} // namespace

// Full size costs 4096 × 4096 × 4 bytes, 64 MiB, for one copy, and sixteen copies make 1024 MiB
// against a cap of 512. Passing takes pictures that are shrunk to their use, 256 pixels a side for
// a stamp tip and 1024 for a tile.
TEST_F(EmbeddedBrushAssetsTest, OnePictureNamedByManyRecordsIsDecodedOnceAtTheSizeItIsUsedAt) {
    // 64 MiB of pixels in a few kilobytes, named by eight stamps and eight
    // tiles: kept at full size for each record it would take over a GiB.
    // The cap leaves room for the image pool's threads.
    QImage huge(4096, 4096, QImage::Format_RGB32);
    huge.fill(Qt::white);
    for (int y = 1800; y < 2300; ++y)
        for (int x = 1800; x < 2300; ++x)
            huge.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));
    // Lets go of the 64 MiB of pixels before the capped run starts. From here just the compressed
    // bytes are kept.
    huge = QImage();
    // The outcome comes back as a single bool, so the checks inside are gathered in held and not
    // made as separate expectations.
    EXPECT_TRUE(runsAloneWithinMemory(512 << 20, [&bytes] {
        EmbeddedReferences ledger;
        const std::vector<int> stampRefs =
            placeholders(ledger, "user-stamp", QStringLiteral("s"), 8, 3000);
        const std::vector<int> tileRefs =
            placeholders(ledger, "user-tile", QStringLiteral("t"), 8, 9000);
        EmbeddedAssets stamps;
        EmbeddedAssets textures;
        // QByteArray shares its data between copies, so the sixteen records add almost nothing to
        // the memory measured here.
        for (int k = 0; k < 8; ++k) {
            stamps.assets.append(asset(QStringLiteral("s%1").arg(k), 3000 + k, bytes));
            textures.assets.append(asset(QStringLiteral("t%1").arg(k), 9000 + k, bytes));
        }
        const EmbeddedResolution resolution = resolveEmbeddedReferences(ledger, stamps, textures);
        bool held = resolution.leftOut.isEmpty();
        for (int k = 0; k < 8; ++k) {
            const int stamp = resolution.remap.at(stampRefs[size_t(k)]);
            const int tile = resolution.remap.at(tileRefs[size_t(k)]);
            held = held && isProjectStampBrush(stamp) && isProjectTexture(tile) &&
                   stampTipPixmap(stamp).size() == QSize(256, 256) &&
                   brushTexturePixmap(tile).size() == QSize(1024, 1024);
        }
        return held;
    }));
}

// Twenty distinct 8192 × 8192 pictures in a few megabytes, as a project's
// stamps: each once decoded whole and then shrunk, 20 s in all. Read at the
// size in use, within one budget for pictures far larger than that, the
// project opens in the time of a few such reads (a ratio in one run, so load
// slows both sides alike) and names the stamps it left out.
TEST_F(EmbeddedBrushAssetsTest, StampsFarLargerThanTheirUseAreReadWithinTime) {
    constexpr int huge = 20;
    EmbeddedAssets stamps;
    EmbeddedAssets textures;
    for (int k = 0; k < huge; ++k) {
        // One bit a pixel keeps the source at 8 MiB; at 32 bits it would be 256 MiB. The single
        // pixel set at column k makes each file different, so no picture can be answered from the
        // decode of another.
        QImage picture(8192, 8192, QImage::Format_Mono);
        picture.fill(0);
        picture.setPixel(k, 0, 1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        stamps.assets.append(asset(QStringLiteral("h%1").arg(k), 3000 + k, bytes));
    }
    stamps.assets.append(asset(QStringLiteral("small"), 3000 + huge, solidPng(64, 64, Qt::red)));
    EmbeddedReferences ledger;
    const std::vector<int> refs =
        placeholders(ledger, "user-stamp", QStringLiteral("h"), huge, 3000);
    // The helper appends a number to its prefix, so this reference is recorded as "small0" with
    // stored index 3020.
    const std::vector<int> small =
        placeholders(ledger, "user-stamp", QStringLiteral("small"), 1, 3000 + huge);
    // Gives the record the id the ledger holds. Its name remains "small".
    stamps.assets.last().id = QStringLiteral("small0");
    QBuffer first;
    QImageReader reader;
    readFromData(reader, first, stamps.assets.first().data);
    // The yardstick decodes to 256 × 256, the size the installed tip is expected to have, so both
    // sides of the ratio do the same kind of read.
    reader.setScaledSize(QSize(256, 256));
    QElapsedTimer clock;
    clock.start();
    ASSERT_FALSE(readBoundedImage(reader).isNull());
    // restart() returns the time of the single read and begins timing the resolve in one step. The
    // floor of 1 ms keeps the limit above zero on a fast machine. With a read of 300 ms, the whole
    // resolve must stay under 1200 ms.
    const qint64 oneDecode = std::max<qint64>(clock.restart(), 1);
    const EmbeddedResolution resolution = resolveEmbeddedReferences(ledger, stamps, textures);
    EXPECT_LT(clock.elapsed(), 4 * oneDecode)
        << "one read at the size in use: " << oneDecode << " ms";
    EXPECT_EQ(stampTipPixmap(resolution.remap.at(refs[0])).size(), QSize(256, 256));
    EXPECT_EQ(stampTipPixmap(resolution.remap.at(small[0])).size(), QSize(64, 64));
    // h0 is read and the other 19 are left out. The small stamp comes last in the list and is
    // still installed, so running out of room for huge pictures does not stop the ordinary ones.
    ASSERT_EQ(resolution.leftOut.size(), huge - 1);
    for (int k = 1; k < huge; ++k) {
        // Line k - 1 belongs to stamp k, because h0 has no line.
        const QString& said = resolution.leftOut[k - 1];
        EXPECT_TRUE(said.startsWith(QStringLiteral("h%1: ").arg(k))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("8192 × 8192"))) << said.toStdString();
    }
}

// A project holding more stamps or textures than there are slots takes its
// share of them and says how many it left out; the user's own import of
// the same kind still finds a slot.
struct ProjectShare {
    // Becomes the last part of the test's name, so it must be unique among the rows and made of
    // letters, digits or underscores.
    const char* name;
    const char* kind;
    // Must be larger than share, or nothing is left out and the checks on the last record and the
    // message fail.
    int records;
    int firstIndex;
    int share;
    // Counts the project entries of this kind now in the catalogue. It is compared with the share
    // itself, so the test relies on starting with none.
    int (*count)();
    bool (*isProjects)(int);
    const char* said;
    // Registers a picture as the user's own and returns its slot, or -1 when the slot is not one
    // of the user's kind. A plain function pointer is enough because the lambdas below capture
    // nothing.
    int (*registerOwn)(const QPixmap&);
};

class ProjectShareTable : public EmbeddedBrushAssetsTest,
                          public ::testing::WithParamInterface<ProjectShare> {};

TEST_P(ProjectShareTable, AProjectTakesItsShareAndLeavesTheUserRoom) {
    const ProjectShare& c = GetParam();
    // The row's kind decides which list gets the records. The other list stays empty but is still
    // passed to the resolve.
    const bool stamps = QLatin1String(c.kind) == QLatin1String("user-stamp");
    // The records carry the same tiny picture, so the limit met here is the number of slots and
    // not the budget for pixels.
    const QByteArray picture = solidPng(8, 8, Qt::blue);
    EmbeddedReferences ledger;
    const std::vector<int> refs =
        placeholders(ledger, c.kind, QStringLiteral("p"), c.records, c.firstIndex);
    EmbeddedAssets stampAssets;
    EmbeddedAssets textureAssets;
    for (int k = 0; k < c.records; ++k)
        (stamps ? stampAssets : textureAssets)
            .assets.append(asset(QStringLiteral("p%1").arg(k), c.firstIndex + k, picture));
    const EmbeddedResolution resolution =
        resolveEmbeddedReferences(ledger, stampAssets, textureAssets);
    EXPECT_EQ(c.count(), c.share);
    // Slots are handed out from the front of the list: the first record gets one, the last does
    // not.
    EXPECT_TRUE(c.isProjects(resolution.remap.at(refs.front())));
    EXPECT_FALSE(c.isProjects(resolution.remap.at(refs.back())));
    // Records beyond the share are summed up in one line with their number, unlike unusable
    // pictures, which get a line each. Otherwise thousands of stamps would make thousands of
    // messages.
    ASSERT_EQ(resolution.leftOut.size(), 1);
    EXPECT_TRUE(resolution.leftOut.front().startsWith(
        QStringLiteral("%1 more %2: ").arg(c.records - c.share).arg(QLatin1String(c.said))))
        << resolution.leftOut.front().toStdString();
    const QPixmap mine = QPixmap::fromImage(QImage(8, 8, QImage::Format_ARGB32_Premultiplied));
    EXPECT_GE(c.registerOwn(mine), 0) << "the user's own import finds a slot";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProjectShareTable,
    ::testing::Values(
        ProjectShare{"Stamps", "user-stamp", 5000, 200, kProjectStampShare,
                     projectStampBrushCount, isProjectStampBrush, "stamps",
                     [](const QPixmap& mine) {
                         const int own = registerUserStamp({mine}, -1, "Mine");
                         // A valid slot of another kind is turned into -1, so the check for >= 0
                         // in the test covers both that a slot was found and that it belongs to
                         // the user.
                         return isUserStampBrush(own) ? own : -1;
                     }},
        ProjectShare{"Textures", "user-tile", kMaxTextureSlots + 1, kFirstTextureId,
                     kProjectTextureShare, projectTextureCount, isProjectTexture, "textures",
                     [](const QPixmap& mine) {
                         const int own = registerUserTileTextureBrush(mine, -1, "Mine", 8, 8, false);
                         return isUserTileTexture(own) ? own : -1;
                     }}),
    [](const ::testing::TestParamInfo<ProjectShare>& info) { return std::string(info.param.name); });

TEST_F(EmbeddedBrushAssetsTest, PicturesPastTheProjectsBudgetAreNamedAndTheRestInstalled) {
    // Distinct tiles, each held at the largest tile side: a few more than
    // the budget holds.
    const qint64 tileBytes = 1024 * 1024 * 4;
    // Works out how many tiles fit and adds three. With a budget of 256 MiB and 4 MiB a tile, 64
    // fit and the count is 67.
    const int count = int(kEmbeddedPictureBudget / tileBytes) + 3;
    EmbeddedReferences ledger;
    const std::vector<int> refs =
        placeholders(ledger, "user-tile", QStringLiteral("t"), count, 9000);
    EmbeddedAssets stamps;
    EmbeddedAssets textures;
    // The colour changes with k so that the pictures differ and each is charged to the budget. It
    // stays a valid colour only while k is at most 255.
    for (int k = 0; k < count; ++k)
        textures.assets.append(
            asset(QStringLiteral("t%1").arg(k), 9000 + k, solidPng(1024, 1024, QColor(k, 255 - k, 7))));
    const EmbeddedResolution resolution = resolveEmbeddedReferences(ledger, stamps, textures);
    const int held = int(kEmbeddedPictureBudget / tileBytes);
    for (int k = 0; k < held; ++k)
        EXPECT_TRUE(isProjectTexture(resolution.remap.at(refs[size_t(k)]))) << k;
    // Tiles are taken in list order until the budget is used up, so the ones left out are the last
    // three. Each is named on its own line with the limit it ran into.
    ASSERT_EQ(resolution.leftOut.size(), count - held);
    for (int k = held; k < count; ++k) {
        const QString& said = resolution.leftOut[k - held];
        EXPECT_TRUE(said.startsWith(QStringLiteral("t%1: ").arg(k))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("256 MB"))) << said.toStdString();
    }
}

TEST_F(EmbeddedBrushAssetsTest, NoStoredNumberUsesUpTheSlotsOfALaterProjectOrOfTheUser) {
    const QPixmap tip = QPixmap::fromImage(QImage(8, 8, QImage::Format_ARGB32_Premultiplied));
    // Registered before the project is opened, so that the number it gets can be reused below as
    // the stored index of a later project's stamp.
    const int mine = registerUserStamp({tip}, -1, "Mine");
    ASSERT_GE(mine, 0);
    // A project whose stamp and tile sit at the last numbers of their ranges.
    EmbeddedReferences ledger;
    int last = -1, lastTile = -1;
    {
        // Both references are bare numbers, so they can be matched only through the index stored
        // in the records.
        const ScopedEmbeddedLoad load(ledger);
        last = embeddedLoadIndex(kLastStampId);
        lastTile = embeddedLoadIndex(kFirstTextureId + kMaxTextureSlots - 1);
    }
    EmbeddedAssets stamps;
    stamps.assets = {asset("last", kLastStampId, solidPng(8, 8, Qt::red))};
    EmbeddedAssets textures;
    textures.assets = {
        asset("lastTile", kFirstTextureId + kMaxTextureSlots - 1, solidPng(8, 8, Qt::green))};
    const std::map<int, int> remap = resolveEmbeddedReferences(ledger, stamps, textures).remap;
    EXPECT_TRUE(isProjectStampBrush(remap.at(last)));
    EXPECT_TRUE(isProjectTexture(remap.at(lastTile)));
    // Meanwhile and after it closed, the user's and the packs' stamps and
    // tiles still find slots.
    const int during = registerUserStamp({tip}, -1, "During");
    EXPECT_GE(during, 0);
    EXPECT_GE(registerUserTileTextureBrush(tip, -1, "Tile", 8, 8, false), 0);
    // Drops the project's stamps and tiles from the catalogue, as closing it would. Stamps and
    // textures are separate sets and need a call each.
    unregisterProjectStampBrushes();
    unregisterProjectTextures();
    const int after = registerUserStamp({tip}, -1, "After");
    EXPECT_GE(after, 0);
    EXPECT_GE(registerBundledStampBrush({tip}, "Pack", {}, {}), 0);

    // A later project's own stamp stored at the user's number lands apart
    // from it, and its strokes paint with their own.
    EmbeddedReferences later;
    int clash = -1;
    {
        const ScopedEmbeddedLoad load(later);
        clash = embeddedLoadIndex(mine);
    }
    stamps.assets = {asset("clash", mine, solidPng(8, 8, Qt::blue))};
    textures.assets.clear();
    const int landed = resolveEmbeddedReferences(later, stamps, textures).remap.at(clash);
    EXPECT_TRUE(isProjectStampBrush(landed));
    EXPECT_NE(landed, mine);
    // The index alone would not show whose picture was installed. The blue pixel proves that the
    // slot holds the project's stamp.
    EXPECT_EQ(stampTipPixmap(landed).toImage().pixelColor(4, 4), QColor(Qt::blue));
}
