// Graphics objects: level ownership and hand-over, flags, the camera pass and
// the light list living on the active level.
#include "engine/gfx/device/GfxObject.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/view/Camera.h"

#include <gtest/gtest.h>

namespace {

using Qorv::GfxObject;
using Qorv::Matrix4;
using Qorv::RenderObject;
using Qorv::Vector3;

// Each object is freed exactly once: a leak or a double free fails under the
// address sanitizer.
TEST(GfxObjectTest, LodObjectsAreKeptWhenSetAgainAndFreedWhenReplaced)
{
    auto* gfx = new GfxObject();
    Matrix4 matrix;
    gfx->SetMatrix(&matrix);
    gfx->SetNumLods(2);
    auto* first = new RenderObject();
    gfx->SetObjectForLod(0, first);
    // The slot already holds this pointer, so nothing may be freed here; the two checks below
    // still read the same object.
    gfx->SetObjectForLod(0, first);
    EXPECT_EQ(first, gfx->GetActiveObject());
    // SetMatrix ran before any level existed, so the graphics object has to keep the matrix and
    // pass it on when a slot is filled.
    EXPECT_EQ(&matrix, first->GetMatrix());
    auto* second = new RenderObject();
    // Replacing the object in slot 0 frees the first one, so that pointer must not be used from
    // here on.
    gfx->SetObjectForLod(0, second);
    gfx->SetObjectForLod(1, new RenderObject());
    EXPECT_EQ(second, gfx->GetActiveObject());
    gfx->SetActiveLod(1);
    EXPECT_NE(second, gfx->GetActiveObject());

    Qorv::LightList* lights = gfx->GetOrCreateLightList();
    ASSERT_NE(nullptr, lights);
    EXPECT_EQ(lights, gfx->GetOrCreateLightList());
    EXPECT_EQ(lights, gfx->GetActiveObject()->GetLightList());
    gfx->FreeLightList();
    EXPECT_EQ(nullptr, gfx->GetLightList());
    // This list is left in place on purpose: deleting the graphics object must free it along with
    // the level that holds it.
    ASSERT_NE(nullptr, gfx->GetOrCreateLightList());
    delete gfx;
}

TEST(GfxObjectTest, OwnersCannotTouchTheInternalFlagsAndHiddenObjectsAreNotDrawn)
{
    GfxObject gfx;
    gfx.SetNumLods(1);
    gfx.SetObjectForLod(0, new RenderObject());
    // Eight bits are asked for and the low six, 0x3F, are kept. The hidden flag is among them,
    // which is why the next Render does not count.
    gfx.SetFlags(0xFF);
    EXPECT_EQ(gfx.GetFlags(), 0x3Fu);
    gfx.Render();
    EXPECT_EQ(gfx.muRenders, 0u) << "hidden";
    EXPECT_FALSE(gfx.GetActiveObject()->GetRenderFlags() & RenderObject::kRenderFlagBlend)
        << "the internal blend bit stayed clear";
    gfx.ClearFlags(GfxObject::kFlagHidden);
    gfx.Render();
    EXPECT_EQ(gfx.muRenders, 1u);
    gfx.ClearFlags(0xFF);
    EXPECT_EQ(gfx.GetFlags(), 0u);
}

TEST(GfxObjectTest, TheNewLevelTakesOverTheRenderSettingsOnlyWhenBothSlotsAreFilled)
{
    GfxObject gfx;
    gfx.SetNumLods(3);
    RenderObject* levels[3] = {new RenderObject(), nullptr, new RenderObject()};
    gfx.SetObjectForLod(0, levels[0]);
    gfx.SetObjectForLod(2, levels[2]);
    // The test only compares this pointer by address. It points at an int, so Render must not be
    // called in this test.
    int effectData = 0;
    auto* effect = reinterpret_cast<Qorv::SurfaceShader*>(&effectData);
    gfx.SetEffectShader(effect, &effectData);
    gfx.SetBlendEnabled(true, 80);
    gfx.ForceFogOff(true);
    gfx.SetDepthWriteEnabled(false);
    Qorv::LightList* lights = gfx.GetOrCreateLightList();
    const uint16_t flags = levels[0]->GetRenderFlags();
    // The blend reference 80 shares one word with the flag bits. Depth test is on without being
    // asked for, and no depth-write bit shows after it was turned off.
    EXPECT_EQ(flags, RenderObject::kRenderFlagBlend | RenderObject::kRenderFlagFogOff |
                         RenderObject::kRenderFlagDepthTest | 80);

    // Level 0 is already active, so this must change nothing; the next call then hands over from 0
    // to 2 directly, passing by the empty slot 1.
    gfx.SetActiveLod(0);
    gfx.SetActiveLod(2);
    EXPECT_EQ(levels[2]->GetRenderFlags(), flags);
    EXPECT_EQ(gfx.GetEffectShader(), effect);
    EXPECT_EQ(gfx.GetEffectShaderData(), &effectData);
    EXPECT_EQ(gfx.GetLightList(), lights);
    EXPECT_EQ(levels[0]->GetRenderFlags(), flags) << "the old level keeps its copies";

    // These changes reach the active level 2 alone. Level 0 still holds the effect and the blend
    // bit, which is what tells its own copies from a hand-over below.
    gfx.ClearEffectShader();
    gfx.SetBlendEnabled(false, 255);
    gfx.SetActiveLod(1);
    EXPECT_EQ(gfx.muActiveLod, 1u) << "an empty slot only moves the index";
    gfx.SetActiveLod(0);
    EXPECT_EQ(gfx.GetEffectShader(), effect) << "nothing handed over from the empty slot";
    EXPECT_EQ(levels[0]->GetRenderFlags(), flags);
}

// A level left holding a handed-over list after the active one freed it must
// not draw with, nor free, the freed list; a list only a hidden level holds is
// still freed with the object (both under the address sanitizer).
TEST(GfxObjectTest, FreedLightListsAreForgottenByEveryLevel)
{
    auto* gfx = new GfxObject();
    gfx->SetNumLods(3);
    gfx->SetObjectForLod(0, new RenderObject());
    gfx->SetObjectForLod(2, new RenderObject());
    ASSERT_NE(gfx->GetOrCreateLightList(), nullptr);
    // After the hand-over, levels 0 and 2 both point at the one list, so freeing it through level
    // 2 must also clear the pointer in level 0.
    gfx->SetActiveLod(2);
    gfx->FreeLightList();
    // The detour through the empty slot prevents a hand-over from level 2, which would overwrite
    // level 0's pointer and hide a stale one.
    gfx->SetActiveLod(1);
    gfx->SetActiveLod(0);
    EXPECT_EQ(gfx->GetLightList(), nullptr);

    ASSERT_NE(gfx->GetOrCreateLightList(), nullptr);
    // Through the empty slot again, so the new list stays on level 0 alone and level 2 has none
    // when the object is deleted.
    gfx->SetActiveLod(1);
    gfx->SetActiveLod(2);
    EXPECT_EQ(gfx->GetLightList(), nullptr);
    delete gfx;
}

// One camera position with the matrix expected after the update: three axis rows, whose lengths
// are the scale, and then the position row.
struct BillboardCase
{
    const char* name;
    unsigned int flags;
    Vector3 camera;
    float rows[4][3];
};

// Start: turned a quarter about z, scaled (2, 3, 4), at (1, 2, 3).
constexpr float kStart[4][3] = {{0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {1, 2, 3}};

TEST(GfxObjectTest, BillboardsFaceTheCameraKeepingTheirScale)
{
    const unsigned int bb = GfxObject::kFlagBillboard, y = GfxObject::kFlagBillboardYOnly,
                       follow = GfxObject::kFlagFollowCamera;
    // For the camera along +x, the offset (11, 2, 3) - (1, 2, 3) points to +x, so the z row
    // becomes 4 x (1, 0, 0). The y row stays upright as (0, 3, 0), and the x row is y cross z, (0,
    // 0, -1), times 2. Where no direction is left, at the position itself or straight above with y
    // only, the rows stay as they were.
    const BillboardCase cases[] = {
        {"camera at the position", bb, {1, 2, 3}, {{0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {1, 2, 3}}},
        {"straight above, y only", bb | y, {1, 9, 3}, {{0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {1, 2, 3}}},
        {"straight above", bb, {1, 9, 3}, {{0, 0, 2}, {3, 0, 0}, {0, 4, 0}, {1, 2, 3}}},
        {"along +z", bb, {1, 2, 13}, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 2, 3}}},
        {"along +x", bb, {11, 2, 3}, {{0, 0, -2}, {0, 3, 0}, {4, 0, 0}, {1, 2, 3}}},
        {"y only ignores height", bb | y, {1, 7, 13}, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 2, 3}}},
        {"turns from the old position, then follows",
         bb | follow,
         {11, 2, 3},
         {{0, 0, -2}, {0, 3, 0}, {4, 0, 0}, {11, 2, 3}}},
        {"follows without turning", follow, {5, 6, 7}, {{0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {5, 6, 7}}},
    };
    for (const BillboardCase& c : cases)
    {
        Matrix4 matrix = Matrix4::IDENTITY;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                matrix(r, k) = kStart[r][k];
        GfxObject gfx;
        // The object works on this matrix through the pointer, so the results are read from the
        // local variable, which is declared first and outlives the object.
        gfx.SetMatrix(&matrix);
        gfx.SetFlags(c.flags);
        Qorv::Camera* camera = Qorv::Camera::Create();
        camera->SetPosition(c.camera);
        gfx.PerCameraUpdate(*camera);
        camera->RemoveRef();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(matrix(r, k), c.rows[r][k], 1e-5f) << c.name << " row " << r << " column " << k;
    }
}

} // namespace
