/*
 * Checks the input table directly, with no window or game loop: each test feeds a local
 * InputManager with key, mouse or controller events and reads back states and values. Keyboard and
 * mouse presses are promoted by AdvanceFrame: a press survives the first call and becomes held at
 * the second, unless a release came in between. Controller slots do not wait for it; each poll
 * compares the buttons with the state before. The last test covers the direct setters and the
 * asserted range of the controller slots.
 */
#include "WinFramework/InputManager.h"

#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    constexpr std::uint8_t NONE = KEY_STATE_NONE;
    constexpr std::uint8_t RELEASED = KEY_STATE_RELEASED;
    constexpr std::uint8_t PRESSED = KEY_STATE_PRESSED;
    constexpr std::uint8_t HELD = KEY_STATE_HELD;

    // One keyboard step: an UpdateKeyboard call, or a frame boundary, then the expected state of 'A'.
    struct KeyStep
    {
        // An Advance step calls AdvanceFrame and ignores the state field, which is why the tables
        // pass 0 there.
        enum Kind { Update, Advance } kind;
        std::uint8_t state; // for Update: the state passed
        std::uint8_t expected;
        // At most one of the two may be true: a pressed key is not yet held, and a released one is
        // neither.
        bool expectPressed;
        bool expectHeld;
    };

    struct KeySequence
    {
        const char* name;
        std::vector<KeyStep> steps;
    };

    constexpr std::uint8_t KEY = 'A';
}

TEST(InputManagerTests, KeyboardSequencesFollowPressHeldRelease)
{
    // The second boundary is the one that matters. In the first sequence the key is pressed after
    // one Advance and held after two. In the last, a release between the two must win, so the
    // pending promotion may not turn the key back to held.
    const KeySequence sequences[] = {
        {"press, then held from the next frame until the release",
         {{KeyStep::Update, PRESSED, PRESSED, true, false},
          {KeyStep::Advance, 0, PRESSED, true, false}, // frame N: still pressed during the update
          {KeyStep::Advance, 0, HELD, false, true},    // frame N + 1: held
          {KeyStep::Update, RELEASED, RELEASED, false, false},
          {KeyStep::Advance, 0, RELEASED, false, false}}},
        {"pressed and released inside one pump reads released",
         {{KeyStep::Update, PRESSED, PRESSED, true, false},
          {KeyStep::Update, RELEASED, RELEASED, false, false},
          {KeyStep::Advance, 0, RELEASED, false, false},
          {KeyStep::Advance, 0, RELEASED, false, false}}},
        {"auto-repeat sets held at once and is not listed",
         {{KeyStep::Update, PRESSED, PRESSED, true, false},
          {KeyStep::Advance, 0, PRESSED, true, false},
          {KeyStep::Update, HELD, HELD, false, true},
          {KeyStep::Advance, 0, HELD, false, true},
          {KeyStep::Advance, 0, HELD, false, true}}},
        {"released before its promotion stays released",
         {{KeyStep::Update, PRESSED, PRESSED, true, false},
          {KeyStep::Advance, 0, PRESSED, true, false},
          {KeyStep::Update, RELEASED, RELEASED, false, false},
          {KeyStep::Advance, 0, RELEASED, false, false}}},
    };
    for (const KeySequence& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        // A new table for each sequence, so a promotion still pending in one cannot reach the
        // next.
        InputManager table;
        // An untouched key reads none, which is a different state from released.
        EXPECT_EQ(table.GetKeyState(KEY).state, NONE);
        int index = 0;
        for (const KeyStep& step : sequence.steps)
        {
            SCOPED_TRACE("step " + std::to_string(index++));
            // Key code 0 in the second pair means that there is no second key.
            if (step.kind == KeyStep::Update)
                table.UpdateKeyboard(KEY, step.state, 0, 0);
            else
                table.AdvanceFrame();
            EXPECT_EQ(table.GetKeyState(KEY).state, step.expected);
            EXPECT_EQ(table.IsKeyPressed(KEY), step.expectPressed);
            EXPECT_EQ(table.IsKeyHeld(KEY), step.expectHeld);
        }
    }
}

