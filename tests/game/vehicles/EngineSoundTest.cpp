// The engine sound over a bank of four looping tones: its archetype's labels,
// how initialisation configures the blender (bands put in order, empty slots
// left out, the envelope, the master pitch), the per-tick input and load
// mapping, the failures (quiet mode, no free event), the release of what it
// took, and a sweep of the engine speed rendered by the mixer in which each
// band's tone leads inside its band and the cross-fades leave no gap.
#include "engine/sound/Emitter.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/SoundMgr.h"
#include "framework/sound/CSoundBlender1D.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CEngineSound.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/WavAnalysis.h"
#include "tools/lib/sound/BankSource.h"
#include "tools/lib/sound/BankWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;
using namespace QorvTest::PropertyType;
using A = CEngineSoundArchetype;

// Four loops of whole cycles per second, one per band.
constexpr double kTones[4] = {200.0, 300.0, 450.0, 675.0};
// The position in this list is the sample index that SetUp puts into maRefs, and the tone must
// match kTones at the same position, because the sweep looks for these frequencies. A one-second
// loop holds a whole number of cycles, 200 for the first, so the wrap adds no click that would
// blur the measured tones.
constexpr const char* kEngineBank = R"({ "samples": [
    { "name": "idle", "tone": 200, "rate": 32000, "seconds": 1, "amplitude": 0.4, "loop": true },
    { "name": "low", "tone": 300, "rate": 32000, "seconds": 1, "amplitude": 0.4, "loop": true },
    { "name": "mid", "tone": 450, "rate": 32000, "seconds": 1, "amplitude": 0.4, "loop": true },
    { "name": "high", "tone": 675, "rate": 32000, "seconds": 1, "amplitude": 0.4, "loop": true } ] })";

// Bands over 0-4000: full on 0-800, 1200-1800, 2200-2800, 3200-4000, fading over the 400 between.
constexpr float kBands[4][4] = {
    {0, 0, 800, 1200}, {800, 1200, 1800, 2200}, {1800, 2200, 2800, 3200}, {2800, 3200, 4000, 4400}};

// An owner whose answers a test sets directly through its fields. Its position is 2 units from the
// origin, where the tests put the listener, and so inside the minimum falloff distance of 10 that
// Configure sets.
struct TestOwner : CEngineSoundOwner
{
    float GetEngineSoundRPM() const override { return mfInput; }
    float GetEngineSoundLoad() const override { return mfLoad; }
    const Vector3& GetEngineSoundPos() const override { return mPosition; }
    float mfInput = 0.0f;
    float mfLoad = 0.0f;
    Vector3 mPosition{0.0f, 0.0f, 2.0f};
};

