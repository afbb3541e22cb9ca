/*
 * Builds object records in memory, reads them into live objects and checks what the spline
 * follower and the bundle recipe make of their properties. A record carries an id, a class name
 * and an object name, and its property list is filled in before the fixture's Read() turns it into
 * an object of the expected type. References between objects are stored as ids and become pointers
 * in the link step, which has to come after all the records involved are read. The alignment of a
 * spline follower passes through state shared by the whole class, so the order in which followers
 * are read matters in that test.
 */
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/visual/CLocatableBundleArchetype.h"
#include "tools/lib/stream/StreamWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

class MotionClassLoadingTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The object model has to be up before records can be read into it, and TearDown stops the
        // records before the model goes.
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    void TearDown() override
    {
        QorvTest::StopObjectRecords();
        ObjectModelTest::TearDown();
    }
    template <class T>
    static T* Read(const SObjectRecord& record)
    {
        // The tests check the result for null before they use it, so a record that gives no object
        // of type T fails there and not in a later access.
        return QorvTest::ReadObjectRecordAs<T>(record);
    }
};

TEST_F(MotionClassLoadingTest, TheMotionClassesAreRegisteredByName)
{
    // Records name their class by text, so a class that cannot be found under its name could not
    // be made from a record.
    for (const char* name : {"CSplineFollow", "CLocatableBundleArchetype", "CLocatableBundle"})
        EXPECT_NE(Qorv::PropertyObjectFactory::FindClassInfo(name), nullptr) << name;
}

TEST_F(MotionClassLoadingTest, ASplineFollowerReadsItsFieldsAndItsScratchSettings)
{
    SObjectRecord record{0x500000001ull, "CSplineFollow", "Path", {}};
    record.List("CSplineFollow", PropertyListBuilder()
                                     .Float("Path Time", 4.0f)
                                     .Float("Reverse Time", 0.5f)
                                     .Enum("Align to Tangent", 2)
                                     .Float("Start Location (spline scale 0~1)", 0.25f)
                                     .Bool("Start in Reverse?", 1)
                                     .Enum("On Spline Completion", 1)
                                     .Float("Travel Time", 3.0f));
    auto* follower = Read<CSplineFollow>(record);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->GetPathTime(), 4.0f);
    EXPECT_TRUE(follower->IsReversing());
    // Alignment 2 sets both flags. The next test shows the other cases: 1 sets the rotation flag
    // alone, and 9 sets neither.
    EXPECT_EQ(follower->GetFlags() & (CSplineFollow::kFlagProvidingRotation | CSplineFollow::kFlagKeepForwardTangent),
              CSplineFollow::kFlagProvidingRotation | CSplineFollow::kFlagKeepForwardTangent);
    EXPECT_EQ(follower->GetProgress(), 0.0f); // whatever the start location says
}

// The alignment goes through one class-wide record. Another alignment is read as it is and
// changes nothing, and one refused (of another type) puts the record back to its default:
// neither takes the mode of the follower read before.
TEST_F(MotionClassLoadingTest, AFollowerNeverTakesTheAlignmentOfTheOneReadBeforeIt)
{
    // Mask of the two flags that the alignment controls; the checks below leave the follower's
    // other flags out.
    const uint16_t rotation = CSplineFollow::kFlagProvidingRotation | CSplineFollow::kFlagKeepForwardTangent;
    SObjectRecord first{0x500000003ull, "CSplineFollow", "Aligned", {}};
    first.List("CSplineFollow", PropertyListBuilder().Enum("Align to Tangent", 1));
    SObjectRecord other{0x500000004ull, "CSplineFollow", "Other", {}};
    // Neither value is refused: the alignment 9 gives no rotation flags and the completion mode 7
    // is kept as read, both without a warning.
    other.List("CSplineFollow", PropertyListBuilder().Enum("Align to Tangent", 9).Enum("On Spline Completion", 7));
    SObjectRecord refused{0x500000005ull, "CSplineFollow", "Refused", {}};
    // The property name is right but the value is a float where an enum is expected, which is what
    // makes it refused.
    refused.List("CSplineFollow", PropertyListBuilder().Float("Align to Tangent", 2.0f));

    auto* aligned = Read<CSplineFollow>(first);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(aligned->GetFlags() & rotation, CSplineFollow::kFlagProvidingRotation);
    // Capturing starts after the first read, so the log covers the three later ones.
    QorvTest::LogCapture log;
    auto* otherFollower = Read<CSplineFollow>(other);
    ASSERT_NE(otherFollower, nullptr);
    EXPECT_EQ(otherFollower->GetFlags() & rotation, 0);
    EXPECT_EQ(otherFollower->GetCompletionMode(), 7u);
    EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());

    // Another follower with alignment 1 is read just before the refused one, so that the shared
    // record holds 1 again. Without it the last alignment would be 9, which sets no flags, and a
    // value wrongly carried over would go unnoticed.
    SObjectRecord again{0x500000006ull, "CSplineFollow", "AlignedAgain", {}};
    again.List("CSplineFollow", PropertyListBuilder().Enum("Align to Tangent", 1));
    ASSERT_NE(Read<CSplineFollow>(again), nullptr);
    auto* refusedFollower = Read<CSplineFollow>(refused);
    ASSERT_NE(refusedFollower, nullptr);
    EXPECT_EQ(refusedFollower->GetFlags() & rotation, 0);
    // Still one warning after all three reads, so it can come from nothing but the refused
    // alignment.
    ASSERT_EQ(log.Texts(Qorv::Log::kWarning).size(), 1u);
    EXPECT_NE(log.Texts(Qorv::Log::kWarning)[0].find("default kept"), std::string::npos);
}

