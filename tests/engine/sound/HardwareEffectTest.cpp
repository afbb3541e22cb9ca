/*
 * Requests effects from the sound device, flushes, and checks the resulting effect object, its
 * parameter block and the mixer's log of library calls. A flush creates, retunes, replaces or
 * deletes the one current effect, depending on the type and mix requested. The log is cleared
 * before each request, so an expected log holds the calls of the latest request alone. Each test
 * begins with a flush for no effect, because the first flush after start-up stops early and would
 * not apply a real request.
 */
#include "engine/sound/HardwareEffect.h"

#include "engine/sound/Device.h"
#include "tests/engine/sound/VoiceTestSupport.h"

#include <string>
#include <vector>

using namespace Qorv::Sound;
namespace Audio = Qorv::Audio;
using QorvTest::VoiceTest;

namespace {

// Adds effect requests and access to the current effect's parameters to the voice fixture. The
// speaker mode is static and outlives a test, so TearDown sets it back to 1 after the surround
// test has changed it.
class HardwareEffectTest : public VoiceTest
{
protected:
    void TearDown() override
    {
        Device::sSpeakerMode = 1;
        VoiceTest::TearDown();
    }

    // Requests the effect and applies it as the next flush does.
    void Request(Device::EffectType type, float mix, float control1 = 0.0f, float control2 = 0.0f)
    {
        mMixer.mEffectLog.clear();
        DeviceMgr::mpDevice->SetEffects(mix, type, control1, control2, 0.0f);
        Flush();
    }
    const Audio::ReverbStd& Reverb() const
    {
        // The cast is unchecked: call this only while a reverb is the current effect. The returned
        // reference is valid only as long as that effect exists.
        return static_cast<const CannedReverbEffect*>(HardwareEffect::GetCurrent())->GetBlock();
    }
    // Serves all the delay types through their common base, and likewise needs a delay to be
    // current.
    const Audio::Delay& Delay() const
    {
        return static_cast<const DelayEffectBase*>(HardwareEffect::GetCurrent())->GetBlock();
    }
    using Log = std::vector<std::string>;
};

} // namespace

TEST_F(HardwareEffectTest, ReverbPresetIsCreatedRetunedByMixAndDeletedOnNone)
{
    Request(Device::kEffectNone, 0.0f); // the first flush after start-up stops early
    Request(static_cast<Device::EffectType>(3), 0.5f);
    const HardwareEffect* reverb = HardwareEffect::GetCurrent();
    ASSERT_NE(nullptr, reverb);
    EXPECT_TRUE(reverb->IsInitialized());
    EXPECT_EQ(0.6f, Reverb().mfColoration);
    EXPECT_EQ(2.0f, Reverb().mfTime);
    EXPECT_EQ(0.4f, Reverb().mfDamping);
    EXPECT_EQ(0.02f, Reverb().mfPreDelay);
    // The mix comes from the request, while the four values above come from the preset.
    EXPECT_EQ(0.5f, Reverb().mfMix);
    EXPECT_EQ((Log{"reverb init", "register"}), mMixer.mEffectLog);
    EXPECT_EQ(Audio::AXFXReverbStdCallback, mMixer.mpfAuxCallback);
    EXPECT_EQ(&Reverb(), mMixer.mpAuxContext);

    // The same type with another mix keeps the object and its registration, and only new settings
    // are sent.
    Request(static_cast<Device::EffectType>(3), 0.8f);
    EXPECT_EQ(reverb, HardwareEffect::GetCurrent());
    EXPECT_EQ(0.8f, Reverb().mfMix);
    EXPECT_EQ((Log{"reverb settings"}), mMixer.mEffectLog);

    // No effect wins even with a mix of 0.7. The callback is unregistered before the shutdown, so
    // the mixer cannot call into a reverb that is already shut down.
    Request(Device::kEffectNone, 0.7f);
    EXPECT_EQ(nullptr, HardwareEffect::GetCurrent());
    EXPECT_EQ((Log{"unregister", "reverb shutdown"}), mMixer.mEffectLog);
    EXPECT_EQ(nullptr, mMixer.mpfAuxCallback);
}

TEST_F(HardwareEffectTest, SurroundSpeakerModeUsesTheSurroundReverb)
{
    // Set before the effect is requested, as the mode decides which init call and which callback
    // the new reverb gets.
    Device::sSpeakerMode = 3;
    Request(Device::kEffectNone, 0.0f);
    Request(Device::kEffectReverb5, 1.0f);
    EXPECT_EQ((Log{"reverb init dpl2", "register"}), mMixer.mEffectLog);
    EXPECT_EQ(Audio::AXFXReverbStdCallbackDpl2, mMixer.mpfAuxCallback);
    EXPECT_EQ(3.0f, Reverb().mfTime);
}

