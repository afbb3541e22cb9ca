// The saucer's upgrade notice and boundary grid on the demo disc's second
// level, with the level's own tuning: flown, an upgrade makes the gold crown
// once per interval, and pressing against the invisible boundary makes the
// red grid at once and then each second.
#include "tests/game/DemoLevelTest.h"

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/core/math/Vector3.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr float kUfoNoticesTick = 0.0333667f;

class DemoUfoNotices : public QorvTest::DemoLevelTest
{
protected:
    void SetUp() override
    {
        LoadLevel2(1); // the saucer is a one-player avatar
    }
    void TearDown() override
    {
        if (CPlayer* player = CPlayerManager::GetLocalPlayer(0))
            player->SetAvatarMode(CPlayer::kAvatarModeZeth);
        CEffect::PurgeFireAndForgets();
        DemoLevelTest::TearDown();
    }
    // The notices' interval runs on the game clock alone.
    static void Wait(float seconds) { CGameTimer::Advance(seconds); }
    static const void* Named(const char* name)
    {
        return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
    }
};

TEST_F(DemoUfoNotices, AnUpgradeShowsTheCrownAndTheBoundaryTheGridFromTheLevelsOwnBlock)
{
    ASSERT_TRUE(GameState::IsLevelPresent()) << mLog;
    CGameOidUfo* saucer = CSharedAvatarManager::Instance()->GetUfo();
    ASSERT_NE(nullptr, saucer);
    const CParamBlockUfo* block = saucer->GetParams();
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, Named("UFOUpgradeNotice"));
    ASSERT_NE(nullptr, Named("UFOOutOfBounds"));
    EXPECT_EQ(Named("UFOUpgradeNotice"), block->mpUpgradeNotificationEffect);
    EXPECT_EQ(Named("UFOOutOfBounds"), block->mpOutOfBoundEffect);
    EXPECT_EQ(1.0f, block->mfOutOfBoundFrequency);

    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ASSERT_TRUE(saucer->IsActive());
    Wait(1.2f); // past the notice interval since the level began
    CEffect::PurgeFireAndForgets();

    saucer->DoUpgradeNotification();
    saucer->DoUpgradeNotification();
    EXPECT_EQ(1u, CEffect::GetFireAndForgetCount()) << "once per interval";
    Wait(1.2f);
    CEffect::PurgeFireAndForgets();
    saucer->DoUpgradeNotification();
    ASSERT_EQ(1u, CEffect::GetFireAndForgetCount());
    CEffect::PurgeFireAndForgets();

    // The boundary: the grid at once, then after each second pressed.
    const CCollisionMaterial* boundary = CollisionMaterialManager::GetMaterial("Inv_Boundary");
    ASSERT_NE(nullptr, boundary);
    unsigned int made = 0;
    for (int tick = 0; tick < 45; ++tick) // 1.5 s
    {
        const unsigned int before = CEffect::GetFireAndForgetCount();
        saucer->ManageOutOfBoundEffect(kUfoNoticesTick, boundary, Qorv::Vector3(0.0f, 8.0f, 0.0f),
                                       Qorv::Vector3(0.0f, 0.0f, 1.0f));
        made += CEffect::GetFireAndForgetCount() - before;
    }
    EXPECT_EQ(2u, made);
}

} // namespace
