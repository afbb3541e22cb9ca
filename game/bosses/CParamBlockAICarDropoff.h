#pragma once
// Drop-off blocks: who gets out of an AI car when its behaviour (or a script)
// lets the passengers out. The car archetype names one. The immediate kind
// lets up to four copies of one archetype out at once; the interval kind has
// an archetype and a count per seat (driver and three passengers). A least
// body: every seat with an archetype lets one person out, beside the car at
// its seat offset, through the heat manager; the counts, the intervals and
// the area and ground checks come with the full drop-off.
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

    CParamBlockAICarDropoff() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAICarDropoff)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAICarDropoff)
    ~CParamBlockAICarDropoff() override;

    // Lets the car's passengers out; player is the index of the player they
    // turn on, or -1. True when the car's drop-off is finished.
    virtual bool DropOff(CGameOidAICar* car, int player);
    // The seat's archetype, or null when the seat lets nobody out.
    virtual CBasePropArchetype* GetSeatArchetype(int) const { return nullptr; }
    // Whether the seat's people are sent away from the car.
    virtual bool SendsAway() const { return false; }

    Qorv::Vector3 maSeatOffsets[kSeats]; // in the car's yaw frame
    bool mbNoDespawnUntilDeath = false;
    uint8_t muTextureCursor = 0;
};

class CParamBloAICarDropoffImmediate : public CParamBlockAICarDropoff
{
public:
    CParamBloAICarDropoffImmediate() = default;
    QORV_PLACEABLE_CLASS(CParamBloAICarDropoffImmediate)
    QORV_CLASS_PROPERTY_LIST(CParamBloAICarDropoffImmediate)
    ~CParamBloAICarDropoffImmediate() override;

    CBasePropArchetype* GetSeatArchetype(int seat) const override;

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
    bool SendsAway() const override { return true; }

    struct SSeat
    {
        void* mpArchetype;
        int32_t miCount;
        float mfInterval; // seconds
    };
    SSeat maSeats[kSeats] = {};

protected:
    // A seat without an archetype, or with more than one to let out and no
    // interval, lets nobody out.
    uint32_t _onLink() override;
};
