// The demo disc's second level with a weapon: an owner 6 m short of
// "TargetBarrel" holds a weapon that fires the level's "DisintShot" on each
// press. Each shot flies as a body, hits the barrel for 12 and dies there
// with "HitSparks" and "Crack" (5 kHz); the third kills the barrel (30
// health), which the level script reports. The frames' sound is rendered as
// they run, and the Crack is found in it as the demo's sound tests find
// their tones.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/FileIO.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/sound/SoundMgr.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/RenderSys.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/CWeaponDisintegrator.h"
#include "game/weapons/CWeaponShrinkRay.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kWeaponDemoTick = 0.0333667;
constexpr double kWeaponDemoAudioFrame = 96.0 / 32000.0;

CNamedObject* weaponDemoFind(const char* name)
{
    return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
}

CGameOidZeth* weaponDemoZeth()
{
    CNamedObject* named = weaponDemoFind("Zeth");
    return named ? static_cast<CGameOidZeth*>(named->GetAs(&CGameOidZeth::s_ClassInfo)) : nullptr;
}

// Zeth's tuning block of the weapon: the level's ("ZethParams" names them).
const CParamBlockWeapon* weaponDemoBlock(CGameOidZeth::EWeaponType type)
{
    CGameOidZeth* zeth = weaponDemoZeth();
    const CWeapon* weapon = zeth ? zeth->GetWeapon(type) : nullptr;
    return weapon ? weapon->GetParams() : nullptr;
}

// Stands where the test puts it, facing +z; it has no body for the shots to meet.
class WeaponDemoOwner : public CGameOid
{
public:
    explicit WeaponDemoOwner(const Qorv::Vector3& at) { mPosition = at; }
    void GetProvidedPos(Qorv::Vector3& out) const override { out = mPosition; }
    void GetProvidedRot(Qorv::Quat& out) const override { out = Qorv::Quat(); }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// Fires on each press.
class WeaponDemoGun : public CWeapon
{
public:
    int miShots = 0;

protected:
    void _triggerPress() override { miShots += _fireProjectile() ? 1 : 0; }
};

class WeaponDemoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        VideoManager::Flush();
        Qorv::SetCurrentLanguage("ENG");
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        if (!Qorv::StringTableManager::IsInitialised())
        {
            ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
        }
        ConversationManager::Shutdown();
        ConversationManager::Init("CONV", "ENG", 0, 3);
        ConversationManager::SetButtonSource(nullptr);
        // A suite before may have left the sound engine up without its mixer,
        // quiet or with its own bank: start it afresh, so that the frames'
        // sound can be rendered from the demo's bank.
        Qorv::Sound::SoundMgr::Shutdown();
        SoundManager::SetForcedQuiet(false);
        SoundManager::Init(0);
        mSavedIni = g_IniData;
        g_IniData.muNumLocalPlayers = 2; // as the demo's "demo.ini" has it, with no stop for player 1's absent remote
        mbSavedPauseOnDisconnect = gbPauseOnDisconnect;
        gbPauseOnDisconnect = false;
    }
    void TearDown() override
    {
        VideoManager::Flush();
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
        gbPauseOnDisconnect = mbSavedPauseOnDisconnect;
    }
    // One frame a tick long, then the sound of that tick.
    void Frame()
    {
        mClock.Advance(kWeaponDemoTick);
        ::Game::Run();
        mfAudioDue += kWeaponDemoTick / kWeaponDemoAudioFrame;
        const auto frames = static_cast<uint32_t>(mfAudioDue);
        mfAudioDue -= frames;
        std::vector<int16_t> out(2 * 96 * size_t(frames));
        Qorv::Audio::PumpAudioFrames(frames, out.data());
        mSound.insert(mSound.end(), out.begin(), out.end());
    }
    // Crack bursts: runs of 10 ms blocks where its 5 kHz stands clearly out.
    int Cracks() const
    {
        SWavData wav;
        wav.muRate = 32000;
        wav.muChannels = 2;
        wav.maSamples = mSound;
        const size_t block = wav.muRate / 100;
        std::vector<double> energies;
        double peak = 0.0;
        for (size_t from = 0; from + block <= wav.Frames(); from += block)
        {
            double energy = 0.0;
            for (uint32_t channel = 0; channel < 2; ++channel)
            {
                std::vector<float> samples = WavChannel(wav.maSamples, 2, channel, from, from + block);
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * Qorv::kPiDouble * double(i) / double(block - 1)));
                energy += GoertzelEnergy(samples, 5000.0, wav.muRate);
            }
            energies.push_back(energy);
            peak = energy > peak ? energy : peak;
        }
        int bursts = 0;
        bool inBurst = false;
        for (double energy : energies)
        {
            const bool loud = energy > 1e-5 && energy > 0.05 * peak;
            bursts += loud && !inBurst ? 1 : 0;
            inBurst = loud;
        }
        return bursts;
    }

    // Loads Level2 and runs frames until the named prop is there (at most 60).
    CGameOidProp* LoadLevelFor(const char* name)
    {
        ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
        ::Game::_doLevelChange();
        CNamedObject* named = nullptr;
        for (int frame = 0; frame < 60 && !named; ++frame)
        {
            Frame();
            named = weaponDemoFind(name);
        }
        return named ? static_cast<CGameOidProp*>(named->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    }

    QorvTest::ManualClock mClock;
    SIniData mSavedIni = {};
    bool mbSavedPauseOnDisconnect = true;
    double mfAudioDue = 0.0;
    std::vector<int16_t> mSound;
};

