// The motion service is made here, with the jobs it owns beside the
// performance; the live drive, takes and bindings live in its other sources.
#include "motion/MotionService.h"

#include "audio/AudioInput.h"
#include "audio/AudioWriterWAV.h"
#include "core/Hub.h"
#include "motion/MotionMappingHost.h"

#include <QTemporaryFile>

MotionService::MotionService(Hub& hub)
    : HubService(hub)
    , m_host(std::make_unique<MotionMappingHost>(hub))
    , m_faceClips(hub)
    , m_bindingEditor(hub, *this, m_liveState, m_livePose)
    , m_libraryMotion(hub, *this, m_livePose)
    , m_timelineActions(hub, *this) {}

MotionService::~MotionService() {
    // The input lets go of the writer before either goes.
    stopVoiceRecording();
}
