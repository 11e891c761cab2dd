#pragma once

#include "core/HubService.h"

// What the canvas shows: onion skins, overlays, dots and the view options.
class DisplayService : public HubService {
    Q_OBJECT

public:
    explicit DisplayService(Hub& hub);
    // The view options (onion skins, overlays, dots) are the user's.
    void clearSceneState() override {}
    ~DisplayService() override;

    // ---- Display and onion-skin settings -----------------------------------------------------
    void setNextOnionCount(int count);
    void setPrevOnionCount(int count);
    void setOnionCountsLinked(bool linked);
    void setOnionNextTint(const QColor& color);
    void setOnionPrevTint(const QColor& color);
    void setOnionOpacity(bool previous, int slot, float value);
    void setOnionOpacityLinked(bool linked);
    void setOnionSkinColorMode(int mode);
    void setOnionSkinSourceMode(int mode);
    void setOnionSlotEnabled(bool previous, int slot, bool shown);
    // 0 (false) for a slot outside 1..5.
    float getOnionOpacity(bool previous, int slot) const;
    bool isOnionSlotEnabled(bool previous, int slot) const;
    void showClipEditSceneContext(bool shown);
    void setClipEditSceneContextOpacity(int percent);
    // The frame of the key `steps` keys before or after the key owning the
    // frame in the layer; -1 when there is none.
    int getOnionKeyFrame(int frame, int steps, bool previous, int layerIndex) const;

    // ---- What the canvas overlays show -----------------------------------------------------
    // The live-physics diagnostics for a frame, one fact a line.
    QString livePhysicsDebugText(int viewerFrame) const;

    bool showOverlays = false;
    bool showPrevOnions = true;
    bool showNextOnions = false;
    int prevOnionCount = 1;
    int nextOnionCount = 1;
    QColor prevOnionColor{214, 69, 65};
    QColor nextOnionColor{80, 196, 73};
    std::array<float, 5> prevOnionOpacity{0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    std::array<float, 5> nextOnionOpacity{0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    std::array<bool, 5> prevOnionSlotOn{true, true, true, true, true};
    std::array<bool, 5> nextOnionSlotOn{true, true, true, true, true};
    bool onionEnabled = false;
    int onionSourceMode = 1;
    int onionColorMode = 0;
    bool linkOnionCounts = true;
    bool linkOnionOpacities = true;
    bool highQuality = true;
    // The eye of the effects row: scene, layer and (on the canvas) figure
    // effects are shown.
    bool showSceneFx = true;
    bool ruleOfThirds = false;
    bool drawMiddleDots = true;
    bool showDots = true;
    int dotDisplayMode = 0;
    // Shown while a clip is edited: the scene around it, and how opaque.
    bool clipEditSceneContextShown = true;
    int clipEditSceneContextOpacity = 35;
    bool livePhysicsDebugOverlay = false;

public slots:
    void toggleRuleOfThirds(bool on);
    void toggleOverlays(bool on);
    void toggleHighQuality(bool on);
    void toggleMiddleDots(bool on);
    void toggleShowDots(bool on);
    void togglePreviousOnionSkin(bool on);
    void toggleNextOnionSkin(bool on);
    void setDotDisplayMode(int mode);
    void setOnionSkinEnabled(bool on);
    void showLivePhysicsDebugOverlay(bool shown);

private:
    void dropOnionSkinsAndRepaint();
};
