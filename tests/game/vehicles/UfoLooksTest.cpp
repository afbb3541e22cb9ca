// The saucer's looks: the hull from "UFOArch" as its animated object with the
// weapons on its turret bone, the pilot shown only while flown, the top
// lights tinted by the weapon (toward black while it retracts), the pilot's
// lean by the roll, the texture selection of the bonus unlockables 8 to 11,
// and the upgrade notice at most once per interval while flown.
#include <memory>

#include "engine/gfx/device/GfxObject.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/CAnimObjectUfo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UfoTestBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Qorv::Color;

// Makes the two protected weapon-change steps callable, so a test can force a change or advance
// one step by step without running a flight tick.
class LooksUfo : public CGameOidUfo
{
public:
    using CGameOidUfo::_changeWeapon;
    using CGameOidUfo::_updateWeaponChange;
    // This body runs before the base destructor, which therefore finds no player set on the
    // saucer.
    ~LooksUfo() override { mpPlayer = nullptr; }
    void Fly() { muAvatarFlags |= kAvatarFlagActive; }
};

// The fixture fills the archetypes by hand instead of loading them, so it has to run their
// post-load step itself.
class LooksSaucerArch : public CAnimObjectUfoArchetype
{
public:
    using CAnimObjectUfoArchetype::_onPostStuff;
};

class LooksPilotArch : public CAnimObjectUfoPilotArchetype
{
public:
    using CAnimObjectUfoPilotArchetype::_onPostStuff;
};

class UfoLooksTest : public QorvTest::GameWorldTest, protected QorvTest::UfoTestBlocks
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        // Puts the clock at 5000 ms, well past the 1 s notification interval set below, before any
        // notice is asked for.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CInventoryManager::Instance()->Reset();
        // The scratch and the slots are static and outlive a test, so both are emptied before
        // anything is built from them.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mpHull.reset(new LooksSaucerArch());
        // Set before the post-load step runs; the hull test expects a cloaked graphics object from
        // it.
        mpHull->mapCloakedLods[0] = mModel.Get();
        ASSERT_EQ(0u, mpHull->_onPostStuff());
        mpPilot.reset(new LooksPilotArch());
        ASSERT_EQ(0u, mpPilot->_onPostStuff());
        // The lights get no post-load step here. They are built while the scratch still holds the
        // model, so this has to stay above the line that clears it.
        mpLights.reset(new CMeshArchetype());
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        // The hull is renamed while it is out of the registry and then added again, so that it is
        // entered under "UFOArch".
        CObjectRegistry::spCurrentManager->RemoveObject(mpHull.get());
        mpHull->SetName("UFOArch");
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(mpHull.get()));
        // The block is filled before it is registered and before any saucer is made. Its legs
        // archetype is left unset, which the hull test relies on.
        mBlock.mpZethAnimObject = mpPilot.get();
        mBlock.mpTopLights = mpLights.get();
        mBlock.mDeathRayColor = Color(255, 60, 60, 255);
        mBlock.mfMinNotificationInterval = 1.0f;
        ASSERT_TRUE(RegisterUfoParams(mModel.Get()));
    }
    void TearDown() override
    {
        // The saucer goes first, while the block and the archetypes it was made from still exist.
        // The block is unregistered next, because it holds plain pointers to the pilot and the
        // lights freed below.
        mpUfo.reset();
        UnregisterUfoParams();
        // The registry must let go of the hull before it is deleted. In the test without "UFOArch"
        // the hull has already been removed by this point.
        CObjectRegistry::spCurrentManager->RemoveObject(mpHull.get());
        mpLights.reset();
        mpPilot.reset();
        mpHull.reset();
        CAnimObjectUfoArchetype::ClearSharedAnims();
        CAnimObjectUfoPilotArchetype::ClearSharedAnims();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // Replaces any earlier saucer, so a reference from a previous call dangles afterwards. Init is
    // checked with EXPECT because ASSERT needs a function returning void.
    LooksUfo& Make()
    {
        mpUfo.reset(new LooksUfo());
        EXPECT_EQ(0u, mpUfo->Init());
        return *mpUfo;
    }

    std::unique_ptr<LooksSaucerArch> mpHull;
    std::unique_ptr<LooksPilotArch> mpPilot;
    std::unique_ptr<CMeshArchetype> mpLights;
    std::unique_ptr<LooksUfo> mpUfo;
};