// Sets up a real sound layer over a bank held on a scratch disc, with an archetype that each test
// alters before calling Make. A test either updates the sound alone to check its mapping, or goes
// through Tick to have the mixer render it as well.
class EngineSoundTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        const Qorv::Tools::BankWriter& writer = Bank();
        ASSERT_EQ(4u, writer.GetSampleCount());
        // Built by the first test and then reused, as the writer behind it never changes.
        static const std::vector<uint8_t> sImage = writer.BuildImage();
        mDisc.Write("AUDIO/VBK/ENG/Engine.vbk", sImage);
        mDisc.Mount();
        std::vector<uint8_t> table = writer.BuildIndexTable();
        // A suite before may have left the sound engine up without its mixer: start afresh then.
        if (!Qorv::Audio::AXIsInitialized())
            Qorv::Sound::SoundMgr::Shutdown();
        // Cleared before Init, which is where quiet mode takes effect, so that a setting from an
        // earlier test cannot carry over.
        SoundManager::SetForcedQuiet(false);
        SoundManager::Init(0);
        SoundManager::Reset(true);
        // The path goes in without its extension, although the file was written as Engine.vbk.
        miBank = SoundManager::LoadBank("AUDIO/VBK/ENG/Engine", table.data(), static_cast<int>(table.size()), false);
        ASSERT_GE(miBank, 0);
        // The archetype stores pointers to these references, so they are fixture members, declared
        // before it and destroyed after it.
        for (uint16_t i = 0; i < 4; ++i)
            maRefs[i] = {i, static_cast<uint16_t>(miBank)};
        mArchetype.reset(new CEngineSoundArchetype());
        mArchetype->SetName("Engine");
        Configure(*mArchetype);
    }
    void TearDown() override
    {
        // The archetype goes first, while the sound layer and the object records it was made under
        // are still up.
        mArchetype.reset();
        SoundManager::Reset(true);
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    // Encoding is slow under the sanitizers: once for every test.
    static const Qorv::Tools::BankWriter& Bank()
    {
        // A lambda called on the spot fills the static. It returns a value, so a fatal assertion
        // cannot be used inside it. A failed build is therefore reported once, by the first test,
        // and the sample count check in SetUp is what stops each test.
        static const Qorv::Tools::BankWriter sWriter = [] {
            Qorv::Tools::BankWriter writer;
            std::string error;
            EXPECT_TRUE(Qorv::Tools::BankSource::Build(kEngineBank, "", writer, error)) << error;
            return writer;
        }();
        return sWriter;
    }
    // Gives plain settings that make the results easy to work out. Inputs of 0 to 100 map to 0 to
    // 1 and are multiplied by the contribution of 4000, so an input of 25 gives 1000 RPM. A load
    // volume minimum of 1 leaves the load without effect, and the envelope is flat. Tests override
    // single fields afterwards.
    void Configure(A& a)
    {
        a.mfMinRPM = 0.0f;
        a.mfMaxRPM = 4000.0f;
        a.miSoundPriority = 50;
        a.miSoundCategory = SoundManager::kCategorySFX;
        a.mfMasterVolume = 1.0f;
        a.mfMasterPitch = 1.0f;
        a.mfFalloffMin = 10.0f;
        a.mfFalloffMax = 50.0f;
        a.mfContribution = 4000.0f;
        a.mfInputMin = 0.0f;
        a.mfInputMax = 100.0f;
        a.mfClampLow = 0.0f;
        a.mfClampHigh = 1.0f;
        a.mbLoadedSound = true;
        a.mfLoadMin = 0.0f;
        a.mfLoadMax = 1.0f;
        a.mfLoadVolumeMin = 1.0f;
        a.mfAttackTime = 0.01f;
        a.mfDecayTime = 0.01f;
        a.mfSustainTime = -1.0f;
        a.mfReleaseTime = 0.01f;
        a.mfSustainLevel = 1.0f;
        for (int i = 0; i < 4; ++i)
        {
            // After the reference come the four RPM points in rising order (off low, full on low,
            // full on high, off high), then the sample's volume and pitch.
            a.maSamples[i] = {&maRefs[i], kBands[i][0], kBands[i][1], kBands[i][2], kBands[i][3], 1.0f, 1.0f};
            // The envelope keys lie at 0, 1000, 2000 and 3000 RPM, all with volume and pitch 1, so
            // they change nothing that is heard.
            a.maEnvelope[i] = {1000.0f * static_cast<float>(i), 1.0f, 1.0f};
        }
    }
    // Returns null when the archetype makes no object, which the failure tests rely on. Otherwise
    // mSounds owns the sound, and the returned pointer is valid only until mSounds is cleared.
    CEngineSound* Make()
    {
        CGameObject* object = mArchetype->MakeObject();
        auto* sound = object ? static_cast<CEngineSound*>(object->GetAs(&CEngineSound::s_ClassInfo)) : nullptr;
        if (sound)
            mSounds.emplace_back(sound);
        return sound;
    }
    // The engine-sound tick, the sound layer's frame, then that frame's audio.
    void Tick(CEngineSound& sound, std::vector<int16_t>* out = nullptr)
    {
        sound.Update(kDt);
        SoundManager::PerTickUpdate(kDt);
        SoundManager::Update(kDt);
        // Two channels of 96 samples for each audio frame. The frames are pumped even when the
        // caller wants no samples, so that the mixer moves on with the tick.
        std::vector<int16_t> frames(2 * 96 * kAudioFramesPerTick);
        Qorv::Audio::PumpAudioFrames(kAudioFramesPerTick, frames.data());
        if (out)
            out->insert(out->end(), frames.begin(), frames.end());
    }
    // Counts the emitters that are free now. Tests compare the count before and after, so they
    // need not know how large the pool is.
    static int FreeEmitters()
    {
        int free = 0;
        for (uint16_t i = 0; i < Qorv::Sound::Emitter::GetNumEmitters(); ++i)
            free += Qorv::Sound::Emitter::GetEmitter(i)->GetStatus() == Qorv::Sound::kEmitterFree;
        return free;
    }

    static constexpr float kDt = 1.0f / 30.0f;
    // Eleven frames of 96 samples are 1056 samples, or 33 ms at 32000 Hz, the whole number of
    // frames closest to a tick of 1/30 s.
    static constexpr uint32_t kAudioFramesPerTick = 11;
    DiscScratch mDisc;
    int miBank = -1;
    SoundRefHandler::SoundRefInfo maRefs[4] = {};
    std::unique_ptr<CEngineSoundArchetype> mArchetype;
    std::vector<std::unique_ptr<CEngineSound>> mSounds;
};

} // namespace

