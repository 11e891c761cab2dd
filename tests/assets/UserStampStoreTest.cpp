/*
 * Follows custom stamp brushes from picture to catalogue: making a mask, fitting it into a square
 * cell, importing files as one brush, then saving, reloading and deleting the records. The
 * catalogue and the settings folder outlive a single test, so the fixture's teardown unregisters
 * what its store lists and clears the library folder and the store file. The later tests skip the
 * import: saveVariants puts images in place and installStampsFile writes the JSON that refers to
 * them. Some of them unregister stamps between loads, because each load replaces the list that
 * teardown relies on.
 */
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"

#include "FuzzCorpus.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A black disc on white, fully opaque.
QImage opaqueDisc(int width, int height) {
    // RGB32 carries no alpha, so the import has to derive the mask from brightness. The disc is
    // inset by a quarter on each side: a 50 by 50 image gets one 25 pixels across.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, width, height)
                            .adjusted(width / 4.0, height / 4.0, -width / 4.0, -height / 4.0));
    return image;
}

class UserStampStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Goes by the list, so a stamp that a test dropped from store.stamps without unregistering
        // it would stay in the catalogue. This must come before the store's files are removed only
        // in the sense that both belong to one clean state.
        for (const UserStamp& stamp : store.stamps)
            removeUserStamp(stamp.brushIndex);
        QDir(userStampLibraryPath()).removeRecursively();
        QFile::remove(userStampsFilePath());
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the path is
    // returned even if saving failed.
    QString imageFile(const char* name, const QImage& image) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir dir;
    UserStampStore store;
};

} // namespace

