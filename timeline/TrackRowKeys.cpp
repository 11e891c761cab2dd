/*
 * Collects the frames at which the timeline's rows have keys, and answers whether a scene key
 * tweens and which key follows it. An effect row can draw on three sources: the animated
 * properties of its clip, the tracks of its emitter, and the keys of its effect stack.
 * fxRowKeyFrames joins the first two and turns to the stack only when neither applies, while
 * fxPropertyKeyFrames reads a single track. The results are copies of frame numbers, so they do
 * not follow later edits.
 */
#include "timeline/TrackRowKeys.h"

#include "core/Hub.h"
#include "core/frames/TrackKeys.h"
#include "timeline/TimelineRows.h"

#include <algorithm>
#include <set>

namespace {

template <typename Stack> int countOfKind(const Stack& stack, int kind) {
    return int(std::count_if(stack.begin(), stack.end(),
                             [kind](const auto& fx) { return fx.kind == kind; }));
}

// The keys whose effect stack holds the row's entry: more than `ordinal`
// entries of its kind.
std::vector<int> stackKeyFrames(const FxRow& row) {
    const Hub& hub = *Hub::instance();
    std::vector<int> frames;
    if (row.owner == FxRowOwner::Scene) {
        for (const auto& [frame, stack] : hub.propKeyframes.sceneFxKeys) {
            if (countOfKind(stack, row.fxKind) > row.ordinal)
                frames.push_back(frame);
        }
        return frames;
    }
    if (!hub.isValidLayer(row.layer))
        return frames;
    const Layer& layer = hub.layers[std::size_t(row.layer)];
    if (row.owner == FxRowOwner::Figure && row.figureId >= 0) {
        // A figure's effects are stored with the figure in each frame, so the layer's frames serve
        // as keys here. Frames without the figure are skipped.
        for (const auto& [frame, key] : layer.frames) {
            const Figure* figure = key.findFigure(row.figureId);
            if (figure && countOfKind(figure->fxStack, row.fxKind) > row.ordinal)
                frames.push_back(frame);
        }
        return frames;
    }
    for (const auto& [frame, key] : layer.fxKeys) {
        if (countOfKind(key.stack, row.fxKind) > row.ordinal)
            frames.push_back(frame);
    }
    return frames;
}

// Collecting into a set sorts the frames and counts a frame shared by several tracks once.
template <typename Keys> void addFrames(std::set<int>& frames, const Keys& keys) {
    for (const auto& key : keys)
        frames.insert(key.frame);
}

// Keeps the order in which the keys are stored and does not drop duplicates, unlike addFrames.
template <typename Keys> std::vector<int> framesOf(const Keys& keys) {
    std::vector<int> frames;
    for (const auto& key : keys)
        frames.push_back(key.frame);
    return frames;
}

} // namespace

// True only for a key exactly at the frame; a frame between two keys gives false.
bool sceneKeyTweens(int type, int frame) {
    const PropKeyframes& tracks = Hub::instance()->propKeyframes;
    switch (type) {
    case TimelineRowSelection::CameraRow: {
        const auto key = tracks.cameraKeys.find(frame);
        return key != tracks.cameraKeys.end() && key->second.tweenType != 0;
    }
    case TimelineRowSelection::BackgroundRow: {
        const auto key = tracks.backgroundKeys.find(frame);
        return key != tracks.backgroundKeys.end() && key->second.tweenType != 0;
    }
    case TimelineRowSelection::FxRow: {
        const auto key = tracks.sceneFxKeys.find(frame);
        // One tweening effect in the stack is enough. Effects that isUntweenedSceneFx names are
        // passed over whatever their tween type says.
        return key != tracks.sceneFxKeys.end() &&
               std::any_of(key->second.begin(), key->second.end(), [](const SceneFx& fx) {
                   return !isUntweenedSceneFx(fx) && fx.tweenType != 0;
               });
    }
    default:
        return false;
    }
}

int nextSceneKeyAfter(int type, int frame) {
    const PropKeyframes& tracks = Hub::instance()->propKeyframes;
    switch (type) {
    case TimelineRowSelection::CameraRow:
        return keyAfter(tracks.cameraKeys, frame);
    case TimelineRowSelection::BackgroundRow:
        return keyAfter(tracks.backgroundKeys, frame);
    case TimelineRowSelection::FxRow:
        return keyAfter(tracks.sceneFxKeys, frame);
    // The sound row type ends here, since its track has no keys in these maps.
    default:
        return -1;
    }
}

std::vector<int> windKeyFrames() {
    std::vector<int> frames;
    for (const auto& key : Hub::instance()->propKeyframes.windKeys)
        frames.push_back(key.first);
    return frames;
}

// Clip keys at 0 and 10 together with emitter motion keys at 10 and 25 give 0, 10, 25.
std::vector<int> fxRowKeyFrames(const FxRow& row) {
    std::set<int> frames;
    if (const FxClip* clip = row.clip()) {
        for (const FxProperty& property : clip->props) {
            if (property.animated)
                addFrames(frames, property.keys);
        }
    }
    SceneFx emitter;
    if (row.emitterFx(emitter)) {
        addFrames(frames, emitter.emitterMotion);
        addFrames(frames, emitter.emitterSize);
        addFrames(frames, emitter.emitterArea);
    } else if (frames.empty()) {
        // Reached only when the row is no emitter and its clip gave no frames. An emitter without
        // keyed tracks returns an empty list instead of its stack keys.
        return stackKeyFrames(row);
    }
    return std::vector<int>(frames.begin(), frames.end());
}

std::vector<int> fxPropertyKeyFrames(const FxRow& row, const QString& property) {
    // These are the names that FxRow::addEmitterTracks puts into the properties; both places have
    // to change together.
    const bool emitterTrack = property == QLatin1String("location") ||
                              property == QLatin1String("size") ||
                              property == QLatin1String("area");
    if (emitterTrack) {
        SceneFx emitter;
        if (!row.emitterFx(emitter))
            return {};
        if (property == QLatin1String("location"))
            return framesOf(emitter.emitterMotion);
        return property == QLatin1String("size") ? framesOf(emitter.emitterSize)
                                                 : framesOf(emitter.emitterArea);
    }
    const FxClip* clip = row.clip();
    if (!clip)
        return {};
    const auto found = std::find_if(clip->props.begin(), clip->props.end(),
                                    [&](const FxProperty& p) { return p.id == property; });
    // An unknown property gives an empty list, just like a missing clip. The animated flag is not
    // tested here, because clipFxRows lists only animated properties as rows.
    return found == clip->props.end() ? std::vector<int>() : framesOf(found->keys);
}
