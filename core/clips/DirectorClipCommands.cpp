#include "core/Director.h"

#include "core/UnavailableCommand.h"
#include "core/clips/ClipService.h"

// Clip editing and the character commands that build on it are not in this
// version; each command says so instead of doing nothing.

void ClipService::endEditGroup(bool) {
    if (clipEditStack.empty()) {
        m_director.showTransientStatus(tr("No clip is being edited."), 4000);
        return;
    }
    reportUnavailableCommand(m_director, tr("Editing clips"));
}

void ClipService::editSelectedClip() {
    reportUnavailableCommand(m_director, tr("Edit Clip"));
}

void ClipService::convertToClip() {
    reportUnavailableCommand(m_director, tr("Convert to Clip"));
}

void ClipService::newBlankClip() {
    reportUnavailableCommand(m_director, tr("New Clip"));
}

void ClipService::addSelectedFigureClipsToCharacter() {
    reportUnavailableCommand(m_director, tr("Add Figure Clips to Character"));
}

void ClipService::addActiveCharacterToStage() {
    reportUnavailableCommand(m_director, tr("Add Character to Frame"));
}

void ClipService::splitClip() {
    reportUnavailableCommand(m_director, tr("Split Clip"));
}

void ClipService::makeClipUnique() {
    reportUnavailableCommand(m_director, tr("Make Unique"));
}

void ClipService::frameRangeMovieClip(bool) {
    reportUnavailableCommand(m_director, tr("Create Clip from Selected Frames"));
}

void ClipService::allFrameMovieClip(bool) {
    reportUnavailableCommand(m_director, tr("Save All Frames as a Clip"));
}

void ClipService::replaceWithClip(bool) {
    reportUnavailableCommand(m_director, tr("Replace with Clip"));
}