TEST_F(UfoLooksTest, TheHullIsTheSaucersAnimatedObjectAndThePilotShowsOnlyWhileFlown)
{
    LooksUfo& ufo = Make();
    ASSERT_NE(nullptr, ufo.GetUfoMesh());
    EXPECT_EQ(static_cast<CAnimObject*>(ufo.GetUfoMesh()), ufo.GetAnimOb());
    EXPECT_NE(nullptr, ufo.GetUfoMesh()->GetCloakedGfxObject());
    // Walks every weapon type, so a newly added weapon must also attach to the hull's mesh.
    for (int type = 0; type < CGameOidUfo::kNumWeapons; ++type)
        EXPECT_EQ(static_cast<CMesh*>(ufo.GetUfoMesh()),
                  ufo.GetOwnWeapon(static_cast<CGameOidUfo::EWeaponType>(type))->GetAttachMesh())
            << type;
    ASSERT_NE(nullptr, ufo.GetPilot());
    ASSERT_NE(nullptr, ufo.GetTopLights());
    EXPECT_EQ(nullptr, ufo.GetLegs()) << "no legs archetype: skipped";
    // Enabled but not flown: Fly() is not called, so the lights and the hull come on while the
    // pilot stays off.
    ufo.Enable();
    EXPECT_FALSE(ufo.GetPilot()->IsEnabled());
    EXPECT_TRUE(ufo.GetTopLights()->IsEnabled());
    EXPECT_TRUE(ufo.GetUfoMesh()->IsEnabled());
    ufo.Disable();
    EXPECT_FALSE(ufo.GetTopLights()->IsEnabled());
}

// A saucer without its archetype keeps its tuning, weapons and flight, with
// no hull, and says so.
TEST_F(UfoLooksTest, WithoutUFOArchTheSaucerHasNoHullAndSaysSo)
{
    CObjectRegistry::spCurrentManager->RemoveObject(mpHull.get());
    // Capturing starts before the saucer is made, because the warning is given while it is being
    // set up.
    QorvTest::LogCapture log;
    LooksUfo& ufo = Make();
    EXPECT_EQ(nullptr, ufo.GetUfoMesh());
    EXPECT_EQ(nullptr, ufo.GetAnimOb());
    EXPECT_NE(nullptr, ufo.GetWeaponUfoByType(CGameOidUfo::kWeaponDeathRay));
    // The saucer's own; the fixture's missing motion manager warns of itself.
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    // rfind with position 0 matches only at the start of the line, so this counts the lines that
    // begin with "UFO: ".
    EXPECT_EQ(1, std::count_if(warnings.begin(), warnings.end(),
                               [](const std::string& line) { return line.rfind("UFO: ", 0) == 0; }))
        << ::testing::PrintToString(warnings);
}