TEST_F(EngineSoundTest, TheArchetypeListsItsSeventyFiveLabelsInOrder)
{
    // The expected list is built in groups of one type, broken wherever a bool, an asset or an
    // enum stands between the floats. The groups add up to 5 + 10 + 1 + 9 + 1 + 9 = 35 labels,
    // then 4 x 7 for the samples and 4 x 3 for the envelope, which makes 75.
    std::vector<QorvTest::Label> expected = {{"Pitch Damping", kFloat},
                                             {"Min RPM", kFloat},
                                             {"Max RPM", kFloat},
                                             {"Sound Priority", kInt},
                                             {"Sound Category", kEnum}};
    for (const char* label :
         {"Master Volume", "Master Pitch", "Master Pitch Random Range", "Falloff Min", "Falloff Max",
          "Noise Volume Rate", "Noise Volume Amp", "Noise Pitch Rate", "Noise Pitch Amp", "01- Contribution"})
        expected.emplace_back(label, kFloat);
    expected.emplace_back("01- Multiply Type", kBool);
    for (const char* label : {"01- Min", "01- Max", "01- Clamp low", "01- Clamp high", "01- Bias", "01- Damp 1",
                              "01- Damp 2", "01- Damp 2 Weight", "Effect Contribution"})
        expected.emplace_back(label, kFloat);
    expected.emplace_back("Loaded Sound", kBool);
    for (const char* label : {"Load Min", "Load Max", "Load Volume Min", "Load Volume Damping", "Attack Time (s)",
                              "Decay Time (s)", "Sustain Time (s)", "Release Time (s)", "Sustain Level"})
        expected.emplace_back(label, kFloat);
    // Each sample's seven labels stay together, the asset first.
    for (const char* prefix : {"01- ", "02- ", "03- ", "04- "})
    {
        expected.emplace_back(std::string(prefix) + "Sound", kAsset);
        for (const char* label :
             {"Off Low RPM", "Full On Low RPM", "Full On High RPM", "Off High RPM", "Sample Volume", "Sample Pitch"})
            expected.emplace_back(std::string(prefix) + label, kFloat);
    }
    // The envelope keys follow as a block of their own after all four samples, and are not mixed
    // in with them.
    for (const char* prefix : {"01- ", "02- ", "03- ", "04- "})
        for (const char* label : {"Envelope RPM", "Envelope Volume", "Envelope Pitch"})
            expected.emplace_back(std::string(prefix) + label, kFloat);
    EXPECT_EQ(75u, expected.size());
    EXPECT_EQ(expected, QorvTest::ListedLabels(CEngineSoundArchetype::sPropertyList));
}

