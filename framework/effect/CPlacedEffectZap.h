#pragma once
// A level object that runs a zap between two placed locations while it is
// enabled, with an optional effect at each end and a looping sound at the
// start, all following the locations as they move. The zap is built at the
// first enabling and kept across later disablings.
#include <cstdint>

#include "framework/effect/CEffectZap.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
struct Vector3;
}

class CEffect;
class CGameObject;
class CSound;

class CPlacedEffectZap : public CNamedObject, public CUpdateObject
{
public:
    QORV_PLACEABLE_CLASS(CPlacedEffectZap)
    QORV_CLASS_PROPERTY_LIST(CPlacedEffectZap)

    CPlacedEffectZap() = default;
    ~CPlacedEffectZap() override;

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    CEffectZap& GetZap() { return mZap; }
    const SEffectZapParams& GetZapParams() const { return mZapParams; }
    bool IsZapBuilt() const { return mbZapBuilt; }
    CSound* GetSound() const { return mpSound; }
    CEffect* GetStartEffect() const { return mpStartEffect; }
    CEffect* GetEndEffect() const { return mpEndEffect; }

    // Instance references as the linker fills them.
    CGameObject* mpSoundArchetype = nullptr;       // "Sound Arch"
    CGameObject* mpStartEffectArchetype = nullptr; // "StartLoc Effect Arch"
    CGameObject* mpEndEffectArchetype = nullptr;   // "EndLoc Effect Arch"
    CGameObject* mpStartLocation = nullptr;        // "Start Location"
    CGameObject* mpEndLocation = nullptr;          // "End Location"

protected:
    // -1 (the object goes) without both locations; else the parameters are fixed up.
    uint32_t _onLink() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    bool _getEnds(Qorv::Vector3& start, Qorv::Vector3& end) const;
    CEffect* _makeEndEffect(CGameObject* archetype, const Qorv::Vector3& pos) const;
    void _unregisterZap();

    CEffectZap mZap;
    CSound* mpSound = nullptr;        // owned while enabled
    CEffect* mpStartEffect = nullptr; // owned while enabled
    CEffect* mpEndEffect = nullptr;
    bool mbZapBuilt = false;

public:
    SEffectZapParams mZapParams; // filled by the properties
};
