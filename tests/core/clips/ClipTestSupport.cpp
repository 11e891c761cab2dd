#include "ClipTestSupport.h"

Group makeClip(int id, int frames, int layers) {
    Group clip;
    clip.id = id;
    for (int l = 0; l < layers; ++l) {
        Layer layer;
        for (int k = 0; k < frames; ++k) {
            Figure figure = makeFigure(100 + l, {{1, -1}});
            figure.location = QPointF(10.0 * k, l);
            layer.frames[k].figures.push_back(figure);
        }
        clip.clipLayers.push_back(std::move(layer));
    }
    return clip;
}

Figure makeHost(int figureId, int clipId, int clipFrame) {
    Figure host = makeFigure(figureId, {{1, -1}});
    host.segments.front().segGroupId = clipId;
    host.segments.front().segGroupFrame = clipFrame;
    return host;
}