TEST_F(HardwareEffectTest, DelaysTakeMillisecondsAndPercentages)
{
    struct Case
    {
        Device::EffectType meType;
        float mfMix, mfControl1, mfControl2;
        uint32_t muDelay, muFeedback, muOutput;
    };
    // Times go from seconds to milliseconds and fractions to percentages: 0.3 becomes 300 and 0.5
    // becomes 50. The last two types bring their own delay and feedback, which is why their
    // controls are zero here.
    const Case cases[] = {
        {Device::kEffectDelay, 0.5f, 0.005f, 2.0f, 10, 100, 50}, // controls clamped to 0..1, delay raised to 10 ms
        {Device::kEffectDelayFree, 1.0f, 0.3f, 0.5f, 300, 50, 100},
        {Device::kEffectDelayA, 0.25f, 0.0f, 0.0f, 80, 60, 25},
        {Device::kEffectDelayB, 0.4f, 0.0f, 0.0f, 100, 60, 40}, // a tenth of a second, heard
    };
    for (const Case& c : cases)
    {
        // Removes the previous case's effect, so each type is created from nothing.
        Request(Device::kEffectNone, 0.0f);
        Request(c.meType, c.mfMix, c.mfControl1, c.mfControl2);
        ASSERT_NE(nullptr, HardwareEffect::GetCurrent()) << "type " << c.meType;
        EXPECT_TRUE(HardwareEffect::GetCurrent()->IsInitialized()) << "type " << c.meType;
        // The delay keeps one set of values per channel, and all three must agree.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.muDelay, Delay().muDelay[i]) << "type " << c.meType;
            EXPECT_EQ(c.muFeedback, Delay().muFeedback[i]) << "type " << c.meType;
            EXPECT_EQ(c.muOutput, Delay().muOutput[i]) << "type " << c.meType;
        }
        EXPECT_EQ(Audio::AXFXDelayCallback, mMixer.mpfAuxCallback);
    }
}

TEST_F(HardwareEffectTest, FreeDelayRetunesItsControlsAndAMixAfterZeroBringsTheEffectBack)
{
    Request(Device::kEffectNone, 0.0f);
    Request(Device::kEffectDelay, 0.5f, 0.1f, 0.2f);
    // Only the first control changes, from 0.1 to 0.2 seconds, so the running delay is retuned to
    // 200 ms without a new init.
    Request(Device::kEffectDelay, 0.5f, 0.2f, 0.2f);
    EXPECT_EQ(200u, Delay().muDelay[0]);
    EXPECT_EQ((Log{"delay settings"}), mMixer.mEffectLog);

    // A mix of zero removes the effect just as requesting none does, although the type is still a
    // delay.
    Request(Device::kEffectDelay, 0.0f, 0.2f, 0.2f);
    EXPECT_EQ(nullptr, HardwareEffect::GetCurrent());
    EXPECT_EQ((Log{"unregister", "delay shutdown"}), mMixer.mEffectLog);

    Request(Device::kEffectDelay, 0.6f, 0.2f, 0.2f);
    ASSERT_NE(nullptr, HardwareEffect::GetCurrent());
    EXPECT_EQ(60u, Delay().muOutput[0]);
    EXPECT_EQ((Log{"delay init", "register"}), mMixer.mEffectLog);
}

TEST_F(HardwareEffectTest, AnotherTypeReplacesTheEffectAndARefusedOneStaysWithoutItsCallback)
{
    Request(Device::kEffectNone, 0.0f);
    Request(Device::kEffectDelay, 0.5f, 0.3f, 0.5f);
    // The old delay is taken down before the new reverb tries its init, so a refusal does not
    // bring the delay back. The reverb object stays current but uninitialised, and "register" is
    // missing from the log.
    mMixer.mbRefuseInit = true;
    Request(Device::kEffectReverb1, 0.5f);
    EXPECT_EQ((Log{"unregister", "delay shutdown", "reverb init"}), mMixer.mEffectLog);
    ASSERT_NE(nullptr, HardwareEffect::GetCurrent());
    EXPECT_FALSE(HardwareEffect::GetCurrent()->IsInitialized());
    EXPECT_EQ(nullptr, mMixer.mpfAuxCallback);

    Request(Device::kEffectReverb1, 0.6f); // settings of an effect the library never took are not sent
    EXPECT_TRUE(mMixer.mEffectLog.empty());
    Request(Device::kEffectNone, 0.0f); // nor is it shut down
    EXPECT_TRUE(mMixer.mEffectLog.empty());
    EXPECT_EQ(nullptr, HardwareEffect::GetCurrent());
}
