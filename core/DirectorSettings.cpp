// What the hub reads from the settings once the window is there: the
// canvas's display options, the tools' slots and options, the frame rate and
// the user's brush, stamp and texture stores.
#include "core/Director.h"

#include "assets/ShippedPacks.h"
#include "core/DirectorWindow.h"
#include "core/DisplayService.h"
#include "core/StopMotionServices.h"
#include "core/ToolSettingsService.h"
#include "core/frames/PlaybackService.h"
#include "settings/SettingsStore.h"
#include "settings/StoredSettings.h"

#include <algorithm>

// Needs the main window, since the load steps below use its settings without a test of their own.
// The onion counts are sent out last, after loadViewerSettings has limited and perhaps linked
// them.
void Director::loadSettings() {
    if (!mainWindow)
        return;
    loadViewerSettings();
    toolSettings().loadToolSlots();
    loadUserAssetStores();
    loadToolOptions();
    loadFrameRateSettings();
    emit updateNextOnions(display().nextOnionCount);
    emit updatePrevOnions(display().prevOnionCount);
}

void Director::loadUserAssetStores() {
    // The user's own stamps and textures take their saved brush indices first,
    // the shipped packs append after them; the libraries' presets refer to all
    // of them by index.
    userStamps.loadUserStamps();
    userTileTextures.loadUserTileTextures();
    loadShippedBrushPacks();
    // A brush library that fails to load is logged and the start goes on, so the fill textures are
    // still loaded.
    if (!strokeBrushLibrary.load())
        qWarning() << "[Director] brush library not loaded:" << strokeBrushLibrary.lastError();
    fillTextureLibrary.loadFillTextureLibrary();
}

// Values are limited as they are read, because the settings file can hold anything. For several
// options a missing entry keeps the value that the display already has.
void Director::loadViewerSettings() {
    const SettingsStore& store = mainWindow->settings();
    display().ruleOfThirds = store.getSettingBool(QStringLiteral("viewer/ruleofthirds"));
    // Not read from the store: overlays start hidden in every session.
    display().showOverlays = false;
    display().showNextOnions = store.getSettingBool(QStringLiteral("viewer/nextonion"));
    display().showPrevOnions = store.getSettingBool(QStringLiteral("viewer/prevonion"));
    display().highQuality = store.getSettingBool(QStringLiteral("viewer/highquality"));
    display().drawMiddleDots = store.getSettingBool(QStringLiteral("viewer/drawmiddledots"));
    display().showDots = storedBool(store, QStringLiteral("viewer/showdots")).value_or(true);
    // A missing entry gives 0, and a stored 7 becomes 2.
    display().dotDisplayMode =
        std::clamp(storedInt(store, QStringLiteral("viewer/dotdisplaymode")).value_or(0), 0, 2);

    toolSettings().lastBrowseFolder =
        store.getSettingString(QStringLiteral("director/lastbrowsefolder"));
    toolSettings().lastExportFolder =
        store.getSettingString(QStringLiteral("director/lastexportfolder"));
    toolSettings().lastSaveFolder =
        store.getSettingString(QStringLiteral("director/lastsavefolder"));

    // A missing count gives 1 and a stored 9 becomes 5, which matches the five opacity slots read
    // below.
    display().prevOnionCount =
        std::clamp(storedInt(store, QStringLiteral("viewer/prevonions")).value_or(1), 0, 5);
    display().nextOnionCount =
        std::clamp(storedInt(store, QStringLiteral("viewer/nextonions")).value_or(1), 0, 5);
    // Without a stored main switch, either of the two side switches turns it on. Both sides then
    // take its value: with previous on and next off, all three end up on.
    display().onionEnabled = storedBool(store, QStringLiteral("viewer/onionenabled"))
                                 .value_or(display().showPrevOnions || display().showNextOnions);
    display().showPrevOnions = display().onionEnabled;
    display().showNextOnions = display().onionEnabled;

    if (const auto mode = storedInt(store, QStringLiteral("viewer/onionsourcemode")))
        display().onionSourceMode = std::clamp(*mode, 0, 1);
    if (const auto mode = storedInt(store, QStringLiteral("viewer/onioncolormode")))
        display().onionColorMode = std::clamp(*mode, 0, 1);
    // The pairs hold pointers to the display's colors, so the loop writes straight into them. A
    // missing entry or text that is no color leaves the tint as it was.
    for (const auto& [key, tint] :
         {std::pair{QStringLiteral("viewer/onionprevtint"), &display().prevOnionColor},
          std::pair{QStringLiteral("viewer/onionnexttint"), &display().nextOnionColor}}) {
        if (!store.hasSetting(key))
            continue;
        const QColor stored(store.getSettingString(key));
        if (stored.isValid())
            *tint = stored;
    }
    if (const auto linked = storedBool(store, QStringLiteral("viewer/onioncountslinked")))
        display().linkOnionCounts = *linked;
    if (const auto linked = storedBool(store, QStringLiteral("viewer/onionopacitylinked")))
        display().linkOnionOpacities = *linked;
    // With linked counts the previous side wins: 3 and 1 become 3 and 3. The result is written
    // back so that the store agrees with what is shown.
    if (display().linkOnionCounts && display().nextOnionCount != display().prevOnionCount) {
        display().nextOnionCount = display().prevOnionCount;
        mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"),
                                                display().nextOnionCount);
    }

    // The setting names count from 1 and the arrays from 0, so "viewer/onionprevopacity3" goes to
    // index 2. Slots without an entry keep their values.
    for (int slot = 1; slot <= 5; ++slot) {
        const std::size_t i = std::size_t(slot - 1);
        const QString number = QString::number(slot);
        if (const auto v = storedDouble(store, QStringLiteral("viewer/onionprevopacity") + number))
            display().prevOnionOpacity[i] = float(std::clamp(*v, 0.0, 1.0));
        if (const auto v = storedDouble(store, QStringLiteral("viewer/onionnextopacity") + number))
            display().nextOnionOpacity[i] = float(std::clamp(*v, 0.0, 1.0));
        if (const auto on = storedBool(store, QStringLiteral("viewer/onionprevslot") + number))
            display().prevOnionSlotOn[i] = *on;
        if (const auto on = storedBool(store, QStringLiteral("viewer/onionnextslot") + number))
            display().nextOnionSlotOn[i] = *on;
    }

    // The switches show what was loaded: an unchecked switch over a shown
    // overlay would do nothing on its first press.
    const std::pair<const char*, bool> switches[] = {
        {"rule_of_thirds", display().ruleOfThirds},   {"high_quality", display().highQuality},
        {"toggle_middle_dots", display().drawMiddleDots}, {"show_dot_handles", display().showDots},
        {"onion_skin", display().onionEnabled},       {"prev_onion", display().showPrevOnions},
        {"next_onion", display().showNextOnions}};
    for (const auto& [id, on] : switches)
        setActionChecked(QString::fromLatin1(id), on);
}

