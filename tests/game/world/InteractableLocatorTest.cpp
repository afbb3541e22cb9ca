// The placed interactable locator read from a stream record: its labels, the
// spot it offers while enabled (position, yaw, kind, flags) and the fresh spot
// after a disable, which also frees the old spot's user.
#include "framework/physics/CSpacialManager.h"
#include "game/ai/behaviors/B_Interact.h"
#include "game/world/CInteractableLocator.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// Both tests run on a live object model with the object records started and one spatial grid. The
// first only compares the static property list. The second takes a locator through read, link,
// disable and enable, and looks at the spot it offers after each step.
class InteractableLocatorTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        CSpacialManager* grid = CSpacialManager::CreateInstance();
        ASSERT_TRUE(grid->Init(Vector3(0, 0, 0), Vector3(10, 200, 10), 8, 8));
    }
    void TearDown() override
    {
        // Objects still waiting to be deleted go first, while the object model, the records and
        // the grid are still up.
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
        CSpacialManager::DestroyInstance();
    }
};

} // namespace

TEST_F(InteractableLocatorTest, ListsItsLabelsInOrder)
{
    EXPECT_EQ((std::vector<QorvTest::Label>{{"Interactable Type", kInt},
                                            {"Interactable Time", kFloat},
                                            {"Starting Only", kBool},
                                            {"Disable ISect Sphere", kBool}}),
              QorvTest::ListedLabels(CInteractableLocator::sPropertyList));
}

TEST_F(InteractableLocatorTest, OffersAFreshSpotWhileEnabled)
{
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the link lines are debug lines
    const float yaw = 0.5f;
    // The first three rows turn by 0.5 rad about the Y axis (cos 0.878, sin 0.479) and the fourth
    // is the position, so the spot has to give back yaw 0.5 and (6, 1, -3).
    const float placement[4][3] = {
        {std::cos(yaw), 0, -std::sin(yaw)}, {0, 1, 0}, {std::sin(yaw), 0, std::cos(yaw)}, {6, 1, -3}};
    SObjectRecord record{0x750000101ull, "CInteractableLocator", "Bench", {}};
    // With this set, linking alone enables the locator; the test calls Enable itself only after
    // the later Disable.
    record.List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
    record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", placement));
    record.List("CInteractableLocator", PropertyListBuilder()
                                            .Int("Interactable Type", 4)
                                            .Float("Interactable Time", 6.5f)
                                            .Bool("Starting Only", 1)
                                            .Bool("Disable ISect Sphere", 0));
    auto* locator = QorvTest::ReadObjectRecordAs<CInteractableLocator>(record);
    ASSERT_NE(nullptr, locator);
    EXPECT_EQ(nullptr, locator->GetInteractable()); // made on enable

    testing::internal::CaptureStderr();
    QorvTest::LinkAndInitPlacedObjects();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(locator->IsEnabled());
    CInteractable* spot = locator->GetInteractable();
    ASSERT_NE(nullptr, spot);
    EXPECT_NE(std::string::npos, log.find("Interactables: Bench in grid")) << log;
    EXPECT_EQ(Vector3(6, 1, -3), spot->GetPosition());
    // The yaw goes into a matrix as sine and cosine and is worked out again, so it is compared
    // with a tolerance, unlike the position.
    EXPECT_NEAR(yaw, spot->GetYaw(), 1e-5f);
    EXPECT_EQ(4, spot->GetType());
    EXPECT_EQ(6.5f, spot->GetTime());
    // The whole flag value is compared: the sphere property was read as 0 and must add no bit of
    // its own.
    EXPECT_EQ(CInteractable::kFlagStartingOnly, spot->GetFlags());
    EXPECT_STREQ("Bench", spot->GetOwnerName()) << "the humans' log names the spot by its locator";
    // The query point is 1 away in x and 1 in y, about 1.41 in all, which is inside the 2.0
    // passed.
    EXPECT_EQ(spot, CInteractable::FindNearbyFreeInteractable(Vector3(5, 0, -3), 2.0f, false, nullptr));

    B_Interact user;
    user.SetInteractable(spot);
    // Disabling has to clear the user's pointer as well as the locator's. From here on the test no
    // longer touches `spot` and asks the locator again.
    locator->Disable();
    EXPECT_EQ(nullptr, locator->GetInteractable());
    EXPECT_EQ(nullptr, user.GetInteractable());
    EXPECT_EQ(nullptr, CInteractable::FindNearbyFreeInteractable(Vector3(5, 0, -3), 2.0f, false, nullptr));

    locator->Enable();
    ASSERT_NE(nullptr, locator->GetInteractable());
    EXPECT_TRUE(locator->GetInteractable()->IsFree());
    EXPECT_EQ(locator->GetInteractable(),
              CInteractable::FindNearbyFreeInteractable(Vector3(5, 0, -3), 2.0f, false, nullptr));
    CGameObject::DestroyObject(locator);
}
