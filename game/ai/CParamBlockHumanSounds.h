#pragma once
// The voice lines of an AI human: one record per kind of line, indexed by the
// kind the human plays. A block without a melee sound speaks its attacking
// lines for melee too.
#include "game/ai/CParamBlockAISounds.h"

struct SVoiceSoundData
{
    void* mpSoundArch = nullptr;
    void* mpRandomStream = nullptr;
    float mfChance = 50.0f;   // percent
    float mfMinDelay = 0.0f;  // seconds
    float mfMaxDelay = 10.0f; // seconds
};

class CParamBlockHumanSounds : public CParamBlockAISounds
{
public:
    enum EVoice
    {
        kZapped,
        kRunScream,
        kAggroYell,
        kDeepProbed,
        kBodySnatched,
        kBodySnatchRelease,
        kInvestigate,
        kSurprised,
        kPKHeld,
        kPKToss,
        kPKPush,
        kBrainBattle,
        kBrainBattleZethLost,
        kDistraction,
        kDistracted,
        kWandering,
        kAttacking,
        kRunning,
        kShrink,
        kTaunt,
        kMelee,
        kVoiceCount
    };

    CParamBlockHumanSounds();
    QORV_PLACEABLE_CLASS(CParamBlockHumanSounds)
    QORV_CLASS_PROPERTY_LIST(CParamBlockHumanSounds)
    ~CParamBlockHumanSounds() override;

    const SVoiceSoundData& GetVoice(EVoice voice) const { return maVoices[voice]; }

    SVoiceSoundData maVoices[kVoiceCount];

protected:
    // A melee record without a sound takes the whole attacking record.
    uint32_t _onLink() override;
};
