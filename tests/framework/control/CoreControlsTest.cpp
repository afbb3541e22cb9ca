/*
 * Checks the button maps that CoreControls::Init sets up, from raw platform samples to controller
 * values. A test writes the live sample of a connected remote or pad, calls Poll, then updates the
 * controller and reads its virtual buttons; skipping either step would leave old values in place.
 * The last test takes the same path through CPadSimple, whose controller is updated by the update
 * manager.
 */
#include "tests/engine/input/InputFixture.h"

#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "framework/control/CPadSimple.h"
#include "framework/control/CoreControls.h"
#include "framework/update/CUpdateManager.h"

using namespace Qorv;
using namespace Qorv::Controls;
namespace PI = Qorv::PlatformInput;

namespace {

class CoreControlsTest : public InputFixture
{
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        CoreControls::Init();
    }
};

} // namespace

TEST_F(CoreControlsTest, RemoteMapReadsButtonsAndTheStick)
{
    const struct
    {
        uint32_t button;
        int virtualButton;
    } cases[] = {{PI::kRemoteA, 0},   {PI::kRemoteB, 1},     {PI::kRemote1, 2},      {PI::kRemote2, 3},
                 {PI::kUnitC, 4},     {PI::kUnitZ, 5},       {PI::kRemoteLeft, 8},   {PI::kRemoteRight, 9},
                 {PI::kRemoteUp, 10}, {PI::kRemoteDown, 11}, {PI::kRemoteMinus, 12}, {PI::kRemotePlus, 13}};
    PI::SRemoteSample& live = ConnectRemote(0);
    Controller controller;
    controller.SetConsoleController(0);
    for (const auto& c : cases)
    {
        live.muButtons = c.button;
        Poll();
        controller.Update();
        // All 14 values are compared, so a button that also sets a neighbour fails. Virtual
        // buttons 6 and 7 have no case and must stay 0 throughout.
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(controller.Value(i), i == c.virtualButton ? 127 : 0) << "button " << c.button << ", vb " << i;
    }
    live.muButtons = 0;
    // The vertical axis changes sign on the way: a stick at 1.0 reads as -127.
    live.mfStick[1] = 1.0f;
    Poll();
    controller.Update();
    EXPECT_EQ(controller.Value(15), -127);
}

TEST_F(CoreControlsTest, DebugConfigurationReadsExactlyLikeThePadConfiguration)
{
    PI::SPadStatus& live = ConnectPad(0);
    Controller pad, debug;
    pad.SetConfiguration(1);
    // Pad 0 is read as console controller 4, while remote 0 is console controller 0.
    pad.SetConsoleController(4);
    debug.SetConfiguration(2);
    debug.SetConsoleController(4);
    const uint32_t buttons[] = {PI::kPadA, PI::kPadX, PI::kPadB,     PI::kPadY, PI::kPadL,
                                PI::kPadR, PI::kPadZ, PI::kPadStart, PI::kPadUp};
    for (uint32_t button : buttons)
    {
        live.muButtons = uint16_t(button);
        live.miStickX = -56;
        Poll();
        pad.Update();
        debug.Update();
        for (int i = 0; i < Controller::kButtonCount; ++i)
            ASSERT_EQ(pad.Value(i), debug.Value(i)) << "button " << button << ", vb " << i;
    }
    // The loop ends with the stick at -56 and kPadUp held, so these two values show that the
    // matching maps were not simply both idle.
    EXPECT_EQ(pad.Value(14), -127);
    EXPECT_EQ(pad.Value(10), 127);
    EXPECT_EQ(_lastDefinedConfig(), 3);
}

TEST_F(CoreControlsTest, PadSimpleReadsRemoteZero)
{
    PI::SRemoteSample& live = ConnectRemote(0);
    Poll();
    CPadSimple* pad = new CPadSimple;
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetController()->Configuration(), 0);

    live.muButtons = PI::kRemoteA;
    live.mfStick[0] = -1.0f;
    Poll();
    // The update manager's pre-collide pass updates the pad's controller.
    CUpdateManager* saved = CUpdateManager::spCurrent;
    {
        CUpdateManager updates;
        updates.ActivateObject(pad);
        updates.PreCollideUpdate(1.0f / 30.0f);
        // The pad is taken out while both it and the manager still exist; it is deleted at the end
        // of the test.
        updates.DeactivateObject(pad);
    }
    CUpdateManager::spCurrent = saved;
    EXPECT_EQ(pad->GetButtonState(0), 1);
    EXPECT_EQ(pad->GetButtonState(1), 0);
    EXPECT_FLOAT_EQ(pad->GetAnalogValue(0), -1.0f);
    EXPECT_FLOAT_EQ(pad->GetAnalogValue(1), 0.0f);
    // Indices far past the maps read as released and centred.
    EXPECT_EQ(pad->GetButtonState(500), 0);
    EXPECT_FLOAT_EQ(pad->GetAnalogValue(200), 0.0f);
    delete pad;
}
