#pragma once

#include <vector>

// One user command: its registry id and its shortcut category.
struct CommandEntry {
    const char* id;
    int category;
};

// Every command the main window registers, grouped by category; each id once.
const std::vector<CommandEntry>& commandCatalogue();
