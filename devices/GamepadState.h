#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The first game controller's state, read through SDL2's game controller
// API (loaded at run time): sticks −1..1 after an 18 % dead zone,
// triggers 0..1 after a 5 % threshold, the face, shoulder and direction
// buttons. Everything at rest (and no name) when no controller answers.
struct GamepadState {
    bool connected = false;
    QString name;
    float leftX = 0, leftY = 0;
    float rightX = 0, rightY = 0;
    float leftTrigger = 0, rightTrigger = 0;
    bool buttonA = false, buttonB = false, buttonX = false, buttonY = false;
    bool leftShoulder = false, rightShoulder = false;
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;

    // A binding's input: 7 and 8 the triggers (down above 0.5), 9 to 18 the
    // buttons A, B, X, Y, left and right shoulder, up, down, left, right.
    // The stick inputs (1 to 6) and any other number are never down.
    bool isDown(int input) const;
    // The stick a binding's input reads: 1 and 3 the left stick's x, 2 and
    // 5 the right one's; 1 and 4, 2 and 6 the y (up positive). 0 otherwise.
    float axisX(int input) const;
    float axisY(int input) const;
    // Triggers 7 and 8 as they stand, buttons 1 or 0; sticks read 0.
    float value(int input) const;
};

// One raw reading: the button mask (A 0x1000, B 0x2000, X 0x4000, Y 0x8000,
// shoulders 0x0100 and 0x0200, pad up, down, left, right 0x1 to 0x8), the
// triggers 0..255 and the sticks, up and right positive.
struct GamepadRaw {
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0, rightTrigger = 0;
    std::int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

// Where readings come from: the SDL game controller by default; tests put a
// fake in its place.
class GamepadSource {
public:
    virtual ~GamepadSource() = default;
    // False when no controller answers.
    virtual bool read(GamepadRaw& raw) = 0;
};

// Reads the first controller anew on every call (GUI thread).
GamepadState readGamepadState();
// Replaces the source; null brings back the SDL one.
void setGamepadSource(std::unique_ptr<GamepadSource> source);

GamepadState gamepadStateFrom(const GamepadRaw& raw);

// SDL's axes (down positive, triggers 0..32767) and buttons as a raw reading.
struct SdlControllerReading {
    std::int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    std::int16_t leftTrigger = 0, rightTrigger = 0;
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false;
    bool up = false, down = false, left = false, right = false;
};
GamepadRaw gamepadRawFromSdl(const SdlControllerReading& sdl);
