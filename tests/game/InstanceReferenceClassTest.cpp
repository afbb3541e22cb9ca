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
#include "framework/visual/CLocatableBundleArchetype.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// The expected warnings spell this id out as 0x0000000970000001, so a change here has to be made
// in those texts too.
constexpr uint64_t kStranger = 0x970000001ull;
constexpr uint64_t kOwner = 0x970000002ull;

// One row of the table: an owner whose named reference is given an object of the wrong class. The
// class name serves twice, for creating the owner and for finding its property list.
struct SReferenceCase
{
    const char* mpClass; // the owner's class and list
    const char* mpProperty;
    // A reference that takes two classes is written here with " or " between them, while the
    // registered class list separates them with '|'.
    const char* mpTakes;                 // as the warning names it
    const char* mpStranger = "CLocator"; // a class the reference does not take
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
    {"CLocatableBundleArchetype", "Archetype Ref 19", "CObjectArchetype or CVisualArchetype"},
    // A locator is a locatable: what an effect cannot follow is an object with no place.
    {"CAttachedEffect", "Attach Object", "CLocatable", "CPhysicsParams"},
    {"CParamBlockAIRavekTank", "Ravek Anim Object", "CAnimObjectArchetype"},
};

// Brings up the physics fixture first and the object records on top of it. TearDown does not
// mirror that: the physics fixture goes first and the records stop last. GoogleTest skips the test
// body when the assertion in SetUp fails but still calls TearDown, so StopObjectRecords also runs
// after a failed start.
class ReferenceRecordsTest : public QorvTest::PhysicsObjectTest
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

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class InstanceReferenceClassTest : public ReferenceRecordsTest, public ::testing::WithParamInterface<SReferenceCase>
{};

// Counts lines, not occurrences: a line that holds the text twice adds one.
int countContaining(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos;
    return count;
}

// Reads a stranger and an owner that refers to it, finds the owner's pointer field through the
// registered property, links the owner, then expects a null field and one warning.
TEST_P(InstanceReferenceClassTest, AnObjectOfAnotherClassLinksNothingAndNamesBothClasses)
{
    const SReferenceCase& reference = GetParam();
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kStranger, reference.mpStranger, "Stranger", {}}));
    SObjectRecord owner{kOwner, reference.mpClass, "Owner", {}};
    owner.List(reference.mpClass, PropertyListBuilder().Instance(reference.mpProperty, kStranger));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(owner));
    void* object = Qorv::UidRegistry::Lookup(kOwner);
    ASSERT_NE(object, nullptr);
    // Walks the registrants until one with the class's name also has the property. A registrant of
    // that name without a list, or without this property, does not end the search.
    Qorv::Property* property = nullptr;
    for (auto* registrant = Qorv::PropertyListRegistrar::GetRegistrationList(); registrant && !property;
         registrant = registrant->GetNextRegistrant())
        if (std::strcmp(registrant->GetName(), reference.mpClass) == 0 && registrant->GetList())
            property = registrant->GetList()->FindProperty(reference.mpProperty);
    // A label in the table that matches no registered property stops here, before its offset is
    // needed.
    ASSERT_NE(property, nullptr);
    // The offset counts bytes from the start of the object, hence the step through char*. The
    // field is read as a plain pointer because its class differs from row to row.
    void* const* field = reinterpret_cast<void* const*>(static_cast<char*>(object) + property->GetOffset());

    // Capturing starts after both records are read, so warnings logged while reading them are not
    // counted.
    QorvTest::LogCapture log;
    Qorv::InstancePropertyLinker::LinkObject(object);

    EXPECT_EQ(*field, nullptr);
    // For the first row this gives: property "Pickup Sound": object 0x0000000970000001 is a
    // CLocator, not a CSoundArchetype.
    const std::string expected = std::string("property \"") + reference.mpProperty +
                                 "\": object 0x0000000970000001 is a " + reference.mpStranger + ", not a " +
                                 reference.mpTakes;
    // Exactly one: a missing warning fails and so does a repeated one. Warnings with other text
    // are ignored here.
    EXPECT_EQ(countContaining(log.Texts(Qorv::Log::kWarning), expected), 1) << expected;
}

