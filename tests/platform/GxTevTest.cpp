// Program keys: what makes a new program and what stays a constant.
#include "platform/gx/GxTev.h"

#include <gtest/gtest.h>

#include <string>

namespace Gx = Qorv::Gx;

namespace {

Gx::ProgramKey keyOf(const Gx::State& state)
{
    Gx::ProgramKey key;
    Gx::PackProgramKey(state, key);
    return key;
}

} // namespace

TEST(GxTevTest, KeysDifferExactlyWhenTheGeneratedProgramWould)
{
    struct SCase
    {
        const char* mpName;
        void (*mpChange)(Gx::State&);
        bool mbSameProgram;
    };
    const SCase cases[] = {
        {"register colour", [](Gx::State& s) { s.maaTevColor[1][0] = 77; }, true},
        {"konst colour", [](Gx::State& s) { s.maaTevKColor[2][3] = 9; }, true},
        {"light position", [](Gx::State& s) { s.maLights[0].mafPosition[0] = 3.0f; }, true},
        {"alpha reference", [](Gx::State& s) { s.muAlphaRef0 = 127; }, true},
        {"a stage past the count", [](Gx::State& s) { s.maTev[5].mauColorIn[0] = Gx::kCcTexC; }, true},
        {"the mask of an unlit channel", [](Gx::State& s) { s.maChan[0].muLightMask = 0xF; }, true},
        {"a colour input", [](Gx::State& s) { s.maTev[0].mauColorIn[3] = Gx::kCcC1; }, false},
        {"an output register", [](Gx::State& s) { s.maTev[0].mauAlphaOp[4] = Gx::kTevReg2; }, false},
        {"the konst selection", [](Gx::State& s) { s.maTev[0].muKColorSel = Gx::kKSelK1R; }, false},
        {"the texture map", [](Gx::State& s) { s.maTev[0].muTexMap = 3; }, false},
        {"the stage count", [](Gx::State& s) { s.muNumTevStages = 2; }, false},
        {"lighting on",
         [](Gx::State& s) {
             s.maChan[0].mbEnabled = true;
             s.maChan[0].muLightMask = 1;
         },
         false},
        {"the alpha compare", [](Gx::State& s) { s.meAlphaComp1 = Gx::kCompareLess; }, false},
        {"fog", [](Gx::State& s) { s.meFog = Gx::kFogPerspExp; }, false},
    };
    const Gx::State base;
    Gx::ProgramCache cache;
    cache.Insert(keyOf(base), 0);
    for (const SCase& c : cases)
    {
        Gx::State changed = base;
        c.mpChange(changed);
        const Gx::ProgramKey key = keyOf(changed);
        EXPECT_EQ(c.mbSameProgram, key == keyOf(base)) << c.mpName;
        EXPECT_EQ(c.mbSameProgram ? 0u : Gx::ProgramCache::kNone, cache.Find(key)) << c.mpName;
        if (c.mbSameProgram)
        {
            EXPECT_EQ(Gx::GenerateFragmentSource(key), Gx::GenerateFragmentSource(keyOf(base))) << c.mpName;
        }
    }
}
