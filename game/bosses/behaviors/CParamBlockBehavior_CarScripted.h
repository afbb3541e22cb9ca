#pragma once
// Blocks of the two scripted car runs that end with the passengers getting
// out: a rush to a placed drop-off point, and a charge at the focus object.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_CarDropoff : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_CarDropoff)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_CarDropoff)
    ~CParamBlockBehavior_CarDropoff() override;

    B_Base* MakeBehavior() const override; // a B_CarDropoff

    // "Dropoff position" is read into this: a record without one keeps the
    // locator read last (within a level: destroying a block clears it).
    static void* spStagedDropoffLocator;
    static void ResetStaging() { spStagedDropoffLocator = nullptr; }

    Qorv::Vector3 mDropoffPos{0.0f, 0.0f, 0.0f};
    float mfDropoffYaw = 0.0f; // radians

protected:
    // Copies the locator's place and heading; without one keeps the old ones.
    uint32_t _onLink() override;
};

class CParamBlockBehavior_CarRam : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_CarRam)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_CarRam)
    ~CParamBlockBehavior_CarRam() override;

    B_Base* MakeBehavior() const override; // a B_CarRam

    // The data tools always write these; a record without one reads 0 (false)
    // and warns. Unread they hold the marks below until the post step.
    uint8_t muJustDropOff = kUnread;    // bool: end the run within 15 units of the target
    float mfDropOffDistance = kUnreadF; // starting closer than this: no charge
    float mfMaxMissDistance = kUnreadF; // largest sideways aim offset
    bool JustDropOff() const { return muJustDropOff == 1; }

    static constexpr uint8_t kUnread = 0xFF;
    static constexpr float kUnreadF = -1.0e30f;

protected:
    uint32_t _onPostStuff() override;
};
