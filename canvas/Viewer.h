#pragma once

#include <QHash>
#include <QImage>
#include <QOpenGLWidget>
#include <QPainterPath>
#include <QTimer>

#include <vector>

class Figure;
class Frame;
class Group;
class Image;
class ImageGroup;
class QPainter;

// The canvas. The Director drives it through the virtual services below,
// which a headless test can replace.
class Viewer : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit Viewer(QWidget* parent = nullptr);

    // Makes the context current; false when there is none yet.
    bool ensureGLInitialized();
    // False with a reason when OpenGL 3.2 with framebuffer blit is missing.
    bool checkOpenGLSupport(QString& reason);

    // Lays out the floating Add Strokes, Finish and End Live Dynamics buttons.
    virtual void updateFloatingButtons();
    // Drops the cached onion-skin render; the next paint renders it again.
    virtual void invalidateOnionSkins();
    // Drops the onion-skin render and renders it again once stepping pauses.
    virtual void scheduleOnionSkinRender();
    // Drops the onion-skin render and renders it on the next paint.
    virtual void renderOnionSkinsNow();
    // Empties the cache of figure outlines.
    virtual void clearPathCache();
    // True while the canvas renders offscreen.
    virtual bool isBusy() const;
    // Deletes the offscreen framebuffers so that the next paint rebuilds them
    // (at a changed quality); nothing without a context.
    virtual void releaseFramebuffers();
    // A blank scene-size image, the view state reset, and a repaint.
    virtual void resetSceneImage();
    // Drops the cached ink meshes of a figure.
    virtual void invalidateInkMeshes(int figureId);
    // The stamp-brush renders of a figure, and of every figure.
    virtual void invalidateStampCache(int figureId);
    virtual void clearStampCache();
    // Moves a dragged figure's ink meshes instead of rebuilding them.
    virtual void offsetInkMeshes(int figureId, const QPointF& delta, Figure* figure);
    // Renders one frame (a frame number when absolute, else a key index of the
    // current layer) into exportImage; a failure leaves a null image.
    virtual void renderExportFrame(int frame, bool absolute, bool transparent, bool useCamera);

    // Paints the figures of the frame with the scene origin in the middle of
    // the painter's device. Until the OpenGL renderer draws figures, a raster
    // stand-in strokes and fills their segment shapes.
    static void drawFigureOnImage(QPainter& painter, const Frame& frame,
                                  const std::vector<Image>& images,
                                  const std::vector<ImageGroup>& imageGroups, int layer,
                                  bool selected, const std::vector<Group>* clips, double opacity);

    bool onionSkinsValid() const { return m_onionSkinsValid; }
    bool onionRenderPending() const { return m_onionTimer.isActive(); }

    int sceneWidth = 1920;
    int sceneHeight = 1080;
    // Set by the Director around a thumbnail render.
    bool thumbnailMode = false;
    // The result of the last renderExportFrame.
    QImage exportImage;
    // The scene-size image the canvas composes into.
    QImage sceneImage;
    // Fills drawn at reduced opacity ("dim_fills").
    bool dimFills = false;
    // The camera's frame shown ("camera_preview").
    bool cameraPreview = false;

private:
    QTimer m_onionTimer;
    bool m_onionSkinsValid = false;
    QHash<int, QPainterPath> m_figurePathCache;
};
