// Graphics objects own their level-of-detail render objects and light list.
#include "engine/gfx/device/GfxObject.h"
#include "engine/core/math/Matrix4.h"
#include "engine/gfx/render/RenderObject.h"

#include <gtest/gtest.h>

namespace {

// Each object is freed exactly once: a leak or a double free fails under the
// address sanitizer.
TEST(GfxObjectTest, LodObjectsAreKeptWhenSetAgainAndFreedWhenReplaced)
{
    auto* gfx = new Qorv::GfxObject();
    Qorv::Matrix4 matrix;
    gfx->SetMatrix(&matrix);
    gfx->SetNumLods(2);
    auto* first = new Qorv::RenderObject();
    gfx->SetObjectForLod(0, first);
    gfx->SetObjectForLod(0, first);
    EXPECT_EQ(first, gfx->GetActiveObject());
    EXPECT_EQ(&matrix, first->GetMatrix());
    auto* second = new Qorv::RenderObject();
    gfx->SetObjectForLod(0, second);
    gfx->SetObjectForLod(1, new Qorv::RenderObject());
    EXPECT_EQ(second, gfx->GetActiveObject());
    gfx->SetActiveLod(1);
    EXPECT_NE(second, gfx->GetActiveObject());

    Qorv::LightList* lights = gfx->GetOrCreateLightList();
    ASSERT_NE(nullptr, lights);
    EXPECT_EQ(lights, gfx->GetOrCreateLightList());
    gfx->FreeLightList();
    EXPECT_EQ(nullptr, gfx->GetLightList());
    ASSERT_NE(nullptr, gfx->GetOrCreateLightList());
    delete gfx;
}

} // namespace
