#pragma once

#include "core/Hub.h"

// The hub: the one object that owns the scene being edited and through
// which every panel, tool and command changes it. The scene, the panels, the
// services and the refresh plumbing they share are its Hub; this header adds
// its Qt face (signals, slots) and the commands that span the whole scene.
class Director : public QObject, public Hub {
    Q_OBJECT

public:
    static Director* instance();

    ~Director() override;
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // Removes the files of the program's own cache folder (never anything else).
    void clearCacheFolder();
    void resetProjectPalette();

    // Reads every setting the Director keeps, once, when bound to the main window.
    void loadSettings();

    // ---- New scene and scene reset -----------------------------------------------------------

    // Back to an empty scene of the given size, with an empty undo history.
    void resetScene(int width, int height);
    // The first half of a reset, for New and Open: every service stops its
    // live work; then, unless playing or saving (false), the scene's records
    // go and every service clears its state of the old scene.
    bool clearSceneState(int width, int height);
    // The second half: the workspace, sound caches and panels follow the scene.
    void refreshAfterSceneChange();
    // Empties frame 0 of a layer (the current one for a negative index).
    void clearLayer(int layerIndex);
    // Runs the scene-size dialog; a null runner restores the real dialog.
    void setSceneSizeRunner(SceneSizeRunner runner);

public slots:
    void newZelk(bool checked = false);
    void sceneResolution(bool checked = false);

signals:
    void selectedEmitterChanged(int emitterId);
    void selectedFigureFxChanged(int stackIndex);
    void frameNumberChanged(int frame);
    void updateTitle();
    void updateFps(int fps);
    void updateNextOnions(int count);
    void updatePrevOnions(int count);
    void onionSkinSettingsChanged();
    void frameTextUpdated(QString text);
    void multiStrokeBuildSessionChanged();
    void playbackFpsUpdated(double currentFps, double targetFps, bool playing);
    void tweenStateUpdated(int tweenFrames, int tweenType, int tweenStepAmount);
    void propTweenStateUpdated(bool show, int tweenType);
    void transientStatusMessage(QString text, int timeoutMs);
    void projectPaletteChanged();
    void characterWorkspaceChanged();
    void drawColorChanged(QColor color);
    void polyfillGradientChanged(GradientData paint);
    void drawFillPaintChanged(FillPaintData paint);

private:
    Director();

    // One visible layer "Layer 1" with an empty key at frame 0.
    static Layer defaultSceneLayer(int tweenType);
    // The hub's own part of New and Open: the old scene's records go, and
    // with them its thumbnails still to draw, its clip lookups and the
    // stamps and textures it carried; the edit count and frame rate stay.
    void clearSceneDocument(int width, int height);
    void loadViewerSettings();
    void loadUserAssetStores();
    void loadFrameRateSettings();
    void loadToolOptions();

    SceneSizeRunner m_sceneSizeRunner;
};
