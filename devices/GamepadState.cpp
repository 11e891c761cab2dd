/*
 * Turns one poll of a game controller into a normalised state in three steps. The source fills a
 * raw reading of integers and a button mask, gamepadRawFromSdl brings SDL's axes and buttons into
 * that layout, and gamepadStateFrom applies the dead zone and scales to floats. The file-wide
 * source is created when first needed and can be swapped, so the last step runs the same way
 * whatever supplied the raw reading. SDL itself is reached only through a table of function
 * pointers, filled once on the first read and used only if it is marked ready.
 */
#include "devices/GamepadState.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <dlfcn.h>

namespace {

// The range left outside the dead zone is stretched back to 0..1, so output starts near 0 at the
// edge instead of jumping to 0.18. A raw 16384 is about 0.5, giving (0.5 - 0.18) / 0.82, about
// 0.39. The min is needed for -32768, which divides to slightly beyond -1.
float stick(std::int16_t raw) {
    const float v = float(raw) / 32767.0f;
    if (std::abs(v) < 0.18f)
        return 0.0f;
    return std::copysign(std::min((std::abs(v) - 0.18f) / 0.82f, 1.0f), v);
}

// Unlike the sticks, nothing is rescaled past the threshold: byte 12 (0.047) reads 0, while byte
// 13 reads 0.051.
float trigger(std::uint8_t raw) {
    const float t = float(raw) / 255.0f;
    return t < 0.05f ? 0.0f : std::min(t, 1.0f);
}

// SDL counts down as positive; the readings count up.
std::int16_t upPositive(std::int16_t sdl) {
    // Negated as int, because -(-32768) does not fit in 16 bits; it is capped at 32767.
    return std::int16_t(std::min(-int(sdl), 32767));
}

// Dropping seven bits maps 0..32767 onto 0..255: 16384 becomes 128 and 32767 becomes 255. Negative
// values are clamped to 0 first, or the cast would wrap them to large ones.
std::uint8_t triggerByte(std::int16_t sdl) {
    return std::uint8_t(std::clamp(int(sdl), 0, 32767) >> 7);
}

// SDL 2 is opened on the first read, not linked: most sessions never use a
// controller, and its start-up touches the input devices.
#define VEXLORA_SDL_FUNCTIONS(X)                                                                   \
    X(SDL_SetHint)                                                                                 \
    X(SDL_Init)                                                                                    \
    X(SDL_GameControllerUpdate)                                                                    \
    X(SDL_NumJoysticks)                                                                            \
    X(SDL_IsGameController)                                                                        \
    X(SDL_GameControllerOpen)                                                                      \
    X(SDL_GameControllerGetAttached)                                                               \
    X(SDL_GameControllerClose)                                                                     \
    X(SDL_GameControllerGetAxis)                                                                   \
    X(SDL_GameControllerGetButton)

// The members take their types from SDL's own declarations, so a pointer cannot drift from its
// signature. They may be called only when ready is true, as a failed load can leave some or all of
// them null.
struct SdlApi {
#define VEXLORA_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    VEXLORA_SDL_FUNCTIONS(VEXLORA_SDL_MEMBER)
#undef VEXLORA_SDL_MEMBER
    bool ready = false;
};

SdlApi loadSdl() {
    SdlApi api;
    // The handle is never closed, since the resolved pointers lead into the library for the rest
    // of the process.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning("[Gamepad] SDL 2 could not be loaded: %s", dlerror());
        return api;
    }
    bool complete = true;
// One missing symbol makes complete false for good, and the table is then returned with ready
// still false.
#define VEXLORA_SDL_RESOLVE(name)                                                                  \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name));                         \
    complete = complete && api.name;
    VEXLORA_SDL_FUNCTIONS(VEXLORA_SDL_RESOLVE)
#undef VEXLORA_SDL_RESOLVE
    if (!complete)
        return api;
    // SDL must leave the program's signals alone and read the controller
    // while another window has the focus.
    api.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    api.SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The hints have to be set before this call, as SDL consults them while it starts its
    // subsystems. SDL_Init returns 0 on success.
    api.ready = api.SDL_Init(SDL_INIT_GAMECONTROLLER) == 0;
    if (!api.ready)
        qWarning("[Gamepad] SDL's game controller support could not start.");
    return api;
}

// Keeps the opened controller between reads, so devices are searched only while none is held.
class SdlGamepadSource final : public GamepadSource {
public:
    bool read(GamepadRaw& raw) override {
        // Loading is tried once per process and shared by all instances; a failure is remembered,
        // not retried on each read.
        static const SdlApi sdl = loadSdl();
        if (!sdl.ready)
            return false;
        // Refreshes what SDL reports; the attachment, axis and button queries below rely on it.
        sdl.SDL_GameControllerUpdate();
        // Clearing the pointer lets the loop below look for another controller within the same
        // read.
        if (m_controller && !sdl.SDL_GameControllerGetAttached(m_controller)) {
            sdl.SDL_GameControllerClose(m_controller);
            m_controller = nullptr;
        }
        // Stops at the first controller that opens; if opening fails the pointer stays null and
        // the next index is tried.
        for (int i = 0; !m_controller && i < sdl.SDL_NumJoysticks(); ++i) {
            if (sdl.SDL_IsGameController(i))
                m_controller = sdl.SDL_GameControllerOpen(i);
        }
        if (!m_controller)
            return false;
        const auto axis = [&](SDL_GameControllerAxis which) {
            return std::int16_t(sdl.SDL_GameControllerGetAxis(m_controller, which));
        };
        const auto button = [&](SDL_GameControllerButton which) {
            return sdl.SDL_GameControllerGetButton(m_controller, which) != 0;
        };
        SdlControllerReading reading;
        reading.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
        reading.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
        reading.rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
        reading.rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
        reading.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        reading.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        reading.a = button(SDL_CONTROLLER_BUTTON_A);
        reading.b = button(SDL_CONTROLLER_BUTTON_B);
        reading.x = button(SDL_CONTROLLER_BUTTON_X);
        reading.y = button(SDL_CONTROLLER_BUTTON_Y);
        reading.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        reading.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        reading.up = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
        reading.down = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        reading.left = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        reading.right = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        raw = gamepadRawFromSdl(reading);
        return true;
    }

private:
    SDL_GameController* m_controller = nullptr;
};

