// The actor's kind bits, which the rooms below the AI, the cars, the player
// and the mech ask instead of those classes: each answers as GetAs of the
// class it stands for, on every class that sets one and on some that do not;
// and the actor behind a body owner.
#include <functional>
#include <memory>

#include "engine/collision/CRigidBodyOwner.h"
#include "game/actors/CGameOid.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAICarArmed.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/bosses/CGameOidAIScooter.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ActorKindsTest = QorvTest::GameWorldTest;

template <class T>
std::unique_ptr<CGameOid> MakeActor()
{
    return std::make_unique<T>();
}

TEST_F(ActorKindsTest, EachKindBitAnswersAsGetAsOfItsClass)
{
    struct SKind
    {
        const char* name;
        CGameOid::EKind kind;
        const void* classInfo;
    };
    const SKind kinds[] = {
        {"AI", CGameOid::kKindAI, &CGameOidAI::s_ClassInfo},
        {"AI human", CGameOid::kKindAIHuman, &CGameOidAIHuman::s_ClassInfo},
        {"car", CGameOid::kKindCar, &CGameOidAICar::s_ClassInfo},
        {"alien", CGameOid::kKindAlien, &CGameOidZeth::s_ClassInfo},
        {"mech", CGameOid::kKindMech, &CGameOidGorbo::s_ClassInfo},
        {"boss mech", CGameOid::kKindBossMech, &CGameOidAIMech::s_ClassInfo},
    };
    struct SClass
    {
        const char* name;
        std::function<std::unique_ptr<CGameOid>()> make;
    };
    const SClass classes[] = {
        {"CGameOidAI", MakeActor<CGameOidAI>},
        {"CGameOidAIHuman", MakeActor<CGameOidAIHuman>},
        {"CGameOidAIMech", MakeActor<CGameOidAIMech>},
        {"CGameOidAIRockstar", MakeActor<CGameOidAIRockstar>},
        {"CGameOidAICar", MakeActor<CGameOidAICar>},
        {"CGameOidAIScooter", MakeActor<CGameOidAIScooter>},
        {"CGameOidAICarArmed", MakeActor<CGameOidAICarArmed>},
        {"CGameOidAITank", MakeActor<CGameOidAITank>},
        {"CGameOidZeth", MakeActor<CGameOidZeth>},
        {"CGameOidGorbo", MakeActor<CGameOidGorbo>},
        // None: the saucer, a plain prop and the mech's antenna.
        {"CGameOidUfo", MakeActor<CGameOidUfo>},
        {"CGameOidProp", MakeActor<CGameOidProp>},
        {"CGameOidGQAntenna", MakeActor<CGameOidGQAntenna>},
    };
    for (const SClass& c : classes)
    {
        std::unique_ptr<CGameOid> actor = c.make();
        ASSERT_NE(nullptr, actor) << c.name;
        for (const SKind& k : kinds)
            EXPECT_EQ(actor->GetAs(k.classInfo) != nullptr, actor->IsKind(k.kind)) << c.name << " as " << k.name;
    }
}

// Projectiles find the actor they hit through the body's owner.
TEST_F(ActorKindsTest, TheActorBehindABodyOwner)
{
    class Wall : public CRigidBodyOwner
    {
    public:
        int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
    };
    CGameOidAIHuman human;
    CGameOidUfo saucer;
    Wall wall;
    EXPECT_EQ(static_cast<CGameOid*>(&human), CGameOid::FromBodyOwner(&human));
    EXPECT_EQ(static_cast<CGameOid*>(&saucer), CGameOid::FromBodyOwner(&saucer));
    EXPECT_EQ(nullptr, CGameOid::FromBodyOwner(&wall));
    EXPECT_EQ(nullptr, CGameOid::FromBodyOwner(nullptr));
}

} // namespace
