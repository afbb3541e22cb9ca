/*
 * Defines the runtime class record and GetAs cast of four weapon classes, each tied to CWeapon, so
 * that code holding a base pointer can ask for the concrete kind.
 */
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/weapons/CWeaponBallLightning.h"
#include "game/weapons/CWeaponDeepProbe.h"
#include "game/weapons/CWeaponIonMine.h"
#include "game/weapons/CWeaponZombieGun.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponDeepProbe)
QORV_DEFINE_GETAS(CWeaponDeepProbe, CWeapon)
QORV_DEFINE_RUNTIME_CLASS(CWeaponIonMine)
QORV_DEFINE_GETAS(CWeaponIonMine, CWeapon)
QORV_DEFINE_RUNTIME_CLASS(CWeaponZombieGun)
QORV_DEFINE_GETAS(CWeaponZombieGun, CWeapon)
QORV_DEFINE_RUNTIME_CLASS(CWeaponBallLightning)
QORV_DEFINE_GETAS(CWeaponBallLightning, CWeapon)