// A bundle's part is made by an object archetype or a visual archetype: a part naming either
// links, one naming an object of neither links nothing with one warning naming every class.
TEST_F(ReferenceRecordsTest, AReferenceTakingTwoClassesLinksEitherAndRefusesAThird)
{
    // Neither maker is of a class that the reference names, so both links depend on the check
    // accepting more than an equal class name.
    constexpr uint64_t kObjectMaker = 0x970000003ull, kVisualMaker = 0x970000004ull;
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kStranger, "CLocator", "Stranger", {}}));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kObjectMaker, "CLocatableBundleArchetype", "Nested", {}}));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kVisualMaker, "CMeshArchetype", "Model", {}}));
    SObjectRecord owner{kOwner, "CLocatableBundleArchetype", "Bundle", {}};
    owner.List("CLocatableBundleArchetype", PropertyListBuilder()
                                                .Instance("Archetype Ref 0", kObjectMaker)
                                                .Instance("Archetype Ref 1", kVisualMaker)
                                                .Instance("Archetype Ref 2", kStranger));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(owner));
    // Lookup returns an untyped pointer; the cast holds because the record above created kOwner as
    // this class.
    auto* bundle = static_cast<CLocatableBundleArchetype*>(Qorv::UidRegistry::Lookup(kOwner));
    ASSERT_NE(bundle, nullptr);

    QorvTest::LogCapture log;
    Qorv::InstancePropertyLinker::LinkObject(bundle);

    // Part n belongs to the property "Archetype Ref n", so the three parts are checked in the
    // order the record listed them.
    EXPECT_EQ(bundle->GetPart(0)->mpArchetype, Qorv::UidRegistry::Lookup(kObjectMaker));
    EXPECT_EQ(bundle->GetPart(1)->mpArchetype, Qorv::UidRegistry::Lookup(kVisualMaker));
    EXPECT_EQ(bundle->GetPart(2)->mpArchetype, nullptr);
    // The whole list is kept because its size matters too: the two good links must not warn at
    // all.
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    EXPECT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    // Unlike the table's test, this one also pins the owner's name at the front and the "nothing
    // linked" ending.
    EXPECT_EQ(countContaining(warnings, "\"Bundle\" property \"Archetype Ref 2\": object 0x0000000970000001 is a "
                                        "CLocator, not a CObjectArchetype or CVisualArchetype; nothing linked"),
              1);
}

// GoogleTest allows only letters, digits and underscores in these names and requires them to be
// unique. "Zeth- Footstep Sound" becomes CQexCollisionMaterialParams_Zeth__Footstep_Sound. Two
// rows with the same class and property, or with labels that differ only in punctuation, would
// therefore clash.
INSTANTIATE_TEST_SUITE_P(Rooms, InstanceReferenceClassTest, ::testing::ValuesIn(kReferenceCases),
                         [](const ::testing::TestParamInfo<SReferenceCase>& info) {
                             std::string name = std::string(info.param.mpClass) + "_" + info.param.mpProperty;
                             // The cast to unsigned char matters: isalnum is undefined for a
                             // negative char.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A class name that no class carries would take any object: each one the
// registered references take must be a class the game knows.
TEST(InstanceReferenceClasses, EveryClassAReferenceTakesIsKnown)
{
    // This test has no fixture, so it calls Init itself before it walks the registrations.
    Qorv::PropertyListRegistrar::Init();
    // Counted so that a walk which finds no reference with a class fails at the end instead of
    // passing with nothing checked.
    int references = 0;
    for (auto* registrant = Qorv::PropertyListRegistrar::GetRegistrationList(); registrant;
         registrant = registrant->GetNextRegistrant())
    {
        Qorv::PropertyList* list = registrant->GetList();
        // GetNextProperty takes no position, so the list itself remembers where the walk is: the
        // loop body must not start another walk over the same list. A registrant without a list is
        // passed over.
        for (Qorv::Property* property = list ? list->GetFirstProperty() : nullptr; property;
             property = list->GetNextProperty())
        {
            // Properties of other kinds are skipped, and so are references registered without a
            // class, which have no name to look up.
            auto* instance = dynamic_cast<Qorv::Game::InstanceProperty*>(property);
            if (!instance || !instance->GetObjectClass())
                continue;
            ++references;
            const char* classes = instance->GetObjectClass();
            char name[64];
            unsigned int i = 0;
            // After the loop i is the number of names read. For
            // "CObjectArchetype|CVisualArchetype" indices 0 and 1 succeed and i ends at 2, which
            // matches one '|' plus one.
            for (; Qorv::InstancePropertyLinker::ClassNameAt(classes, i, name, sizeof(name)); ++i)
                EXPECT_NE(CRuntimeTypeInfo::GetRTTI(name), nullptr)
                    << registrant->GetName() << " \"" << property->GetName() << "\" takes " << name;
            // A list that ends early (an empty or overlong name) would leave a class unchecked.
            EXPECT_EQ(std::count(classes, classes + std::strlen(classes), '|') + 1, static_cast<long>(i))
                << registrant->GetName() << " \"" << property->GetName() << "\" takes " << classes;
        }
    }
    EXPECT_GT(references, 0);
}

} // namespace
