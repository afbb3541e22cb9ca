// Screen wipes: the zoom and pan curves, the end of a wipe (its event, script
// callback and self-destruction), a wipe time of 0 or less, and linking.
#include "tests/framework/hud/HudTestSupport.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/HudTextureSprite.h"
#include "framework/event/EventRegistry.h"
#include "framework/script/Lua.h"
#include "framework/visual/CScreenWipe.h"
#include "framework/visual/CScreenWipeArchetype.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <lua.h>
}

namespace {

using WipeSprite = Qorv::HudTextureSprite;

// The corners the sprite shows: top-left u, v and bottom-right u, v.
struct SCorners
{
    // Not limited to 0..1: a pan may move past the edge of the texture, as far as 1.5 in the test
    // below.
    float u0, v0, u1, v1;
};

// Returns a copy, which stays readable after the wipe and its sprite are gone.
SCorners Corners(const WipeSprite* sprite)
{
    return {sprite->GetU(WipeSprite::kTopLeft), sprite->GetV(WipeSprite::kTopLeft), sprite->GetU(WipeSprite::kBottomRight),
            sprite->GetV(WipeSprite::kBottomRight)};
}

// The archetype's link step, reachable from the test.
class LinkableArchetype : public CScreenWipeArchetype
{
public:
    using CScreenWipeArchetype::_onLink;
};

class ScreenWipeTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        // Counts the calls in a script global, which ScriptEnds reads back.
        const char* script = "ends = 0 function OnWipeEnd() ends = ends + 1 end";
        ASSERT_EQ(Lua::LoadBuffer(script, int(std::strlen(script))), 0);
        mpElement = Element("Screen");
        mpRaster = Qorv::Raster::Create();
        ASSERT_NE(mpRaster, nullptr);
        mpArchetype = Make<LinkableArchetype>("Wipe");
        // A plain pointer assignment. The fixture keeps the reference from Create and drops it in
        // TearDown, after the HUD objects have been torn down.
        mpArchetype->mpRaster = mpRaster;
        mpArchetype->SetElement(mpElement);
        // The common case is a wipe of 2 s from the full picture to nothing. The type is left as
        // the archetype has it; a test that depends on a certain curve sets it before calling
        // Wipe.
        mpArchetype->mfWipeTime = 2.0f;
        mpArchetype->mfScaleBegin = 1.0f;
        mpArchetype->mfScaleEnd = 0.0f;
        mpArchetype->mfExponent = 2.0f;
    }
    void TearDown() override
    {
        // The registration points at mEnds, a member of this fixture, so it must not outlive the
        // test.
        Qorv::UnregisterAllEventsForReceiver(&mEnds);
        HudTest::TearDown();
        mpRaster->RemoveRef();
        Lua::Shutdown();
    }
    // An enabled wipe whose end the test records and whose script callback is OnWipeEnd.
    CScreenWipe* Wipe()
    {
        auto* wipe = static_cast<CScreenWipe*>(mpArchetype->MakeObject());
        EXPECT_NE(wipe, nullptr);
        if (!wipe)
            return nullptr;
        // The id belongs to this one wipe, so it can only be formed after the object is made. Both
        // receivers are registered before Enable, so that no end can go unheard.
        const uint64_t id = wipe->MakeEventID(CScreenWipe::sWipeEndEvent);
        Qorv::RegisterForEvent(id, &onEnd, &mEnds);
        Qorv::RegisterScriptCallback(id, "OnWipeEnd");
        wipe->Enable();
        return wipe;
    }
    static void onEnd(Qorv::Event& event, void* data)
    {
        // The sender is taken back to CGameObject first and from there to the wipe, so that each
        // cast follows the class hierarchy.
        auto* wipe = static_cast<CScreenWipe*>(static_cast<CGameObject*>(event.mpSender));
        // The corners are recorded during the event, because the wipe destroys itself after its
        // last tick.
        static_cast<std::vector<SCorners>*>(data)->push_back(Corners(wipe->GetSprite()));
    }
    static int ScriptEnds()
    {
        lua_getglobal(Lua::GetLuaState(), "ends");
        const int ends = int(lua_tonumber(Lua::GetLuaState(), -1));
        // Takes the value off again, so that repeated calls leave the Lua stack as it was.
        lua_pop(Lua::GetLuaState(), 1);
        return ends;
    }

    CHudElement* mpElement = nullptr;
    Qorv::Raster* mpRaster = nullptr;
    LinkableArchetype* mpArchetype = nullptr;
    std::vector<SCorners> mEnds;
};