TEST_F(EngineSoundTest, InitialisationConfiguresTheBlenderFromTheArchetype)
{
    // The points are 500, 300, 0 and 900. The 300 is below the 500 before it and must be raised to
    // 500, while the 0 counts as unset and must stay 0 rather than be raised too.
    mArchetype->maSamples[0] = {&maRefs[0], 500.0f, 300.0f, 0.0f, 900.0f, 0.5f, 2.0f}; // full-on-low below off-low
    mArchetype->maSamples[1].mpSound = nullptr;                                        // empty: its points stay out
    mArchetype->mfMasterPitch = 1.5f;
    mArchetype->mfMasterPitchRandomRange = 0.25f;
    mArchetype->mfPitchDamping = 0.3f;
    // The pitch gets a random addition from gLclRandom. A copy of the generator makes the same
    // draw beforehand, so the result can be compared exactly. This holds only while the master
    // pitch is the first draw that making the sound takes from it.
    Qorv::Random saved = gLclRandom;
    Qorv::Random expected = gLclRandom;
    const float pitch = 1.5f + expected.frand(0.25f);
    CEngineSound* sound = Make();
    // Puts the generator back, so that this test leaves no trace in the sequence.
    gLclRandom = saved;
    ASSERT_NE(nullptr, sound);
    const CSoundBlender1D* blender = sound->GetBlender();
    ASSERT_NE(nullptr, blender);
    EXPECT_EQ(500.0f, blender->mafBands[0][0]);
    EXPECT_EQ(500.0f, blender->mafBands[0][1]); // raised to its predecessor
    EXPECT_EQ(0.0f, blender->mafBands[0][2]);   // unset: left alone
    EXPECT_EQ(900.0f, blender->mafBands[0][3]);
    EXPECT_EQ(0.5f, blender->mafVolume[0]);
    EXPECT_EQ(2.0f, blender->mafPitch[0]);
    // Configure gave this slot the band 800 to 2200, so zeros here show that the slot was skipped
    // and not merely left without an event.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(0.0f, blender->mafBands[1][p]) << p;
    EXPECT_EQ(nullptr, blender->mapEvents[1]);
    EXPECT_EQ(nullptr, sound->GetSample(1).mpEvent);
    EXPECT_NE(nullptr, sound->GetSample(3).mpEvent);
    // The blender and the sample must refer to the same event, since the blender steers what the
    // sample plays.
    EXPECT_EQ(blender->mapEvents[3], sound->GetSample(3).mpEvent);
    EXPECT_EQ(50u, sound->GetSample(3).mpEvent->muPriority);
    EXPECT_EQ(2u, sound->GetSample(2).muSampleIndex);
    // All four envelope keys are taken over, even though one sample slot is empty. The last one
    // lies at 3 x 1000.
    EXPECT_EQ(4u, blender->GetKeyCount());
    EXPECT_EQ(3000.0f, blender->mafControlKeys[3]);
    EXPECT_EQ(pitch, blender->mfPitchScale);
    EXPECT_GE(blender->mfPitchScale, 1.5f);
    ASSERT_NE(nullptr, sound->GetEmitter());
    EXPECT_EQ(Qorv::Sound::kEmitterActive, sound->GetEmitter()->GetStatus());
    // One emitter serves all the samples of the sound.
    EXPECT_TRUE(sound->GetEmitter()->IsShared());
}

