// Older bindings' mouth frames turned into the mouth setup of their clip.
#include "core/Hub.h"

#include "model/MouthSetupLookup.h"
#include "motion/MotionService.h"

namespace {

// The first occurrence of the figure, in layer, frame and figure order.
const Figure* firstFigure(const std::vector<Layer>& layers, int figureId) {
    // The result points into the layers passed in and is valid only while they stay unchanged.
    for (const Layer& layer : layers)
        for (const auto& [number, frame] : layer.frames)
            for (const Figure& figure : frame.figures)
                if (figure.id == figureId)
                    return &figure;
    return nullptr;
}

// Older bindings kept the mouth's drawings and morph themselves; the set-up
// they describe, laid over `setup`. False when they describe none.
bool legacyMouthSetup(const MotionBinding& binding, MouthSetup& setup) {
    // Drawing 0 is a real frame; -1 marks an unused shape.
    const bool hasFrames = std::any_of(binding.mouthFrames.begin(), binding.mouthFrames.end(),
                                       [](int frame) { return frame >= 0; });
    // The old morphs count only when the mouth was not set to swap drawings.
    const bool hasMorph = !binding.mouthClip && !binding.morphs.empty();
    if (hasMorph) {
        // Takes the first channel, in name order, that has a name and an input. With a = 0, b = 3
        // and c = 5, b is used and c is ignored.
        for (const auto& [channel, input] : binding.morphs) {
            if (channel.isEmpty() || input == 0)
                continue;
            setup.kind = MouthSetup::MorphChannelStops;
            setup.morphChannel = channel;
            setup.present = true;
            break;
        }
    }
    // Runs after the morph step, so a binding with both ends up as role drawings.
    if (hasFrames) {
        setup.kind = MouthSetup::RoleDrawings;
        setup.present = true;
        // Legacy shapes: rest, open, smile, round, closed.
        const std::array roles{RestMouthRole, OpenMouthRole, SmileMouthRole, RoundMouthRole,
                               ClosedMouthRole};
        for (std::size_t shape = 0; shape < roles.size(); ++shape)
            if (binding.mouthFrames[shape] >= 0)
                setRole(setup, binding.mouthFrames[shape], roles[shape]);
    }
    return setup.present;
}

} // namespace

// Returns a copy, so changing it does not touch the clip or image group; an id that matches
// nothing gives a default set-up.
MouthSetup MotionService::mouthSetupOf(bool isImageGroup, int id) const {
    if (isImageGroup) {
        for (const ImageGroup& group : m_hub.imageGroups)
            if (group.groupId == id)
                return group.mouthSetup;
        return {};
    }
    for (const Group& clip : m_hub.groups)
        if (clip.id == id)
            return clip.mouthSetup;
    return {};
}

// Goes from each binding's mouth segment to the clip or image group it shows and stores the set-up
// there. The binding keeps its old fields, and a repeated run skips targets already filled. When
// two figures share a clip, the one with the lower id supplies the set-up.
void MotionService::migrateBindingMouthSetups() {
    for (const auto& [figureId, binding] : motionBindings) {
        if (binding.mouth < 0)
            continue;
        const Figure* figure = firstFigure(m_hub.layers, figureId);
        const int index = figure ? figure->segmentIndex(binding.mouth) : -1;
        if (index < 0)
            continue;
        const Segment& segment = figure->segments[std::size_t(index)];
        // An image group takes precedence when the segment also names a clip.
        const bool isImageGroup = segment.imageGroupId >= 0;
        if (!isImageGroup && segment.segGroupId < 0)
            continue;
        const int target = isImageGroup ? segment.imageGroupId : segment.segGroupId;
        // Only a working copy: the loops below write it back once the old data has yielded a
        // set-up.
        MouthSetup setup = mouthSetupOf(isImageGroup, target);
        // A set-up made since is never overwritten.
        if (setup.present || !legacyMouthSetup(binding, setup))
            continue;
        if (isImageGroup) {
            for (ImageGroup& group : m_hub.imageGroups)
                if (group.groupId == target)
                    group.mouthSetup = setup;
        } else {
            for (Group& clip : m_hub.groups)
                if (clip.id == target)
                    clip.mouthSetup = setup;
        }
    }
}
