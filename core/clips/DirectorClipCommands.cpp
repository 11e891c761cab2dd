#include "core/Director.h"

#include "core/UnavailableCommand.h"
#include "core/clips/ClipService.h"

// The character commands that build on clips are not in this version; each
// says so instead of doing nothing.

void ClipService::addSelectedFigureClipsToCharacter() {
    reportUnavailableCommand(m_director, tr("Add Figure Clips to Character"));
}

void ClipService::addActiveCharacterToStage() {
    reportUnavailableCommand(m_director, tr("Add Character to Frame"));
}
