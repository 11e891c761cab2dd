/*
 * Covers the user's own tile textures: saving and reloading, merging with a store file that
 * another running copy rewrote, setting an unreadable file aside, and importing images. A texture
 * exists as an image file, a catalogue registration and a record in the store, and addTexture sets
 * up all three. The tests then take one of them away or alter it and check what a load or save
 * makes of the rest. Teardown unregisters by the fixture's list, so that list has to match the
 * catalogue when a test ends.
 */
#include "assets/UserTileTextureStore.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"

#include "FuzzCorpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UserTileTextureStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const UserTileTexture& texture : store.textures)
            unregisterUserTileTextureBrush(texture.brushIndex);
        QDir(texturesFolderPath()).removeRecursively();
        QFile::remove(userTileTexturesFilePath());
    }

    // A tile on disk, registered in the catalogue and listed in the store.
    UserTileTexture addTexture(const QString& id, QSize size, bool preserveColor) {
        // The tile is saved where the store looks for it by id, because a load restores a texture
        // from that file and not from the record alone.
        QImage tile(size, QImage::Format_ARGB32);
        tile.fill(Qt::gray);
        QDir().mkpath(QFileInfo(tileImagePath(id)).absolutePath());
        EXPECT_TRUE(tile.save(tileImagePath(id), "PNG"));
        // The name is the id in capitals, so a mix-up of the two would show. The index stays -1
        // until the catalogue has chosen one in the next step.
        UserTileTexture entry{id, id.toUpper(), -1, size.width(), size.height(), preserveColor};
        entry.brushIndex = registerUserTileTextureBrush(QPixmap::fromImage(tile), -1, entry.name,
                                                        size.width(), size.height(), preserveColor);
        EXPECT_GE(entry.brushIndex, kFirstTextureId);
        store.textures.append(entry);
        return entry;
    }

    static void writeStoreFile(const QJsonObject& root) {
        QDir().mkpath(settingsFolderPath());
        QFile file(userTileTexturesFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson());
    }

    UserTileTextureStore store;
};

TEST_F(UserTileTextureStoreTest, SavedTexturesComeBackUnderTheirIndices) {
    // The two differ in size, shape and colour mode, so swapped or defaulted fields would break
    // the comparison of whole records below.
    const UserTileTexture weave = addTexture(QStringLiteral("weave"), {32, 16}, true);
    const UserTileTexture grain = addTexture(QStringLiteral("grain"), {8, 8}, false);
    ASSERT_TRUE(store.saveUserTileTextures());

    // As at the next start: nothing registered, nothing listed.
    for (const UserTileTexture& texture : store.textures)
        unregisterUserTileTextureBrush(texture.brushIndex);
    UserTileTextureStore reloaded;
    ASSERT_TRUE(reloaded.loadUserTileTextures());
    EXPECT_EQ(reloaded.textures, (QList<UserTileTexture>{weave, grain}));
    EXPECT_TRUE(isUserTileTexture(weave.brushIndex));
    EXPECT_TRUE(brushTexturePreservesColor(weave.brushIndex));
    EXPECT_FALSE(brushTexturePreservesColor(grain.brushIndex));
    EXPECT_EQ(userTileTextureName(grain.brushIndex), QStringLiteral("GRAIN"));
    // Hands the reloaded records to the fixture, whose teardown unregisters them.
    store = reloaded;
}

TEST_F(UserTileTextureStoreTest, LoadKeepsOnlyEntriesItCanRestore) {
    const UserTileTexture kept = addTexture(QStringLiteral("kept"), {4, 4}, false);
    QFile metadata(tileMetadataPath(kept.id));
    ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    // Contradicts the false that the texture was registered with, so the true found after the load
    // can only come from this metadata.
    metadata.write(R"({"preserveColor": true})");
    metadata.close();
    // Clears the registration and the list, so what is found after the load was put there by the
    // load.
    unregisterUserTileTextureBrush(kept.brushIndex);
    store.textures.clear();

    const auto entry = [](const char* id, int index) {
        return QJsonObject{{"id", QString::fromLatin1(id)}, {"name", "n"}, {"brushIndex", index}};
    };
    // No "preserveColor" key: the texture's own metadata decides.
    writeStoreFile(
        {{"version", 1},
         {"entries",
          QJsonArray{entry("kept", kept.brushIndex), entry("no-tile-file", kept.brushIndex + 1),
                     entry("../../outside", kept.brushIndex + 2), entry("", kept.brushIndex + 3),
                     entry("unregistered", -1), "not an object"}}});
    // The load succeeds although five of the six entries are dropped: one bad entry does not cost
    // the user the others.
    ASSERT_TRUE(store.loadUserTileTextures());
    ASSERT_EQ(store.textures.size(), 1);
    EXPECT_EQ(store.textures[0].id, QStringLiteral("kept"));
    EXPECT_TRUE(store.textures[0].preserveColor);
}

