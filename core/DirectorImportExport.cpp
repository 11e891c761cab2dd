#include "core/Director.h"

#include "core/UnavailableCommand.h"

// Rendering to files and reading media into the timeline are not in this
// version; each command says so instead of doing nothing.

void Director::exportAnimation() {
    reportUnavailableCommand(*this, tr("Export Animation"));
}

void Director::frameToBackground(bool) {
    reportUnavailableCommand(*this, tr("Make Background From Frame"));
}

void Director::exportCurrentFrame(bool) {
    reportUnavailableCommand(*this, tr("Export Current Frame"));
}

void Director::exportStopMotionSequence() {
    reportUnavailableCommand(*this, tr("Export Stop Motion Image Sequence"));
}

void Director::importImageSequence(bool) {
    reportUnavailableCommand(*this, tr("Import Image Sequence"));
}

void Director::importVideo(bool) {
    reportUnavailableCommand(*this, tr("Import Video"));
}
