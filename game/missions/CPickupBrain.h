#pragma once
// The brain a probe pulls out of a human: a pickup (DNA) that the alien takes
// as any other. A least body: it does not fly back to the alien yet, and its
// static set-up goes to the call trace. It keeps the shared auto-collect record
// the deep probe hands over, for the flight that is to come.
#include "engine/core/math/Vector3.h"
#include "engine/core/system/CallTrace.h"
#include "game/missions/CPickupObject.h"

class CPickupBrain : public CPickupObject
{
public:
    // How an extracted brain flies to the alien by itself; the deep probe's block owns it.
    struct SDNAAutoCollectParams
    {
        float mfFadeTime = 0.0f;
        void* mpTransformEffect = nullptr;
        void* mpTransformSound = nullptr;
        void* mpReturnEffect = nullptr;
        void* mpReturnLoopingSound = nullptr;
        float mfMinCurvePitch = 0.0f;
        float mfMaxCurvePitch = 0.0f;
        float mfMinCurveDist = 0.0f;
        float mfMaxCurveDist = 0.0f;
        float mfReturnSpeed = 1.0f;
        Qorv::Vector3 mReturnOffset{0.0f, 0.0f, 0.0f};
    };

    static void Init() { Qorv::CallTrace::Record("CPickupBrain::Init"); }
    // Stores the shared record (not owned); null forgets it.
    static void SetAutoCollectParams(const SDNAAutoCollectParams* params) { spAutoCollectParams = params; }
    static const SDNAAutoCollectParams* GetAutoCollectParams() { return spAutoCollectParams; }

private:
    static inline const SDNAAutoCollectParams* spAutoCollectParams = nullptr;
};
