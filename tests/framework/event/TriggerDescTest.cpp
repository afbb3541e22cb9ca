/*
 * Checks how trigger descriptions are found by name, how names map to buckets, and on which
 * objects a trigger fires. Two descriptions are built under one name during static initialisation,
 * in the order they are written, so the lookup test can tell which one the table kept. The firing
 * test counts handler runs in siLocatableFired.
 */
#include "tests/framework/object/ObjectTestSupport.h"

#include "framework/event/CTriggerDesc.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"

#include <gtest/gtest.h>

namespace {

int siLocatableFired = 0;

// The cast from void* holds only if FireOn passes the CLocatable view of the object, not its
// CGameObject pointer. The event arrives with type 0 and no sender.
void locatableTrigger(Qorv::Event& event, void* target)
{
    EXPECT_EQ(0u, event.muType);
    EXPECT_EQ(nullptr, event.mpSender);
    static_cast<CLocatable*>(target)->SetControlPos(Qorv::Vector3(1.0f, 1.0f, 1.0f));
    ++siLocatableFired;
}

void otherHandler(Qorv::Event&, void*)
{}

// Static like the program's own descriptions: the table keeps pointers to them.
CTriggerDesc sMoveTrigger("TestMoveToOne", &locatableTrigger, &CLocatable::s_ClassInfo);
CTriggerDesc sDuplicate("TestMoveToOne", &otherHandler, &CLocatable::s_ClassInfo);

class TriggerDescTest : public QorvTest::ObjectModelTest
{};

TEST_F(TriggerDescTest, FirstDescriptionOfANameKeepsItAndBucketsAreTheLowFiveBitsOfTheNameHash)
{
    EXPECT_EQ(&CGameObject::sDespawnTrigger, CTriggerDesc::GetTrigger("Despawn"));
    EXPECT_EQ(&locatableTrigger, CTriggerDesc::GetTrigger("TestMoveToOne")->mpHandler);
    EXPECT_EQ(&sMoveTrigger, CTriggerDesc::GetTrigger("TestMoveToOne"));
    EXPECT_EQ(CObjectRegistry::Hash("Grunt") & 31u, CTriggerDesc::BucketOf("Grunt"));
    // The low five bits of 0x15ED8 are 0xD8 & 0x1F = 0x18, which is 24.
    EXPECT_EQ(24u, CTriggerDesc::BucketOf("Grunt")); // 0x15ED8
}

TEST_F(TriggerDescTest, TriggerRunsOnlyOnObjectsOfItsClassAndGetsThatView)
{
    // The counter is global, so it is reset to keep a repeated run correct.
    siLocatableFired = 0;
    CLocator locator;
    QorvTest::TestObject plain;
    EXPECT_TRUE(sMoveTrigger.FireOn(static_cast<CGameObject*>(&locator)));
    EXPECT_FALSE(sMoveTrigger.FireOn(static_cast<CGameObject*>(&plain)));
    EXPECT_FALSE(sMoveTrigger.FireOn(static_cast<CGameObject*>(nullptr)));
    EXPECT_EQ(1, siLocatableFired);
    Qorv::Vector3 pos;
    locator.GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1.0f, 1.0f, 1.0f), pos);
}

} // namespace