// The last rate is kept even if it isn't to be remembered; fps then stays as it is. resetScene
// reads both values again for a new scene.
void Director::loadFrameRateSettings() {
    const SettingsStore& store = mainWindow->settings();
    playback().lastFps = validFrameRate(store.getSettingInt(QStringLiteral("settings/lastfps")));
    playback().rememberFps = store.getSettingBool(QStringLiteral("settings/rememberlastframerate"));
    setActionChecked(QStringLiteral("remember_frame_rate"), playback().rememberFps);
    if (!playback().rememberFps)
        return;
    fps = playback().lastFps;
    stopMotionServices().setStopMotionFrameRate(fps);
    emit updateFps(fps);
}

// Most numbers out of range go back to a default here instead of to the nearest limit; the brush
// sizes and the snap radius are limited instead.
void Director::loadToolOptions() {
    SettingsStore& store = mainWindow->settings();
    // A missing entry counts as 0, so missing, zero and negative values all give the fallback.
    const auto positive = [&store](const char* key, double fallback) {
        const double value = storedDouble(store, QString::fromLatin1(key)).value_or(0.0);
        return value > 0.0 ? value : fallback;
    };
    toolSettings().eraserThickness = positive("draw/eraserthickness", 24.0);
    // Has an upper limit too: a stored 4000 becomes 1500.
    toolSettings().sculptThickness = std::min(positive("draw/sculptthickness", 40.0), 1500.0);
    toolSettings().sculptStrength = positive("draw/sculptstrength", 8.0);

    // Older files stored 0 for what is now mode 5; the schema key marks a
    // file that has been through this migration.
    const QString modeKey = QStringLiteral("draw/erasermode");
    const QString schemaKey = QStringLiteral("draw/erasermodeschema");
    toolSettings().eraserMode = store.getSettingInt(modeKey);
    // With the schema key present, 0 is a mode of its own and is kept. Without it, a stored 0
    // becomes 5.
    if (store.hasSetting(schemaKey)) {
        if (toolSettings().eraserMode < 0 || toolSettings().eraserMode > 5)
            toolSettings().eraserMode = 5;
    } else {
        if (toolSettings().eraserMode <= 0 || toolSettings().eraserMode > 5)
            toolSettings().eraserMode = 5;
        // Written along with the mode so that this runs once. Without the key, a 0 chosen later
        // would turn into 5 at the next start.
        store.updateSettingInt(schemaKey, 1);
        store.updateSettingInt(modeKey, toolSettings().eraserMode);
    }

    const int eraserSteps =
        storedInt(store, QStringLiteral("draw/eraserstabilization")).value_or(20);
    // A stored 150 gives 20, not 100.
    toolSettings().eraserStabilization = within(eraserSteps, 0, 100) ? eraserSteps : 20;
    toolSettings().eraserPressure =
        storedBool(store, QStringLiteral("draw/eraserpressure")).value_or(true);
    toolSettings().stringStabilization =
        store.getSettingInt(QStringLiteral("draw/stabilizationtype")) == 1;
    toolSettings().snapEnabled = storedBool(store, QStringLiteral("draw/snap")).value_or(false);
    // The radius entry wins. Without it the older sensitivity is translated: 0 gives 8, 1 gives 16
    // and 2 or more gives 28. With neither, the radius is 16.
    if (const auto radius = storedInt(store, QStringLiteral("draw/snapradius"))) {
        toolSettings().snapRadius = *radius;
    } else if (const auto sensitivity = storedInt(store, QStringLiteral("draw/snapsensitivity"))) {
        toolSettings().snapRadius = *sensitivity <= 0 ? 8 : *sensitivity == 1 ? 16 : 28;
    } else {
        toolSettings().snapRadius = 16;
    }
    // Limits a radius read directly from the store as well, so 50 becomes 36.
    toolSettings().snapRadius = std::clamp(toolSettings().snapRadius, 2, 36);
    const int sculpt = store.getSettingInt(QStringLiteral("draw/sculptmode"));
    toolSettings().sculptMode = within(sculpt, 0, 3) ? sculpt : 0;

    // The width tool starts from the sculpt values, which must be loaded by now. An entry of its
    // own replaces them, and one that isn't positive gives 40, not the sculpt thickness.
    toolSettings().widthThickness = toolSettings().sculptThickness;
    if (const auto value = storedDouble(store, QStringLiteral("draw/widththickness")))
        toolSettings().widthThickness = *value > 0.0 ? std::min(*value, 1500.0) : 40.0;
    // Same pattern as the thickness, but without an upper limit and with 8 for a value that isn't
    // positive.
    toolSettings().widthStrength = toolSettings().sculptStrength;
    if (const auto value = storedDouble(store, QStringLiteral("draw/widthstrength")))
        toolSettings().widthStrength = *value > 0.0 ? *value : 8.0;

    const int chain = store.getSettingInt(QStringLiteral("ik/chainlength"));
    // A chain length of 12 falls back to 2, the shortest allowed, and not to 10.
    toolSettings().ikChainLength = within(chain, 2, 10) ? chain : 2;
    const int reach = store.getSettingInt(QStringLiteral("character/placeholderreach"));
    // A reach outside 50 to 500 gives 100.
    toolSettings().placeholderReach = within(reach, 50, 500) ? reach : 100;
    toolSettings().bucketHoles = store.getSettingBool(QStringLiteral("draw/bucketholes"));
    toolSettings().bucketHairlines = store.getSettingBool(QStringLiteral("draw/buckethairlines"));
    // From here on a missing entry leaves the tool's present value, while one out of range is
    // replaced by the default.
    if (const auto gap = storedDouble(store, QStringLiteral("draw/bucketgapsize")))
        toolSettings().bucketGapSize = within(*gap, 0.0, 20.0) ? *gap : 0.0;
    if (const auto rounding = storedDouble(store, QStringLiteral("tools/shape/pointrounding")))
        toolSettings().shapePointRounding = within(*rounding, 0.0, 100.0) ? *rounding : 100.0;
    // A star with 20 points in the store gets 5, while 12 is kept.
    if (const auto points = storedInt(store, QStringLiteral("tools/shape/starpoints")))
        toolSettings().starPoints = within(*points, 3, 12) ? *points : 5;
    if (const auto indent = storedDouble(store, QStringLiteral("tools/shape/starindent")))
        toolSettings().starIndent = within(*indent, 0.0, 90.0) ? *indent : 62.0;
}
