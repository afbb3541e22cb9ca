#pragma once
// Reading animation archetypes from level records: four test animations
// registered as assets from a first id, the archetype scratch cleared around
// each test, and the reference names an archetype ended up with.
#include "engine/core/asset/AssetManager.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QorvTest {

class AnimArchetypeTest : public PhysicsObjectTest
{
protected:
    explicit AnimArchetypeTest(uint64_t firstAnimId) : muFirstAnimId(firstAnimId) {}
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(StartObjectRecords());
        Qorv::AssetManager::Init();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CAnimObjectAIArchetype::ResetScratch();
        for (unsigned int i = 0; i < 4; ++i)
        {
            mAnims.push_back(MakeTestAnimation(1.0f + i));
            Qorv::AssetManager::Instance()->RegisterAsset(muFirstAnimId + i, mAnims.back().get(), nullptr);
        }
    }
    void TearDown() override
    {
        Qorv::AssetManager::Instance()->DestroyAll(); // the ids name this test's animations only
        StopObjectRecords();
        CAnimObjectAIArchetype::ResetScratch();
        mAnims.clear();
        PhysicsObjectTest::TearDown();
    }
    static std::vector<std::string> Names(const CAnimObjectArchetype& archetype)
    {
        std::vector<std::string> names;
        for (unsigned int i = 0; i < archetype.GetCount(); ++i)
            names.push_back(archetype.GetRefName(static_cast<int>(i)));
        return names;
    }

    const uint64_t muFirstAnimId;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
};

} // namespace QorvTest
