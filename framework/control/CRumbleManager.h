#pragma once
// Mixes up to six timed envelopes (ramp up, hold, ramp down), each with a
// priority; a full mixer gives a slot to a more important request. It drives
// no motor: the camera-shake manager shapes its shakes with it.

// A higher value is more important.
enum eRumblePriority : int
{
    eRumblePriorityLow = 0,
    eRumblePriorityMedium = 1,
    eRumblePriorityHigh = 2,
};

class CRumbleManager
{
public:
    static constexpr unsigned short kModifiers = 6;

    enum EPhase : int
    {
        kFree = 0,
        kRampUp = 1,
        kHold = 2,
        kRampDown = 3
    };

    struct sRumbleModifier
    {
        EPhase mePhase;
        eRumblePriority mePriority;
        float mfStrength; // at most 1
        float mfRampUp;   // s
        float mfHold;     // s
        float mfRampDown; // s
        float mfElapsed;  // s in the current phase
        float mfValue;
    };

    CRumbleManager();
    void Reset();
    // The slot taken, or -1 (no slot, or nothing to play).
    int AddModifier(eRumblePriority priority, float rampUp, float hold, float rampDown, float strength);
    void UpdateModifiers(float dt);
    // Sends every modifier still rising or holding into its ramp down.
    void AdvanceTimeToEnd();
    // 0 for a free slot or one outside the six.
    float GetModifierCurrentValue(unsigned short i) const;
    // 2 for a slot outside the six.
    int GetModifierPriority(unsigned short i) const;
    EPhase GetModifierPhase(unsigned short i) const;
    // A free slot, else the slot a request of this priority may take; -1 when none.
    int GetFreeModifier(eRumblePriority priority) const;

    // Left to the owner.
    float mfOutput = 0.0f;

private:
    static void _advance(sRumbleModifier& modifier, float dt);

    sRumbleModifier mModifiers[kModifiers];
};
