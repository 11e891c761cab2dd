/*
 * Changes how the scene is shown, from onion skins, guides and quality to dot handles and
 * overlays, without altering its layers. A setter stores the value in the hub first, then updates
 * the menu action and the saved setting where it has them, and asks for the repaint afterwards, so
 * the repaint sees the new value. Changes to the onion skins also drop the viewer's cached ones
 * before that. The main window and the viewer may both be null, in which case the value is still
 * kept.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Builds the settings key of one slot on one side: previous, "opacity" and 2 give
// "viewer/onionprevopacity2". Values already saved are found under these names, so changing the
// pattern loses them.
QString onionSideKey(bool previous, const char* what, int slot) {
    return QStringLiteral("viewer/onion%1%2%3")
        .arg(previous ? QStringLiteral("prev") : QStringLiteral("next"))
        .arg(QLatin1String(what))
        .arg(slot);
}

// Slots count from 1, while the arrays behind them count from 0; callers check here before they
// index with slot - 1.
bool validSlot(int slot) {
    return slot >= 1 && slot <= 5;
}

} // namespace

// The cached skins go before the repaint, which could otherwise show them once more with the old
// settings. Listeners hear of the change last, when the stored values are final.
void Director::dropOnionSkinsAndRepaint() {
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    emit onionSkinSettingsChanged();
}

// A count of 9 is stored as 5. When the counts are linked, the other side is written directly and
// not through setPrevOnionCount, which would call back here without end and repaint each time.
void Director::setNextOnionCount(int count) {
    const int n = std::clamp(count, 0, 5);
    nextOnionCount = n;
    if (mainWindow)
        mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"), n);
    if (linkOnionCounts) {
        prevOnionCount = n;
        if (mainWindow)
            mainWindow->settings().updateSettingInt(QStringLiteral("viewer/prevonions"), n);
    }
    dropOnionSkinsAndRepaint();
}

// Mirrors setNextOnionCount; a change to either must be made in both.
void Director::setPrevOnionCount(int count) {
    const int n = std::clamp(count, 0, 5);
    prevOnionCount = n;
    if (mainWindow)
        mainWindow->settings().updateSettingInt(QStringLiteral("viewer/prevonions"), n);
    if (linkOnionCounts) {
        nextOnionCount = n;
        if (mainWindow)
            mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"), n);
    }
    dropOnionSkinsAndRepaint();
}

void Director::setOnionCountsLinked(bool linked) {
    linkOnionCounts = linked;
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/onioncountslinked"), linked);
    // On linking, the previous side wins: 3 previous and 1 next become 3 and 3. Unlinking leaves
    // both counts alone, so there is nothing to repaint, but the signal below is sent either way.
    if (linked && nextOnionCount != prevOnionCount) {
        nextOnionCount = prevOnionCount;
        if (mainWindow)
            mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"), nextOnionCount);
        if (viewer)
            viewer->invalidateOnionSkins();
        updateViewer(false);
    }
    emit onionSkinSettingsChanged();
}

void Director::setOnionNextTint(const QColor& color) {
    nextOnionColor = color;
    // HexArgb keeps the alpha in the saved text; the default name format would drop it.
    if (mainWindow)
        mainWindow->settings().updateSettingString(QStringLiteral("viewer/onionnexttint"),
                                        color.name(QColor::HexArgb));
    dropOnionSkinsAndRepaint();
}

void Director::setOnionPrevTint(const QColor& color) {
    prevOnionColor = color;
    if (mainWindow)
        mainWindow->settings().updateSettingString(QStringLiteral("viewer/onionprevtint"),
                                        color.name(QColor::HexArgb));
    dropOnionSkinsAndRepaint();
}

void Director::setOnionOpacity(bool previous, int slot, float value) {
    // A slot outside 1 to 5 is ignored before anything is stored, saved or announced.
    if (!validSlot(slot))
        return;
    const float opacity = std::clamp(value, 0.0f, 1.0f);
    (previous ? prevOnionOpacity : nextOnionOpacity)[std::size_t(slot - 1)] = opacity;
    if (mainWindow)
        mainWindow->settings().updateSettingDouble(onionSideKey(previous, "opacity", slot), double(opacity));
    dropOnionSkinsAndRepaint();
}

// Only the flag changes. Opacities already set stay as they are, so no repaint is needed, and
// setOnionOpacity writes a single side whatever the flag says.
void Director::setOnionOpacityLinked(bool linked) {
    linkOnionOpacities = linked;
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/onionopacitylinked"), linked);
    emit onionSkinSettingsChanged();
}

void Director::setOnionSkinColorMode(int mode) {
    onionColorMode = mode;
    if (mainWindow)
        mainWindow->settings().updateSettingInt(QStringLiteral("viewer/onioncolormode"), mode);
    dropOnionSkinsAndRepaint();
}

void Director::setOnionSkinSourceMode(int mode) {
    onionSourceMode = mode;
    if (mainWindow)
        mainWindow->settings().updateSettingInt(QStringLiteral("viewer/onionsourcemode"), mode);
    dropOnionSkinsAndRepaint();
}

void Director::setOnionSkinEnabled(bool on) {
    onionEnabled = on;
    // The master switch overwrites both side flags: with only previous skins shown, switching off
    // and on again shows both sides.
    showPrevOnions = on;
    showNextOnions = on;
    setActionChecked(QStringLiteral("onion_skin"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/onionenabled"), on);
    dropOnionSkinsAndRepaint();
}

void Director::setOnionSlotEnabled(bool previous, int slot, bool shown) {
    if (!validSlot(slot))
        return;
    (previous ? prevOnionSlotOn : nextOnionSlotOn)[std::size_t(slot - 1)] = shown;
    if (mainWindow)
        mainWindow->settings().updateSettingBool(onionSideKey(previous, "slot", slot), shown);
    dropOnionSkinsAndRepaint();
}

// Opacity 0 for a slot that does not exist lets callers treat it as invisible without a check of
// their own.
float Director::getOnionOpacity(bool previous, int slot) const {
    if (!validSlot(slot))
        return 0.0f;
    return (previous ? prevOnionOpacity : nextOnionOpacity)[std::size_t(slot - 1)];
}

bool Director::isOnionSlotEnabled(bool previous, int slot) const {
    if (!validSlot(slot))
        return false;
    return (previous ? prevOnionSlotOn : nextOnionSlotOn)[std::size_t(slot - 1)];
}

void Director::toggleRuleOfThirds(bool on) {
    ruleOfThirds = on;
    setActionChecked(QStringLiteral("rule_of_thirds"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/ruleofthirds"), on);
    updateViewer(false);
}

// Writes no setting, unlike the toggles around it, so the choice is kept in the hub alone.
void Director::toggleOverlays(bool on) {
    showOverlays = on;
    setActionChecked(QStringLiteral("show_overlays"), on);
    updateViewer(false);
}

void Director::toggleHighQuality(bool on) {
    highQuality = on;
    setActionChecked(QStringLiteral("high_quality"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/highquality"), on);
    // The render targets are rebuilt before the repaint, so that it draws into targets of the new
    // quality.
    if (viewer)
        viewer->rebuildRenderTargets();
    updateViewer(false);
}

void Director::toggleMiddleDots(bool on) {
    drawMiddleDots = on;
    setActionChecked(QStringLiteral("toggle_middle_dots"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/drawmiddledots"), on);
    updateViewer(false);
}

void Director::toggleShowDots(bool on) {
    showDots = on;
    setActionChecked(QStringLiteral("show_dot_handles"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/showdots"), on);
    updateViewer(false);
}

void Director::togglePreviousOnionSkin(bool on) {
    showPrevOnions = on;
    setActionChecked(QStringLiteral("prev_onion"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/prevonion"), on);
    // Drops the cached skins and repaints without onionSkinSettingsChanged, which
    // dropOnionSkinsAndRepaint would also emit.
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
}

void Director::toggleNextOnionSkin(bool on) {
    showNextOnions = on;
    setActionChecked(QStringLiteral("next_onion"), on);
    if (mainWindow)
        mainWindow->settings().updateSettingBool(QStringLiteral("viewer/nextonion"), on);
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
}

void Director::setDotDisplayMode(int mode) {
    dotDisplayMode = std::clamp(mode, 0, 2);
    // The position in this list is the mode: 0 normal, 1 half, 2 tiny. The upper clamp limit and
    // the loop count must change with it.
    const QString ids[] = {QStringLiteral("dot_handles_normal"), QStringLiteral("dot_handles_half"),
                           QStringLiteral("dot_handles_tiny")};
    for (int i = 0; i < 3; ++i) {
        if (QAction* action = Commands::instance()->find(ids[i])) {
            // setChecked would emit toggled and could lead back into this method while the three
            // actions are only half updated. Blocking the signals lets them change as one group
            // with exactly one checked.
            const QSignalBlocker blocker(action);
            action->setChecked(i == dotDisplayMode);
        }
    }
    if (mainWindow)
        mainWindow->settings().updateSettingInt(QStringLiteral("viewer/dotdisplaymode"), dotDisplayMode);
    updateViewer(false);
}

void Director::showClipEditSceneContext(bool shown) {
    // Asking for the state already shown costs no repaint.
    if (clipEditSceneContextShown == shown)
        return;
    clipEditSceneContextShown = shown;
    updateViewer(false);
}

void Director::showLivePhysicsDebugOverlay(bool shown) {
    if (livePhysicsDebugOverlay == shown)
        return;
    livePhysicsDebugOverlay = shown;
    updateViewer(false);
}

// Gathers the values that decide whether live physics shows at a frame, one per line, for reading
// on screen. It changes nothing, and the layer lines are left out when the current layer is not
// valid.
QString Director::livePhysicsDebugText(int viewerFrame) const {
    const auto flag = [](bool on) { return on ? 1 : 0; };
    QStringList lines;
    lines << QStringLiteral("viewer abs=%1").arg(viewerFrame)
          << QStringLiteral("timelineAbsForUi=%1").arg(playhead)
          << QStringLiteral("livePhysicsEnabled=%1").arg(flag(livePhysicsEnabled));
    // Starts as an empty window, with its end before its start; the inside test further down also
    // requires valid, so leftover bounds cannot count as a hit.
    int start = 0;
    int end = -1;
    const bool valid = resolveSimWindow(start, end);
    lines << QStringLiteral("simWindow: entireScene=%1 startUi=%2 endUi=%3 abs=[%4,%5] valid=%6")
                 .arg(flag(simulateEntireScene))
                 .arg(physicsRangeStart)
                 .arg(physicsRangeEnd)
                 .arg(start)
                 .arg(end)
                 .arg(flag(valid))
          << QStringLiteral("viewerInsideSimWindow=%1")
                 .arg(flag(valid && start <= viewerFrame && viewerFrame <= end));
    if (isValidLayer(currentLayer)) {
        const KeyPosition owning = findKeyForFrame(viewerFrame, currentLayer, true);
        lines << QStringLiteral("activeLayer=%1 keyframeBase=%2 tweenOffset=%3")
                     .arg(currentLayer)
                     .arg(owning.key)
                     .arg(owning.key < 0 ? -1 : owning.offset);
        int enabled = 0;
        int dynamic = 0;
        // Without a key here both counts stay 0.
        if (const Frame* key = keyAt(layers, currentLayer, owning.key)) {
            for (const Figure& figure : key->figures) {
                if (!figure.physicsEnabled)
                    continue;
                ++enabled;
                // Dynamic bodies are counted among the enabled figures, so the second number never
                // exceeds the first.
                if (figure.physicsBodyType == 1)
                    ++dynamic;
            }
        }
        lines << QStringLiteral(
                     "on keyframe: physicsEnabledFigures=%1 dynamicBodies=%2 (overlay needs >0 "
                     "dynamic)")
                     .arg(enabled)
                     .arg(dynamic);
    }
    return lines.join(QLatin1Char('\n'));
}

void Director::setClipEditSceneContextOpacity(int percent) {
    // The comparison follows the clamp, so 130 when the opacity is already 100 changes nothing and
    // does not repaint.
    const int opacity = std::clamp(percent, 0, 100);
    if (clipEditSceneContextOpacity == opacity)
        return;
    clipEditSceneContextOpacity = opacity;
    updateViewer(false);
}

// Finds the frame of the key that lies a number of keys, not frames, before or after the given
// frame, or -1 when there is none. With keys at 0, 10 and 20 and frame 15, one step back gives 10
// and one step on gives 20; from frame 10 itself, one step back gives 0.
int Director::getOnionKeyFrame(int frame, int steps, bool previous, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return -1;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    if (frames.empty())
        return -1;
    // When no key owns the frame, the search acts as if it stood on the last key. With keys at 0
    // and 10, one step back then gives 0, not 10, because the offset is 0.
    KeyPosition owner = findKeyForFrame(frame, layerIndex, true);
    if (owner.key == -1)
        owner = {frames.rbegin()->first, 0};
    const int k = keyIndexOf(layerIndex, owner.key);
    // On an in-between frame the first previous drawing is the frame's own key.
    const int index = previous ? k - steps + (owner.offset > 0 ? 1 : 0) : k + steps;
    // Steps past either end find nothing; they neither wrap round nor stop at the outermost key.
    if (index < 0 || index >= int(frames.size()))
        return -1;
    return keyAtIndex(layerIndex, index);
}