TEST_F(WeaponDemoTest, ThreeDisintegratorShotsKillTargetBarrelEachWithACrack)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the level script's prints
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
    ::Game::_doLevelChange();
    // The locators spawn their props over the first frames.
    CNamedObject* barrelNamed = nullptr;
    for (int frame = 0; frame < 60 && !barrelNamed; ++frame)
    {
        Frame();
        barrelNamed = weaponDemoFind("TargetBarrel");
    }
    ASSERT_TRUE(GameState::IsLevelPresent()) << testing::internal::GetCapturedStderr();
    auto* barrel = barrelNamed ? static_cast<CGameOidProp*>(barrelNamed->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    ASSERT_NE(nullptr, barrel) << testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, weaponDemoFind("DisintShot"));
    ASSERT_NE(nullptr, weaponDemoFind("DisintShotFX"));

    CParamBlockWeapon block;
    block.miMaxAmmo = 10;
    block.maFireRows[0].mfFireDelay = 0.3f;
    block.maFireRows[0].mpProjectileArchetype = weaponDemoFind("DisintShot");
    block.maFireRows[0].mpProjectileEffectsParams = weaponDemoFind("DisintShotFX");
    Qorv::Vector3 target;
    barrel->GetProvidedPos(target);
    WeaponDemoOwner owner(Qorv::Vector3(target.x, target.y, target.z - 6.0f));
    WeaponDemoGun gun;
    ASSERT_TRUE(gun.Initialize(&owner, &block, false));
    gun.SetAimDirection(Qorv::Vector3(0.0f, 0.0f, 1.0f));
    gun.UpdatePosition();
    mSound.clear();

    // A press, then half a second for the shot to land and the delay to run out.
    std::vector<float> health;
    for (int press = 0; press < 3; ++press)
    {
        gun.TriggerPress();
        gun.TriggerRelease();
        for (int frame = 0; frame < 15; ++frame)
        {
            Frame();
            gun.Update(float(kWeaponDemoTick), nullptr);
        }
        health.push_back(barrel->GetHealth());
    }
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(3, gun.miShots);
    EXPECT_EQ((std::vector<float>{18.0f, 6.0f, 0.0f}), health) << log;
    EXPECT_TRUE(barrel->IsDead());
    EXPECT_NE(std::string::npos, log.find("Lua: Level2.stream: TargetBarrel died, Type_None, DISINTEGRATOR\n")) << log;
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount()) << "every shot died at the barrel";
    EXPECT_EQ(3, Cracks()) << log;
}