TEST_F(ScreenWipeTest, ZoomsAboutTheCentreAndPansAlongTheirCurves)
{
    struct SCase
    {
        const char* what;
        int type;
        SCorners start; // after enabling
        SCorners half;  // after 1 s of the 2 s wipe
    };
    // A zoom shows 0.5 - scale / 2 to 0.5 + scale / 2. Half time is t = 0.5: linear gives scale
    // 0.5 and so 0.25 to 0.75; eased in, t squared is 0.25, scale 0.75, so 0.125 to 0.875; eased
    // out, 1 - (1 - t) squared is 0.75, scale 0.25, so 0.375 to 0.625.
    const SCase cases[] = {
        {"linear zoom 1 -> 0", CScreenWipeArchetype::kWipeZoomLinear, {0, 0, 1, 1}, {0.25f, 0.25f, 0.75f, 0.75f}},
        // Exponent 2: eased in, half time has a quarter of the change (scale 0.75).
        {"eased-in zoom", CScreenWipeArchetype::kWipeZoomEaseIn, {0, 0, 1, 1}, {0.125f, 0.125f, 0.875f, 0.875f}},
        // Eased out, it has three quarters (scale 0.25).
        {"eased-out zoom", CScreenWipeArchetype::kWipeZoomEaseOut, {0, 0, 1, 1}, {0.375f, 0.375f, 0.625f, 0.625f}},
        // (0, 0) -> (1, 0) at scale 1: half a texture width at half time.
        {"pan", CScreenWipeArchetype::kWipePan, {0, 0, 1, 1}, {0.5f, 0, 1.5f, 1}},
    };
    // Set for all the cases, though only the pan may use it: the zooms must stay centred.
    mpArchetype->mfOffsetEndX = 1.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mpArchetype->meWipeType = c.type;
        CScreenWipe* wipe = Wipe();
        ASSERT_NE(wipe, nullptr);
        const WipeSprite* sprite = wipe->GetSprite();
        for (int step = 0; step < 2; ++step)
        {
            if (step == 1)
            {
                // Two ticks of 0.5 s rather than one of 1 s, so the elapsed time has to add up.
                Tick(0.5f);
                Tick(0.5f);
            }
            const SCorners want = step == 0 ? c.start : c.half;
            const SCorners got = Corners(sprite);
            EXPECT_FLOAT_EQ(want.u0, got.u0) << "step " << step;
            EXPECT_FLOAT_EQ(want.v0, got.v0) << "step " << step;
            EXPECT_FLOAT_EQ(want.u1, got.u1) << "step " << step;
            EXPECT_FLOAT_EQ(want.v1, got.v1) << "step " << step;
        }
        // Ends the wipe halfway, which must not count as reaching its end.
        CGameObject::DestroyObject(wipe);
    }
    EXPECT_TRUE(mEnds.empty()) << "no wipe reached its end";
}

TEST_F(ScreenWipeTest, AnUnknownTypeLeavesTheCoordinatesAlone)
{
    // Matches none of the types. With the scale due to end at 0, any zoom would have moved the
    // corners by half time.
    mpArchetype->meWipeType = 7;
    CScreenWipe* wipe = Wipe();
    ASSERT_NE(wipe, nullptr);
    Tick(1.0f);
    const SCorners got = Corners(wipe->GetSprite());
    EXPECT_EQ(0.0f, got.u0);
    EXPECT_EQ(1.0f, got.u1);
    EXPECT_EQ(1.0f, got.v1);
}

