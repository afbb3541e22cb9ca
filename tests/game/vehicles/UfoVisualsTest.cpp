// The saucer's visual objects: the archetype's rows, its class-wide animation
// table (the archetype loaded last decides), its cloaked levels of detail and
// the load that fails without a cloaked LOD0; the mesh's second, cloaked
// graphics object and the switch between the two.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/vehicles/CAnimObjectUfo.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class SaucerArch : public CAnimObjectUfoArchetype
{
public:
    using CAnimObjectUfoArchetype::_onPostStuff;
};

class UfoVisualsTest : public QorvTest::VisualTest
{
protected:
    void TearDown() override
    {
        mArchs.clear();
        mAnims.clear();
        CAnimObjectUfoArchetype::ClearSharedAnims();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        VisualTest::TearDown();
    }
    // An archetype over the test model; its cloaked levels where the mask has bits.
    SaucerArch* Arch(unsigned int cloakedMask)
    {
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CMeshArchetype::sScratch.mapLodAssets[0] = mModels[0].Get();
        mArchs.emplace_back(new SaucerArch());
        SaucerArch* arch = mArchs.back().get();
        for (unsigned int i = 0; i < CAnimObjectUfoArchetype::kCloakedLods; ++i)
            if (cloakedMask & (1u << i))
                arch->mapCloakedLods[i] = mModels[i].Get();
        return arch;
    }
    Qorv::Animation* Anim()
    {
        mAnims.push_back(QorvTest::MakeTestAnimation(1.0f));
        return mAnims.back().get();
    }
    static std::vector<std::string> Names(const CAnimObjectArchetype& arch)
    {
        std::vector<std::string> names;
        for (int entry = 0; entry < static_cast<int>(arch.GetCount()); ++entry)
            names.push_back(arch.GetRefName(entry));
        return names;
    }

    std::vector<std::unique_ptr<SaucerArch>> mArchs;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
};

// Cloaked levels count from LOD0 up to the first gap; none fails the load.
TEST_F(UfoVisualsTest, TheCloakedLevelsCountFromLOD0AndNoneFailsTheLoad)
{
    EXPECT_EQ(0u, Arch(0b101)->_onPostStuff());
    EXPECT_EQ(1u, mArchs.back()->GetCloakedLevels()) << "LOD2 without LOD1 is not used";
    EXPECT_EQ(0u, Arch(0b111)->_onPostStuff());
    EXPECT_EQ(3u, mArchs.back()->GetCloakedLevels());
    QorvTest::LogCapture log;
    EXPECT_NE(0u, Arch(0b110)->_onPostStuff());
    EXPECT_EQ(1u, log.Texts(Qorv::Log::kError).size());
}

// The ten animation rows fill one table for every saucer archetype: one
// loaded later changes the slots it names and keeps the others; the phase
// splitter's loop is read but not a state animation.
TEST_F(UfoVisualsTest, SaucerArchetypesShareTheirAnimationSlots)
{
    Qorv::Animation* first[CAnimObjectUfoArchetype::kAnimSlots];
    for (unsigned int slot = 0; slot < CAnimObjectUfoArchetype::kAnimSlots; ++slot)
        CAnimObjectUfoArchetype::SetSharedAnim(slot, first[slot] = Anim());
    SaucerArch* a = Arch(1);
    ASSERT_EQ(0u, a->_onPostStuff());
    const std::vector<std::string> all = {"ufo_idle",         "ufo_deathray_in",   "ufo_deathray_out",
                                          "ufo_phase_in",     "ufo_phase_out",     "ufo_sonicboom_in",
                                          "ufo_sonicboom_out", "ufo_electrocone_in", "ufo_electrocone_out"};
    EXPECT_EQ(all, Names(*a));

    Qorv::Animation* later = Anim();
    CAnimObjectUfoArchetype::SetSharedAnim(1, later); // the second record names only "Deathray In Anim"
    SaucerArch* b = Arch(1);
    ASSERT_EQ(0u, b->_onPostStuff());
    EXPECT_EQ(all, Names(*b)) << "the first record's other slots stand";
    EXPECT_EQ(later, CAnimObjectUfoArchetype::GetSharedAnim(1));
    EXPECT_EQ(first[2], CAnimObjectUfoArchetype::GetSharedAnim(2));
}

// The mesh keeps a cloaked graphics object beside the normal one and draws
// one of them; switching to the state it is in changes nothing.
TEST_F(UfoVisualsTest, TheMeshSwitchesToItsCloakedObjectAndBack)
{
    SaucerArch* arch = Arch(0b11);
    ASSERT_EQ(0u, arch->_onPostStuff());
    std::unique_ptr<CVisual> visual(arch->MakeVisual());
    auto* mesh = dynamic_cast<CAnimObjectUfo*>(visual.get());
    ASSERT_NE(nullptr, mesh);
    ASSERT_NE(nullptr, mesh->GetCloakedGfxObject());
    ASSERT_NE(mesh->GetNormalGfxObject(), mesh->GetCloakedGfxObject());
    EXPECT_EQ(mesh->GetNormalGfxObject(), mesh->GetGfxObject());
    EXPECT_EQ(2u, mesh->GetCloakedGfxObject()->GetNumLods());
    mesh->SetCloaking(true);
    EXPECT_TRUE(mesh->GetCloaking());
    EXPECT_EQ(mesh->GetCloakedGfxObject(), mesh->GetGfxObject());
    mesh->SetCloaking(true);
    EXPECT_EQ(mesh->GetCloakedGfxObject(), mesh->GetGfxObject());
    mesh->SetCloaking(false);
    EXPECT_EQ(mesh->GetNormalGfxObject(), mesh->GetGfxObject());
}

class UfoVisualsRows : public QorvTest::ObjectRecordTest
{};

TEST_F(UfoVisualsRows, TheArchetypesListTheirRowsInOrder)
{
    using namespace QorvTest::PropertyType;
    EXPECT_EQ(std::vector<QorvTest::Label>({{"Idle Anim", kAsset},
                                            {"Deathray In Anim", kAsset},
                                            {"Deathray Out Anim", kAsset},
                                            {"Phase Split. In Anim", kAsset},
                                            {"Phase Split. Out Anim", kAsset},
                                            {"Phase Split. Loop Anim", kAsset},
                                            {"Sonic Boom In Anim", kAsset},
                                            {"Sonic Boom Out Anim", kAsset},
                                            {"Electro Cone In Anim", kAsset},
                                            {"Electro Cone Out Anim", kAsset},
                                            {"Cloaked LOD0 asset", kAsset},
                                            {"Cloaked LOD1 asset", kAsset},
                                            {"Cloaked LOD2 asset", kAsset}}),
              QorvTest::ListedLabels(CAnimObjectUfoArchetype::sPropertyList));
    EXPECT_EQ(std::vector<QorvTest::Label>(
                  {{"Idle Anim", kAsset}, {"Lean Left Anim", kAsset}, {"Lean Right Anim", kAsset}}),
              QorvTest::ListedLabels(CAnimObjectUfoPilotArchetype::sPropertyList));
}

} // namespace