// Returns the owning pointer by reference so that setGamepadSource can replace it. A null one is
// refilled here, so callers can dereference the result.
std::unique_ptr<GamepadSource>& source() {
    static std::unique_ptr<GamepadSource> current;
    if (!current)
        current = std::make_unique<SdlGamepadSource>();
    return current;
}

} // namespace

float GamepadState::axisX(int input) const {
    if (input == 1 || input == 3)
        return leftX;
    if (input == 2 || input == 5)
        return rightX;
    return 0.0f;
}

float GamepadState::axisY(int input) const {
    if (input == 1 || input == 4)
        return leftY;
    if (input == 2 || input == 6)
        return rightY;
    return 0.0f;
}

float GamepadState::value(int input) const {
    if (input == 7)
        return leftTrigger;
    if (input == 8)
        return rightTrigger;
    return input >= 9 && input <= 18 && isDown(input) ? 1.0f : 0.0f;
}

// The trigger comparison is strict: byte 127 (0.498) is up, 128 (0.502) is down.
bool GamepadState::isDown(int input) const {
    switch (input) {
    case 7:
        return leftTrigger > 0.5f;
    case 8:
        return rightTrigger > 0.5f;
    case 9:
        return buttonA;
    case 10:
        return buttonB;
    case 11:
        return buttonX;
    case 12:
        return buttonY;
    case 13:
        return leftShoulder;
    case 14:
        return rightShoulder;
    case 15:
        return dpadUp;
    case 16:
        return dpadDown;
    case 17:
        return dpadLeft;
    case 18:
        return dpadRight;
    default:
        return false;
    }
}

// Marks the state connected unconditionally, so pass only a reading whose source returned true.
GamepadState gamepadStateFrom(const GamepadRaw& raw) {
    GamepadState state;
    state.connected = true;
    // Read on every drive tick; the translator is installed once at start.
    static const QString name = QCoreApplication::translate("Gamepad", "Xbox controller");
    state.name = name;
    state.leftX = stick(raw.leftX);
    state.leftY = stick(raw.leftY);
    state.rightX = stick(raw.rightX);
    state.rightY = stick(raw.rightY);
    state.leftTrigger = trigger(raw.leftTrigger);
    state.rightTrigger = trigger(raw.rightTrigger);
    state.buttonA = raw.buttons & 0x1000;
    state.buttonB = raw.buttons & 0x2000;
    state.buttonX = raw.buttons & 0x4000;
    state.buttonY = raw.buttons & 0x8000;
    state.leftShoulder = raw.buttons & 0x0100;
    state.rightShoulder = raw.buttons & 0x0200;
    state.dpadUp = raw.buttons & 0x0001;
    state.dpadDown = raw.buttons & 0x0002;
    state.dpadLeft = raw.buttons & 0x0004;
    state.dpadRight = raw.buttons & 0x0008;
    return state;
}

GamepadRaw gamepadRawFromSdl(const SdlControllerReading& sdl) {
    GamepadRaw raw;
    raw.leftX = sdl.leftX;
    raw.leftY = upPositive(sdl.leftY);
    raw.rightX = sdl.rightX;
    raw.rightY = upPositive(sdl.rightY);
    raw.leftTrigger = triggerByte(sdl.leftTrigger);
    raw.rightTrigger = triggerByte(sdl.rightTrigger);
    const std::pair<bool, std::uint16_t> bits[] = {{sdl.a, 0x1000},
                                                   {sdl.b, 0x2000},
                                                   {sdl.x, 0x4000},
                                                   {sdl.y, 0x8000},
                                                   {sdl.leftShoulder, 0x0100},
                                                   {sdl.rightShoulder, 0x0200},
                                                   {sdl.up, 0x0001},
                                                   {sdl.down, 0x0002},
                                                   {sdl.left, 0x0004},
                                                   {sdl.right, 0x0008}};
    // The mask starts at 0 and gathers a bit per held button: A with pad up gives 0x1001.
    for (const auto& [down, bit] : bits) {
        if (down)
            raw.buttons |= bit;
    }
    return raw;
}

GamepadState readGamepadState() {
    GamepadRaw raw;
    return source()->read(raw) ? gamepadStateFrom(raw) : GamepadState();
}

// After a null, the next source() call builds a new SDL source, which reuses the function table if
// it was already loaded.
void setGamepadSource(std::unique_ptr<GamepadSource> replacement) {
    source() = std::move(replacement);
}
