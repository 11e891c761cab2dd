// Gives the same bytes to every reader of per-user files: the settings file
// with the canvas background and interpolation it keeps, the shortcuts, the
// recent files, the tile and fill texture lists and the canvas gradient; and
// to the readers of imported shortcut maps.
#include "FuzzEnvironment.h"

#include "assets/FillTextureLibrary.h"
#include "assets/UserTileTextureStore.h"
#include "core/frames/Interpolation.h"
#include "panels/ShortcutMapFiles.h"
#include "panels/ShortcutStore.h"
#include "project/RecentFiles.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"

#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const QByteArray bytes = fuzzInput(data, size);
    static const QString settingsFile =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                  QStringLiteral("Vexlora"))
            .fileName();
    writeFuzzFile(settingsFile, bytes);
    {
        const SettingsStore settings;
        readDefaultCanvasBackground(&settings);
        readDefaultInterpolation(&settings);
    }
    writeFuzzFile(ShortcutStore::overridesFilePath(), bytes);
    ShortcutStore::readOverrides(ShortcutStore::overridesFilePath());
    ShortcutStore::ShortcutMap map;
    ShortcutStore::parseJsonShortcutMap(bytes, map);
    ShortcutStore::parseCsvShortcutMap(bytes, map);
    writeFuzzFile(recentFilesPath(), bytes);
    readRecentFiles(recentFilesPath());
    writeFuzzFile(userTileTexturesFilePath(), bytes);
    UserTileTextureStore().loadUserTileTextures();
    writeFuzzFile(fillTextureLibraryFilePath(), bytes);
    FillTextureLibrary().loadFillTextureLibrary();
    parseBackgroundGradient(QString::fromUtf8(bytes), GradientData::fromColor(Qt::white));
    removeUnreadableFileBackups();
    return 0;
}
