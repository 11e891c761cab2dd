/*
 * Builds the item lists of combo boxes that pick a controller or key input, each item pairing a
 * translated label with an integer code as its data. The small helpers append one fixed group each
 * through add, and fillControllerInputCombo strings them together by kind, so the order of its
 * calls is the order the user sees. Codes from 1 up stand for sticks, axes, triggers and buttons,
 * those from -10 down for keys, while 0 and -1 are used for the items at the head of a list.
 */
#include "motion/ControllerInputCombo.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

// The text stays untranslated here, merely marked for the translation tools; it is looked up when
// the item is added, so a refill picks up the language then in use.
struct Choice {
    const char* text;
    int input;
};

void add(QComboBox* combo, std::initializer_list<Choice> choices) {
    for (const Choice& choice : choices)
        addControllerInputItem(combo, choice.text, choice.input);
}

void addControllerButtonItems(QComboBox* combo) {
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "A"), 9},
                {QT_TRANSLATE_NOOP("QObject", "B"), 10},
                {QT_TRANSLATE_NOOP("QObject", "X"), 11},
                {QT_TRANSLATE_NOOP("QObject", "Y"), 12},
                {QT_TRANSLATE_NOOP("QObject", "LB"), 13},
                {QT_TRANSLATE_NOOP("QObject", "RB"), 14},
                {QT_TRANSLATE_NOOP("QObject", "Up"), 15},
                {QT_TRANSLATE_NOOP("QObject", "Down"), 16},
                {QT_TRANSLATE_NOOP("QObject", "Left"), 17},
                {QT_TRANSLATE_NOOP("QObject", "Right"), 18}});
}

void addStickAxes(QComboBox* combo) {
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "L stick X"), 3},
                {QT_TRANSLATE_NOOP("QObject", "L stick Y"), 4},
                {QT_TRANSLATE_NOOP("QObject", "R stick X"), 5},
                {QT_TRANSLATE_NOOP("QObject", "R stick Y"), 6}});
}

void addTriggers(QComboBox* combo) {
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "L trigger"), 7},
                {QT_TRANSLATE_NOOP("QObject", "R trigger"), 8}});
}

void addSticks(QComboBox* combo) {
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "L stick"), 1},
                {QT_TRANSLATE_NOOP("QObject", "R stick"), 2}});
}

void addKeyChoice(QComboBox* combo) {
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "Key…"), -20}});
}

} // namespace

void addControllerInputItem(QComboBox* combo, const char* label, int code) {
    if (combo)
        combo->addItem(QCoreApplication::translate("QObject", label), code);
}

void fillControllerInputCombo(QComboBox* combo, int kind) {
    combo->clear();
    // Code 0 reads "None" for this kind but "Camera" for kinds 0 to 5, so a stored 0 can't be
    // understood without its kind.
    if (kind == 7) {
        add(combo, {{QT_TRANSLATE_NOOP("QObject", "None"), 0}});
        addControllerButtonItems(combo);
        return;
    }
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "Off"), -1}});
    // This kind returns before the "Camera" item is added, so code 0 never appears in its list.
    if (kind == 6) {
        addStickAxes(combo);
        addTriggers(combo);
        addControllerButtonItems(combo);
        addKeyChoice(combo);
        return;
    }
    add(combo, {{QT_TRANSLATE_NOOP("QObject", "Camera"), 0}});
    switch (kind) {
    case 0:
        addSticks(combo);
        add(combo, {{QT_TRANSLATE_NOOP("QObject", "WASD"), -10},
                    {QT_TRANSLATE_NOOP("QObject", "Arrows"), -11}});
        break;
    case 1:
        addSticks(combo);
        break;
    case 2:
        addStickAxes(combo);
        break;
    case 3:
        addStickAxes(combo);
        addControllerButtonItems(combo);
        add(combo, {{QT_TRANSLATE_NOOP("QObject", "W/S"), -12},
                    {QT_TRANSLATE_NOOP("QObject", "Up/Down"), -13}});
        break;
    case 4:
        addStickAxes(combo);
        addControllerButtonItems(combo);
        add(combo, {{QT_TRANSLATE_NOOP("QObject", "A/D"), -14},
                    {QT_TRANSLATE_NOOP("QObject", "Left/Right"), -15}});
        break;
    // Gives 15 items: Off, Camera, two triggers, ten buttons and the key choice.
    case 5:
        addTriggers(combo);
        addControllerButtonItems(combo);
        addKeyChoice(combo);
        break;
    // An unknown kind keeps just Off and Camera.
    default:
        break;
    }
}
