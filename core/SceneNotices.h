#pragma once

#include <QObject>

// What an edit changed, as far as the views' caches care. Services say it;
// each view that keeps such a cache listens and drops just that, so no
// service needs to know which widget draws what.
struct SceneChange {
    enum Part {
        OnionSkins = 1, // frames around the current one look different
        InkMeshes = 2,  // the strokes of one figure changed shape or style
        Picture = 4,    // only a repaint is due
        SceneSize = 8,  // the scene's size changed: read it from the scene
    };
    int parts = Picture;
    int figureId = -1; // whose ink meshes, with InkMeshes
};

// The one channel of scene notices in the process: the scene, like the
// Director that owns it, is one per program.
class SceneNotices : public QObject {
    Q_OBJECT

public:
    static SceneNotices& instance();

signals:
    void changed(const SceneChange& change);
};

void tellSceneChange(const SceneChange& change);
inline void tellOnionSkinsChanged() { tellSceneChange({SceneChange::OnionSkins, -1}); }
inline void tellInkMeshesChanged(int figureId) { tellSceneChange({SceneChange::InkMeshes, figureId}); }
inline void tellPictureChanged() { tellSceneChange({SceneChange::Picture, -1}); }
