#pragma once
// A short-lived object that fires the parts of a bundle archetype from one pose:
// each part is made from its archetype, placed at its offset and yaw, and handed
// over to live by itself. The bundle waits out the archetype's delay in the
// update manager's pre-collision pass, fires, and marks itself for death.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CLocatableBundleArchetype;

class CLocatableBundle : public CPlacedLocatable, public CUpdateObject
{
public:
    CLocatableBundle() = default;
    ~CLocatableBundle() override;

    QORV_PLACEABLE_CLASS(CLocatableBundle)
    void SetArchetype(CObjectArchetype& archetype) override;

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    void SetControlPos(const Qorv::Vector3& pos) override { mPosition = pos; }
    void SetControlRot(const Qorv::Quat& rot) override { mRotation = rot; }
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override;
    // Fires at once, whatever the delay.
    void DoFireAndForget() override;

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float runTime) override {}

    // Stores the pose; fires at once when the delay is 0 or less, else after it.
    void Fire(const Qorv::Vector3& pos, const Qorv::Quat& rot);
    const CLocatableBundleArchetype* GetBundleArchetype() const { return mpArchetype; }

protected:
    uint32_t _onInit() override;
    // Makes every part in index order, then retires the bundle.
    virtual void _fire();
    // The part made, or null (empty slot, or the archetype made nothing).
    CLocatable* _fireBundlePart(unsigned int index);

private:
    CLocatableBundleArchetype* mpArchetype = nullptr;
    float mfCountdown = 0.0f;
    Qorv::Vector3 mPosition;
    Qorv::Quat mRotation;
    bool mbFired = false;
};
