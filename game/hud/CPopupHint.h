#pragma once
// One popup hint placed in a level: the string-table tag of its text and its
// display rules. The object name is the hint's key in the hint registry,
// which it joins at link and leaves when destroyed. This base hint shows only
// when a script triggers it and ends by time-out or by the script; the
// catalogue's subclasses add a trigger that watches the player's avatars, a
// goal that ends the hint once the player has done what it teaches, and
// start and end steps.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CPopupHint : public CNamedObject
{
public:
    static constexpr unsigned int kTagSize = 33; // 32 characters

    CPopupHint() = default;
    QORV_PLACEABLE_CLASS(CPopupHint)
    QORV_CLASS_PROPERTY_LIST(CPopupHint)
    ~CPopupHint() override;

    // True for hints that trigger themselves; the system then asks TriggerHint
    // each frame while this hint may show and none is on screen.
    virtual bool HasTrigger() const { return false; }
    virtual bool TriggerHint(float dt);
    // Runs each time the hint shows.
    virtual void OnHintStarted() {}
    // Asked each frame while the hint shows and its goal is not met; true: met.
    virtual bool OnHintUpdate(float dt);
    // Runs when the hint leaves the screen, however it ends.
    virtual void OnHintCompleted() {}

    const char* GetStringTag() const { return macStringTag; }
    float GetRedisplayCooldown() const { return mfRedisplayCooldown; }
    float GetMinDisplayTimeOverride() const { return mfMinDisplayTimeOverride; }
    bool IsCritical() const { return mbCritical != 0; }
    bool IsSinglePerAvatarSession() const { return mbSinglePerAvatarSession != 0; }
    bool IsCriticalOnceOnly() const { return mbCriticalOnceOnly != 0; }
    bool ShouldAlwaysDisplay() const { return mbAlwaysDisplay != 0; }

    char macStringTag[kTagSize] = {};       // "Stringtable Handle"
    float mfRedisplayCooldown = 0.0f;       // "Redisplay Cooldown", seconds; 0 or less: none
    float mfMinDisplayTimeOverride = -1.0f; // "Min Display Time Override", seconds; below 0: the system's
    // The four flags, bytes in this order.
    uint8_t mbCritical = 0;               // "Critical Hint": never times out
    uint8_t mbSinglePerAvatarSession = 0; // "Single Per Avatar Session"
    uint8_t mbCriticalOnceOnly = 0;       // "Critical Hint OnceOnly": critical on the first display only
    uint8_t mbAlwaysDisplay = 0;          // "Should Always Display": no cooldown, count or session test

protected:
    uint32_t _onLink() override;
};