// Damage set 1 at level 1: the level's disintegrator block fires with its
// level-1 row at TargetBarrel: "Level 1 Fire Sound" ("PewLevel1") instead of
// the base "Pew", and "Level 1 FX" (blue hit sparks) on the shot.
TEST_F(WeaponDemoTest, AtDamageLevelOneTheDisintegratorPlaysItsLevelOneSoundAndEffects)
{
    testing::internal::CaptureStderr();
    CGameOidProp* barrel = LoadLevelFor("TargetBarrel");
    ASSERT_NE(nullptr, barrel) << testing::internal::GetCapturedStderr();
    auto* block = weaponDemoBlock(CGameOidZeth::kWeaponDisintegrator);
    CNamedObject* levelFX = weaponDemoFind("DisintShotFXLevel1");
    if (!block || !levelFX)
        FAIL() << testing::internal::GetCapturedStderr();

    Qorv::Vector3 target;
    barrel->GetProvidedPos(target);
    WeaponDemoOwner owner(Qorv::Vector3(target.x, target.y, target.z - 6.0f));
    CWeaponDisintegrator gun;
    ASSERT_TRUE(gun.Initialize(&owner, block, false));
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponDisintegrator::kUpgradeable,
                                                   CWeaponDisintegrator::kUpgradeSetDamage, 1);
    gun.SetAimDirection(Qorv::Vector3(0.0f, 0.0f, 1.0f));
    gun.UpdatePosition();
    const QorvTest::LogLevelScope debug(Qorv::Log::kDebug); // for the sounds' "pan" lines
    gun.TriggerPress();
    gun.Update(float(kWeaponDemoTick), nullptr);
    gun.TriggerRelease();
    if (CProjectileManager::Instance()->GetCount() != 1)
        FAIL() << testing::internal::GetCapturedStderr();
    const CSimpleProjectile* shot = CProjectileManager::Instance()->GetProjectile(0);
    EXPECT_EQ(static_cast<void*>(levelFX), static_cast<void*>(shot->GetEffectsBlock()));
    for (int frame = 0; frame < 15; ++frame)
        Frame();
    const float health = barrel->GetHealth();
    const int shotsLeft = CProjectileManager::Instance()->GetCount();
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponDisintegrator::kUpgradeable,
                                                   CWeaponDisintegrator::kUpgradeSetDamage, 0, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Sound: PewLevel1 pan ")) << log;
    EXPECT_EQ(std::string::npos, log.find("Sound: Pew pan ")) << log;
    EXPECT_EQ(18.0f, health) << "the level-1 row's 12 damage at the barrel\n" << log;
    EXPECT_EQ(0, shotsLeft) << "the shot died at the barrel";
}

