// Instance references of the game's classes take objects of one class: one
// naming an object of another class links nothing and warns with both classes.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint64_t kStranger = 0x970000001ull;
constexpr uint64_t kOwner = 0x970000002ull;

struct SReferenceCase
{
    const char* mpClass; // the owner's class and list
    const char* mpProperty;
    const char* mpTakes;
};

// A sample across the rooms and the framework.
const SReferenceCase kReferenceCases[] = {
    {"CBasePickupArchetype", "Pickup Sound", "CSoundArchetype"},
    {"CParamBlockStunAndDamage", "Camera Shake", "CCameraShake"},
    {"CParamBlockWeapon", "Fire Sound Ref", "CSoundArchetype"},
    {"CParamBlockBehavior_Random", "Choice 1", "CParamBlockBehavior"},
    {"CParamBlockBehavior_Travel", "Navigation Target", "CWaypoint"},
    {"CStoryMissionSpec", "Exclude Group", "CObGroup"},
    {"CZethProximityLeash", "Good too Close Trans. Conversation", "CConversation"},
    {"CQexCollisionMaterialParams", "Zeth- Footstep Sound", "CSoundArchetype"},
    {"CAIArchetype", "Initial Behavior", "CParamBlockBehavior"},
    {"CParamBlockHumanSounds", "Taunt Random Stream", "CAudioRandomStream"},
    {"CProjectileBallLightningArch", "Target Effect", "CVisualArchetype"},
    {"CParamBlockWeaponGenericGun", "Projectile Archetype Ref", "CSimpleProjectileArchetype"},
    {"CParamBlockZeth", "Hop Sound Ref", "CSoundArchetype"},
    {"CParamBlockUfo", "Top Lights", "CVisualArchetype"},
    {"CParamBlockWeaponSplitter", "Base Explosion", "CParamBlockStunAndDamage"},
    {"CMPMissionReport", "Player 1 TextWindow Object", "CTextWindow"},
    {"CPlacedEffectZap", "Sound Arch", "CSoundArchetype"},
    {"CCarArchetype", "Param Block Car Name", "CParamBlockAICar"},
    {"CParamBlockUfo", "Hatch Cone Mesh Arch", "CUFOHatchConeMeshArchtype"},
    {"CHudText", "Flashing Params", "CHudFlashingParams"},
    {"CMinimap", "Blip Sprite Bank", "CSpriteBank"},
    {"CGameModeMain", "Gorbo Worker Sounds", "CParamBlockAISounds"},
    // Labels numbered or shared in a loop, and the beam looks registered by a helper.
    {"CShellSharedSoundParams", "Error", "CSoundArchetype"},
    {"CParamBlockWeaponFireBeam", "Level 2 Beam Sound", "CSoundArchetype"},
    {"CParamBlockWeaponHeatBeamEyes", "Base Ground Fire Effect", "CEffectArchetype"},
};

class InstanceReferenceClassTest : public QorvTest::PhysicsObjectTest,
                                   public ::testing::WithParamInterface<SReferenceCase>
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        PhysicsObjectTest::TearDown();
        QorvTest::StopObjectRecords();
    }
};

TEST_P(InstanceReferenceClassTest, AnObjectOfAnotherClassLinksNothingAndNamesBothClasses)
{
    const SReferenceCase& reference = GetParam();
    // A locator is none of the classes the references take.
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kStranger, "CLocator", "Stranger", {}}));
    SObjectRecord owner{kOwner, reference.mpClass, "Owner", {}};
    owner.List(reference.mpClass, PropertyListBuilder().Instance(reference.mpProperty, kStranger));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(owner));
    void* object = Qorv::UidRegistry::Lookup(kOwner);
    ASSERT_NE(object, nullptr);
    Qorv::Property* property = nullptr;
    for (auto* registrant = Qorv::PropertyListRegistrar::GetRegistrationList(); registrant && !property;
         registrant = registrant->GetNextRegistrant())
        if (std::strcmp(registrant->GetName(), reference.mpClass) == 0 && registrant->GetList())
            property = registrant->GetList()->FindProperty(reference.mpProperty);
    ASSERT_NE(property, nullptr);
    void* const* field = reinterpret_cast<void* const*>(static_cast<char*>(object) + property->GetOffset());

    QorvTest::LogCapture log;
    Qorv::InstancePropertyLinker::LinkObject(object);

    EXPECT_EQ(*field, nullptr);
    const std::string expected = std::string("property \"") + reference.mpProperty +
                                 "\": object 0x0000000970000001 is a CLocator, not a " + reference.mpTakes;
    int warnings = 0;
    for (const std::string& line : log.Texts(Qorv::Log::kWarning))
        warnings += line.find(expected) != std::string::npos;
    EXPECT_EQ(warnings, 1) << expected;
}

INSTANTIATE_TEST_SUITE_P(Rooms, InstanceReferenceClassTest, ::testing::ValuesIn(kReferenceCases),
                         [](const ::testing::TestParamInfo<SReferenceCase>& info) {
                             std::string name = std::string(info.param.mpClass) + "_" + info.param.mpProperty;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A class name that no class carries would take any object: each one the
// registered references take must be a class the game knows.
TEST(InstanceReferenceClasses, EveryClassAReferenceTakesIsKnown)
{
    Qorv::PropertyListRegistrar::Init();
    int references = 0;
    for (auto* registrant = Qorv::PropertyListRegistrar::GetRegistrationList(); registrant;
         registrant = registrant->GetNextRegistrant())
    {
        Qorv::PropertyList* list = registrant->GetList();
        for (Qorv::Property* property = list ? list->GetFirstProperty() : nullptr; property;
             property = list->GetNextProperty())
        {
            auto* instance = dynamic_cast<Qorv::Game::InstanceProperty*>(property);
            if (!instance || !instance->GetObjectClass())
                continue;
            ++references;
            EXPECT_NE(CRuntimeTypeInfo::GetRTTI(instance->GetObjectClass()), nullptr)
                << registrant->GetName() << " \"" << property->GetName() << "\" takes " << instance->GetObjectClass();
        }
    }
    EXPECT_GT(references, 0);
}

} // namespace
