#pragma once
// A zap between two fixed points that a script makes with the zapper's
// tuning: the main zap's look, the muzzle flash at the start, the enter
// effect at the end and the loop, start and end sounds of the zapper's
// current damage level at the start. It shows, sounds and animates while
// enabled; the framework owns it until the script destroys it or the level
// goes. It keeps its own copy of the zap record, so it may outlive the block.
#include "engine/core/math/Vector3.h"
#include "framework/effect/CEffectZap.h"
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CParamBlockWeaponZapper;
class CSound;
class CVisual;

class CLuaZapperEffect : public CGameObject, public CUpdateObject
{
public:
    // Builds everything from the tuning (which must not be null) and goes to the framework's ownership.
    CLuaZapperEffect(const CParamBlockWeaponZapper* tuning, const Qorv::Vector3& start, const Qorv::Vector3& end);
    ~CLuaZapperEffect() override;
    QORV_RUNTIME_CLASS(CLuaZapperEffect)

    // Advances the zap's animation.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    const CEffectZap& GetZap() const { return mZap; }
    const SEffectZapParams& GetZapParams() const { return mZapParams; }
    CVisual* GetStartEffect() const { return mpStartEffect; }
    CVisual* GetEndEffect() const { return mpEndEffect; }
    CSound* GetLoopSound() const { return mpLoopSound; }
    CSound* GetStartSound() const { return mpStartSound; }
    CSound* GetEndSound() const { return mpEndSound; }
    bool IsZapRegistered() const { return mbZapRegistered; }

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    void _unregisterZap();

    SEffectZapParams mZapParams;
    CEffectZap mZap;
    CVisual* mpStartEffect = nullptr;
    CVisual* mpEndEffect = nullptr;
    CSound* mpLoopSound = nullptr;
    CSound* mpStartSound = nullptr;
    CSound* mpEndSound = nullptr;
    bool mbZapRegistered = false;
};