TEST(InputManagerTests, KeyboardValuesAndTheSecondPair)
{
    InputManager table;
    // One call carries two key and state pairs, and both must be applied.
    table.UpdateKeyboard('X', PRESSED, 18, HELD);
    EXPECT_FLOAT_EQ(table.GetKeyState('X').value, 1.0f);
    EXPECT_EQ(table.GetKeyState(18).state, HELD);
    EXPECT_FLOAT_EQ(table.GetKeyState(18).value, 0.0f); // a held state leaves the value
    table.UpdateKeyboard('X', RELEASED, 18, HELD);
    EXPECT_EQ(table.GetKeyState('X').state, RELEASED);
    EXPECT_FLOAT_EQ(table.GetKeyState('X').value, 0.0f);

    // Key code 0 is ignored in either pair.
    InputManager untouched;
    untouched.UpdateKeyboard(0, PRESSED, 0, RELEASED);
    EXPECT_EQ(untouched.GetKeyState(0).state, NONE);
    // Two boundaries, because a key 0 that had been listed by mistake would show up as held only
    // after the second.
    untouched.AdvanceFrame();
    untouched.AdvanceFrame();
    EXPECT_EQ(untouched.GetKeyState(0).state, NONE);
}

TEST(InputManagerTests, ManyPressesInOneFrameNeitherOverflowNorLoseThePromotion)
{
    InputManager table;
    // Every key, and one key a thousand times over: the lists hold each key once.
    for (int key = 1; key < 256; ++key)
        table.UpdateKeyboard(static_cast<std::uint8_t>(key), PRESSED, 0, 0);
    // Each round ends with a press, so 'Q' is pressed when the frame ends. A list that took an
    // entry per press would receive a thousand of them here.
    for (int i = 0; i < 1000; ++i)
    {
        table.UpdateKeyboard('Q', RELEASED, 0, 0);
        table.UpdateKeyboard('Q', PRESSED, 0, 0);
    }
    table.AdvanceFrame();
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
    for (int key = 1; key < 256; ++key)
        table.PressKey(static_cast<std::uint8_t>(key)); // a full list in the next frame as well
    table.AdvanceFrame();
    // The second boundary after the second round of presses, so those too have had the time they
    // need to become held.
    table.AdvanceFrame();
    // Fatal, to stop at the first wrong key instead of printing a failure for up to 255 of them.
    for (int key = 1; key < 256; ++key)
        ASSERT_EQ(table.GetKeyState(static_cast<std::uint8_t>(key)).state, HELD) << key;
}

TEST(InputManagerTests, MouseButtonsPositionWheelAndModifierSlots)
{
    InputManager table;
    // After the button and its state come Ctrl, Shift, x, y and the wheel. The position is stored
    // as given, negative values included.
    table.UpdateMouse(1, PRESSED, PRESSED, 0, 10.0f, -20.0f, 0.0f);
    EXPECT_EQ(table.GetKeyState(1).state, PRESSED);
    EXPECT_FLOAT_EQ(table.GetMouseX(), 10.0f);
    EXPECT_FLOAT_EQ(table.GetMouseY(), -20.0f);
    EXPECT_EQ(table.GetKeyState(InputManager::CTRL_SLOT).state, PRESSED);
    EXPECT_FLOAT_EQ(table.GetKeyState(InputManager::CTRL_SLOT).value, 1.0f);
    // The modifier slots take the passed byte as it is: 0 reads as 0 and not as released.
    EXPECT_EQ(table.GetKeyState(InputManager::SHIFT_SLOT).state, 0);
    EXPECT_FLOAT_EQ(table.GetKeyState(InputManager::SHIFT_SLOT).value, 0.0f);

    table.AdvanceFrame();
    table.AdvanceFrame();
    ASSERT_EQ(table.GetKeyState(1).state, HELD);
    // A press of a held button stays held and is not listed again.
    table.UpdateMouse(1, PRESSED, 0, PRESSED, 11.0f, 12.0f, 120.0f);
    EXPECT_EQ(table.GetKeyState(1).state, HELD);
    EXPECT_FLOAT_EQ(table.GetMouseWheel(), 120.0f);
    // Every mouse message rewrites the modifiers, even without a key event.
    EXPECT_EQ(table.GetKeyState(InputManager::CTRL_SLOT).state, 0);
    EXPECT_EQ(table.GetKeyState(InputManager::SHIFT_SLOT).state, PRESSED);

    table.UpdateMouse(1, RELEASED, 0, 0, 11.0f, 12.0f, 0.0f);
    EXPECT_EQ(table.GetKeyState(1).state, RELEASED);
    EXPECT_FLOAT_EQ(table.GetKeyState(1).value, 0.0f);
    // The wheel value is replaced by each message, not summed: 120 followed by 0 reads 0.
    EXPECT_FLOAT_EQ(table.GetMouseWheel(), 0.0f);
    table.UpdateMouse(0, PRESSED, 0, 0, 0.0f, 0.0f, 0.0f); // no button: nothing listed or changed
    table.AdvanceFrame();
    EXPECT_EQ(table.GetKeyState(0).state, NONE);
}

