/*
 * Checks how a brush texture's numeric index is turned into a kind and id, and how such a
 * reference is resolved back to an index, directly, through JSON and through XML. The fixture
 * points the global asset sources at its own stores, so a test registers a texture to get an index
 * and then appends a store record that gives that index an id. Lookups by user or project id go
 * through those records, while builtin and pack ids resolve without one. The later tests cover a
 * snapshot used on a second thread, file names made from asset keys, the order of the catalogue,
 * and a fuzz corpus fed to both JSON readers.
 */
#include "brushes/BrushCatalogueGuard.h"
#include "brushes/BrushTestSupport.h"

#include "FuzzCorpus.h"
#include "assets/BrushAssetSources.h"
#include "assets/BrushReferenceSnapshot.h"
#include "assets/BrushTextureReference.h"
#include "assets/EmbeddedAssets.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushCatalogue.h"
#include "io/XmlWriter.h"

#include "io/XmlReader.h"
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <thread>

namespace {

QPixmap tip() {
    return solidPixmap(64, 64, Qt::white);
}

// Builds a one-element document and parses it again, so the attributes come from the real reader.
// A null string leaves the attribute out, whereas an empty but non-null string writes it with an
// empty value.
XmlAttributes attributes(const QString& kind, const QString& id) {
    QByteArray xml;
    XmlWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("a"));
    if (!kind.isNull())
        writer.writeAttribute(QStringLiteral("kind"), kind);
    if (!id.isNull())
        writer.writeAttribute(QStringLiteral("id"), id);
    writer.writeEndElement();
    XmlReader reader(xml);
    reader.readNextStartElement();
    return reader.attributes();
}

// Installs registries for the duration of a test.
class BrushReferences : public ::testing::Test {
protected:
    // The global sources hold plain pointers to the fixture's members. gtest builds a new fixture
    // object for each test, so the four stores start out fresh every time.
    void SetUp() override {
        BrushAssetSources& sources = brushAssetSources();
        sources.userStamps = &userStamps;
        sources.userTileTextures = &userTiles;
        sources.projectStamps = &projectStamps;
        sources.projectTextures = &projectTextures;
    }
    // gtest calls this before it destroys the fixture, so the global pointers are cleared while
    // the stores they point to still exist.
    void TearDown() override { brushAssetSources() = BrushAssetSources(); }

    // Declared first, so it is constructed before the four stores and destroyed after them.
    BrushCatalogueGuard catalogue;
    UserStampStore userStamps;
    UserTileTextureStore userTiles;
    EmbeddedAssets projectStamps;
    EmbeddedAssets projectTextures;
};

} // namespace

TEST_F(BrushReferences, BuiltinIndices) {
    EXPECT_EQ(brushTextureReferenceKind(3), QString("builtin-tile"));
    EXPECT_EQ(brushTextureRefId(3), QString("tile/watercolor"));
    const QJsonObject three = brushTextureRefJson(3);
    EXPECT_EQ(three.value("kind").toString(), QString("builtin-tile"));
    EXPECT_EQ(three.value("id").toString(), QString("tile/watercolor"));
    EXPECT_EQ(three.value("index").toInt(), 3);
    EXPECT_EQ(brushTextureReferenceKind(112), QString("builtin-stamp"));
    EXPECT_EQ(brushTextureRefId(51), QString("taper/strong"));

    // 60 is an index without a known texture: kind and id come back empty, and the JSON keeps the
    // bare index without those two keys.
    EXPECT_TRUE(brushTextureReferenceKind(60).isEmpty());
    EXPECT_TRUE(brushTextureRefId(60).isEmpty());
    EXPECT_EQ(brushTextureRefJson(60), QJsonObject({{"index", 60}}));
    // A builtin reference needs no rewriting to be portable, unlike the pack and user ones tested
    // below.
    EXPECT_EQ(portableBrushTextureRefJson(3), three);
}

