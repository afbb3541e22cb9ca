#pragma once
// The alien's chain-lightning gun. It fires no projectile: while the trigger
// is held and energy remains, a zap runs from the muzzle to the current
// target and branches on from target to target (the zap tree below); every
// linked target takes damage each tick in proportion to the energy spent.
// Energy drains while firing and recharges after a pause. The zapper
// upgradeable's set 0 raises the target count and the reach, set 1 the damage
// and swaps the sounds (rebuilt by the upgrade callback). An AI-held zapper
// (ignoring ammunition) draws its zap but neither damages nor chains.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/effect/CEffectZap.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponZapper;
class CSound;
class CVisual;

class CWeaponZapper : public CWeapon, public CGameObjectListener
{
public:
    enum EZapperUpgradeSet : unsigned short
    {
        kUpgradeSetTargets = 0, // target count and zap radius
        kUpgradeSetDamage = 1,  // damage, sounds, recharge pitch bend
    };
    static constexpr auto kUpgradeable = static_cast<CInventoryManager::EUpgradeable>(4);
    static constexpr auto kItemLongestZapChain = static_cast<CInventoryManager::EInventoryItemGeneral>(10);

    // The chain-lightning tree. The root holds the weapon's target and draws
    // the main zap from the muzzle; every other node holds one more target,
    // reached from its parent's, and draws a branch between the two. Each
    // firing tick prunes links that became illegal (with everything beyond
    // them), grows towards AI actors near each linked target (towards other
    // objects only on the first tick after a target change), then draws and
    // damages every linked target. Destruction reported during that damage
    // pass only clears targets: the nodes are freed at the next prune, so the
    // pass never walks freed memory. Branch nodes are pooled with their zap
    // built, so a steady chain allocates nothing.
    class CZapArc : public CGameObjectListener
    {
    public:
        struct SZapNode
        {
            SZapNode* mpParent = nullptr;
            // Children in order of creation, linked through their siblings.
            SZapNode* mpFirstChild = nullptr;
            SZapNode* mpLastChild = nullptr;
            SZapNode* mpNextSibling = nullptr;
            CEffectZap mZap;
            CVisual* mpEnterEffect = nullptr;
            CGameOid* mpTarget = nullptr; // cleared when the target is destroyed
            SZapNode* mpNextFree = nullptr;
            bool mbZapRegistered = false;
        };

        // Nodes one box query returns at most; the rest of the grid is dropped.
        static constexpr int kMaxQueryResults = 256;

        explicit CZapArc(CWeaponZapper* weapon) : mpWeapon(weapon) {}
        ~CZapArc();
        CZapArc(const CZapArc&) = delete;
        CZapArc& operator=(const CZapArc&) = delete;

        // Builds the root and the effects from the weapon's tuning; again on a new block.
        void SetWeaponParams();
        // A change (to null too) empties the tree and re-arms the object pass.
        void SetTarget(CGameOid* target);
        void Update(float dt, float damage, const Qorv::Vector3& origin, const Qorv::Vector3& aim, bool firing);
        void Disable();
        void OnGameObjectDestroyed(CGameObject* object) override;

        const SZapNode* GetRoot() const { return mpRoot; }
        CGameOid* GetTarget() const { return mpRoot ? mpRoot->mpTarget : nullptr; }
        uint32_t GetLinkedCount() const { return muLinkedCount; }
        bool IsRechainObjectsPending() const { return mbRechainObjects; }
        // Nodes off the tree with their zap built, ready for reuse.
        uint32_t GetPooledCount() const;
        CVisual* GetNoTargetEffect() const { return mpNoTargetEffect; }
        CVisual* GetMuzzleEffect() const { return mpMuzzleEffect; }

