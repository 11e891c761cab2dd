// The per-user files harness's inputs go, each whole, to every reader of a
// per-user file, as the harness gives them.
#include "FuzzCorpus.h"

#include "assets/FillTextureLibrary.h"
#include "assets/UserTileTextureStore.h"
#include "core/frames/Interpolation.h"
#include "io/JsonFiles.h"
#include "panels/ShortcutMapFiles.h"
#include "panels/ShortcutStore.h"
#include "project/RecentFiles.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves just this helper: the test is marked as failed but its caller runs on.
// The folder is made first because QFile does not create one, and the file is flushed and closed
// when it goes out of scope, before a reader opens it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(UserFiles, FuzzCorpusReadsIntoUsableValuesEverywhere) {
    const auto corpus = fuzzCorpus("user_files");
    ASSERT_FALSE(corpus.isEmpty());
    // A temporary QSettings is asked for the path because the place of a user's INI file depends
    // on the platform.
    const QString settingsFile = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("Vexlora"), QStringLiteral("Vexlora"))
                                     .fileName();
    for (const auto& [name, bytes] : corpus) {
        const std::string file = name.toStdString();
        writeFile(settingsFile, bytes);
        {
            // The block ends the store's life before the next input overwrites the file.
            const SettingsStore settings;
            EXPECT_FALSE(readDefaultCanvasBackground(&settings).stops.empty()) << file;
            const int interpolation = readDefaultInterpolation(&settings);
            EXPECT_TRUE(interpolation >= 0 && interpolation <= 16) << file;
        }
        writeFile(ShortcutStore::overridesFilePath(), bytes);
        ShortcutStore::readOverrides(ShortcutStore::overridesFilePath());
        // An imported map either fills the map or says why it could not.
        for (const auto parse :
             {&ShortcutStore::parseJsonShortcutMap, &ShortcutStore::parseCsvShortcutMap}) {
            // A fresh map for each parser, so entries from the JSON attempt cannot make the CSV
            // one pass. An error of blanks alone does not count as a reason.
            ShortcutStore::ShortcutMap map;
            const QString error = parse(bytes, map);
            EXPECT_TRUE(error.isEmpty() ? !map.isEmpty() : !error.trimmed().isEmpty()) << file;
        }
        writeFile(recentFilesPath(), bytes);
        EXPECT_LE(readRecentFiles(recentFilesPath()).size(), maxRecentFiles) << file;
        writeFile(userTileTexturesFilePath(), bytes);
        // No result is checked; the reader has to get through the input without crashing.
        UserTileTextureStore().loadUserTileTextures();
        writeFile(fillTextureLibraryFilePath(), bytes);
        FillTextureLibrary fills;
        fills.loadFillTextureLibrary();
        for (const FillTexturePreset& preset : fills.presets)
            EXPECT_FALSE(preset.id.isEmpty()) << file;
        // Text that is no gradient must still give at least one stop, here with a plain white
        // gradient as the fallback.
        EXPECT_FALSE(
            parseBackgroundGradient(QString::fromUtf8(bytes), GradientData::fromColor(Qt::white))
                .stops.empty())
            << file;
    }
    // Each reader that could not read its file set it aside.
    const QDir folder(settingsFolderPath());
    for (const QString& aside : folder.entryList({QStringLiteral("*.corrupt-*")}, QDir::Files))
        QFile::remove(folder.filePath(aside));
    // Removes the last input written to each path, so that it is not read as real data by whatever
    // uses the folder next.
    for (const QString& path : {settingsFile, ShortcutStore::overridesFilePath(), recentFilesPath(),
                                userTileTexturesFilePath(), fillTextureLibraryFilePath()})
        QFile::remove(path);
}
