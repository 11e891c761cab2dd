#pragma once

#include <array>
#include <vector>

// How an action's tooltip text is set: translated, as written, or as the
// base the shortcut store appends the current shortcuts to.
enum class TooltipKind { Translated, Plain, Base };
// Whether holding the shortcut repeats the action; Default keeps Qt's (on).
enum class AutoRepeat { Default, On, Off };

// One user command as the main window creates it: its registry id and
// shortcut category, then what the action shows and how it starts. Texts are
// source texts of the "MainWindow" translation context; shortcuts are in
// portable text.
struct CommandEntry {
    const char* id;
    int category;
    const char* text = nullptr;
    const char* icon = nullptr;
    const char* tooltip = nullptr;
    TooltipKind tooltipKind = TooltipKind::Translated;
    std::array<const char*, 2> shortcuts{};
    bool checkable = false;
    bool checked = false;
    // Not added: the shortcut lives only while the widget carrying it is shown.
    bool added = true;
    AutoRepeat repeat = AutoRepeat::Default;
    bool startsEnabled = true;
    bool startsVisible = true;
};

// Every command the main window registers, in registration order; each id once.
const std::vector<CommandEntry>& commandCatalogue();