// One player with unlockable 16 selected: Zeth may hold the shrink ray, and a
// shot of it at "ShrinkBox" (mass 5, under the block's 10) shrinks the box,
// which the level script reports as its death. The box spawns only once Zeth
// comes within 7 m of its spot; with two players the unlockable is off.
TEST_F(WeaponDemoTest, WithTheShrinkRayUnlockableAShotShrinksShrinkBox)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the level script's prints
    g_IniData.muNumLocalPlayers = 1;
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->SetUnlockSelection(CInventoryManager::kUnlockableShrinkRay, true);
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
    ::Game::_doLevelChange();
    Frame();
    CGameOidZeth* zeth = weaponDemoZeth();
    const CParamBlockWeapon* block = weaponDemoBlock(CGameOidZeth::kWeaponShrinkRay);
    const bool allowedAlone = zeth && zeth->IsAllowedWeapon(CGameOidZeth::kWeaponShrinkRay);
    const int players = CPlayerManager::smiNumPlayers;
    CPlayerManager::smiNumPlayers = 2;
    const bool allowedWithTwo = zeth && zeth->IsAllowedWeapon(CGameOidZeth::kWeaponShrinkRay);
    CPlayerManager::smiNumPlayers = players;
    if (!zeth || !block)
    {
        inventory->SetUnlockSelection(CInventoryManager::kUnlockableShrinkRay, false);
        FAIL() << testing::internal::GetCapturedStderr();
    }

    const Qorv::Vector3 boxSpot(-9.0f, 0.5f, -19.0f);
    Qorv::Vector3 zethAt;
    zeth->GetProvidedPos(zethAt);
    const bool boxBeforeZethCame = weaponDemoFind("ShrinkBox") != nullptr;
    zeth->ControlTeleport(Qorv::Vector3(boxSpot.x + 4.0f, zethAt.y, boxSpot.z), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    CNamedObject* named = nullptr;
    for (int frame = 0; frame < 60 && !named; ++frame)
    {
        Frame();
        named = weaponDemoFind("ShrinkBox");
    }
    auto* box = named ? static_cast<CGameOidProp*>(named->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    bool shrunk = false;
    if (box)
    {
        Qorv::Vector3 target;
        box->GetProvidedPos(target);
        WeaponDemoOwner owner(Qorv::Vector3(target.x, target.y, target.z + 6.0f));
        CWeaponShrinkRay gun;
        if (gun.Initialize(&owner, block, false))
        {
            gun.SetAimDirection(Qorv::Vector3(0.0f, 0.0f, -1.0f));
            gun.UpdatePosition();
            gun.TriggerPress();
            gun.Update(float(kWeaponDemoTick), nullptr);
            gun.TriggerRelease();
            for (int frame = 0; frame < 30; ++frame)
                Frame();
            shrunk = box->IsShrunk();
        }
    }
    inventory->SetUnlockSelection(CInventoryManager::kUnlockableShrinkRay, false);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(allowedAlone);
    EXPECT_FALSE(allowedWithTwo);
    EXPECT_FALSE(boxBeforeZethCame) << "the box waits for Zeth";
    ASSERT_NE(nullptr, box) << log;
    EXPECT_TRUE(shrunk) << log;
    EXPECT_NE(std::string::npos, log.find("Lua: Level2.stream: ShrinkBox died, Type_None, SHRINK_RAY\n")) << log;
}

// The level's Zeth stands at his start; a disintegrator shot (collision radius
// 0.2) flies level at his target point, half his torso above his feet, from
// 6 m off. His body ("ZethBody", a sphere of radius 0.5) sits on his feet,
// so the shot strikes him, dies there and takes its damage off his health.
TEST_F(WeaponDemoTest, AShotAtAStandingZethsTargetPointStrikesHim)
{
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
    ::Game::_doLevelChange();
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    CGameOidZeth* zeth = weaponDemoZeth();
    CNamedObject* shot = weaponDemoFind("DisintShot");
    CNamedObject* shotFX = weaponDemoFind("DisintShotFX");
    if (!zeth || !shot || !shotFX)
        FAIL() << testing::internal::GetCapturedStderr();

    Qorv::Vector3 feet, aim;
    zeth->GetProvidedPos(feet);
    zeth->GetTargetPoint(aim, kTargetPointDefault);
    CParamBlockWeapon block;
    block.miMaxAmmo = 10;
    block.maFireRows[0].mpProjectileArchetype = shot;
    block.maFireRows[0].mpProjectileEffectsParams = shotFX;
    WeaponDemoOwner owner(Qorv::Vector3(aim.x + 6.0f, aim.y, aim.z));
    WeaponDemoGun gun;
    ASSERT_TRUE(gun.Initialize(&owner, &block, false));
    gun.SetAimDirection(Qorv::Vector3(-1.0f, 0.0f, 0.0f));
    gun.UpdatePosition();
    const float health = zeth->GetHealth();
    gun.TriggerPress();
    gun.TriggerRelease();
    for (int frame = 0; frame < 15; ++frame)
    {
        Frame();
        gun.Update(float(kWeaponDemoTick), nullptr);
    }
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NEAR(0.75f, aim.y - feet.y, 1e-4f) << "half of Zeth's torso height";
    EXPECT_EQ(1, gun.miShots);
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount()) << "the shot died at Zeth\n" << log;
    EXPECT_LT(zeth->GetHealth(), health) << log;
}

// A prop block's BOOLs left out of its record carry over from the block read
// before it, so every record states those some other record changes: a second
// load of the level gives the barrel and the zap props what the first gave,
// not the invulnerability of the blocks read last.
TEST_F(WeaponDemoTest, ASecondLoadOfTheLevelLeavesItsTargetsVulnerable)
{
    std::vector<bool> invulnerable;
    for (int load = 0; load < 2; ++load)
    {
        CGameOidProp* zapProp = LoadLevelFor("Zap1");
        CNamedObject* named = weaponDemoFind("TargetBarrel");
        auto* barrel = named ? static_cast<CGameOidProp*>(named->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
        invulnerable.push_back(!barrel || barrel->IsInvulnerable());
        invulnerable.push_back(!zapProp || zapProp->IsInvulnerable());
        QorvTest::UnloadLevel();
    }
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), invulnerable);
}

} // namespace
