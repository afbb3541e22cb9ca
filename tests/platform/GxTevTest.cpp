// Program keys: what makes a new program and what stays a constant.
#include "platform/gx/GxTev.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A backend's key is brought up to date part by part; whatever order the
// stages and the count change in, it must hash and compare as the key packed
// afresh from the same state, or the cache would build a second program.
TEST(GxTevTest, AKeyUpdatedPartByPartFindsTheProgramOfItsState)
{
    Gx::State state;
    Gx::ProgramKey key;
    Gx::PackProgramKey(state, key);
    Gx::ProgramCache cache;
    struct SStep
    {
        const char* mpName;
        void (*mpChange)(Gx::State&);
        uint32_t muParts;
    };
    const SStep steps[] = {
        {"a counted stage", [](Gx::State& s) { s.maTev[0].mauColorIn[1] = Gx::kCcTexC; }, 1u << 0},
        {"an uncounted stage", [](Gx::State& s) { s.maTev[2].mauColorIn[2] = Gx::kCcRasC; }, 1u << 2},
        {"the count up to it", [](Gx::State& s) { s.muNumTevStages = 3; }, Gx::kKeyHeader},
        {"the stage now counted", [](Gx::State& s) { s.maTev[2].mauColorOp[0] = Gx::kTevSub; }, 1u << 2},
        {"a stage and the count down in one",
         [](Gx::State& s) {
             s.maTev[1].muKColorSel = Gx::kKSelK1R;
             s.muNumTevStages = 1;
         },
         (1u << 1) | Gx::kKeyHeader},
        {"the first stage back", [](Gx::State& s) { s.maTev[0].mauColorIn[1] = Gx::kCcZero; }, 1u << 0},
    };
    uint32_t index = 0;
    for (const SStep& step : steps)
    {
        step.mpChange(state);
        Gx::UpdateProgramKey(state, key, step.muParts);
        const Gx::ProgramKey fresh = keyOf(state);
        EXPECT_TRUE(key == fresh) << step.mpName;
        EXPECT_EQ(fresh.Hash(), key.Hash()) << step.mpName;
        if (cache.Find(fresh) == Gx::ProgramCache::kNone)
            cache.Insert(fresh, index++);
        EXPECT_EQ(cache.Find(fresh), cache.Find(key)) << step.mpName;
    }
    EXPECT_EQ(cache.Find(keyOf(Gx::State())), cache.Find(key)) << "back at the first state's program";
}

// Keys of every stage count, enough to grow the table several times: each is
// found with its own index after the moves, and none answers for a key that
// differs in a counted stage only.
TEST(GxTevTest, TheCacheFindsEveryKeyOfEveryLengthAfterGrowing)
{
    std::vector<Gx::ProgramKey> keys;
    for (uint32_t stages = 1; stages <= Gx::kMaxTevStages; ++stages)
        for (uint8_t input = 0; input < 4; ++input)
        {
            Gx::State state;
            state.muNumTevStages = static_cast<uint8_t>(stages);
            state.maTev[stages - 1].mauColorIn[0] = input;
            keys.push_back(keyOf(state));
        }
    Gx::ProgramCache cache;
    for (uint32_t i = 0; i < keys.size(); ++i)
        cache.Insert(keys[i], 100 + i);
    EXPECT_EQ(keys.size(), cache.Size());
    for (uint32_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(100 + i, cache.Find(keys[i])) << i;
    Gx::State other;
    other.muNumTevStages = 16;
    other.maTev[7].mauAlphaIn[2] = Gx::kCaTexA;
    EXPECT_EQ(Gx::ProgramCache::kNone, cache.Find(keyOf(other)));
}

// Select follows remembered transitions from the program it last found. A
// long walk over a small space of states, with the parts a backend would mark
// (now and then one more than changed, now and then a draw that does not look
// its program up), must find at every draw the program a lookup of the whole
// key finds: a transition taken from the wrong program, or one kept after the
// count or the header changed under it, shows as a different index.
TEST(GxTevTest, SelectFindsTheProgramOfTheWholeKeyAtEveryDraw)
{
    Gx::State state;
    state.muNumTevStages = 2;
    Gx::ProgramCache cache;
    Gx::ProgramCursor cursor;
    uint32_t programs = 0;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 16) % n;
    };
    const uint8_t colourInputs[3] = {Gx::kCcZero, Gx::kCcTexC, Gx::kCcRasC};
    uint32_t parts = Gx::kKeyAll;
    for (int draw = 0; draw < 3000; ++draw)
    {
        // Mostly stage changes (several stages share input values, so the same
        // bytes come from many programs); sometimes the count or the header.
        const uint32_t changes = 1 + next(3);
        for (uint32_t c = 0; c < changes; ++c)
        {
            const uint32_t what = next(10);
            if (what < 7)
            {
                const uint32_t stage = next(4);
                state.maTev[stage].mauColorIn[next(2)] = colourInputs[next(3)];
                parts |= 1u << stage;
            }
            else if (what == 7)
            {
                state.muNumTevStages = static_cast<uint8_t>(1 + next(4));
                parts |= Gx::kKeyHeader;
            }
            else if (what == 8)
            {
                state.meAlphaComp0 = next(2) ? Gx::kCompareAlways : Gx::kCompareGreater;
                parts |= Gx::kKeyHeader;
            }
            else
                parts |= 1u << next(Gx::kMaxTevStages); // marked, not changed
        }
        if (next(8) == 0)
        {
            cursor.Update(state, parts); // a draw of the fixed form
            parts = 0;
            continue;
        }
        const uint32_t expected = cache.Find(keyOf(state));
        uint32_t found = cache.Select(state, parts, cursor);
        parts = 0;
        ASSERT_EQ(expected, found) << "draw " << draw;
        ASSERT_TRUE(cursor.mKey == keyOf(state)) << "draw " << draw;
        if (found == Gx::ProgramCache::kNone)
        {
            cache.Insert(cursor, programs++);
            found = cache.Select(state, 0, cursor);
            ASSERT_EQ(programs - 1, found) << "draw " << draw;
            ASSERT_EQ(found, cache.Find(keyOf(state))) << "draw " << draw;
        }
    }
    EXPECT_EQ(programs, cache.Size());
    EXPECT_GT(programs, 20u);
}
