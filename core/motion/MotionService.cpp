#include "core/motion/MotionService.h"

#include "core/Hub.h"
#include "core/motion/MotionMappingHost.h"
#include "sound/AudioInput.h"
#include "sound/AudioWriterWAV.h"

#include <QTemporaryFile>

MotionService::MotionService(Hub& director)
    : DirectorService(director)
    , m_host(std::make_unique<MotionMappingHost>(director)) {}

MotionService::~MotionService() {
    // The input lets go of the writer before either goes.
    stopVoiceRecording();
}
