#include "core/clips/CharacterWorkspace.h"

#include "core/Director.h"

void leaveCharacterWorkspace(Director& director) {
    if (!director.characterWorkspaceActive)
        return;
    director.characterWorkspaceActive = false;
    emit director.characterWorkspaceChanged();
    director.updateProperties();
}
