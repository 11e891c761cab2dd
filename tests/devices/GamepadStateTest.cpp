/*
 * Follows a controller reading from SDL values or a replaceable source through GamepadRaw into the
 * scaled GamepadState, and then through the lookup by binding input number. The conversions are
 * checked on structs filled by hand, the reading through a fake source. The installed source stays
 * in place between reads, so the test that installs the fake takes it out again at its end.
 */
#include "devices/GamepadState.h"

#include <gtest/gtest.h>

namespace {

TEST(GamepadState, SticksAndTriggersAreShapedAsTheTableSays) {
    const struct {
        std::int16_t stick;
        float value;
    } sticks[] = {{0, 0.0f},       {5898, 0.0f},     {-5898, 0.0f},     {32767, 1.0f},
                  {-32768, -1.0f}, {16384, 0.3901f}, {-16384, -0.3901f}};
    for (const auto& c : sticks) {
        GamepadRaw raw;
        raw.leftX = raw.leftY = raw.rightX = raw.rightY = c.stick;
        const GamepadState state = gamepadStateFrom(raw);
        for (const float axis : {state.leftX, state.leftY, state.rightX, state.rightY})
            EXPECT_NEAR(axis, c.value, 1e-3) << c.stick;
    }
    // One step past the dead zone the value is only about 0.00004, which the tolerance of 1e-3
    // above could not tell from zero; hence a strict comparison.
    GamepadRaw justOver;
    justOver.leftX = 5899;
    EXPECT_GT(gamepadStateFrom(justOver).leftX, 0.0f);

    const struct {
        std::uint8_t trigger;
        float value;
    } triggers[] = {{0, 0.0f}, {12, 0.0f}, {13, 0.05098f}, {128, 0.50196f}, {255, 1.0f}};
    for (const auto& c : triggers) {
        GamepadRaw raw;
        raw.leftTrigger = raw.rightTrigger = c.trigger;
        const GamepadState state = gamepadStateFrom(raw);
        EXPECT_NEAR(state.leftTrigger, c.value, 1e-4) << int(c.trigger);
        EXPECT_NEAR(state.rightTrigger, c.value, 1e-4) << int(c.trigger);
        EXPECT_EQ(state.isDown(7), c.value > 0.5f);
    }
}

TEST(GamepadState, ButtonsAndBindingInputs) {
    GamepadRaw raw;
    raw.buttons = 0x1000 | 0x0200;
    const GamepadState state = gamepadStateFrom(raw);
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.name, QStringLiteral("Xbox controller"));
    // The range runs past both ends of the button inputs, so unknown numbers, resting triggers and
    // sticks must all read as not pressed.
    for (int input = -1; input <= 20; ++input)
        EXPECT_EQ(state.isDown(input), input == 9 || input == 14) << input;

    // Each mask bit reaches its own button and binding input.
    const std::uint16_t bits[] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0100,
                                  0x0200, 0x0001, 0x0002, 0x0004, 0x0008};
    // The order of bits[] is the order of the binding inputs: bits[0] is input 9 and bits[9],
    // 0x0008, is input 18.
    for (int i = 0; i < 10; ++i) {
        GamepadRaw one;
        one.buttons = bits[i];
        const GamepadState pressed = gamepadStateFrom(one);
        for (int input = 9; input <= 18; ++input)
            EXPECT_EQ(pressed.isDown(input), input == 9 + i) << i;
    }
}