struct ResolveCase {
    const char* kind;
    const char* id;
    // The index stored beside the reference, tried when kind and id lead nowhere; -1 means there
    // is none.
    int fallback;
    int expected;
};

class BuiltinResolution : public BrushReferences,
                          public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(BuiltinResolution, Resolves) {
    const ResolveCase& c = GetParam();
    EXPECT_EQ(resolveBrushTextureRef(c.kind, c.id, c.fallback), c.expected);
}

// Builtin ids are case-sensitive and must belong to the named kind, so "Stamp/grass" and a stamp
// id under "builtin-tile" both give -1. A fallback counts only if it names a known texture: 5 is
// returned, 60 becomes -1. Zero is a valid index, so it survives, while -7 is normalised to -1.
INSTANTIATE_TEST_SUITE_P(BrushReferences, BuiltinResolution,
                         ::testing::Values(ResolveCase{"builtin-stamp", "stamp/grass", -1, 103},
                                           ResolveCase{"builtin-stamp", "Stamp/grass", -1, -1},
                                           ResolveCase{"builtin-tile", "stamp/grass", -1, -1},
                                           ResolveCase{"bundled-stamp", "", 60, -1},
                                           ResolveCase{"bundled-stamp", "", 5, 5},
                                           ResolveCase{"user-stamp", "missing", 112, 112},
                                           ResolveCase{"", "", 0, 0}, ResolveCase{"", "", -7, -1}));

TEST_F(BrushReferences, PackEntriesResolveByKeyAndAreNeverAFallback) {
    const int stamp = registerBundledStampBrush({tip()}, "Fern", "nature", "nature/Greens/fern");
    EXPECT_EQ(brushTextureReferenceKind(stamp), QString("bundled-stamp"));
    EXPECT_EQ(brushTextureRefId(stamp), QString("nature/Greens/fern"));
    // Pack keys ignore case, unlike builtin ids and user ids.
    EXPECT_EQ(resolveBrushTextureRef("bundled-stamp", "NATURE/greens/FERN", -1), stamp);
    // A pack index is refused as a fallback even though the stamp is registered at that moment;
    // the key has to match.
    EXPECT_EQ(resolveBrushTextureRef("bundled-stamp", "", stamp), -1);
    EXPECT_EQ(resolveBrushTextureRef("bundled-stamp", "gone/x/y", stamp), -1);

    // The portable form presents a pack stamp as a user stamp and replaces the slashes in its key:
    // "nature/Greens/fern" becomes "nature_Greens_fern". Letter case and the index are kept.
    const QJsonObject portable = portableBrushTextureRefJson(stamp);
    EXPECT_EQ(portable.value("kind").toString(), QString("user-stamp"));
    EXPECT_EQ(portable.value("id").toString(), QString("nature_Greens_fern"));
    EXPECT_EQ(portable.value("index").toInt(), stamp);

    const QPixmap tile = solidPixmap(8, 8, Qt::gray);
    const int brush = registerBundledBrushTexture(tile, "B", "ink", 8, 8, false, "ink/p/b");
    const int fill = registerBundledFillTexture(tile, "F", "walls", 8, 8, false, "walls/p/f");
    EXPECT_EQ(resolveBrushTextureRef("bundled-tile", "ink/p/b", -1), brush);
    EXPECT_EQ(resolveBrushTextureRef("bundled-fill", "WALLS/p/f", -1), fill);
    // Brush tiles and fills are looked up separately, so a fill's key does not resolve under the
    // tile kind.
    EXPECT_EQ(resolveBrushTextureRef("bundled-tile", "walls/p/f", -1), -1);
    EXPECT_EQ(portableBrushTextureRefJson(fill).value("kind").toString(), QString("user-tile"));
    EXPECT_EQ(portableBrushTextureRefJson(fill).value("id").toString(), QString("walls_p_f"));
}

