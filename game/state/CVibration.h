#pragma once
// Rumble authored as level data and found by name: a one-shot envelope, and a
// three-phase sequence (leading, sustained, trailing) whose phases repeat and
// pause between repetitions. A block whose envelope sums to almost nothing is
// refused as it loads: played, it would be silent or end at once.
#include "engine/core/math/ADSRController.h"
#include "framework/object/CNamedObject.h"

#include <cstdint>

class CVibration : public CNamedObject
{
public:
    CVibration() = default;
    QORV_PLACEABLE_CLASS(CVibration)
    QORV_CLASS_PROPERTY_LIST(CVibration)
    ~CVibration() override;

    // attack + decay + sustain level + sustain time + release
    static float EnvelopeSum(const Qorv::Controls::ADSR& envelope);
    static constexpr float kLeastEnvelopeSum = 0.01f;

    int32_t miPriority = 0; // smaller wins
    float mfLevel = 0.0f;
    Qorv::Controls::ADSR mEnvelope;

protected:
    uint32_t _onPostStuff() override;
};

class CVibrationSequence : public CNamedObject
{
public:
    enum EPhase : int
    {
        kLeading,
        kSustained,
        kTrailing,
        kPhaseCount,
    };

    struct SPhase
    {
        int32_t miLoopCount = 0;
        float mfLevel = 0.0f;
        Qorv::Controls::ADSR mEnvelope;
        float mfDelay = 0.0f; // s of silence after each repetition
    };

    CVibrationSequence() = default;
    QORV_PLACEABLE_CLASS(CVibrationSequence)
    QORV_CLASS_PROPERTY_LIST(CVibrationSequence)
    ~CVibrationSequence() override;

    // The load check on its own, for data built outside a stream.
    bool IsValid() const;

    int32_t miPriority = 0;
    SPhase maPhases[kPhaseCount];

protected:
    uint32_t _onPostStuff() override;
};