// Another running copy on the same home saved the store meanwhile, having
// deleted one texture and added one: this copy's save keeps its own new
// texture, registers the other copy's, and lets go of the deleted one.
TEST_F(UserTileTextureStoreTest, ASaveTakesInWhatAnotherRunningCopySaved) {
    const UserTileTexture mine = addTexture(QStringLiteral("mine"), {4, 4}, false);
    const UserTileTexture gone = addTexture(QStringLiteral("gone"), {4, 4}, false);
    // This save is the common starting point; the file is then edited below as the other copy
    // would leave it.
    ASSERT_TRUE(store.saveUserTileTextures());

    QFile saved(userTileTexturesFilePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(saved.readAll()).object();
    saved.close();
    QJsonArray entries;
    for (const QJsonValue& value : root.value("entries").toArray())
        if (value["id"].toString() != gone.id)
            entries.append(value);
    QDir(QFileInfo(tileImagePath(gone.id)).absolutePath()).removeRecursively();
    QImage tile(6, 6, QImage::Format_ARGB32);
    tile.fill(Qt::darkGray);
    QDir().mkpath(QFileInfo(tileImagePath("theirs")).absolutePath());
    ASSERT_TRUE(tile.save(tileImagePath("theirs"), "PNG"));
    // Added after the save, so it is in memory but not in the file, just like the deleted texture.
    // The coming save has to tell the two apart, keeping this one and dropping the other.
    const UserTileTexture more = addTexture(QStringLiteral("more"), {4, 4}, false);
    // Asked for after "more" has taken its index, so the two cannot collide.
    const int theirsIndex = nextTextureId();
    entries.append(QJsonObject{{"id", "theirs"}, {"name", "Theirs"}, {"brushIndex", theirsIndex},
                               {"width", 6}, {"height", 6}, {"preserveColor", false}});
    root.insert("entries", entries);
    writeStoreFile(root);

    ASSERT_TRUE(store.saveUserTileTextures());
    QStringList ids;
    for (const UserTileTexture& texture : store.textures)
        ids.append(texture.id);
    // Own textures keep their order and those taken from the file follow.
    EXPECT_EQ(ids, (QStringList{"mine", "more", "theirs"}));
    EXPECT_TRUE(isUserTileTexture(theirsIndex));
    EXPECT_EQ(userTileTextureName(theirsIndex), QStringLiteral("Theirs"));
    EXPECT_FALSE(isUserTileTexture(gone.brushIndex));
    EXPECT_TRUE(isUserTileTexture(mine.brushIndex) && isUserTileTexture(more.brushIndex));

    // Empties the catalogue first, so the fresh store has to restore the merged list from disk
    // alone.
    for (const UserTileTexture& texture : store.textures)
        unregisterUserTileTextureBrush(texture.brushIndex);
    UserTileTextureStore restarted;
    ASSERT_TRUE(restarted.loadUserTileTextures());
    EXPECT_EQ(restarted.textures, store.textures);
}

TEST_F(UserTileTextureStoreTest, UnreadableStoreIsKeptAsideAndAMissingOneIsEmpty) {
    // No file at all is a normal first start: the load succeeds with an empty list and sets
    // nothing aside.
    EXPECT_TRUE(store.loadUserTileTextures());
    EXPECT_TRUE(store.textures.isEmpty());

    // Two ways to be unreadable: a version the store does not accept, and an object without any
    // version.
    for (const QJsonObject& root :
         {QJsonObject{{"version", 2}, {"entries", QJsonArray{}}}, QJsonObject{}}) {
        writeStoreFile(root);
        EXPECT_FALSE(store.loadUserTileTextures());
        EXPECT_TRUE(store.textures.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(userTileTexturesFilePath())) << "moved aside";
        const QStringList backups =
            QDir(settingsFolderPath()).entryList({QStringLiteral("user-tile-textures.corrupt-*")});
        EXPECT_FALSE(backups.isEmpty());
        // Removed within the loop, so the second round cannot pass on the backup left by the
        // first.
        for (const QString& backup : backups)
            QFile::remove(QDir(settingsFolderPath()).filePath(backup));
    }
}

// Every kept image imports as the texture dialog imports it, in grey and in
// colour: a registered tile within the bound and its file, or a reason.
TEST_F(UserTileTextureStoreTest, FuzzCorpusImportsCleanly) {
    const auto inputs = fuzzCorpus("tile_texture");
    ASSERT_FALSE(inputs.isEmpty());
    QTemporaryDir folder;
    for (const auto& [name, bytes] : inputs) {
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before the import, so that all bytes are on disk when the image is read.
        file.close();
        for (const bool preserveColor : {false, true}) {
            SCOPED_TRACE(name.toStdString() + (preserveColor ? " in colour" : " in grey"));
            // The same file is imported twice under one name, once per colour mode, and both
            // results go into the fixture's store for teardown to unregister.
            const UserTileTextureImportResult result =
                importTextureImage(store, path, QStringLiteral("Tile"), preserveColor);
            // The corpus states the expected outcome in the file name: an input whose name starts
            // with "refused" must give an error, and any other must import.
            EXPECT_EQ(result.error.isEmpty(), !name.startsWith(QLatin1String("refused")))
                << result.error.toStdString();
            if (!result.error.isEmpty())
                continue;
            EXPECT_TRUE(isUserTileTexture(result.brushIndex));
            // The longer side counts, so a narrow but very long picture is held to the bound too.
            EXPECT_LE(std::max(result.width, result.height), kMaxTileSide);
        }
    }
}

} // namespace
