// An audio stream holds a pooled engine stream event while it is enabled.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/sound/Device.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/Event.h"
#include "engine/sound/EventStream.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/SoundManager.h"

#include <gtest/gtest.h>

namespace {

class AudioStreamTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SoundManager::Init(0);
    }
    void TearDown() override
    {
        SoundManager::Reset(false);
        ObjectModelTest::TearDown();
    }
};

TEST_F(AudioStreamTest, AThreeDStreamTakesAnEventWithItsOwnEmitterAndGivesItBackWhenDisabled)
{
    const uint16_t freeBefore = Qorv::Sound::Event::GetNumFreeStreamEvents();
    CAudioStream stream;
    stream.muStreamFlags = CAudioStream::kFlag3D;
    stream.mLocation = Qorv::Vector3(4.0f, 5.0f, 6.0f);
    stream.Enable();
    Qorv::Sound::EventStream* event = stream.GetSoundEvent();
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(freeBefore - 1, Qorv::Sound::Event::GetNumFreeStreamEvents());
    const Qorv::Sound::Emitter* emitter = Qorv::Sound::Emitter::GetEmitter(event->GetEmitter());
    ASSERT_NE(nullptr, emitter);
    EXPECT_EQ(stream.mLocation, emitter->mPosition);
    EXPECT_TRUE(stream.IsPlaying());

    stream.Disable();
    EXPECT_EQ(nullptr, stream.GetSoundEvent());
    EXPECT_EQ(freeBefore, Qorv::Sound::Event::GetNumFreeStreamEvents());
    EXPECT_EQ(Qorv::Sound::kEmitterFree, emitter->GetStatus());
}

TEST_F(AudioStreamTest, UpdateFlushesTheSoundDevice)
{
    SoundManager::Update(0.25f);
    ASSERT_NE(nullptr, Qorv::Sound::DeviceMgr::mpDevice);
    EXPECT_EQ(0.25f, Qorv::Sound::DeviceMgr::mpDevice->mfFrameTimeStep);
    EXPECT_EQ(150, Qorv::Sound::DeviceMgr::mpDevice->muNumSFXEvents);
    EXPECT_EQ(16, Qorv::Sound::DeviceMgr::mpDevice->muNumStreamEvents);
    EXPECT_EQ(6, Qorv::Sound::DeviceMgr::mpDevice->muNumCategories);
}

} // namespace
