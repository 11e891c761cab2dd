#pragma once

#include "model/FigureFx.h"
#include "model/Frame.h"
#include "model/FxClip.h"
#include "model/LayerKeys.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// A keyed effect stack of a layer, in force from its frame to the next key.
struct LayerFxKey {
    std::vector<FigureFx> stack;
    int stackTweenType = 0;
    double stackOpacity = 1.0;

    friend bool operator==(const LayerFxKey&, const LayerFxKey&) = default;
};

// A number no other layer made in this run has.
std::uint64_t newLayerUid();

struct LayerFields {
    LayerKeys frames; // keys by 0-based frame number
    std::map<int, LayerFxKey> fxKeys;
    std::vector<FxClip> fxClips;
    int nextFxClipId = 1;
    QString name;
    bool visible = true;
    QColor color = QColor(53, 208, 239, 255);
    bool locked = false;
    int role = 0;
    // Who the layer is while the program runs, never saved: views key their
    // state by it so that it follows the layer through moves, deletions and
    // undo, whose copies keep it; a duplicate takes a new one.
    std::uint64_t uid = newLayerUid();
};

// One track of keys of the scene or of a clip. Held, copied and assigned by
// value; the QObject base is only a common base (no parent, no signals).
class Layer : public QObject, public LayerFields {
public:
    enum Role {
        Ordinary = 0,
        StopMotion = 1,
    };

    Layer() = default;
    Layer(const Layer& other);
    Layer(Layer&& other) noexcept;
    Layer& operator=(const Layer& other);
    Layer& operator=(Layer&& other) noexcept;
    ~Layer() override;

    // Span of a key: the in-between frames up to the next key; 0 for the last
    // key and for a frame that is no key.
    int tweenFrameCount(int key) const;
    // Last key + 1; 0 without keys.
    int length() const;
    bool hasFrame(int frame) const { return frames.contains(frame); }

    // The last key at or before the frame, or null.
    Frame* frameAtOrBefore(int frame);
    const Frame* frameAtOrBefore(int frame) const;
    // The last effect key at or before the frame, or null.
    const LayerFxKey* fxKeyAtOrBefore(int frame) const;
};