TEST_F(UfoLooksTest, TheTopLightsFadeToBlackWhileTheWeaponRetractsAndMoveTowardItsColour)
{
    struct SCase
    {
        Color mCurrent;
        Color mDesired;
        float mfExtension;
        bool mbRetracting;
        Color mExpected;
    };
    // Retracting gives the desired colour times the extension, cut to whole numbers: 255 * 0.5 =
    // 127.5 becomes 127 and 60 * 0.5 = 30, with no share of the current 10. Coming out, the colour
    // moves from the current one by the extension: 0 + (200 - 0) * 0.5 = 100. Alpha stays 255
    // throughout.
    const SCase cases[] = {
        {Color(10, 10, 10, 255), Color(255, 60, 60, 255), 0.5f, true, Color(127, 30, 30, 255)},
        {Color(10, 10, 10, 255), Color(255, 60, 60, 255), 0.0f, true, Color(0, 0, 0, 255)},
        {Color(0, 0, 0, 255), Color(100, 200, 40, 255), 0.5f, false, Color(50, 100, 20, 255)},
        {Color(0, 0, 0, 255), Color(100, 200, 40, 255), 1.0f, false, Color(100, 200, 40, 255)},
        {Color(0, 0, 0, 255), Color(100, 200, 40, 255), 0.0f, false, Color(0, 0, 0, 255)},
    };
    for (const SCase& c : cases)
    {
        const Color out = CGameOidUfo::TopLightStep(c.mCurrent, c.mDesired, c.mfExtension, c.mbRetracting);
        EXPECT_EQ(c.mExpected.r, out.r) << c.mfExtension << c.mbRetracting;
        EXPECT_EQ(c.mExpected.g, out.g) << c.mfExtension << c.mbRetracting;
        EXPECT_EQ(c.mExpected.b, out.b) << c.mfExtension << c.mbRetracting;
        EXPECT_EQ(c.mExpected.a, out.a) << c.mfExtension << c.mbRetracting;
    }
}

// The saucer's own frame: the death ray extended lights it "Death Ray Color".
TEST_F(UfoLooksTest, TheExtendedDeathRayLightsItsColour)
{
    LooksUfo& ufo = Make();
    ufo.Fly();
    ufo.PreRenderUpdate(1.0f / 30.0f);
    EXPECT_EQ(255, ufo.GetTopLightColor().g) << "no weapon yet: white";
    ufo._changeWeapon(CGameOidUfo::kWeaponDeathRay, true);
    ufo.PreRenderUpdate(1.0f / 30.0f);
    EXPECT_EQ(255, ufo.GetTopLightColor().r);
    // Green and blue tell the colours apart, since white and the death ray's colour both have red
    // 255.
    EXPECT_EQ(60, ufo.GetTopLightColor().g);
    EXPECT_EQ(60, ufo.GetTopLightColor().b);
}

// Faded to black the lights are off and draw nothing (not flat black boxes);
// the next weapon coming out lights them again.
TEST_F(UfoLooksTest, TopLightsFadedToBlackDrawNothingUntilTheNextWeaponLightsThem)
{
    LooksUfo& ufo = Make();
    ufo.Fly();
    // GetAs may yield null, and the cast keeps it null, so the assertion below catches lights that
    // are not a mesh.
    auto* lights = static_cast<CMesh*>(ufo.GetTopLights()->GetAs(&CMesh::s_ClassInfo));
    ASSERT_NE(nullptr, lights);
    ASSERT_NE(nullptr, lights->GetGfxObject());
    const auto hidden = [&] { return (lights->GetGfxObject()->GetFlags() & Qorv::GfxObject::kFlagHidden) != 0; };
    ufo._changeWeapon(CGameOidUfo::kWeaponDeathRay, true);
    ufo.PreRenderUpdate(1.0f / 30.0f);
    EXPECT_FALSE(hidden()) << "lit the death ray's red";
    // Passing false lets the ray go in step by step, where true above changed the weapon at once.
    ufo._changeWeapon(CGameOidUfo::kWeaponNone, false);
    for (int tick = 0; tick < 30; ++tick)
    {
        // The weapon step comes before the render update, so the lights are coloured from this
        // tick's extension.
        ufo._updateWeaponChange();
        ufo.PreRenderUpdate(1.0f / 30.0f);
        const Color c = ufo.GetTopLightColor();
        // Checks both directions on every tick: black must be hidden, and the faintest remaining
        // colour must still be drawn.
        EXPECT_EQ(c.r == 0 && c.g == 0 && c.b == 0, hidden()) << tick;
    }
    // Red is enough here: it is the death ray's largest channel (255 against 60), so under the
    // same scaling it is the last to reach 0.
    ASSERT_EQ(0, ufo.GetTopLightColor().r) << "faded out as the death ray went in";
    EXPECT_TRUE(hidden());
    // Forces the change to no weapon to completion, so the cone starts from a settled state and
    // then comes out gradually.
    ufo._changeWeapon(CGameOidUfo::kWeaponNone, true);
    ufo._changeWeapon(CGameOidUfo::kWeaponElectroCone, false);
    ufo._updateWeaponChange();
    ufo.PreRenderUpdate(1.0f / 30.0f);
    EXPECT_GT(ufo.GetTopLightColor().r + ufo.GetTopLightColor().g + ufo.GetTopLightColor().b, 0);
    EXPECT_FALSE(hidden()) << "the electro cone coming out";
}