TEST_F(BrushReferences, UserAndProjectAssetsResolveThroughTheirRegistries) {
    const int stamp = registerUserStamp({tip()}, -1, "Mine");
    // Registering yields only the index; this record is what ties the id "u-1" to it.
    userStamps.stamps.append({"u-1", "Mine", stamp, 64, 1});
    EXPECT_EQ(brushTextureReferenceKind(stamp), QString("user-stamp"));
    EXPECT_EQ(brushTextureRefId(stamp), QString("u-1"));
    EXPECT_EQ(resolveBrushTextureRef("user-stamp", "u-1", -1), stamp);
    EXPECT_EQ(resolveBrushTextureRef("user-stamp", "U-1", -1), -1);
    // A record that no longer exists falls back to a user stamp's own index.
    EXPECT_EQ(resolveBrushTextureRef("user-stamp", "gone", stamp), stamp);

    const int tile =
        registerUserTileTextureBrush(solidPixmap(8, 8, Qt::gray), -1, "Tile", 8, 8, false);
    userTiles.textures.append({"t/1", "Tile", tile, 8, 8, false});
    EXPECT_EQ(brushTextureRefJson(tile),
              QJsonObject({{"kind", "user-tile"}, {"id", "t/1"}, {"index", tile}}));
    // The plain reference keeps the slash in "t/1"; only the portable one makes the id
    // file-friendly.
    EXPECT_EQ(portableBrushTextureRefJson(tile).value("id").toString(), QString("t_1"));
    EXPECT_EQ(resolveBrushTextureRef("user-tile", "t/1", -1), tile);

    const int projectTexture =
        registerProjectTexture(solidPixmap(8, 8, Qt::gray), nextTextureId(), "P", 8, 8, false);
    projectTextures.assets.append({"p-9", "P", projectTexture, false, QByteArray("png"), false});
    // Shares a valid index with "p-9" but carries no bytes, and that alone makes its id
    // unresolvable below.
    projectTextures.assets.append({"p-empty", "E", projectTexture, false, {}, false});
    // A project texture is described as "user-tile", yet it is resolved under "project-tile".
    EXPECT_EQ(brushTextureReferenceKind(projectTexture), QString("user-tile"));
    EXPECT_EQ(brushTextureRefId(projectTexture), QString("p-9"));
    EXPECT_EQ(resolveBrushTextureRef("project-tile", "p-9", -1), projectTexture);
    EXPECT_EQ(resolveBrushTextureRef("project-tile", "p-empty", -1), -1);
    // A duplicate id whose index is -1 now comes first. The lookup has to pass over it and go on
    // to the later record instead of stopping at the first match.
    projectTextures.assets.prepend({"p-9", "P", -1, false, QByteArray("png"), false});
    EXPECT_EQ(resolveBrushTextureRef("project-tile", "p-9", -1), projectTexture);
    unregisterProjectTextures();

    // Without registries nothing resolves by id.
    brushAssetSources() = BrushAssetSources();
    EXPECT_EQ(resolveBrushTextureRef("user-stamp", "u-1", -1), -1);
    // The tile was not unregistered, but its id lived in the store, so without the store the id is
    // empty.
    EXPECT_TRUE(brushTextureRefId(tile).isEmpty());
}

TEST_F(BrushReferences, JsonReaders) {
    int index = 77;
    QString error;
    EXPECT_FALSE(readBrushTextureRef(QJsonObject({{"index", 60}}), index, &error));
    EXPECT_EQ(error, QString("Unknown brush texture reference."));
    // A failed brush read leaves the caller's index as it was.
    EXPECT_EQ(index, 77);
    // A fractional index is rejected rather than rounded, and the error pointer may be null.
    EXPECT_FALSE(readBrushTextureRef(QJsonObject({{"index", 2.5}}), index, nullptr));
    EXPECT_TRUE(readBrushTextureRef(
        QJsonObject({{"kind", "builtin-tile"}, {"id", "tile/marker"}, {"index", 12}}), index,
        &error));
    // The id wins over the stored number: "tile/marker" is 5, so the 12 is ignored.
    EXPECT_EQ(index, 5);

    error.clear();
    EXPECT_FALSE(readFillTextureRef(brushTextureRefJson(100), index, &error));
    EXPECT_EQ(error, QString("Fill texture reference is not a tile texture."));
    // Here the index is written although the read failed: 100 resolves as a brush and is then
    // refused as a fill. Callers must check the return value, not the index.
    EXPECT_EQ(index, 100);
    EXPECT_TRUE(readFillTextureRef(brushTextureRefJson(0), index, &error));
    EXPECT_EQ(index, 0);
}