TEST_F(ScreenWipeTest, TheFirstTickAtTheWipeTimeAnnouncesTheEndOnceAtFullScaleThenTheWipeGoes)
{
    CScreenWipe* wipe = Wipe();
    ASSERT_NE(wipe, nullptr);
    // Taken while the wipe exists: its pointer is of no use after the end tick, but the handle can
    // still be looked up.
    const uint32_t handle = wipe->GetHandle();
    EXPECT_EQ(1u, mpElement->GetHudElement()->GetSpriteCount()) << "shown in the element while enabled";
    Tick(1.5f);
    EXPECT_TRUE(mEnds.empty());
    EXPECT_EQ(0, ScriptEnds());
    Tick(0.6f); // elapsed 2.1 >= 2
    // Stops the test if no end was recorded, since the first entry is read below.
    ASSERT_EQ(1u, mEnds.size());
    EXPECT_EQ(1, ScriptEnds()) << "the event's script callback is called";
    // The end tick computes t = 1 (limited, not 1.05) before the event: scale 0 puts every corner at the centre.
    EXPECT_FLOAT_EQ(0.5f, mEnds[0].u0);
    EXPECT_FLOAT_EQ(0.5f, mEnds[0].v1);
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle)) << "destroyed after the end tick";
    EXPECT_EQ(0u, mpElement->GetHudElement()->GetSpriteCount());
    Tick(1.0f);
    EXPECT_EQ(1u, mEnds.size()) << "announced once";
    EXPECT_EQ(1, ScriptEnds());
}

TEST_F(ScreenWipeTest, DisablingStopsTheClockAndHidesThePicture)
{
    CScreenWipe* wipe = Wipe();
    ASSERT_NE(wipe, nullptr);
    Tick(1.0f);
    wipe->Disable();
    EXPECT_EQ(0u, mpElement->GetHudElement()->GetSpriteCount());
    Tick(5.0f);
    EXPECT_TRUE(mEnds.empty());
    wipe->Enable();
    // The 5 s tick while disabled left no trace, and enabling again does not restart the wipe.
    EXPECT_FLOAT_EQ(1.0f, wipe->GetElapsed());
    EXPECT_TRUE(wipe->GetSprite()->IsVisible());
    // 1 + 1 reaches the wipe time of 2 exactly, and reaching it is enough.
    Tick(1.0f);
    EXPECT_EQ(1u, mEnds.size());
}

TEST_F(ScreenWipeTest, AWipeTimeOfZeroOrLessIsOverAtOnceWithFiniteCoordinates)
{
    for (const float time : {0.0f, -1.0f})
    {
        SCOPED_TRACE(time);
        // Each pass counts its own end, so the record of the pass before has to go.
        mEnds.clear();
        mpArchetype->mfWipeTime = time;
        mpArchetype->meWipeType = CScreenWipeArchetype::kWipeZoomLinear;
        mpArchetype->mfScaleEnd = 0.5f;
        CScreenWipe* wipe = Wipe();
        ASSERT_NE(wipe, nullptr);
        // Enabling computes the coordinates with elapsed 0: 0 / 0 must not reach the sprite.
        const SCorners shown = Corners(wipe->GetSprite());
        EXPECT_FLOAT_EQ(0.25f, shown.u0) << "taken as the end: scale 0.5";
        EXPECT_FLOAT_EQ(0.75f, shown.v1);
        // Even a tick of no length ends the wipe, because an elapsed time of 0 is not less than a
        // wipe time of 0 or -1.
        Tick(0.0f);
        ASSERT_EQ(1u, mEnds.size()) << "the first tick ends it";
        EXPECT_FALSE(std::isnan(mEnds[0].u0));
    }
}

TEST_F(ScreenWipeTest, AnArchetypeLinksOnlyWithATextureAndAnElement)
{
    EXPECT_EQ(0u, mpArchetype->_onLink());
    mpArchetype->mpRaster = nullptr;
    EXPECT_NE(0u, mpArchetype->_onLink()) << "no texture";
    // Put back before the element is removed, so that the second failure can only come from the
    // missing element.
    mpArchetype->mpRaster = mpRaster;
    mpArchetype->SetElement(nullptr);
    EXPECT_NE(0u, mpArchetype->_onLink()) << "no element";
}

} // namespace