    private:
        void _removeAll() { _removeZapNodeRecursive(mpRoot); }
        void _removeZapChild(SZapNode* node);
        void _removeZapNodeRecursive(SZapNode* node);
        void _deleteZapNode(SZapNode* node);
        SZapNode* _createZapNode(const SEffectZapParams* record);
        SZapNode* _takeBranchNode();
        void _freeNode(SZapNode* node);
        void _destroyNode(SZapNode* node);
        void _destroyAll();
        // False, linking nothing, when the target cannot take one more listener.
        bool _setPropToNode(SZapNode* node, CGameOid* target);
        void _appendChild(SZapNode* parent, SZapNode* child);
        bool _isAZapTarget(const CGameOid* target) const;
        SZapNode* _getZapNodeFromTargetRecursive(SZapNode* node, const CGameOid* target) const;
        bool _canChainToTarget(const SZapNode* node, CGameOid* target) const;
        // The chain holds the upgrade level's target count.
        bool _isFull() const;
        bool _isNodesTargetValid(const SZapNode* node) const;
        bool _isWithinSegmentChainingDist(const SZapNode* node, CGameOid* target) const;
        bool _isWithinChainingCone(const SZapNode* node, CGameOid* target) const;
        bool _isWithinChainingSphere(CGameOid* target) const;
        void _validateNodesTargetRecursive(SZapNode* node);
        void _updateChainInfoRecursive(SZapNode* node, bool aiPass);
        void _updateChainInfo(SZapNode* node, bool aiPass);
        void _updateZapWithTarget(float dt, float damage, const Qorv::Vector3& origin);
        void _updateZapNodeRecursive(SZapNode* node, float dt, float damage, const Qorv::Vector3& origin);
        void _updateZapEffect(SZapNode* node, float dt);
        void _updateZapNoTarget(float dt, const Qorv::Vector3& aim);
        void _updateMuzzleEffect();
        void _noFireCleanup();
        void _playConnectVibration() const;
        void _targetPoint(const CGameOid* target, Qorv::Vector3& out) const;
        void _muzzlePoint(Qorv::Vector3& out) const;

        SZapNode* mpRoot = nullptr;
        CVisual* mpNoTargetEffect = nullptr;
        CVisual* mpMuzzleEffect = nullptr;
        CWeaponZapper* mpWeapon;
        SZapNode* mpFreeNodes = nullptr;
        bool mbRechainObjects = true;
        uint32_t muLinkedCount = 0;
        bool mbDamagePass = false;
    };

    CWeaponZapper();
    ~CWeaponZapper() override;
    QORV_RUNTIME_CLASS(CWeaponZapper)

    void PersistantUpdate(float dt) override;
    ETargetPointType GetTargetPointType() override { return static_cast<ETargetPointType>(2); }
    // 1 when "Max Energy" is 0.
    float GetChargePercentage() override;
    // The mech's antenna only while the mech is not fully charged; props that
    // may start a chain; the other player's alien.
    bool IsGameOidValidTarget(CGameOid* object) override;
    bool WeaponWantsAutolock() override;
    void OnGameObjectDestroyed(CGameObject* object) override;

    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable upgradeable, unsigned short set, void* user);

    // Null until a zapper block was given.
    const CParamBlockWeaponZapper* GetTuning() const { return mpTuning; }
    float GetEnergy() const { return mfEnergy; }
    float GetEnergySpent() const { return mfEnergySpent; }
    float GetRechargeDelayLeft() const { return mfRechargeDelayLeft; }
    uint32_t GetKillsThisBurst() const { return muKillsThisBurst; }
    bool IsHeldByAI() const { return mbIgnoreAmmo; }
    CSound* GetStartSound() const { return mpStartSound; }
    CSound* GetLoopSound() const { return mpLoopSound; }
    CSound* GetEndSound() const { return mpEndSound; }
    CSound* GetRechargeSound() const { return mpRechargeSound; }
    const CZapArc& GetZapArc() const { return mZapArc; }
    // The current level of one upgrade set of the zapper.
    static unsigned int GetUpgradeLevel(EZapperUpgradeSet set);

protected:
    void _update(float dt) override;
    bool _canSwitchFrom() override { return !IsWeaponFiring(); }
    void _switchFrom() override;
    void _switchTo() override;
    void _triggerPress() override;
    void _triggerRelease() override { _stopFiring(); }
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    friend class CZapArc;

    void _handleUpgrade(CInventoryManager::EUpgradeable upgradeable, EZapperUpgradeSet set);
    void _createSoundsDamageUpgrade();
    void _destroySoundsDamageUpgrade();
    // At the owner: teleported for dt 0, else moved (which gives them a velocity).
    void _placeSounds(float dt);
    void _stopFiring();
    void _checkLongestZapChain();
    void _countKill() { ++muKillsThisBurst; }

    const CParamBlockWeaponZapper* mpTuning = nullptr;
    float mfEnergy = 0.0f;
    float mfEnergySpent = 0.0f;
    float mfRechargeDelayLeft = 0.0f; // seconds
    CSound* mpStartSound = nullptr;
    CSound* mpLoopSound = nullptr;
    CSound* mpEndSound = nullptr;
    CSound* mpRechargeSound = nullptr;
    uint32_t muKillsThisBurst = 0;
    bool mbUpgradeCallbackRegistered = false;
    CZapArc mZapArc;
};