TEST_F(UfoLooksTest, ThePilotLeansByTheRollsShareOfMaxRoll)
{
    // The weight is the roll's size over the maximum, whichever side it leans to: 0.25 / 0.5 =
    // 0.5. A roll of 0.8 would give 1.6 and is held at 1, and a maximum of 0 gives 0 instead of a
    // division.
    EXPECT_FLOAT_EQ(0.5f, CGameOidUfo::PilotLeanWeight(-0.25f, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, CGameOidUfo::PilotLeanWeight(0.25f, 0.5f));
    EXPECT_FLOAT_EQ(0.0f, CGameOidUfo::PilotLeanWeight(0.0f, 0.5f));
    EXPECT_FLOAT_EQ(1.0f, CGameOidUfo::PilotLeanWeight(0.8f, 0.5f)) << "never past the full lean";
    EXPECT_FLOAT_EQ(0.0f, CGameOidUfo::PilotLeanWeight(0.3f, 0.0f)) << "no roll to share";
}

TEST_F(UfoLooksTest, TheLastSelectedBonusUnlockableOfEightToElevenPicksTheTexture)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    EXPECT_EQ(0u, CGameOidUfo::TextureSelectionFromUnlockables());
    EXPECT_EQ(0u, Make().GetTextureSelection()) << "none selected: nothing applied";
    inventory->SetUnlockSelection(8, true);
    inventory->SetUnlockSelection(10, true);
    // Unlockable 10 gives 3 and 11 gives 4, the number less 7, while 0 stands for none. Number 8
    // stays selected throughout and is outranked.
    EXPECT_EQ(3u, CGameOidUfo::TextureSelectionFromUnlockables());
    // A new saucer is made so that it picks up the selections made since the first one.
    EXPECT_EQ(3u, Make().GetTextureSelection());
    inventory->SetUnlockSelection(11, true);
    EXPECT_EQ(4u, CGameOidUfo::TextureSelectionFromUnlockables());
}

TEST_F(UfoLooksTest, TheUpgradeNoticePlaysOnlyWhileFlownAndOncePerInterval)
{
    LooksUfo& ufo = Make();
    // Capturing starts after the saucer is made, so lines logged during its setup are not counted.
    QorvTest::LogCapture log;
    ufo.DoUpgradeNotification();
    EXPECT_EQ(0u, log.Texts(Qorv::Log::kInfo).size()) << "parked";
    ufo.Fly();
    // The clock has not moved since the refused call, so a notice refused while parked must not
    // use up the interval. Of these two calls only the first plays.
    ufo.DoUpgradeNotification();
    ufo.DoUpgradeNotification();
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kInfo).size());
    // Exactly one interval of 1.0 s: the boundary itself already allows the next notice.
    CGameTimer::suGameTimerLowerOrderMilliseconds += 1000;
    ufo.DoUpgradeNotification();
    EXPECT_EQ(2u, log.Texts(Qorv::Log::kInfo).size());
}

} // namespace
