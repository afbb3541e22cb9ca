#pragma once
// A bundle of effects that live on: unlike a plain locatable bundle it stays
// alive, keeps each part's effect, fires, stops and resumes parts one at a
// time, moves its live part effects with it and kills them on request or when
// it goes. Parts fired as fire-and-forget leave their slot when their effect
// is destroyed; persistent parts stay (dormant once ended) until killed.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CLocatableBundle.h"
#include "framework/visual/CLocatableBundleArchetype.h"

class CEffect;

class CPersistEffectBundleArchetype : public CLocatableBundleArchetype
{
public:
    QORV_PLACEABLE_CLASS(CPersistEffectBundleArchetype)
    ~CPersistEffectBundleArchetype() override;

    QORV_CLASS_PROPERTY_LIST(CPersistEffectBundleArchetype)

    unsigned int GetPartCount() const { return muPartCount; }
    bool FiresEffectsAsFireAndForget() const { return mbFireAndForget; }

    uint32_t muPartCount = 0;
    bool mbFireAndForget = true; // "Fire Effects as Fire-and-Forget"

protected:
    // The bundle's link, then every part must be an effect archetype; counts the parts.
    uint32_t _onLink() override;
    CGameObject* _makeObject() override;
};

class CPersistEffectBundle : public CLocatableBundle, public CLocatableListener
{
public:
    CPersistEffectBundle() = default;
    explicit CPersistEffectBundle(bool fireAndForget) : mbFireAndForget(fireAndForget) {}
    ~CPersistEffectBundle() override;
    QORV_RUNTIME_CLASS(CPersistEffectBundle)

    void SetArchetype(CObjectArchetype& archetype) override;

    // Places the bundle and fires the part, or resumes it when it is live.
    // Indexes run below GetNumberOfBundleParts(); others are ignored.
    void FireBundlePart(unsigned int index, const Qorv::Vector3& pos, const Qorv::Quat& rot);
    void StopBundlePart(unsigned int index);
    // Kills every live part and stops the bundle's updates.
    void KillAll();
    unsigned int GetNumberOfBundleParts() const;
    CEffect* GetPartEffect(unsigned int index) const;

    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat& rot) override;
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;
    void DoFireAndForget() override {} // it lives on: never fired and forgotten

    void OnLocatableDestroyed(CLocatable* locatable) override;

protected:
    void _onEnable() override;
    void _onDisable() override;
    // Fires every part as fire-and-forget (not kept) and stops updating; the bundle stays.
    void _fire() override;

private:
    enum EMove
    {
        kMovePos,
        kMoveRot,
        kMovePosRot
    };
    void _placePart(unsigned int index, Qorv::Vector3& pos, Qorv::Quat& rot) const;
    void _moveParts(EMove move);
    CEffect* _startPersistent(unsigned int index);
    void _release(unsigned int index, bool kill);

    CPersistEffectBundleArchetype* mpPersistArchetype = nullptr;
    CEffect* mapPartEffects[CLocatableBundleArchetype::kMaxParts] = {};
    bool mbFireAndForget = true;
};
