// The canvas's display options the menus and bars set: onion skins (counts,
// tints, opacity, sources), overlays, dots, high quality and the clip-edit
// scene context.
#include "core/Director.h"

#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/DisplayService.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Builds the settings key of one slot on one side: previous, "opacity" and 2 give
// viewer/onionprevopacity2. The slot number goes in as the user counts it, from 1. Changing the
// pattern would orphan values already saved.
QString onionSideKey(bool previous, const char* what, int slot) {
    return QStringLiteral("viewer/onion%1%2%3")
        .arg(previous ? QStringLiteral("prev") : QStringLiteral("next"))
        .arg(QLatin1String(what))
        .arg(slot);
}

// Slots count from 1 while the arrays count from 0, so callers check here first and then use slot
// - 1. Slot 5 is the last element, index 4.
bool validSlot(int slot) {
    return slot >= 1 && slot <= 5;
}

} // namespace

// The common end of most onion-skin setters. The change is announced before the redraw, so that
// the canvas does not paint from onion skins made with the old settings; the Director's signal
// then tells the listeners outside the canvas.
void DisplayService::dropOnionSkinsAndRepaint() {
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    emit m_hub.asDirector().onionSkinSettingsChanged();
}

// The count is held to 0 to 5, the number of slots a side has, so 7 is stored as 5.
void DisplayService::setNextOnionCount(int count) {
    const int n = std::clamp(count, 0, 5);
    nextOnionCount = n;
    // There may be no window, and then the value holds in memory but is not saved. The other
    // setters follow the same rule.
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"), n);
    // The linked side is written directly. Calling setPrevOnionCount instead would call back here,
    // and the two would never end.
    if (linkOnionCounts) {
        prevOnionCount = n;
        if (m_hub.mainWindow)
            m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/prevonions"), n);
    }
    dropOnionSkinsAndRepaint();
}

void DisplayService::setPrevOnionCount(int count) {
    const int n = std::clamp(count, 0, 5);
    prevOnionCount = n;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/prevonions"), n);
    if (linkOnionCounts) {
        nextOnionCount = n;
        if (m_hub.mainWindow)
            m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"), n);
    }
    dropOnionSkinsAndRepaint();
}

// When linking, the previous side's count wins: 2 previous and 4 next become 2 and 2. Unlinking
// leaves both counts as they are.
void DisplayService::setOnionCountsLinked(bool linked) {
    linkOnionCounts = linked;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/onioncountslinked"),
                                                       linked);
    // Onion skins are dropped and redrawn only if a count really changed. The signal below is sent
    // either way, because the link itself is a setting that listeners show.
    if (linked && nextOnionCount != prevOnionCount) {
        nextOnionCount = prevOnionCount;
        if (m_hub.mainWindow)
            m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/nextonions"),
                                                          nextOnionCount);
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();
    }
    emit m_hub.asDirector().onionSkinSettingsChanged();
}

// The colour is saved with its alpha, as #AARRGGBB. The default form of name() would lose the
// transparency.
void DisplayService::setOnionNextTint(const QColor& color) {
    nextOnionColor = color;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingString(QStringLiteral("viewer/onionnexttint"),
                                                         color.name(QColor::HexArgb));
    dropOnionSkinsAndRepaint();
}

void DisplayService::setOnionPrevTint(const QColor& color) {
    prevOnionColor = color;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingString(QStringLiteral("viewer/onionprevtint"),
                                                         color.name(QColor::HexArgb));
    dropOnionSkinsAndRepaint();
}

// Changes one slot on one side. A slot outside 1 to 5 is ignored entirely, with nothing saved or
// redrawn. For slot 3 and a value of 1.4, index 2 receives 1.0, and that clamped value is also
// what is saved.
void DisplayService::setOnionOpacity(bool previous, int slot, float value) {
    if (!validSlot(slot))
        return;
    const float opacity = std::clamp(value, 0.0f, 1.0f);
    (previous ? prevOnionOpacity : nextOnionOpacity)[std::size_t(slot - 1)] = opacity;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingDouble(onionSideKey(previous, "opacity", slot),
                                                         double(opacity));
    dropOnionSkinsAndRepaint();
}

// Only records and announces the link. Unlike linking the counts, it changes no opacity, so the
// canvas needs no redraw.
void DisplayService::setOnionOpacityLinked(bool linked) {
    linkOnionOpacities = linked;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/onionopacitylinked"),
                                                       linked);
    emit m_hub.asDirector().onionSkinSettingsChanged();
}

void DisplayService::setOnionSkinColorMode(int mode) {
    onionColorMode = mode;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/onioncolormode"),
                                                      mode);
    dropOnionSkinsAndRepaint();
}

