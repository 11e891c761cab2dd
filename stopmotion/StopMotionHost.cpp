#include "stopmotion/StopMotionHost.h"

StopMotionHost* StopMotionHost::instance() {
    static StopMotionHost host;
    return &host;
}