struct XmlCase {
    const char* kind; // null: no attribute
    const char* id;
    const char* text;
    int expected;
};

class XmlReferences : public BrushReferences, public ::testing::WithParamInterface<XmlCase> {};

TEST_P(XmlReferences, Read) {
    const XmlCase& c = GetParam();
    // Null pointers become null strings, which makes attributes() omit them; converting them to
    // empty strings would test a different input.
    EXPECT_EQ(readBrushTextureReferenceXml(attributes(c.kind ? QString(c.kind) : QString(),
                                                      c.id ? QString(c.id) : QString()),
                                           c.text),
              c.expected);
}

// The element text plays the part of the fallback index. Surrounding blanks are accepted, so " 12
// " reads as 12, while text that is no number gives -1. An unknown builtin id may still fall back
// to its number, as 104 does.
INSTANTIATE_TEST_SUITE_P(
    BrushReferences, XmlReferences,
    ::testing::Values(XmlCase{"builtin-tile", "tile/marker", "12", 5},
                      XmlCase{nullptr, nullptr, " 12 ", 12},
                      XmlCase{nullptr, nullptr, "twelve", -1},
                      XmlCase{"builtin-tile", "tile/none", "twelve", -1},
                      // An unresolvable reference does not pick whatever the number names.
                      XmlCase{"bundled-stamp", "gone/pack/leaf", "113", -1},
                      XmlCase{"builtin-stamp", "stamp/unknown", "104", 104}));

TEST_F(BrushReferences, XmlWriterRoundTrip) {
    QByteArray text;
    {
        XmlWriter writer(&text);
        writer.writeStartElement("Figure");
        writeBrushTextureReferenceXml(writer, "BrushTexture", 105);
        writeBrushTextureReferenceXml(writer, "BrushTexture", 60);
        writer.writeEndElement();
    }
    EXPECT_EQ(text, QByteArray("<Figure><BrushTexture kind=\"builtin-stamp\" "
                            "id=\"stamp/dense_foliage\">105</BrushTexture>"
                            "<BrushTexture>60</BrushTexture></Figure>"));
    XmlReader reader(text);
    QList<int> read;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("BrushTexture")) {
            // Taken before the text is read, because readElementText() moves the reader past this
            // element. Putting both calls in one argument list would leave their order
            // unspecified.
            const XmlAttributes a = reader.attributes();
            read.append(readBrushTextureReferenceXml(a, reader.readElementText()));
        }
    }
    EXPECT_EQ(read, QList<int>({105, 60}));
}