TEST(InputManagerTests, ControllerPollsPromoteAndReportChanges)
{
    InputManager table;
    // The first array is the input, one flag for each slot; the second is filled by the poll with
    // what happened to the slot.
    std::uint8_t down[InputManager::CONTROLLER_SLOT_COUNT] = {};
    std::uint8_t report[InputManager::CONTROLLER_SLOT_COUNT] = {};

    // With nothing down the first poll releases every slot and reports the change from none.
    table.UpdateController(down, report, 0, 0, 0, 0, 0, 0);
    for (std::uint8_t slot = 0; slot < 32; ++slot)
    {
        EXPECT_EQ(table.GetControllerState(slot).state, RELEASED);
        EXPECT_EQ(report[slot], 1);
    }

    struct Poll
    {
        bool down;
        std::uint8_t state;
        std::uint8_t report;
    };
    // Slot 11 over four polls: going down reports pressed, staying down reports held, going up
    // reports 1 for the change, and staying up reports 0. The step from pressed to held takes one
    // poll and no AdvanceFrame.
    const Poll polls[] = {{true, PRESSED, PRESSED}, {true, HELD, HELD}, {false, RELEASED, 1}, {false, RELEASED, 0}};
    for (const Poll& poll : polls)
    {
        down[11] = poll.down;
        table.UpdateController(down, report, 0.5f, 0.25f, -1.0f, 0.75f, 0.1f, -0.2f);
        EXPECT_EQ(table.GetControllerState(11).state, poll.state);
        EXPECT_EQ(report[11], poll.report);
        EXPECT_FLOAT_EQ(table.GetControllerValue(11), poll.down ? 1.0f : 0.0f);
        EXPECT_EQ(table.IsControllerButtonPressed(11), poll.state == PRESSED);
        EXPECT_EQ(table.IsControllerButtonHeld(11), poll.state == HELD);
    }
    // The analog values replace the values of their slots, down or not.
    const std::pair<std::uint8_t, float> analog[] = {{15, 0.5f},  {17, 0.25f}, {18, -1.0f}, {19, -1.0f},
                                                     {20, 0.75f}, {21, 0.75f}, {22, 0.1f},  {23, 0.1f},
                                                     {24, -0.2f}, {25, -0.2f}, {16, 0.0f}};
    // Six analog values fill ten slots: the first two go to one slot each, the other four to two
    // slots each with the same sign. Slot 16 lies between them and keeps its button value of 0.
    // The slot is cast to int so that a failure prints a number and not a character.
    for (const auto& [slot, value] : analog)
        EXPECT_FLOAT_EQ(table.GetControllerValue(slot), value) << int(slot);
}

TEST(InputManagerTests, PlayerSettersAndOutOfRangeSlots)
{
    InputManager table;
    table.PressKey('W');
    EXPECT_TRUE(table.IsKeyPressed('W'));
    // A press made by the setter is promoted like one from an event, after two boundaries.
    table.AdvanceFrame();
    table.AdvanceFrame();
    EXPECT_TRUE(table.IsKeyHeld('W'));
    table.SetKeyValue('W', 0.5f);
    EXPECT_FLOAT_EQ(table.GetKeyState('W').value, 0.5f);
    // The release must also clear the value of 0.5 that was set by hand.
    table.ReleaseKey('W');
    EXPECT_EQ(table.GetKeyState('W').state, RELEASED);
    EXPECT_FLOAT_EQ(table.GetKeyState('W').value, 0.0f);

    table.PressControllerButton(3);
    EXPECT_TRUE(table.IsControllerButtonPressed(3));
    table.SetControllerValue(3, 0.3f);
    EXPECT_FLOAT_EQ(table.GetControllerValue(3), 0.3f);
    table.ReleaseControllerButton(3);
    EXPECT_EQ(table.GetControllerState(3).state, RELEASED);

    // Created only now, so it counts just the five calls below.
    TestSupport::AssertionWatch watch;
    // Slot 32 is the first one out of range. Such reads assert and then return false or 0, and
    // such writes assert as well, each call once, which adds up to five.
    EXPECT_FALSE(table.IsControllerButtonPressed(32));
    EXPECT_FALSE(table.IsControllerButtonHeld(200));
    EXPECT_FLOAT_EQ(table.GetControllerValue(255), 0.0f);
    table.PressControllerButton(40);
    table.SetControllerValue(40, 1.0f);
    EXPECT_EQ(watch.Fired(), 5u);
    // The text is the asserted expression itself with its message, so a change to either in the
    // input code has to be repeated here.
    EXPECT_EQ(watch.LastCondition(), "slot < InputManager::CONTROLLER_SLOT_COUNT && \"Controller slot is out of range.\"");
}
