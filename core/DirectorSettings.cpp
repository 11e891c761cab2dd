#include "core/Director.h"

#include "app/MainWindow.h"
#include "assets/ShippedPacks.h"
#include "core/Commands.h"
#include "core/StoredSettings.h"
#include "panels/TopBar.h"
#include "stopmotion/StopMotionHost.h"

#include <QAction>

#include <algorithm>

void Director::loadSettings() {
    if (!mainWindow)
        return;
    loadViewerSettings();
    loadToolSlots();
    loadUserAssetStores();
    loadToolOptions();
    loadFrameRateSettings();
    emit updateNextOnions(nextOnionCount);
    emit updatePrevOnions(prevOnionCount);
    giveTopBarToolOptions();
}

void Director::loadUserAssetStores() {
    // The user's own stamps and textures take their saved brush indices first,
    // the shipped packs append after them; the libraries' presets refer to all
    // of them by index.
    userStamps.loadUserStamps();
    userTileTextures.loadUserTileTextures();
    loadShippedBrushPacks();
    if (!strokeBrushLibrary.load())
        qWarning() << "[Director] brush library not loaded:" << strokeBrushLibrary.lastError();
    fillTextureLibrary.loadFillTextureLibrary();
}

void Director::loadViewerSettings() {
    const MainWindow& window = *mainWindow;
    ruleOfThirds = window.getSettingBool(QStringLiteral("viewer/ruleofthirds"));
    showOverlays = false;
    showNextOnions = window.getSettingBool(QStringLiteral("viewer/nextonion"));
    showPrevOnions = window.getSettingBool(QStringLiteral("viewer/prevonion"));
    highQuality = window.getSettingBool(QStringLiteral("viewer/highquality"));
    drawMiddleDots = window.getSettingBool(QStringLiteral("viewer/drawmiddledots"));
    showDots = storedBool(window, QStringLiteral("viewer/showdots")).value_or(true);
    dotDisplayMode =
        std::clamp(storedInt(window, QStringLiteral("viewer/dotdisplaymode")).value_or(0), 0, 2);

    lastBrowseFolder = window.getSettingString(QStringLiteral("director/lastbrowsefolder"));
    lastExportFolder = window.getSettingString(QStringLiteral("director/lastexportfolder"));
    lastSaveFolder = window.getSettingString(QStringLiteral("director/lastsavefolder"));

    prevOnionCount =
        std::clamp(storedInt(window, QStringLiteral("viewer/prevonions")).value_or(1), 0, 5);
    nextOnionCount =
        std::clamp(storedInt(window, QStringLiteral("viewer/nextonions")).value_or(1), 0, 5);
    onionEnabled = storedBool(window, QStringLiteral("viewer/onionenabled"))
                       .value_or(showPrevOnions || showNextOnions);
    showPrevOnions = onionEnabled;
    showNextOnions = onionEnabled;

    if (const auto mode = storedInt(window, QStringLiteral("viewer/onionsourcemode")))
        onionSourceMode = std::clamp(*mode, 0, 1);
    if (const auto mode = storedInt(window, QStringLiteral("viewer/onioncolormode")))
        onionColorMode = std::clamp(*mode, 0, 1);
    for (const auto& [key, tint] :
         {std::pair{QStringLiteral("viewer/onionprevtint"), &prevOnionColor},
          std::pair{QStringLiteral("viewer/onionnexttint"), &nextOnionColor}}) {
        if (!window.hasSetting(key))
            continue;
        const QColor stored(window.getSettingString(key));
        if (stored.isValid())
            *tint = stored;
    }
    if (const auto linked = storedBool(window, QStringLiteral("viewer/onioncountslinked")))
        linkOnionCounts = *linked;
    if (const auto linked = storedBool(window, QStringLiteral("viewer/onionopacitylinked")))
        linkOnionOpacities = *linked;
    if (linkOnionCounts && nextOnionCount != prevOnionCount) {
        nextOnionCount = prevOnionCount;
        mainWindow->updateSettingInt(QStringLiteral("viewer/nextonions"), nextOnionCount);
    }

    for (int slot = 1; slot <= 5; ++slot) {
        const std::size_t i = std::size_t(slot - 1);
        const QString number = QString::number(slot);
        if (const auto v = storedDouble(window, QStringLiteral("viewer/onionprevopacity") + number))
            prevOnionOpacity[i] = float(std::clamp(*v, 0.0, 1.0));
        if (const auto v = storedDouble(window, QStringLiteral("viewer/onionnextopacity") + number))
            nextOnionOpacity[i] = float(std::clamp(*v, 0.0, 1.0));
        if (const auto on = storedBool(window, QStringLiteral("viewer/onionprevslot") + number))
            prevOnionSlotOn[i] = *on;
        if (const auto on = storedBool(window, QStringLiteral("viewer/onionnextslot") + number))
            nextOnionSlotOn[i] = *on;
    }
}

void Director::loadFrameRateSettings() {
    const MainWindow& window = *mainWindow;
    lastFps = validFrameRate(window.getSettingInt(QStringLiteral("settings/lastfps")));
    rememberFps = window.getSettingBool(QStringLiteral("settings/rememberlastframerate"));
    setActionChecked(QStringLiteral("remember_frame_rate"), rememberFps);
    if (!rememberFps)
        return;
    fps = lastFps;
    StopMotionHost::instance()->frameRate = fps;
    emit updateFps(fps);
}