// SDL counts Y downwards, so Y is negated. The negative of -32768 does not fit in 16 bits, so
// 32767 is expected for it.
TEST(GamepadState, SdlReadingsCountUpAsPositive) {
    const struct {
        std::int16_t sdl;
        std::int16_t up;
    } axes[] = {{0, 0}, {1000, -1000}, {-1000, 1000}, {32767, -32767}, {-32768, 32767}};
    for (const auto& c : axes) {
        SdlControllerReading reading;
        reading.leftY = reading.rightY = c.sdl;
        reading.leftX = c.sdl;
        const GamepadRaw raw = gamepadRawFromSdl(reading);
        EXPECT_EQ(raw.leftY, c.up);
        EXPECT_EQ(raw.rightY, c.up);
        EXPECT_EQ(raw.leftX, c.sdl) << "X keeps its sign";
    }
    SdlControllerReading reading;
    // SDL triggers run to 32767 and raw ones to 255, a factor of 128: 32767 >> 7 is 255, and 12 <<
    // 7 comes back as 12.
    reading.leftTrigger = 32767;
    reading.rightTrigger = 12 << 7;
    reading.a = reading.right = true;
    const GamepadRaw raw = gamepadRawFromSdl(reading);
    EXPECT_EQ(raw.leftTrigger, 255);
    EXPECT_EQ(raw.rightTrigger, 12);
    EXPECT_EQ(raw.buttons, 0x1000 | 0x0008);
}

// Fills the output even when it reports no controller, so a reader that ignored the return value
// would show the old stick and button.
struct FakeGamepad final : GamepadSource {
    bool attached = true;
    GamepadRaw raw;
    int reads = 0;
    bool read(GamepadRaw& out) override {
        ++reads;
        out = raw;
        return attached;
    }
};

// Every read asks the source anew; without a controller everything rests.
TEST(GamepadState, ReadsTheSourceEveryTime) {
    auto fake = std::make_unique<FakeGamepad>();
    // The pointer is taken before ownership moves to setGamepadSource(), and is used only until
    // another source is set.
    FakeGamepad* pad = fake.get();
    setGamepadSource(std::move(fake));
    pad->raw.leftX = 32767;
    pad->raw.buttons = 0x2000;
    GamepadState state = readGamepadState();
    EXPECT_TRUE(state.connected);
    EXPECT_FLOAT_EQ(state.leftX, 1.0f);
    EXPECT_TRUE(state.buttonB);
    pad->attached = false;
    state = readGamepadState();
    EXPECT_FALSE(state.connected);
    EXPECT_TRUE(state.name.isEmpty());
    EXPECT_EQ(state.leftX, 0.0f);
    EXPECT_FALSE(state.buttonB);
    EXPECT_EQ(pad->reads, 2);

    // The real controller path on a machine without one: nothing connected.
    setGamepadSource(nullptr);
    EXPECT_FALSE(readGamepadState().connected);
}

} // namespace

// Inputs 1 and 2 are whole sticks, 3 to 6 single axes, 7 and 8 the triggers, 9 the first button.
// The four axis values differ from each other, so a swapped axis shows up. A trigger is down only
// above one half: 0.5 is not, 0.51 is. Numbers without a meaning, 0 and -10, read as at rest.
TEST(GamepadState, BindingInputsReadTheirAxisOrValue) {
    GamepadState state;
    state.leftX = 0.25f;
    state.leftY = -0.5f;
    state.rightX = 0.75f;
    state.rightY = 1.0f;
    state.leftTrigger = 0.5f;
    state.rightTrigger = 0.51f;
    state.buttonA = true;
    const struct {
        int input;
        float x, y, value;
        bool down;
    } cases[] = {
        {1, 0.25f, -0.5f, 0.0f, false}, {2, 0.75f, 1.0f, 0.0f, false},
        {3, 0.25f, 0.0f, 0.0f, false},  {4, 0.0f, -0.5f, 0.0f, false},
        {5, 0.75f, 0.0f, 0.0f, false},  {6, 0.0f, 1.0f, 0.0f, false},
        {7, 0.0f, 0.0f, 0.5f, false},   {8, 0.0f, 0.0f, 0.51f, true},
        {9, 0.0f, 0.0f, 1.0f, true},    {10, 0.0f, 0.0f, 0.0f, false},
        {0, 0.0f, 0.0f, 0.0f, false},   {-10, 0.0f, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(state.axisX(c.input), c.x) << c.input;
        EXPECT_FLOAT_EQ(state.axisY(c.input), c.y) << c.input;
        EXPECT_FLOAT_EQ(state.value(c.input), c.value) << c.input;
        EXPECT_EQ(state.isDown(c.input), c.down) << c.input;
    }
}
