#pragma once
// The tuning block of an AI car, named by its car archetype: an AI block, so a
// car carries "Count as Enemy" and the other actor values. Its class alone says
// which car the archetype makes (an armed car, a tank or a plain car).
#include <cstdint>

#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/ai/CParamBlockAI_Base.h"

class CAnimObjectArchetype;
class CEffectArchetype;

class CParamBlockAICar : public CParamBlockAI_Base
{
public:
    CParamBlockAICar() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAICar)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAICar)
    ~CParamBlockAICar() override;

    // The turn rate of a block that names none, and of a car without a block (rad/s).
    static constexpr float kDefaultTurnRateDegrees = 130.0f;
    static constexpr float kDefaultTurnRate = kDefaultTurnRateDegrees * Qorv::kRadiansPerDegree;

    // The siren lights' archetypes, when they are visual archetypes; else null.
    const CAnimObjectArchetype* GetSirenArchetype(int index) const;
    // The boat's wake, when it is an effect archetype; else null.
    const CEffectArchetype* GetTrailEffectArchetype() const;

    float mfHeatDestroyed = 5.0f; // heat added when the car dies
    // The forward obstruction sensor's box; none when x is not above 0.
    Qorv::Vector3 mDetectionZoneSize{0.0f, 0.0f, 0.0f};
    float mfDetectionZoneOffset = 0.0f; // metres ahead
    float mfDriveSlowSpeed = 6.0f;      // metres per second of a normal drive request
    float mfDriveFastSpeed = 15.0f;     // and of a fast one
    float mfTireFriction = 15.0f;       // kept for the data; the driving model reads none
    // How fast the car turns: degrees per second in the stream, radians per second once loaded.
    float mfCarTurnRate = kDefaultTurnRateDegrees;
    bool mbSuperStickyTires = false;
    void* mpSirenArchetype[2] = {nullptr, nullptr};
    // In the car's frame; the first is also where the siren sound plays.
    Qorv::Vector3 mSirenOffset[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    int32_t miDestroyPriority = 5;
    bool mbRidable = true;
    bool mbCanBumpZeth = true;
    void* mpTrailEffectArchetype = nullptr;
    Qorv::Vector3 mTrailEffectOffset{0.0f, 0.0f, 0.0f}; // in the boat's yaw frame

protected:
    uint32_t _onPostStuff() override;
    // The named object's link only: a car has no sight cone, so the AI
    // blocks' sight report is left out.
    uint32_t _onLink() override;
};
