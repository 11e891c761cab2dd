#pragma once

class Director;

// Leaves the Character workspace and tells the window; nothing when it is off.
void leaveCharacterWorkspace(Director& director);