TEST(StampImages, OpaquePicturesBecomeMasksAndAlphaIsKept) {
    QImage opaque(4, 1, QImage::Format_RGB32);
    opaque.setPixel(0, 0, qRgb(0, 0, 0));
    opaque.setPixel(1, 0, qRgb(255, 255, 255));
    opaque.setPixel(2, 0, qRgb(253, 253, 253)); // alpha 2 is dropped
    opaque.setPixel(3, 0, qRgb(128, 128, 128));
    // Darkness becomes alpha, as 255 minus the grey value: black gives 255, 128 gives 127 and
    // white gives 0. For 253 the result would be 2, which is so faint that it is set to 0.
    const QImage mask = toStampMask(opaque);
    EXPECT_EQ(mask.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(mask.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(mask.pixel(2, 0)), 0);
    EXPECT_EQ(qAlpha(mask.pixel(3, 0)), 127);

    // One pixel is half transparent, so the picture already has a shape of its own and comes back
    // unchanged, colours included.
    QImage translucent(2, 1, QImage::Format_ARGB32);
    translucent.setPixel(0, 0, qRgba(10, 20, 30, 255));
    translucent.setPixel(1, 0, qRgba(10, 20, 30, 128));
    EXPECT_EQ(toStampMask(translucent), translucent);
}

TEST(StampImages, FitCentresTheImageInItsCell) {
    QImage wide(100, 40, QImage::Format_ARGB32);
    wide.fill(qRgba(255, 255, 255, 255));
    // The width of 100 is scaled to 128, which makes the height 51.2, or 51 whole rows. The
    // remaining 77 rows are split with 38 above, so the picture covers rows 38 to 88 and rows 37
    // and 89 are empty.
    const QImage fitted = fitStampImage(wide, 128);
    ASSERT_EQ(fitted.size(), QSize(128, 128));
    EXPECT_EQ(qAlpha(fitted.pixel(64, 37)), 0);
    EXPECT_EQ(qAlpha(fitted.pixel(64, 38)), 255);
    EXPECT_EQ(qAlpha(fitted.pixel(64, 88)), 255);
    EXPECT_EQ(qAlpha(fitted.pixel(64, 89)), 0);

    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(qRgba(255, 255, 255, 255));
    // Small pictures are scaled up as well: one pixel fills the cell from corner to corner.
    const QImage filled = fitStampImage(dot, 64);
    EXPECT_EQ(qAlpha(filled.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(filled.pixel(63, 63)), 255);
    EXPECT_TRUE(fitStampImage(QImage(), 64).isNull());
}

TEST_F(UserStampStoreTest, ImportMakesOneStampWithAVariantPerImage) {
    const QStringList files{imageFile("leaf.png", opaqueDisc(50, 50)),
                            imageFile("wide.png", opaqueDisc(200, 90))};
    // A name of blanks counts as no name, so the first file's base name is used.
    const UserStampImportResult result = store.importStampImages(files, QStringLiteral("  "));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.cellSize, 256);
    EXPECT_TRUE(isUserStampBrush(result.brushIndex));
    EXPECT_EQ(stampVariantCount(result.brushIndex), 2);
    ASSERT_EQ(store.stamps.size(), 1);
    EXPECT_EQ(store.stamps[0].name, QStringLiteral("leaf")) << "named after the first file";
    const QString folder = UserStampStore::stampFolderPath(result.id);
    EXPECT_TRUE(folder.startsWith(userStampLibraryPath() + '/'));
    // The second picture was 200 by 90 on disk. What the library keeps is the finished square
    // cell, not a copy of the source.
    EXPECT_EQ(QImage(folder + "/1.png").size(), QSize(256, 256));
}

TEST_F(UserStampStoreTest, ImportRefusesBadSelections) {
    const QString good = imageFile("good.png", opaqueDisc(20, 20));
    const QString garbage = dir.filePath("garbage.png");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    // Empty paths are dropped before the count, so two of them are the same as no selection.
    EXPECT_EQ(store.importStampImages({QString(), QString()}, "x").error,
              QStringLiteral("No PNG files were selected."));
    QStringList many;
    for (int i = 0; i < 33; ++i)
        many.append(good);
    EXPECT_EQ(store.importStampImages(many, "x").error,
              QStringLiteral("A stamp brush can include at most 32 PNG variants."));
    // One unreadable file refuses the whole import even though a good one precedes it. The checks
    // below show that no record and no half-filled folder stay behind.
    EXPECT_TRUE(store.importStampImages({good, garbage}, "x")
                    .error.startsWith("Could not read " + garbage));
    EXPECT_TRUE(store.stamps.isEmpty());
    EXPECT_TRUE(
        QDir(userStampLibraryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // Exactly 32 is accepted. The entries are all the same path, so repeats are counted as
    // variants and not merged.
    many.removeLast();
    const UserStampImportResult full = store.importStampImages(many, "x");
    EXPECT_TRUE(full.error.isEmpty());
    EXPECT_EQ(full.count, 32);
}

TEST_F(UserStampStoreTest, NamesStayUniqueWithoutRegardToCase) {
    store.stamps = {{"a", "Leaf", -1, 64, 1}, {"b", "leaf (2)", -1, 64, 1}};
    // The name is trimmed and compared without case: "LEAF" clashes with "Leaf", "(2)" is taken by
    // "leaf (2)", so 3 is the first free number. The capitals of the request are kept.
    EXPECT_EQ(store.uniqueStampName(QStringLiteral(" LEAF ")), QStringLiteral("LEAF (3)"));
    EXPECT_EQ(store.uniqueStampName(QStringLiteral("Fern")), QStringLiteral("Fern"));
    EXPECT_EQ(store.uniqueStampName(QString()), QStringLiteral("Custom Stamp"));
    // These records were never registered, so teardown must not try to remove brushes for them.
    store.stamps.clear();
}

TEST_F(UserStampStoreTest, SavedStampsComeBackUnderTheirIndices) {
    const UserStampImportResult first =
        store.importStampImages({imageFile("a.png", opaqueDisc(30, 30))}, "First");
    const UserStampImportResult second =
        store.importStampImages({imageFile("b.png", opaqueDisc(30, 30))}, "Second");
    ASSERT_TRUE(first.error.isEmpty() && second.error.isEmpty());
    ASSERT_TRUE(store.saveUserStamps());

    // Nothing was unregistered in between, so this load meets a catalogue that already holds both
    // indices and must still bring the stamps back under them.
    UserStampStore reloaded;
    ASSERT_TRUE(reloaded.loadUserStamps());
    ASSERT_EQ(reloaded.stamps.size(), 2);
    EXPECT_EQ(reloaded.stamps[0].brushIndex, first.brushIndex);
    EXPECT_EQ(reloaded.stamps[1].brushIndex, second.brushIndex);
    EXPECT_EQ(reloaded.stamps[1].name, QStringLiteral("Second"));

    // A stamp whose files are gone is not restored.
    QFile::remove(UserStampStore::stampFolderPath(second.id) + "/0.png");
    // Loading again into the same object replaces its list: one stamp remains, not three.
    ASSERT_TRUE(reloaded.loadUserStamps());
    EXPECT_EQ(reloaded.stamps.size(), 1);
}

TEST_F(UserStampStoreTest, UnreadableStoreIsKeptAside) {
    QDir().mkpath(settingsFolderPath());
    {
        QFile file(userStampsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"version", 2}}).toJson());
    }
    // A leftover entry that the failed load has to clear, so the list does not show stamps from
    // before.
    store.stamps = {{"x", "X", 300, 64, 1}};
    EXPECT_FALSE(store.loadUserStamps());
    EXPECT_TRUE(store.stamps.isEmpty());
    // The file is renamed rather than left in place, so a later save cannot overwrite data that
    // could not be read.
    EXPECT_FALSE(QFileInfo::exists(userStampsFilePath()));
    const QStringList backups =
        QDir(settingsFolderPath()).entryList({"user-stamps.corrupt-*.json"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    QFile::remove(settingsFolderPath() + '/' + backups.first());
}

TEST_F(UserStampStoreTest, DeleteRemovesOnlyTheStampsOwnFolder) {
    const UserStampImportResult result =
        store.importStampImages({imageFile("a.png", opaqueDisc(30, 30))}, "Gone");
    ASSERT_TRUE(result.error.isEmpty());
    const QString folder = UserStampStore::stampFolderPath(result.id);
    ASSERT_TRUE(QFileInfo::exists(folder));

    QString error;
    // Deleting has to undo the files, the record and the registration together; the three checks
    // after it cover one each.
    ASSERT_TRUE(store.deleteUserStamp(result.brushIndex, &error));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(store.stamps.isEmpty());
    EXPECT_FALSE(isUserStampBrush(result.brushIndex));
    EXPECT_FALSE(store.deleteUserStamp(result.brushIndex, &error));
    EXPECT_EQ(error, QStringLiteral("Custom stamp not found."));
}

TEST_F(UserStampStoreTest, HostileIdsNeverReachOutsideTheLibrary) {
    // A tampered record naming a folder beside the library, and a stamp folder
    // that is a link to a folder outside it.
    const QString victim = settingsFolderPath() + "/victim";
    QDir().mkpath(victim);
    // Opening for writing is enough to create an empty file, and the temporary QFile closes it at
    // the end of the statement.
    QFile(victim + "/keep.txt").open(QIODevice::WriteOnly);
    const QString outside = dir.filePath("outside");
    QDir().mkpath(outside);
    QFile(outside + "/keep.txt").open(QIODevice::WriteOnly);
    QDir().mkpath(userStampLibraryPath());
    ASSERT_TRUE(QFile::link(outside, userStampLibraryPath() + "/linked"));

    QPixmap tip(16, 16);
    tip.fill(Qt::white);
    // Both stamps are registered so that deletion finds a brush for each record; -1 leaves the
    // choice of index to the catalogue.
    const int a = registerUserStamp({tip}, -1, "a");
    const int b = registerUserStamp({tip}, -1, "b");
    store.stamps = {{"../victim", "A", a, 64, 1}, {"linked", "B", b, 64, 1}};
    EXPECT_NE(UserStampStore::stampFolderPath("../victim"), victim);
    EXPECT_TRUE(store.deleteUserStamp(a, nullptr));
    EXPECT_TRUE(store.deleteUserStamp(b, nullptr));
    EXPECT_TRUE(QFileInfo::exists(victim + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // The link itself is removed while the file in its target stays, so deletion does not follow
    // links.
    EXPECT_FALSE(QFileInfo(userStampLibraryPath() + "/linked").isSymLink());
    // This folder lies beside the library, where teardown does not reach. The other one goes with
    // the temporary directory.
    QDir(victim).removeRecursively();
}

namespace {

// The macro must expand to a string literal, as it is joined to the literal after it at compile
// time.
QString fuzzCase(const char* name) {
    return QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/user_stamps/") + QLatin1String(name);
}

void installStampsFile(const QByteArray& bytes) {
    QDir().mkpath(settingsFolderPath());
    QFile file(userStampsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The argument type picks the overload: a QString is the path of a file to copy, a QByteArray is
// the content itself.
void installStampsFile(const QString& path) {
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    installStampsFile(source.readAll());
}

// Variants are numbered from 0, as in "0.png". The images are saved at their own size, so fitting
// them to the cell is left to the load.
void saveVariants(const QString& id, const QList<QImage>& images) {
    const QString folder = UserStampStore::stampFolderPath(id);
    QDir().mkpath(folder);
    for (int i = 0; i < images.size(); ++i)
        ASSERT_TRUE(images[i].save(QStringLiteral("%1/%2.png").arg(folder).arg(i), "PNG"));
}

} // namespace

TEST_F(UserStampStoreTest, StoredCellSizesStayWithinWhatImportMakes) {
    saveVariants("a", {opaqueDisc(30, 30)});
    // Once asked for a 40961-pixel cell (6.7 GB) and aborted.
    installStampsFile(fuzzCase("crash-huge-cell-size.json"));
    EXPECT_TRUE(store.loadUserStamps());

    const struct {
        int stored;
        int loaded;
    } cases[] = {{40961, 256}, {256, 256}, {100, 100}, {0, 1}, {-7, 1}};
    // Sizes are clamped to the range 1 to 256: 40961 becomes 256, 100 stays, 0 and -7 become 1.
    for (const auto& c : cases) {
        installStampsFile(
            QJsonDocument(QJsonObject{{"version", 1},
                                      {"entries", QJsonArray{QJsonObject{{"id", "a"},
                                                                         {"brushIndex", 120},
                                                                         {"cellSize", c.stored}}}}})
                .toJson());
        ASSERT_TRUE(store.loadUserStamps()) << c.stored;
        ASSERT_EQ(store.stamps.size(), 1) << c.stored;
        EXPECT_EQ(store.stamps[0].cellSize, c.loaded) << c.stored;
        // Checks the pixmap as well as the record, since the clamp has to reach the size that is
        // allocated.
        EXPECT_EQ(stampVariantPixmap(120, 0).size(), QSize(c.loaded, c.loaded)) << c.stored;
        // Frees slot 120, so that the next case can register under the same index.
        removeUserStamp(120);
    }
}

TEST_F(UserStampStoreTest, TwoRecordsOfOneSlotBothComeInAndOneOfAnIdOnce) {
    // The two image sets differ at their corner pixel, which tells later whose images a slot
    // holds: the dot is transparent there, and the black square turns into a solid mask with alpha
    // 255.
    QImage dot(40, 40, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    dot.setPixel(20, 20, qRgba(255, 255, 255, 255));
    QImage blank(40, 40, QImage::Format_RGB32);
    blank.fill(Qt::black);
    saveVariants("a", {dot});
    saveVariants("stamp-1", {blank, blank});
    // Two records on slot 120, as two running copies' imports leave them:
    // the second's images used to replace the first's; it takes a free slot.
    installStampsFile(fuzzCase("crash-duplicate-brush-index.json"));
    ASSERT_TRUE(store.loadUserStamps());
    ASSERT_EQ(store.stamps.size(), 2);
    EXPECT_EQ(store.stamps[0].id, QStringLiteral("a"));
    EXPECT_EQ(store.stamps[0].brushIndex, 120);
    EXPECT_EQ(stampVariantCount(120), 1);
    EXPECT_EQ(qAlpha(stampVariantPixmap(120, 0).toImage().pixel(0, 0)), 0)
        << "the first record's dot, not the second's square";
    const int second = store.stamps[1].brushIndex;
    EXPECT_EQ(store.stamps[1].id, QStringLiteral("stamp-1"));
    EXPECT_NE(second, 120);
    EXPECT_TRUE(isUserStampBrush(second));
    EXPECT_EQ(stampVariantCount(second), 2);
    EXPECT_EQ(qAlpha(stampVariantPixmap(second, 0).toImage().pixel(0, 0)), 255);
    // Done by hand because the next load replaces the list, after which teardown would not know
    // these brushes.
    removeUserStamp(120);
    removeUserStamp(second);

    // Two records for one folder: deleting either would take the other's files.
    saveVariants("b", {opaqueDisc(30, 30)});
    installStampsFile(
        QJsonDocument(
            QJsonObject{{"version", 1},
                        {"entries", QJsonArray{QJsonObject{{"id", "b"}, {"brushIndex", 121}},
                                               QJsonObject{{"id", "b"}, {"brushIndex", 122}}}}})
            .toJson());
    ASSERT_TRUE(store.loadUserStamps());
    // The first record of an id wins. The second is dropped altogether rather than moved to a free
    // slot, so 122 stays unregistered.
    ASSERT_EQ(store.stamps.size(), 1);
    EXPECT_EQ(store.stamps[0].brushIndex, 121);
    EXPECT_FALSE(isUserStampBrush(122));
}

TEST_F(UserStampStoreTest, EveryFuzzInputLoadsOrIsKeptAside) {
    // Gives records with the id "a" real images to load; without them such stamps would be left
    // out and the checks below would have nothing to test.
    saveVariants("a", {opaqueDisc(30, 30)});
    const auto corpus = fuzzCorpus("user_stamps");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        installStampsFile(bytes);
        // A refused input must have been moved away, while an accepted one must hold to the rules
        // below: distinct indices, cell sizes from 1 to 256 and a registered brush for every
        // stamp.
        if (!store.loadUserStamps()) {
            EXPECT_FALSE(QFileInfo::exists(userStampsFilePath())) << name.toStdString();
            continue;
        }
        QSet<int> indices;
        for (const UserStamp& stamp : std::as_const(store.stamps)) {
            EXPECT_FALSE(indices.contains(stamp.brushIndex)) << name.toStdString();
            indices.insert(stamp.brushIndex);
            EXPECT_TRUE(stamp.cellSize >= 1 && stamp.cellSize <= 256) << name.toStdString();
            EXPECT_TRUE(isUserStampBrush(stamp.brushIndex)) << name.toStdString();
            // Unregistered at once, so the next input does not find its slots taken by this one.
            removeUserStamp(stamp.brushIndex);
        }
        store.stamps.clear();
    }
    const QDir settings(settingsFolderPath());
    for (const QString& backup : settings.entryList({"user-stamps.corrupt-*"}, QDir::Files))
        QFile::remove(settings.filePath(backup));
}
