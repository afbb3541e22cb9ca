#pragma once
// The deep probe: a physics projectile with no curving flight or return yet.
// Its static set-up, run once when the game starts, goes to the call trace.
#include "engine/core/system/CallTrace.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileDeepProbe : public CProjectile
{
public:
    CProjectileDeepProbe() = default;
    QORV_RUNTIME_CLASS(CProjectileDeepProbe)
    ~CProjectileDeepProbe() override;

    static void Init() { Qorv::CallTrace::Record("CProjectileDeepProbe::Init"); }
};
