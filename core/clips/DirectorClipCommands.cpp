#include "core/Director.h"

#include "core/UnavailableCommand.h"

// Clip editing and the character commands that build on it are not in this
// version; each command says so instead of doing nothing.

void Director::endEditGroup(bool) {
    if (clipEditStack.empty()) {
        showTransientStatus(tr("No clip is being edited."), 4000);
        return;
    }
    reportUnavailableCommand(*this, tr("Editing clips"));
}

void Director::editSelectedClip() {
    reportUnavailableCommand(*this, tr("Edit Clip"));
}

void Director::convertToClip() {
    reportUnavailableCommand(*this, tr("Convert to Clip"));
}

void Director::newBlankClip() {
    reportUnavailableCommand(*this, tr("New Clip"));
}

void Director::addSelectedFigureClipsToCharacter() {
    reportUnavailableCommand(*this, tr("Add Figure Clips to Character"));
}

void Director::addActiveCharacterToStage() {
    reportUnavailableCommand(*this, tr("Add Character to Frame"));
}

void Director::splitClip() {
    reportUnavailableCommand(*this, tr("Split Clip"));
}

void Director::makeClipUnique() {
    reportUnavailableCommand(*this, tr("Make Unique"));
}

void Director::frameRangeMovieClip(bool) {
    reportUnavailableCommand(*this, tr("Create Clip from Selected Frames"));
}

void Director::allFrameMovieClip(bool) {
    reportUnavailableCommand(*this, tr("Save All Frames as a Clip"));
}

void Director::replaceWithClip(bool) {
    reportUnavailableCommand(*this, tr("Replace with Clip"));
}