// A save's writer runs on its own thread while the user opens a project or
// adds a stamp: it names references as they were when the save began.
TEST_F(BrushReferences, AWriterWithASnapshotReadsNoRegistry) {
    const int stamp = registerUserStamp({tip()}, -1, "Mine");
    userStamps.stamps.append({"u-7", "Mine", stamp, 64, 1});
    // Captured before the rename below, so the output must still say "u-7".
    const BrushReferenceSnapshot snapshot = BrushReferenceSnapshot::capture();

    // Meanwhile on the GUI thread: the stamp is renamed and the registries go.
    userStamps.stamps.first().id = QStringLiteral("u-8");
    const auto write = [stamp] {
        QByteArray text;
        XmlWriter writer(&text);
        writeBrushTextureReferenceXml(writer, "BrushTexture", stamp);
        writeBrushTextureReferenceXml(writer, "BrushTexture", 105);
        return QString::fromUtf8(text);
    };
    QString written;
    std::thread saver([&] {
        // Applies to the thread that creates it, so it has to be constructed inside the lambda and
        // outlive the write() call.
        const ScopedBrushReferences references(snapshot);
        brushAssetSources() = BrushAssetSources(); // nothing live would answer
        written = write();
    });
    // Joining comes before the comparison, since the other thread fills in the string.
    saver.join();
    EXPECT_EQ(written, QString("<BrushTexture kind=\"user-stamp\" id=\"u-7\">%1</BrushTexture>"
                               "<BrushTexture kind=\"builtin-stamp\" "
                               "id=\"stamp/dense_foliage\">105</BrushTexture>")
                           .arg(stamp));
    // Outside the scope the thread reads the live state again.
    EXPECT_EQ(threadBrushReferences(), nullptr);
    removeUserStamp(stamp);
}

TEST(FileSafeAssetKeys, StayOneNameInsideTheirFolder) {
    // Separators, tabs, newlines and leading dots each become one underscore, so "../etc" turns
    // into "___etc". Outer blanks are trimmed and inner ones kept. Distinct keys can end up with
    // the same name: "", "   " and "." all give "_".
    const struct {
        const char* key;
        const char* safe;
    } cases[] = {{"  a\\b/c ", "a_b_c"},
                 {"", "_"},
                 {"   ", "_"},
                 {".", "_"},
                 {"..", "__"},
                 {"../etc", "___etc"},
                 {".hidden", "_hidden"},
                 {"a\tb\nc", "a_b_c"},
                 {"pack/Leaf 1", "pack_Leaf 1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(sanitizeAssetId(c.key), QString(c.safe)) << c.key;
        EXPECT_EQ(assetPathInFolder("/data/stamps/", c.key), QString("/data/stamps/") + c.safe)
            << c.key;
    }
}

TEST(CatalogueBrushIds, FollowCatalogueOrder) {
    const QPixmap tile = solidPixmap(8, 8, Qt::gray);
    registerBundledBrushTexture(tile, "A", {}, 8, 8, false, {});
    registerBundledBrushTexture(tile, "B", {}, 8, 8, false, {});
    registerBundledFillTexture(tile, "F", {}, 8, 8, false, {});
    const QList<int> ids = allBrushIndices();
    // The builtin order is not numeric: 50 to 52 sit between 0 and 1.
    const QList<int> head = {0, 50, 51, 52, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ids.mid(0, 12), head);
    const QList<int> packs = packBrushTextureIds();
    // Positions are computed from the pack list's size, not from a fixed count. With two pack ids,
    // for example, they take positions 12 and 13 and the first stamp, 100, sits at 14.
    EXPECT_EQ(ids.mid(12, packs.size()), packs);
    EXPECT_EQ(ids.at(12 + packs.size()), 100);
    EXPECT_EQ(ids.size(), 12 + packs.size() + stampSlotCount());
    EXPECT_EQ(ids.last(), nextStampBrushIndex() - 1);
}

TEST_F(BrushReferences, EveryFuzzInputResolvesOrGivesAReason) {
    const auto corpus = fuzzCorpus("texture_reference");
    // Without this an empty corpus would skip the loop and pass without checking anything.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        // Bytes that are not valid JSON yield an empty object, so they reach the readers as a
        // reference without any keys.
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        int index = -1;
        QString error;
        if (readBrushTextureRef(object, index, &error)) {
            EXPECT_GE(index, 0) << name.toStdString();
        } else {
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
        }
        // Otherwise a message left by the first reader could satisfy the check on the second.
        error.clear();
        if (!readFillTextureRef(object, index, &error)) {
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
        }
    }
}
