#pragma once
// Drop-off blocks: who gets out of an AI car when its behaviour (or a script)
// lets the passengers out. The car archetype names one. The immediate kind
// lets up to four copies of one archetype out at once; the interval kind has
// an archetype, a count and an interval per seat (driver and three
// passengers), one person per seat at a time. Everyone is spawned through
// the heat manager, so a full cap of their kind stops the drop-off until the
// car asks again; a seat without room beside the car, or without ground
// under it, is skipped.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CBasePropArchetype;
class CGameOidAICar;

class CParamBlockAICarDropoff : public CNamedObject
{
public:
    static constexpr int kSeats = 4;

    CParamBlockAICarDropoff();
    QORV_PLACEABLE_CLASS(CParamBlockAICarDropoff)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAICarDropoff)
    ~CParamBlockAICarDropoff() override;

    // Lets the car's passengers out; player is the index of the player they
    // turn on, or -1. True when the car's drop-off is finished: a full cap
    // answers false at once.
    virtual bool DropOff(CGameOidAICar* car, int player);
    // The seat's archetype, or null when the seat lets nobody out.
    virtual CBasePropArchetype* GetSeatArchetype(int) const { return nullptr; }
    // Whether the seat's people are sent away from the car.
    virtual bool SendsAway() const { return false; }
    // The archetypes whose heat caps hold a drop-off car back: every one the
    // block names, used seat or not; the count written.
    virtual int GetCapArchetypes(CBasePropArchetype* (&)[kSeats]) const { return 0; }

    // Nothing but the car itself may stand in the archetype's extents about the point.
    bool _isAreaClearForSpawn(const Qorv::Vector3& point, CBasePropArchetype* archetype,
                              const CGameOidAICar* car) const;
    // Ground from 1 m above to 10 m below the point: its height becomes the point's.
    bool _setGroundHeightAt(Qorv::Vector3& point) const;

    Qorv::Vector3 maSeatOffsets[kSeats]; // in the car's yaw frame
    bool mbNoDespawnUntilDeath = false;
    // Texture variant of the next person let out: a random one of the first
    // three at first, then each spawn moves it on (wrapping after the last).
    uint8_t muTextureCursor;

protected:
    enum ESeatResult
    {
        kSeatSpawned,
        kSeatSkipped,
        kSeatCapFull,
    };
    // One seat's person out beside the car.
    ESeatResult _spawnSeat(int seat, CBasePropArchetype* archetype, CGameOidAICar* car, int player);
};

class CParamBloAICarDropoffImmediate : public CParamBlockAICarDropoff
{
public:
    CParamBloAICarDropoffImmediate() = default;
    QORV_PLACEABLE_CLASS(CParamBloAICarDropoffImmediate)
    QORV_CLASS_PROPERTY_LIST(CParamBloAICarDropoffImmediate)
    ~CParamBloAICarDropoffImmediate() override;

    CBasePropArchetype* GetSeatArchetype(int seat) const override;
    int GetCapArchetypes(CBasePropArchetype* (&out)[kSeats]) const override;
    // Every seat in use at once; with the chance flag each after the first
    // only on an even draw. Seats skipped for room or ground are not retried.
    bool DropOff(CGameOidAICar* car, int player) override;

    void* mpDropoffArchetype = nullptr; // "Dropoff Archetype"
    int32_t miNumberToDropoff = 0;      // seats used, 0 to 4
    bool mbChanceToSpawnPassengers = false;

protected:
    // Clamps the seat count to 0..4; 0 without an archetype.
    uint32_t _onLink() override;
};

class CParamBloAICarDropoffInterval : public CParamBlockAICarDropoff
{
public:
    CParamBloAICarDropoffInterval() = default;
    QORV_PLACEABLE_CLASS(CParamBloAICarDropoffInterval)
    QORV_CLASS_PROPERTY_LIST(CParamBloAICarDropoffInterval)
    ~CParamBloAICarDropoffInterval() override;

    CBasePropArchetype* GetSeatArchetype(int seat) const override;
    int GetCapArchetypes(CBasePropArchetype* (&out)[kSeats]) const override;
    bool SendsAway() const override { return true; }
    // One person per seat whose timer has run out and whose count the car
    // has left; finished once the car has none left on any seat.
    bool DropOff(CGameOidAICar* car, int player) override;
    // Whether the seat's interval still runs (it is the block's: every car
    // of the block keeps the spacing).
    bool IsSeatWaiting(int seat) const;

    struct SSeat
    {
        void* mpArchetype;
        int32_t miCount;
        float mfInterval;        // seconds
        uint32_t muTimerStart;   // game clock
        uint32_t muTimerMs;      // the interval's
    };
    SSeat maSeats[kSeats] = {};

protected:
    // A seat without an archetype, or with more than one to let out and no
    // interval, lets nobody out.
    uint32_t _onLink() override;
    // The seats' timers take their intervals and start run out.
    uint32_t _onInit() override;
};