// Checks the way from input to RPM: scale by the input limits, clamp, add the bias, multiply by
// the contribution. For the third case, -50 scales to -0.5, is clamped to 0.1, becomes 0.15 with
// the bias, and 0.15 x 4000 gives 600.
TEST_F(EngineSoundTest, TheInputAndTheLoadAreMappedEachTick)
{
    struct Case
    {
        const char* what;
        bool multiply;
        float input, clampLow, bias, damp;
        float rpm; // after 60 ticks
    };
    const Case cases[] = {
        {"adds", false, 25, 0, 0, 0, 1000},
        {"clamped high", false, 250, 0, 0, 0, 4000},
        {"below the clamp gives clamp low plus bias", false, -50, 0.1f, 0.05f, 0.5f, 600},
        {"multiplying always gives Min RPM", true, 25, 0, 0, 0, 300},
        {"multiplying, whatever the input", true, 90, 0, 0, 0.2f, 300},
    };
    TestOwner owner;
    for (const Case& c : cases)
    {
        mArchetype->mbMultiplyType = c.multiply;
        // The multiplying cases use a minimum other than 0, so that their result cannot be
        // mistaken for the 0 of a stopped sound.
        mArchetype->mfMinRPM = c.multiply ? 300.0f : 0.0f;
        mArchetype->mfClampLow = c.clampLow;
        mArchetype->mfBias = c.bias;
        // Damping only slows the approach to the target. Sixty ticks are enough for it to settle
        // within the 0.01 allowed below.
        mArchetype->mfDamp1 = c.damp;
        mArchetype->mfDamp2 = c.damp;
        mArchetype->mfDamp2Weight = 0.5f;
        CEngineSound* sound = Make();
        ASSERT_NE(nullptr, sound) << c.what;
        sound->SetParent(&owner);
        owner.mfInput = c.input;
        // The input is already set here, so an RPM of 0 shows that a sound which is not playing
        // ignores it.
        sound->Update(kDt);
        EXPECT_EQ(0.0f, sound->GetRPM()) << c.what << ": stopped";
        sound->Play();
        for (int i = 0; i < 60; ++i)
            sound->Update(kDt);
        EXPECT_NEAR(c.rpm, sound->GetRPM(), 0.01f) << c.what;
        // Destroys this case's sound before the next case rewrites the archetype it was made from.
        mSounds.clear();
    }
}