void DisplayService::setOnionSkinSourceMode(int mode) {
    onionSourceMode = mode;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/onionsourcemode"),
                                                      mode);
    dropOnionSkinsAndRepaint();
}

// The main switch overwrites the flags of both sides, so a choice made with the single toggles
// does not survive it. Turning it on shows previous and next skins alike.
void DisplayService::setOnionSkinEnabled(bool on) {
    onionEnabled = on;
    showPrevOnions = on;
    showNextOnions = on;
    m_hub.setActionChecked(QStringLiteral("onion_skin"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/onionenabled"), on);
    dropOnionSkinsAndRepaint();
}

// Hiding a slot leaves its opacity untouched, so showing it again brings back the same look.
void DisplayService::setOnionSlotEnabled(bool previous, int slot, bool shown) {
    if (!validSlot(slot))
        return;
    (previous ? prevOnionSlotOn : nextOnionSlotOn)[std::size_t(slot - 1)] = shown;
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(onionSideKey(previous, "slot", slot), shown);
    dropOnionSkinsAndRepaint();
}

// Reads with the same slot check as the setter, so an outside slot gives 0 and never touches the
// arrays.
float DisplayService::getOnionOpacity(bool previous, int slot) const {
    if (!validSlot(slot))
        return 0.0f;
    return (previous ? prevOnionOpacity : nextOnionOpacity)[std::size_t(slot - 1)];
}

bool DisplayService::isOnionSlotEnabled(bool previous, int slot) const {
    if (!validSlot(slot))
        return false;
    return (previous ? prevOnionSlotOn : nextOnionSlotOn)[std::size_t(slot - 1)];
}

void DisplayService::toggleRuleOfThirds(bool on) {
    ruleOfThirds = on;
    m_hub.setActionChecked(QStringLiteral("rule_of_thirds"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/ruleofthirds"), on);
    m_hub.redrawCanvasAndTimeline();
}

// Unlike the toggles around it, this one is not written to the settings.
void DisplayService::toggleOverlays(bool on) {
    showOverlays = on;
    m_hub.setActionChecked(QStringLiteral("show_overlays"), on);
    m_hub.redrawCanvasAndTimeline();
}

// Quality affects the surfaces drawn into and not just what is drawn, so the render-target notice
// has to go out before the redraw.
void DisplayService::toggleHighQuality(bool on) {
    highQuality = on;
    m_hub.setActionChecked(QStringLiteral("high_quality"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/highquality"), on);
    tellSceneChange({SceneChange::RenderTargets, -1});
    m_hub.redrawCanvasAndTimeline();
}

void DisplayService::toggleMiddleDots(bool on) {
    drawMiddleDots = on;
    m_hub.setActionChecked(QStringLiteral("toggle_middle_dots"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/drawmiddledots"), on);
    m_hub.redrawCanvasAndTimeline();
}

void DisplayService::toggleShowDots(bool on) {
    showDots = on;
    m_hub.setActionChecked(QStringLiteral("show_dot_handles"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/showdots"), on);
    m_hub.redrawCanvasAndTimeline();
}

// Changes one side and leaves onionEnabled alone. The skins are dropped before the redraw, but the
// settings signal is not sent.
void DisplayService::togglePreviousOnionSkin(bool on) {
    showPrevOnions = on;
    m_hub.setActionChecked(QStringLiteral("prev_onion"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/prevonion"), on);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

void DisplayService::toggleNextOnionSkin(bool on) {
    showNextOnions = on;
    m_hub.setActionChecked(QStringLiteral("next_onion"), on);
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingBool(QStringLiteral("viewer/nextonion"), on);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

// The clamp also protects the lookup below: a mode of 7 becomes 2, the last of the three actions.
void DisplayService::setDotDisplayMode(int mode) {
    dotDisplayMode = std::clamp(mode, 0, 2);
    // The position in this array is the mode number, so the order must stay normal, half, tiny.
    const QString ids[] = {QStringLiteral("dot_handles_normal"), QStringLiteral("dot_handles_half"),
                           QStringLiteral("dot_handles_tiny")};
    for (int i = 0; i < 3; ++i) {
        // An action may not be registered, and is then skipped. Signals are blocked because
        // setChecked would otherwise emit toggled and could lead back into this setter.
        if (QAction* action = Commands::instance()->find(ids[i])) {
            const QSignalBlocker blocker(action);
            action->setChecked(i == dotDisplayMode);
        }
    }
    if (m_hub.mainWindow)
        m_hub.mainWindow->settings().updateSettingInt(QStringLiteral("viewer/dotdisplaymode"),
                                                      dotDisplayMode);
    m_hub.redrawCanvasAndTimeline();
}

// An unchanged value returns early and spares a redraw. The choice is not saved to the settings.
void DisplayService::showClipEditSceneContext(bool shown) {
    if (clipEditSceneContextShown == shown)
        return;
    clipEditSceneContextShown = shown;
    m_hub.redrawCanvasAndTimeline();
}

void DisplayService::showLivePhysicsDebugOverlay(bool shown) {
    if (livePhysicsDebugOverlay == shown)
        return;
    livePhysicsDebugOverlay = shown;
    m_hub.redrawCanvasAndTimeline();
}

// Gathers the facts that decide whether live physics shows at this frame: the switch, the
// simulated window, the key that owns the frame and the bodies on it. It only reads state.
QString DisplayService::livePhysicsDebugText(int viewerFrame) const {
    const auto flag = [](bool on) { return on ? 1 : 0; };
    QStringList lines;
    lines << QStringLiteral("viewer abs=%1").arg(viewerFrame)
          << QStringLiteral("timelineAbsForUi=%1").arg(m_hub.playback().playhead)
          << QStringLiteral("livePhysicsEnabled=%1").arg(flag(physicsServices().isLivePhysicsOn()));
    // Starts as an empty range, since the end lies before the start, so the printed bounds are
    // defined even if no window is resolved.
    int start = 0;
    int end = -1;
    const bool valid = physicsServices().resolveSimWindow(start, end);
    lines << QStringLiteral("simWindow: entireScene=%1 startUi=%2 endUi=%3 abs=[%4,%5] valid=%6")
                 .arg(flag(m_hub.simulateEntireScene))
                 .arg(m_hub.physicsRangeStart)
                 .arg(m_hub.physicsRangeEnd)
                 .arg(start)
                 .arg(end)
                 .arg(flag(valid))
          << QStringLiteral("viewerInsideSimWindow=%1")
                 .arg(flag(valid && start <= viewerFrame && viewerFrame <= end));
    if (m_hub.isValidLayer(m_hub.currentLayer)) {
        // The key is looked up for the frame being viewed, which need not be the playhead printed
        // above. If no key owns it, the offset is shown as -1.
        const KeyPosition owning =
            m_hub.frames().findKeyForFrame(viewerFrame, m_hub.currentLayer, true);
        lines << QStringLiteral("activeLayer=%1 keyframeBase=%2 tweenOffset=%3")
                     .arg(m_hub.currentLayer)
                     .arg(owning.key)
                     .arg(owning.key < 0 ? -1 : owning.offset);
        // Dynamic bodies are counted among the enabled figures only. Three figures, two with
        // physics and one of those dynamic, read 2 and 1; without a key both stay 0.
        int enabled = 0;
        int dynamic = 0;
        if (const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, owning.key)) {
            for (const Figure& figure : key->figures) {
                if (!figure.physicsEnabled())
                    continue;
                ++enabled;
                if (isDynamicBodyType(figure.physicsBodyType()))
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

// The comparison uses the clamped value, so asking for 140 when the opacity is already 100 does
// nothing.
void DisplayService::setClipEditSceneContextOpacity(int percent) {
    const int opacity = std::clamp(percent, 0, 100);
    if (clipEditSceneContextOpacity == opacity)
        return;
    clipEditSceneContextOpacity = opacity;
    m_hub.redrawCanvasAndTimeline();
}

// Steps through the layer's keys by position. With keys at 1, 5 and 9 and frame 7, one step back
// gives 5, two give 1 and one step forward gives 9. On frame 5 itself, one step back gives 1.
int DisplayService::getOnionKeyFrame(int frame, int steps, bool previous, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(m_hub.layers.size()))
        return -1;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    if (frames.empty())
        return -1;
    KeyPosition owner = m_hub.frames().findKeyForFrame(frame, layerIndex, true);
    // When no key owns the frame, the last key stands in with offset 0. With keys 1, 5 and 9, one
    // step back then gives 5, and a step forward gives -1.
    if (owner.key == -1)
        owner = {frames.rbegin()->first, 0};
    // Keys lie at irregular frames, so the steps are counted on indexes and turned back into a
    // frame at the end.
    const int k = m_hub.frames().keyIndexOf(layerIndex, owner.key);
    // On an in-between frame the first previous drawing is the frame's own key.
    const int index = previous ? k - steps + (owner.offset > 0 ? 1 : 0) : k + steps;
    // Stepping past either end means there is no drawing for that slot; the result does not wrap
    // round or stop at the last key.
    if (index < 0 || index >= int(frames.size()))
        return -1;
    return m_hub.frames().keyAtIndex(layerIndex, index);
}
