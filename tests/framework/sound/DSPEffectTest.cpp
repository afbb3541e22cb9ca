// Placed DSP effect settings and the sound manager's stack of effects in force.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "framework/sound/CDSPEffectParams.h"
#include "framework/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The fixture gives each test two settings that differ in type and in both fade times, so the type
// and fade time the device reports show which setting was applied and whether its fade-in or
// fade-out was used. The manager is static state shared by the tests, so it is reset before and
// after each one. The zone integers serve by address alone: an effect in force is identified by
// its setting together with its owner, and the integers' values play no part.
class DSPEffectTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::PropertyListRegistrar::Init();
        SoundManager::Init(0);
        SoundManager::Reset(false);
        mX.mSettings.muType = 1;
        mX.mSettings.mfWet = 0.5f;
        mX.mSettings.mfFadeIn = 0.25f;
        mX.mSettings.mfFadeOut = 2.0f;
        mY.mSettings.muType = 6;
        mY.mSettings.mfDelay = 0.3f;
        mY.mSettings.mfFadeIn = 0.75f;
        mY.mSettings.mfFadeOut = 3.0f;
    }
    void TearDown() override
    {
        // The manager hands back the very pointers it was given, and mX and mY die with the
        // fixture right after this, so they have to leave the manager here.
        SoundManager::Reset(false);
        ObjectModelTest::TearDown();
    }
    // The device's change counter is compared before and after a step, because a single reading
    // says nothing about whether that step reached the device.
    static unsigned int Changes() { return SoundManager::GetDeviceEffect().muChanges; }

    CDSPEffectParams mX;
    CDSPEffectParams mY;
    int mZoneA = 0;
    int mZoneB = 0;
    int mZoneC = 0;
};

TEST_F(DSPEffectTest, LeavingNestedZonesReturnsToTheOuterEffectAndThenSwitchesOff)
{
    SoundManager::TurnOnDSPEffect(&mX, &mZoneA);
    SoundManager::TurnOnDSPEffect(&mY, &mZoneB);
    EXPECT_EQ(&mY, SoundManager::GetDSPEffectInForce());
    EXPECT_EQ(6u, SoundManager::GetDeviceEffect().muType);
    // Going back to X counts as switching X on again, so the fade is X's fade-in of 0.25 and not
    // Y's fade-out of 3.0.
    SoundManager::TurnOffDSPEffect(&mY, &mZoneB);
    EXPECT_EQ(&mX, SoundManager::GetDSPEffectInForce());
    EXPECT_EQ(1u, SoundManager::GetDeviceEffect().muType);
    EXPECT_FLOAT_EQ(0.25f, SoundManager::GetDeviceEffect().mfFadeTime); // X's fade-in
    SoundManager::TurnOffDSPEffect(&mX, &mZoneA);
    EXPECT_EQ(nullptr, SoundManager::GetDSPEffectInForce());
    EXPECT_EQ(0u, SoundManager::GetDeviceEffect().muType);
    EXPECT_FLOAT_EQ(0.0f, SoundManager::GetDeviceEffect().mfMix);
    EXPECT_FLOAT_EQ(2.0f, SoundManager::GetDeviceEffect().mfFadeTime); // X's fade-out
}

TEST_F(DSPEffectTest, TheSameSettingForAnotherOwnerStacksWithoutTellingTheDevice)
{
    SoundManager::TurnOnDSPEffect(&mX, &mZoneA);
    const unsigned int changes = Changes();
    // The pair X/B becomes the one in force and X/A moves to the stack, hence a depth of 1. The
    // depth does not count the effect in force.
    SoundManager::TurnOnDSPEffect(&mX, &mZoneB);
    EXPECT_EQ(changes, Changes());
    EXPECT_EQ(1u, SoundManager::GetDSPEffectStackDepth());
    SoundManager::TurnOffDSPEffect(&mX, &mZoneB);
    EXPECT_EQ(changes, Changes());
    EXPECT_EQ(&mX, SoundManager::GetDSPEffectInForce());
}

