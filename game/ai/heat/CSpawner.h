#pragma once
// The spawners' side of heat-managed spawning. A least body: what the heat
// manager calls of them (spawn work, freed slots, post-initialisation) and the
// class-wide tests they share (caps with the despawn-behind fallback, the
// donut's forward direction); the spawners themselves come with their own work.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CLocator.h"
#include "game/ai/heat/CHeatManager.h"

class CSpawner : public CLocator
{
public:
    QORV_RUNTIME_CLASS(CSpawner)

    // Spawns when it may; true when it spawned or has nothing to do.
    virtual bool DoSpawnWork() { return _spawn(); }
    // A slot of the spawner freed up again (its object was removed).
    virtual void RegeneratePoints(int index, unsigned int count) = 0;

    // False while the cap of the type leaves room; else whether it is still
    // full after one object behind the players was despawned to make room.
    static bool CapFull(CHeatManager::EHeatType type);
    // The forward direction of the player's spawn donut, flat (y 0) and not
    // normalised: the view's forward for a local player unless the donut
    // follows movement, else the character's velocity.
    static void CalcDonutFwd(Qorv::Vector3& out, int player);

    // While set, spawners fill the whole outer radius of the players.
    static bool sbSpawnAllInOuterRadius;

protected:
    virtual bool _spawn() { return true; }
};

// The single-position spawner: the heat manager gives it a turn each tick
// while it is enabled, and calls PostInit once after the level is loaded.
class CSpawnPoint : public CSpawner
{
public:
    QORV_RUNTIME_CLASS(CSpawnPoint)

    virtual void PostInit() {}
};

// A group of spawn boxes entered in the spatial grid (client type 1); the
// heat manager's area step gives the enabled ones near a player a turn.
class CSpawnAreaUnion : public CLocator
{
public:
    QORV_RUNTIME_CLASS(CSpawnAreaUnion)

    virtual void Update(float dt) {}
    // True when something was spawned or the chosen area reported its work done.
    virtual bool DoSpawnWork() { return false; }
};
