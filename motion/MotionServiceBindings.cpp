// Which figures the motion drives: stopping the drive, mapping the selected
// figure's limbs, and binding from its clips' names.
#include "core/Hub.h"
#include "core/ProjectSections.h"

#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "motion/LimbMapping.h"
#include "motion/MotionService.h"

#include <QTemporaryFile>

#include <algorithm>

void MotionService::takeLoadedProject(ProjectSections& sections) {
    // A library item never changes the project's bindings or options; a
    // project without bindings starts from the usual options.
    MotionBindingMap* bindings = sections.find<MotionBindingMap>();
    const MotionOptions* options = sections.find<MotionOptions>();
    libraryBindingsLoaded = sections.libraryItem();
    if (libraryBindingsLoaded) {
        libraryBindings = bindings ? std::move(*bindings) : MotionBindingMap();
    } else {
        libraryBindings.clear();
        motionBindings = bindings ? std::move(*bindings) : MotionBindingMap();
        motionOptions = options ? *options : MotionOptions();
        migrateBindingMouthSetups();
    }
}

void MotionService::giveSavedProject(ProjectSections& sections) const {
    // An opened library item saved as one keeps the bindings it came with.
    if (MotionBindingMap* bindings = sections.find<MotionBindingMap>())
        *bindings = sections.libraryItem() && libraryBindingsLoaded ? libraryBindings
                                                                    : motionBindings;
    if (MotionOptions* options = sections.find<MotionOptions>())
        *options = motionOptions;
}

void MotionService::stopLiveMotionDrive() {
    // The drive's camera and controller polling join here with motion
    // performance; what it leaves behind is its running and recording state.
    liveMotionDriveActive = false;
    motionRecording = false;
    m_recordStartPosition.reset();
    stopSceneAudio();
    m_recordKeysBefore.clear();
    m_recordFramesBefore.clear();
    m_recordFigureId = -1;
    m_recordLayerUid = 0;
    // A dropped take leaves no file behind.
    stopVoiceRecording();
    m_voiceFile.reset();
}

bool MotionService::isRecordingPastLayerEnd(int layerIndex, int frame) const {
    return motionRecording && !m_hub.playback().playing && frame == m_hub.playback().playhead &&
           m_hub.isValidLayer(layerIndex) &&
           frame >= m_hub.layers[std::size_t(layerIndex)].length();
}

bool MotionService::isMotionDrivenFigure(int figureId) const {
    if (!liveMotionDriveActive && !motionRecording)
        return false;
    return figureId >= 0 && figureId == motionTargetFigureId();
}

void MotionService::autoMapSelectedFigure() {
    const Figure figure = motionDrivenFigure();
    if (figure.id >= 0 && figure.id == motionTargetFigureId())
        autoBindMotionFromClipNames(figure);
}

bool MotionService::hasMappedLimbs() const {
    const std::optional<MotionBinding> binding = selectedMotionBinding();
    return binding && std::any_of(binding->partSegment.begin(), binding->partSegment.end(),
                                  [](int segment) { return segment >= 0; });
}

void MotionService::autoBindMotionFromClipNames(const Figure& figure) {
    if (figure.id < 0 || figure.segments.empty())
        return;
    const auto stored = motionBindings.find(figure.id);
    MotionBinding binding = stored != motionBindings.end() ? stored->second : MotionBinding();
    binding.figureId = figure.id;
    dropRepeatedPartSegments(binding);
    const bool found = mapLimbsByName(
        binding, figure, [this](int clipId) { return m_hub.clips().clipDisplayName(clipId); });
    // Dropping a repeated segment alone is not worth storing.
    const bool anyMapped = std::any_of(binding.partSegment.begin(), binding.partSegment.end(),
                                       [](int segment) { return segment >= 0; });
    if (!found || !anyMapped)
        return;
    motionBindings[figure.id] = binding;
    m_hub.markModified();
}

std::optional<MotionBinding> MotionService::selectedMotionBinding() const {
    const int target = motionTargetFigureId();
    const auto found = motionBindings.find(target);
    if (found == motionBindings.end())
        return std::nullopt;
    return found->second;
}
