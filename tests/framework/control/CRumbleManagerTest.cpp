/*
 * Drives the rumble mixer by hand-stepped time and reads its slots back. A request enters through
 * AddModifier, which returns a slot index or -1; UpdateModifiers then carries it through ramp up,
 * hold and ramp down until the slot is free. Each test builds its own manager, so slot numbers
 * start from 0 again.
 */
#include "framework/control/CRumbleManager.h"

#include <gtest/gtest.h>

TEST(CRumbleManagerTest, EnvelopeRampsHoldsAndFrees)
{
    CRumbleManager rumble;
    const int slot = rumble.AddModifier(eRumblePriorityMedium, 0.5f, 1.0f, 0.5f, 2.0f);
    ASSERT_EQ(slot, 0);
    const struct
    {
        // The steps add up to 0.25, 0.5, 1.0, 1.5, 1.75 and 2.0 without rounding, so the last one
        // lands exactly on the envelope's end. The last argument of 2.0 still peaks at 1.0, and
        // halfway up the ramp reads 0.5, so the limit applies to the peak, not to the ramped
        // value.
        float dt;
        float value;
    } steps[] = {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.25f, 0.5f}, {0.25f, 0.0f}};
    float time = 0.0f;
    for (const auto& step : steps)
    {
        rumble.UpdateModifiers(step.dt);
        time += step.dt;
        EXPECT_NEAR(rumble.GetModifierCurrentValue(0), step.value, 1e-5f) << "at " << time;
    }
    EXPECT_EQ(rumble.GetModifierPhase(0), CRumbleManager::kRampDown); // exactly at the end
    rumble.UpdateModifiers(0.01f);
    EXPECT_EQ(rumble.GetModifierPhase(0), CRumbleManager::kFree);
}

TEST(CRumbleManagerTest, LongStepFreesTheSlotAtOnce)
{
    CRumbleManager rumble;
    rumble.AddModifier(eRumblePriorityLow, 0.1f, 0.1f, 0.1f, 1.0f);
    rumble.UpdateModifiers(1.0f);
    EXPECT_EQ(rumble.GetModifierPhase(0), CRumbleManager::kFree);
    EXPECT_FLOAT_EQ(rumble.GetModifierCurrentValue(0), 0.0f);
}

TEST(CRumbleManagerTest, FirstPhaseSkipsEmptyPhasesAndNothingToPlayIsRefused)
{
    CRumbleManager rumble;
    EXPECT_EQ(rumble.AddModifier(eRumblePriorityLow, 0.0f, 0.0f, 0.0f, 1.0f), -1);
    EXPECT_EQ(rumble.GetModifierPhase(0), CRumbleManager::kFree);
    EXPECT_EQ(rumble.AddModifier(eRumblePriorityLow, 0.0f, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(rumble.GetModifierPhase(0), CRumbleManager::kHold);
    // A negative ramp up counts as empty, like the zero hold, so the modifier starts in its ramp
    // down.
    EXPECT_EQ(rumble.AddModifier(eRumblePriorityLow, -1.0f, 0.0f, 0.5f, 1.0f), 1);
    EXPECT_EQ(rumble.GetModifierPhase(1), CRumbleManager::kRampDown);
}

TEST(CRumbleManagerTest, FullMixerStealsOnlyForAMoreImportantRequest)
{
    CRumbleManager rumble;
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(rumble.AddModifier(eRumblePriorityMedium, i < 3 ? 1.0f : 0.0f, 1.0f, 1.0f, 1.0f), i);
    EXPECT_EQ(rumble.AddModifier(eRumblePriorityMedium, 1.0f, 1.0f, 1.0f, 1.0f), -1);

    CRumbleManager later;
    // Slot 4 alone has neither ramp up nor hold, so it is already ramping down and is the one
    // taken among equal priorities.
    for (int i = 0; i < 6; ++i)
        later.AddModifier(eRumblePriorityMedium, i == 4 ? 0.0f : 1.0f, i == 4 ? 0.0f : 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(later.GetModifierPhase(4), CRumbleManager::kRampDown);
    EXPECT_EQ(later.AddModifier(eRumblePriorityHigh, 1.0f, 1.0f, 1.0f, 0.5f), 4);
    EXPECT_EQ(later.GetModifierPriority(4), eRumblePriorityHigh);
    EXPECT_EQ(later.GetModifierPhase(4), CRumbleManager::kRampUp);

    // Lowest priority first, and the earlier slot on a full tie.
    CRumbleManager mixed;
    for (int i = 0; i < 6; ++i)
        mixed.AddModifier(i == 2 || i == 5 ? eRumblePriorityLow : eRumblePriorityMedium, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(mixed.AddModifier(eRumblePriorityHigh, 1.0f, 1.0f, 1.0f, 1.0f), 2);
}

TEST(CRumbleManagerTest, AdvanceTimeToEndStartsTheRampDownAtTheHoldTime)
{
    CRumbleManager rumble;
    rumble.AddModifier(eRumblePriorityLow, 1.0f, 0.2f, 1.0f, 1.0f);
    rumble.AddModifier(eRumblePriorityLow, 1.0f, 2.0f, 1.0f, 1.0f);
    rumble.AdvanceTimeToEnd();
    rumble.UpdateModifiers(0.1f);
    // The ramp down starts with the 0.2 hold time already elapsed: 1 - (0.2 + 0.1) = 0.7. Slot 1
    // starts at 2.0, past its ramp of 1.0.
    EXPECT_NEAR(rumble.GetModifierCurrentValue(0), 0.7f, 1e-5f);
    EXPECT_EQ(rumble.GetModifierPhase(1), CRumbleManager::kFree); // hold beyond the ramp down
}

TEST(CRumbleManagerTest, SlotsOutsideTheSixReadAsDefaults)
{
    CRumbleManager rumble;
    EXPECT_FLOAT_EQ(rumble.GetModifierCurrentValue(6), 0.0f);
    EXPECT_EQ(rumble.GetModifierPriority(6), 2);
    rumble.mfOutput = 0.5f;
    rumble.Reset();
    EXPECT_FLOAT_EQ(rumble.mfOutput, 0.0f);
}