TEST_F(DSPEffectTest, AThirdEffectForgetsTheOneInForceBeforeIt)
{
    // The stack holds two entries below the one in force. X/A comes into force, Y/B pushes X/A,
    // X/C pushes Y/B, and Y/C then finds [X/A, Y/B] full. Switching Y/C off pops Y/B and leaves
    // [X/A].
    SoundManager::TurnOnDSPEffect(&mX, &mZoneA);
    SoundManager::TurnOnDSPEffect(&mY, &mZoneB);
    SoundManager::TurnOnDSPEffect(&mX, &mZoneC);
    SoundManager::TurnOnDSPEffect(&mY, &mZoneC); // the stack is full: X/C is forgotten
    EXPECT_EQ(2u, SoundManager::GetDSPEffectStackDepth());
    SoundManager::TurnOffDSPEffect(&mY, &mZoneC);
    EXPECT_EQ(&mY, SoundManager::GetDSPEffectInForce()); // back to Y/B, the top of the stack
    SoundManager::TurnOffDSPEffect(&mX, &mZoneA);        // not in force: only leaves the stack
    EXPECT_EQ(0u, SoundManager::GetDSPEffectStackDepth());
    EXPECT_EQ(&mY, SoundManager::GetDSPEffectInForce());
}

TEST_F(DSPEffectTest, SwitchingOffWithoutASettingClearsEverything)
{
    SoundManager::TurnOnDSPEffect(&mX, &mZoneA);
    SoundManager::TurnOnDSPEffect(&mY, &mZoneB);
    SoundManager::TurnOffDSPEffect(nullptr, nullptr);
    EXPECT_EQ(nullptr, SoundManager::GetDSPEffectInForce());
    EXPECT_EQ(0u, SoundManager::GetDSPEffectStackDepth());
    // The fade time is the fade-out of Y, which was in force, and not that of X waiting below it.
    EXPECT_FLOAT_EQ(3.0f, SoundManager::GetDeviceEffect().mfFadeTime);
}

TEST_F(DSPEffectTest, PlacedParamsReadTheirPropertiesActOnlyWhenEnabledAndAreForgottenWhenDestroyed)
{
    auto* params = static_cast<CDSPEffectParams*>(CDSPEffectParams::CreateOb());
    const std::map<std::string, std::string> values = {{"Effect Type", "7"},
                                                       {"Wet volume", "0.4"},
                                                       {"Delay for echo/delay effect", "0.2"},
                                                       {"Feedback for echo/delay effect", "0.6"},
                                                       {"Fade in time", "1.5"},
                                                       {"Fade out time", "2.5"}};
    QorvTest::SetPropertyTexts("CDSPEffectParams", params, values);
    CNamedObject::sbStartEnabled = true; // the level asks for it: only the cleared auto-enable holds it back
    const bool made = CDSPEffectParams::StaticPostStuff(params);
    // The flag is static, so it is put back before the assertion below can leave the test early.
    CNamedObject::sbStartEnabled = false;
    ASSERT_TRUE(made);
    EXPECT_EQ(0u, params->GetFlags() & CGameObject::kFlagAutoEnable);
    EXPECT_EQ(7u, params->mSettings.muType);
    EXPECT_FLOAT_EQ(0.6f, params->mSettings.mfFeedback);
    CGameObject::InitAllPlacedObjects();
    // Both placement passes have run by now, so the disabled state checked next is lasting and not
    // just a pending enable.
    CGameObject::MaintainDefferedLists();
    EXPECT_FALSE(params->IsEnabled());
    EXPECT_EQ(nullptr, SoundManager::GetDSPEffectInForce());
    params->Enable();
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(params, SoundManager::GetDSPEffectInForce());
    EXPECT_FLOAT_EQ(0.4f, SoundManager::GetDeviceEffect().mfMix);
    // Nobody calls TurnOffDSPEffect here: destroying the object has to take it out of force, or
    // the manager would keep a pointer to a dead setting.
    CGameObject::DestroyObject(params);
    EXPECT_EQ(nullptr, SoundManager::GetDSPEffectInForce());
}

} // namespace