void Director::loadToolOptions() {
    MainWindow& window = *mainWindow;
    const auto positive = [&window](const char* key, double fallback) {
        const double value = storedDouble(window, QString::fromLatin1(key)).value_or(0.0);
        return value > 0.0 ? value : fallback;
    };
    eraserThickness = positive("draw/eraserthickness", 24.0);
    sculptThickness = std::min(positive("draw/sculptthickness", 40.0), 1500.0);
    sculptStrength = positive("draw/sculptstrength", 8.0);

    // Older files stored 0 for what is now mode 5; the schema key marks a
    // file that has been through this migration.
    const QString modeKey = QStringLiteral("draw/erasermode");
    const QString schemaKey = QStringLiteral("draw/erasermodeschema");
    eraserMode = window.getSettingInt(modeKey);
    if (window.hasSetting(schemaKey)) {
        if (eraserMode < 0 || eraserMode > 5)
            eraserMode = 5;
    } else {
        if (eraserMode <= 0 || eraserMode > 5)
            eraserMode = 5;
        window.updateSettingInt(schemaKey, 1);
        window.updateSettingInt(modeKey, eraserMode);
    }

    const int eraserSteps =
        storedInt(window, QStringLiteral("draw/eraserstabilization")).value_or(20);
    eraserStabilization = within(eraserSteps, 0, 100) ? eraserSteps : 20;
    eraserPressure = storedBool(window, QStringLiteral("draw/eraserpressure")).value_or(true);
    stringStabilization = window.getSettingInt(QStringLiteral("draw/stabilizationtype")) == 1;
    snapEnabled = storedBool(window, QStringLiteral("draw/snap")).value_or(false);
    if (const auto radius = storedInt(window, QStringLiteral("draw/snapradius"))) {
        snapRadius = *radius;
    } else if (const auto sensitivity = storedInt(window, QStringLiteral("draw/snapsensitivity"))) {
        snapRadius = *sensitivity <= 0 ? 8 : *sensitivity == 1 ? 16 : 28;
    } else {
        snapRadius = 16;
    }
    snapRadius = std::clamp(snapRadius, 2, 36);
    const int sculpt = window.getSettingInt(QStringLiteral("draw/sculptmode"));
    sculptMode = within(sculpt, 0, 3) ? sculpt : 0;

    widthThickness = sculptThickness;
    if (const auto value = storedDouble(window, QStringLiteral("draw/widththickness")))
        widthThickness = *value > 0.0 ? std::min(*value, 1500.0) : 40.0;
    widthStrength = sculptStrength;
    if (const auto value = storedDouble(window, QStringLiteral("draw/widthstrength")))
        widthStrength = *value > 0.0 ? *value : 8.0;

    const int chain = window.getSettingInt(QStringLiteral("ik/chainlength"));
    ikChainLength = within(chain, 2, 10) ? chain : 2;
    const int reach = window.getSettingInt(QStringLiteral("character/placeholderreach"));
    placeholderReach = within(reach, 50, 500) ? reach : 100;
    bucketHoles = window.getSettingBool(QStringLiteral("draw/bucketholes"));
    bucketHairlines = window.getSettingBool(QStringLiteral("draw/buckethairlines"));
    if (const auto gap = storedDouble(window, QStringLiteral("draw/bucketgapsize")))
        bucketGapSize = within(*gap, 0.0, 20.0) ? *gap : 0.0;
    if (const auto rounding = storedDouble(window, QStringLiteral("tools/shape/pointrounding")))
        shapePointRounding = within(*rounding, 0.0, 100.0) ? *rounding : 100.0;
    if (const auto points = storedInt(window, QStringLiteral("tools/shape/starpoints")))
        starPoints = within(*points, 3, 12) ? *points : 5;
    if (const auto indent = storedDouble(window, QStringLiteral("tools/shape/starindent")))
        starIndent = within(*indent, 0.0, 90.0) ? *indent : 62.0;
}

void Director::giveTopBarToolOptions() {
    if (!topBar)
        return;
    const ToolColorSlot& draw = toolColorSlots[DrawSlot];
    topBar->setPrecision(draw.precision);
    topBar->setStrokeSmoothing(draw.strokeSmoothing);
    topBar->setStabilization(draw.stabilization);
    topBar->setSnap(snapEnabled);
    topBar->setSnapRadius(snapRadius);
    topBar->setEraserMode(eraserMode);
    topBar->setSculptMode(sculptMode);
    topBar->setIkChainLength(ikChainLength);
    topBar->setPlaceholderReach(placeholderReach);
    topBar->setBucketHoles(bucketHoles);
    topBar->setBucketHairlines(bucketHairlines);
    topBar->setBucketGapSize(bucketGapSize);
    topBar->setShapePointRounding(shapePointRounding);
    topBar->setStarPoints(starPoints);
    topBar->setStarIndent(starIndent);
}

void Director::setActionChecked(const QString& id, bool checked) {
    QAction* action = Commands::instance()->find(id);
    if (action && action->isChecked() != checked)
        action->setChecked(checked);
}