// Damping starts from the stored volume, which already has the minimum mapped in, and not from the
// raw load. In the third case the first update gives 0.2 + 0.8 x 0.5 = 0.6. The second damps from
// that 0.6 to 0.5 x 0.6 + 0.5 = 0.8 and maps it to 0.2 + 0.8 x 0.8 = 0.84. Damping the raw value
// would give 0.8 instead.
TEST_F(EngineSoundTest, TheLoadVolumeDampsFromTheStoredMappedValue)
{
    struct Case
    {
        bool loaded;
        float load, volumeMin, damping;
        float first, second;
    };
    const Case cases[] = {
        {false, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},   // unloaded at rest: full
        {true, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // loaded at rest: silent
        {true, 1.0f, 0.2f, 0.5f, 0.6f, 0.84f},   // 0.2 + 0.8 (0.5 v + 0.5)
        {true, 5.0f, 0.0f, 0.0f, 1.0f, 1.0f},    // clamped to 1
        {false, 5.0f, 0.25f, 0.0f, 0.25f, 0.25f} // clamped to 0
    };
    TestOwner owner;
    for (const Case& c : cases)
    {
        mArchetype->mbLoadedSound = c.loaded;
        mArchetype->mfLoadVolumeMin = c.volumeMin;
        mArchetype->mfLoadVolumeDamping = c.damping;
        // A master volume other than 1 tells the blender's scale apart from the load volume: 0.6
        // becomes 0.3.
        mArchetype->mfMasterVolume = 0.5f;
        CEngineSound* sound = Make();
        ASSERT_NE(nullptr, sound);
        sound->SetParent(&owner);
        sound->Play();
        owner.mfLoad = c.load;
        sound->Update(kDt);
        EXPECT_FLOAT_EQ(c.first, sound->GetLoadVolume()) << c.load;
        EXPECT_FLOAT_EQ(0.5f * c.first, sound->GetBlender()->mfVolumeScale) << c.load;
        sound->Update(kDt);
        EXPECT_FLOAT_EQ(c.second, sound->GetLoadVolume()) << c.load;
        mSounds.clear();
    }
}

TEST_F(EngineSoundTest, EqualInputOrLoadLimitsGiveNoNaN)
{
    mArchetype->mfInputMin = mArchetype->mfInputMax = 10.0f;
    mArchetype->mfLoadMin = mArchetype->mfLoadMax = 1.0f;
    mArchetype->mfFalloffMin = mArchetype->mfFalloffMax = 20.0f;
    TestOwner owner;
    // Input and load sit exactly on their equal limits, where a plain division would be 0 / 0. NaN
    // compares unequal to everything, so the exact comparisons below would catch it.
    owner.mfInput = 10.0f;
    owner.mfLoad = 1.0f;
    CEngineSound* sound = Make();
    ASSERT_NE(nullptr, sound);
    sound->SetParent(&owner);
    sound->Play();
    // The emitter's volume depends on its distance from a listener, so one has to be in place
    // before the tick. The owner is 2 units away, well inside the falloff distance of 20.
    SoundManager::ActivateListener(0);
    SoundManager::TeleportListener(0, Vector3(0, 0, 0), Vector3(0, 0, 0));
    Tick(*sound);
    EXPECT_EQ(0.0f, sound->GetRPM());
    EXPECT_EQ(1.0f, sound->GetLoadVolume()); // volume min 1
    // Inside an empty falloff range the emitter is at full volume, not a division by zero.
    EXPECT_EQ(1.0f, sound->GetEmitter()->GetOutputVolume());
}

TEST_F(EngineSoundTest, QuietModeOrNoFreeEventMakesNoEngineSoundAndTeardownReleasesAll)
{
    const int freeEmitters = FreeEmitters();
    {
        CEngineSound* sound = Make();
        ASSERT_NE(nullptr, sound);
        TestOwner owner;
        sound->SetParent(&owner);
        sound->Play();
        Tick(*sound);
        // A single emitter is gone although four samples play, as they share it.
        EXPECT_EQ(freeEmitters - 1, FreeEmitters());
        // Cleared inside the block, while the owner that the sound points to still exists.
        mSounds.clear();
        EXPECT_EQ(freeEmitters, FreeEmitters());
    }

    std::vector<Qorv::Sound::Event*> taken;
    // Takes events until none is left, whatever the size of the pool.
    while (Qorv::Sound::Event* event = Qorv::Sound::SoundMgr::EventSFXAllocate(0, 0, nullptr))
        taken.push_back(event);
    // With one event free, the first sample gets its event and the next finds none. The failure
    // thus comes halfway, when there is already something to give back.
    Qorv::Sound::SoundMgr::EventFree(taken.back()); // room for one sample of four
    // Taken off the list so that the loop below does not free it a second time.
    taken.pop_back();
    // Keeps whatever the expected failure prints out of the test's output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, Make());
    testing::internal::GetCapturedStderr();
    for (Qorv::Sound::Event* event : taken)
        Qorv::Sound::SoundMgr::EventFree(event);
    EXPECT_EQ(freeEmitters, FreeEmitters()); // the failed one gave its emitter back

    // The flag takes effect at the next Init, so Init follows both the setting and the clearing.
    // The second pair restores normal sound before TearDown.
    SoundManager::SetForcedQuiet(true);
    SoundManager::Init(0);
    EXPECT_TRUE(SoundManager::IsQuiet());
    EXPECT_EQ(nullptr, Make());
    SoundManager::SetForcedQuiet(false);
    SoundManager::Init(0);
}

// The engine speed is the length of the velocity: (3, 0, 4) gives 5 and (0, 12, 5) gives 13. With
// the fixture's mapping each unit of speed is worth 4000 / 100 = 40 RPM, so the two sounds run at
// 200 and 520.
TEST_F(EngineSoundTest, VehiclesHandTheirSpeedAndPositionToTheEngineSound)
{
    CGameOidAICar car;
    car.SetVelocity(Vector3(3, 0, 4));
    car.SetPosition(Vector3(1, 2, 3));
    CGameOidUfo saucer;
    saucer.SetEngineSoundState(Vector3(4, 5, 6), Vector3(0, 12, 5));
    const CEngineSoundOwner* owners[2] = {&car, &saucer};
    const float speeds[2] = {5.0f, 13.0f};
    const Vector3 places[2] = {Vector3(1, 2, 3), Vector3(4, 5, 6)};
    for (int i = 0; i < 2; ++i)
    {
        CEngineSound* sound = Make();
        ASSERT_NE(nullptr, sound);
        sound->SetParent(const_cast<CEngineSoundOwner*>(owners[i]));
        sound->Play();
        // One update is enough for the exact RPM, as this test sets no damping. The same update
        // moves the emitter to the owner's position.
        sound->Update(kDt);
        EXPECT_EQ(speeds[i], owners[i]->GetEngineSoundRPM());
        EXPECT_EQ(0.0f, owners[i]->GetEngineSoundLoad());
        EXPECT_FLOAT_EQ(speeds[i] * 40.0f, sound->GetRPM());
        EXPECT_EQ(places[i], sound->GetEmitter()->mPosition);
    }
}

TEST_F(EngineSoundTest, ASweepOfTheEngineSpeedCrossFadesTheFourTonesWithoutAGap)
{
    ASSERT_TRUE(Qorv::Audio::AXIsInitialized());
    SoundManager::ActivateListener(0);
    SoundManager::TeleportListener(0, Vector3(0, 0, 0), Vector3(0, 0, 0));
    TestOwner owner;
    CEngineSound* sound = Make();
    ASSERT_NE(nullptr, sound);
    sound->SetParent(&owner);
    sound->Play();

    // 0 to max over 10 s: 300 ticks, 13.33 RPM a tick.
    constexpr int kTicks = 300;
    std::vector<int16_t> pcm;
    std::vector<float> rpm;
    for (int tick = 0; tick < kTicks; ++tick)
    {
        // Dividing by one less than the tick count makes the last tick reach an input of exactly
        // 100.
        owner.mfInput = 100.0f * static_cast<float>(tick) / (kTicks - 1);
        Tick(*sound, &pcm);
        // One entry per tick, so that the same index finds a tick's RPM and its block of samples.
        rpm.push_back(sound->GetRPM());
    }
    const std::vector<float> left = WavChannel(pcm, 2, 0);
    const size_t block = 96 * kAudioFramesPerTick;
    const std::vector<double> rms = BlockRms(left, block);
    const double loudest = *std::max_element(rms.begin(), rms.end());
    // The gap check below is relative to the loudest block, and near silence could pass it. This
    // floor makes sure that there is real sound to compare.
    ASSERT_GT(loudest, 0.02); // full scale 1
    int dominantBlocks[4] = {};
    for (int tick = 2; tick < kTicks; ++tick) // the attack of the first tick aside
    {
        // Halfway through a cross-fade, two different tones at half amplitude each would still
        // have about 0.71 of the RMS of one full tone. Half of the loudest block therefore allows
        // the fade but not a hole.
        EXPECT_GT(rms[tick], 0.5 * loudest) << "a gap at RPM " << rpm[tick];
        const std::vector<float> part(left.begin() + tick * block, left.begin() + (tick + 1) * block);
        double energy[4];
        // A block of 33 ms separates frequencies about 30 Hz apart, and the closest two tones
        // differ by 100 Hz.
        for (int i = 0; i < 4; ++i)
            energy[i] = GoertzelEnergy(part, kTones[i], 32000.0);
        // The band whose full-on range holds the RPM of the previous tick (the audio lags a tick).
        const float p = rpm[tick - 1];
        for (int i = 0; i < 4; ++i)
        {
            // The margin of 20 RPM is wider than the change in one tick, about 13.4, so the ticks
            // next to the one examined lie inside the full-on range too.
            if (p < kBands[i][1] + 20.0f || p > kBands[i][2] - 20.0f)
                continue;
            ++dominantBlocks[i];
            for (int j = 0; j < 4; ++j)
            {
                if (j == i)
                    continue;
                EXPECT_GT(energy[i], 20.0 * energy[j]) << "RPM " << p << ": tone " << kTones[i] << " vs " << kTones[j];
            }
        }
    }
    // Makes sure that the comparisons above really ran for each band. The narrowest range, 600 RPM
    // less the two margins, is 560 wide and takes about 41 ticks to cross.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(dominantBlocks[i], 30) << kTones[i];
}
