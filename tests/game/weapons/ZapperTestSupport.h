#pragma once
// Shared pieces of the zapper tests: props that record their hits, may answer
// as AI humans and may die on a hit; a zapper held at the origin aiming down
// +z with a tuning built in code; and the spatial grid the tree searches.
#include <memory>
#include <vector>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector3.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/weapons/CParamBlockWeaponZapper.h"
#include "game/weapons/CWeaponZapper.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace QorvTest {

// A prop that keeps its hits; an AI human when asked; dies on a hit when asked.
class ZapTestProp : public CGameOidProp
{
public:
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CGameOidAI::s_ClassInfo)
            return mbAI ? &mAI : nullptr;
        if (classInfo == &CGameOidAIHuman::s_ClassInfo)
            return mbAI ? &mHuman : nullptr;
        return CGameOidProp::GetAs(classInfo);
    }
    float GetHealth() const override { return mfFakeHealth >= 0.0f ? mfFakeHealth : CGameOidProp::GetHealth(); }
    // Answers for the AI classes, by their kinds too.
    void MakeAI()
    {
        mbAI = true;
        _addKind(kKindAI);
        _addKind(kKindAIHuman);
    }

    bool mbAI = false;
    bool mbDieOnHit = false;
    float mfFakeHealth = -1.0f; // when not negative: the health hits take away from
    std::vector<float> mHits;
    CGameOidAI mAI;
    CGameOidAIHuman mHuman;

protected:
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override
    {
        mHits.push_back(amount);
        if (mfFakeHealth >= 0.0f)
            mfFakeHealth = mfFakeHealth > amount ? mfFakeHealth - amount : 0.0f;
        if (mbDieOnHit)
            CGameObject::MarkObjectForDeath(this); // tells the listeners at once
    }
};

// Stands at the origin facing +z.
class ZapTestOwner : public CGameOid
{
public:
    void GetProvidedPos(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

class ZapperTestBase : public GameWorldTest
{
protected:
    static constexpr float kZapTick = 1.0f / 30.0f;

    void SetUp() override
    {
        GameWorldTest::SetUp();
        muSavedRandom = Qorv::gDefaultRandom.GetState();
        CGameTimer::Reset();
        CGameOid::AllowDamage(true);
        CInventoryManager::Instance()->Reset();
        // 8 m cells over x and z in -32..32.
        ASSERT_TRUE(CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(8, 100, 8), 8, 8));
        mPropBlock.mfMaxHealth = 10.0f;
        mPropBlock.mfCollideRadius = 0.5f;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mCollisionExtents = Qorv::Vector3(0.5f, 1.0f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        // Radius 30 (kept squared), segments of at most 5, energy for a long burst.
        mTuning.mfMaxEnergy = 100.0f;
        mTuning.mfDischargePerSecond = 1.0f;
        for (unsigned int level = 0; level < CParamBlockWeaponZapper::kLevels; ++level)
        {
            mTuning.mafZapRadius[level] = 900.0f;
            mTuning.mafDamagePerUnitEnergy[level] = 30.0f;
        }
        mTuning.mfNoTargetZapLength = 6.0f;
        for (SEffectZapParams* record : {&mTuning.mZapParams, &mTuning.mBranchParams})
        {
            record->muSegments = 2;
            record->muStrands = 1;
        }
    }
    void TearDown() override
    {
        mpZapper.reset();
        for (uint32_t handle : mauProps)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        mauProps.clear();
        CGameObject::PurgeDeadObjects();
        CSpacialManager::DestroyInstance();
        CInventoryManager::Instance()->Reset();
        Qorv::gDefaultRandom.SetSeed(muSavedRandom);
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // A fresh zapper in hand, selected, at the origin aiming down +z.
    void Arm(bool aiHeld = false)
    {
        mpZapper.reset(new CWeaponZapper());
        ASSERT_TRUE(mpZapper->Initialize(&mOwner, &mTuning, aiHeld));
        mpZapper->SwitchTo(false);
        mpZapper->SetAimDirection(Qorv::Vector3(0.0f, 0.0f, 1.0f));
        mpZapper->UpdatePosition();
    }
    // An enabled prop whose target point is at `point`.
    ZapTestProp* Make(const Qorv::Vector3& point, bool ai = false)
    {
        auto* prop = new ZapTestProp();
        if (ai)
            prop->MakeAI();
        prop->SetPropParameterBlock(&mPropBlock);
        EXPECT_EQ(0u, prop->Init());
        Place(prop, point);
        prop->Enable();
        mauProps.push_back(prop->GetHandle());
        return prop;
    }
    static void Place(CGameOidProp* prop, const Qorv::Vector3& point)
    {
        prop->InitializePosition(point, Qorv::Quat());
        Qorv::Vector3 above;
        prop->GetTargetPoint(above, kTargetPointDefault);
        prop->InitializePosition(Qorv::Vector3(point.x, 2.0f * point.y - above.y, point.z), Qorv::Quat());
    }
    void Fire(CGameOid* target, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            mpZapper->Update(kZapTick, target);
            mpZapper->PersistantUpdate(kZapTick);
        }
    }
    // The targets of the tree's nodes in pre-order, root first.
    std::vector<CGameOid*> Linked() const
    {
        std::vector<CGameOid*> out;
        Collect(mpZapper->GetZapArc().GetRoot(), out);
        return out;
    }
    static void Collect(const CWeaponZapper::CZapArc::SZapNode* node, std::vector<CGameOid*>& out)
    {
        if (!node)
            return;
        if (node->mpTarget)
            out.push_back(node->mpTarget);
        for (auto* child = node->mpFirstChild; child; child = child->mpNextSibling)
            Collect(child, out);
    }

    CParamBlockProp mPropBlock;
    CParamBlockWeaponZapper mTuning;
    ZapTestOwner mOwner;
    std::unique_ptr<CWeaponZapper> mpZapper;
    uint32_t muSavedRandom = 0;
    std::vector<uint32_t> mauProps; // handles: a prop may be gone by the end
};

} // namespace QorvTest
