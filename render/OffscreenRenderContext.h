#pragma once

#include <QPointF>

#include <array>
#include <vector>

class FrameExport;
class Group;
class Image;
class ImageGroup;

// What an offscreen render changes (framing, playback and view flags, frame
// and layer, scene size, camera, clip context, selection, the render lists,
// the hub's high-quality switch), captured when made and put back by
// restore() and at the end of its scope.
class OffscreenRenderContext {
public:
    explicit OffscreenRenderContext(FrameExport& render);
    ~OffscreenRenderContext() { restore(); }
    OffscreenRenderContext(const OffscreenRenderContext&) = delete;
    OffscreenRenderContext& operator=(const OffscreenRenderContext&) = delete;

    void restore();

private:
    FrameExport& m_render;
    bool m_exportRendering, m_figureImageRendering, m_thumbnailMode, m_translucentFigures;
    bool m_playing, m_previewFrame, m_fxPreview, m_cameraPreview, m_resolveInBetweens;
    int m_frame, m_frameOffset, m_layer, m_sceneWidth, m_sceneHeight;
    QPointF m_targetOrigin, m_cameraOffset;
    double m_exportScale, m_cameraZoom, m_cameraRotation;
    bool m_insideClip, m_clipWarpActive;
    std::array<double, 7> m_clipTransform;
    std::vector<std::array<double, 7>> m_parentClipTransforms;
    std::vector<int> m_selection;
    double m_previewScale;
    std::vector<Image>* m_images;
    const std::vector<ImageGroup>* m_imageGroups;
    const std::vector<Group>* m_clips;
    bool m_highQuality;
};