TEST_F(MotionClassLoadingTest, ABundleRecipeReadsItsDelayOffsetsAndYaws)
{
    SObjectRecord record{0x500000002ull, "CLocatableBundleArchetype", "Collapse", {}};
    record.List("CLocatableBundleArchetype", PropertyListBuilder()
                                                 .Float("Delay", 0.75f)
                                                 .Vector("Offset 3", 1.0f, 2.0f, 3.0f)
                                                 .Float("Offset Yaw 3", 3.14159265f)
                                                 .Vector("Offset 19", -1.0f, 0.0f, 0.0f));
    auto* recipe = Read<CLocatableBundleArchetype>(record);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->GetDelay(), 0.75f);
    EXPECT_EQ(recipe->GetPart(3)->mOffset, Qorv::Vector3(1, 2, 3));
    // A yaw of pi is a half turn, whose quaternion has y = sin(pi / 2) = 1. The sign is dropped
    // because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(recipe->GetPart(3)->mRotation.y), 1.0f, 1e-6f);
    EXPECT_EQ(recipe->GetPart(19)->mOffset, Qorv::Vector3(-1, 0, 0));
    // Part 18 has no property in the record; its default offset shows that the value for part 19
    // did not land on its neighbour.
    EXPECT_EQ(recipe->GetPart(18)->mOffset, Qorv::Vector3());
}

TEST_F(MotionClassLoadingTest, PartReferencesResolveAtLinkAndOnlyArchetypesAreKept)
{
    SObjectRecord outer{0x500000010ull, "CLocatableBundleArchetype", "Outer", {}};
    // The three references cover a bundle archetype, an object of another class and an id that no
    // record uses. The outer recipe is read first, when none of the others exists yet, so its
    // pointers cannot be found during the read.
    outer.List("CLocatableBundleArchetype", PropertyListBuilder()
                                                .Instance("Archetype Ref 0", 0x500000011ull)
                                                .Instance("Archetype Ref 1", 0x500000012ull)
                                                .Instance("Archetype Ref 2", 0x5000000ffull));
    SObjectRecord inner{0x500000011ull, "CLocatableBundleArchetype", "Inner", {}};
    // Points back at the outer recipe, so the two refer to each other and no reading order could
    // resolve both without a later link step.
    inner.List("CLocatableBundleArchetype", PropertyListBuilder().Instance("Archetype Ref 5", 0x500000010ull));
    SObjectRecord follower{0x500000012ull, "CSplineFollow", "NotAnArchetype", {}};
    auto* outerRecipe = Read<CLocatableBundleArchetype>(outer);
    auto* innerRecipe = Read<CLocatableBundleArchetype>(inner);
    ASSERT_NE(Read<CSplineFollow>(follower), nullptr);
    ASSERT_NE(outerRecipe, nullptr);
    ASSERT_NE(innerRecipe, nullptr);
    // Needs all three objects in place; an object read after this call would not be found by it.
    CGameObject::LinkAllPlacedObjects();
    EXPECT_EQ(outerRecipe->GetPartArchetype(0), innerRecipe);
    EXPECT_EQ(outerRecipe->GetPartArchetype(1), nullptr); // a follower is no archetype
    EXPECT_EQ(outerRecipe->GetPartArchetype(2), nullptr); // no object carries the id
    EXPECT_EQ(innerRecipe->GetPartArchetype(5), outerRecipe);
}

} // namespace
