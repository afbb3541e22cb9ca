#pragma once
// The brain a probe pulls out of a human: a DNA pickup that, once the probe
// asks for it (EnableAutoCollect), waits out the probe's delay and then flies
// home by itself. The return starts with the transform effect and sound, fades
// the brain out and sends its return effect (with a looping sound) along a
// curve to the alien that fired the probe; the alien is chosen when the return
// starts and takes the brain on arrival. A brain whose alien stops being in
// play meanwhile is destroyed. The curves come from a class-wide pool of eight,
// filled once at start-up; a brain that finds no free curve, no return effect
// or no alien to fly to stays where it lies as an ordinary pickup.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/pickups/CPickupObject.h"

class CEffect;
class CSound;
namespace Qorv {
class Spline;
}

class CPickupBrain : public CPickupObject
{
public:
    static constexpr unsigned int kSplinePoolSize = 8;

    // How an extracted brain flies to the alien by itself; the deep probe's block owns it.
    struct SDNAAutoCollectParams
    {
        float mfFadeTime = 0.0f;              // seconds
        void* mpTransformEffect = nullptr;    // a CEffectArchetype
        void* mpTransformSound = nullptr;     // a CSoundArchetype
        void* mpReturnEffect = nullptr;       // a CEffectArchetype
        void* mpReturnLoopingSound = nullptr; // a CSoundArchetype
        float mfMinCurvePitch = 0.0f;         // radians
        float mfMaxCurvePitch = 0.0f;
        float mfMinCurveDist = 0.0f;
        float mfMaxCurveDist = 0.0f;
        float mfReturnSpeed = 1.0f; // curve fraction per second
        Qorv::Vector3 mReturnOffset{0.0f, 0.0f, 0.0f};
    };

    CPickupBrain() = default;
    QORV_RUNTIME_CLASS(CPickupBrain)
    // Gives its curve back and destroys its return effect and sound.
    ~CPickupBrain() override;

    // Fills the curve pool once (degree 3, six points, knots 0 0 0 0 .33 .66 1 1 1 1).
    static void Init();
    // Frees the curves in the pool; those out come back to a refilled pool only.
    static void Shutdown();
    static unsigned int GetFreeSplineCount() { return suFreeSplines; }
    // Stores the shared record (not owned; its owner clears it before it goes); null forgets it.
    static void SetAutoCollectParams(const SDNAAutoCollectParams* params) { spAutoCollectParams = params; }
    static const SDNAAutoCollectParams* GetAutoCollectParams() { return spAutoCollectParams; }

    // The brain returns to the firer (a player index; negative: none) after
    // the delay (seconds).
    void EnableAutoCollect(float delaySeconds, int firer);

    void PreCollideUpdate(float dt) override;

    bool IsAutoCollecting() const { return mbAutoCollect; }
    bool IsReturning() const { return mbReturning; }
    uint32_t GetDelay() const { return muDelay; } // milliseconds
    int GetFirer() const { return miFirer; }
    // The avatar the brain flies to; null before the return starts and once it is gone.
    CGameOidLocalAvatar* GetTarget() const;
    float GetProgress() const { return mfProgress; }
    float GetFadeLeft() const { return mfFadeLeft; }
    const Qorv::Spline* GetCurve() const { return mpCurve; }
    CEffect* GetReturnEffect() const { return mpReturnEffect; }
    CSound* GetReturnSound() const { return mpReturnSound; }

private:
    static Qorv::Spline* _getFreeSpline();
    static void _freeSpline(Qorv::Spline* spline);
    static const SDNAAutoCollectParams& _params();

    // Starts the return; false (and the brain stays a pickup) when it cannot fly.
    bool _beginReturn();
    void _returnDNAToZeth(const Qorv::Vector3& from, const CGameOidLocalAvatar& target);
    void _calcDNAReturnEndPoint(const CGameOidLocalAvatar& target, Qorv::Vector3& out) const;
    void _fade(float dt);
    void _updateReturnDNA(float dt);
    void _completeDNAReturn();
    void _cleanupDNAReturn();

    bool mbAutoCollect = false;
    bool mbReturning = false;
    uint32_t muStartTime = 0;          // game milliseconds
    uint32_t muDelay = 0;              // milliseconds
    CEffect* mpReturnEffect = nullptr; // owned
    CSound* mpReturnSound = nullptr;   // owned; null when none
    float mfFadeLeft = 0.0f;
    int miFirer = -1;
    uint32_t muTarget = 0; // the avatar's handle: it may go during the flight
    float mfProgress = 0.0f;
    Qorv::Spline* mpCurve = nullptr; // borrowed from the pool

    static inline const SDNAAutoCollectParams* spAutoCollectParams = nullptr;
    static Qorv::Spline* spaSplines[kSplinePoolSize];
    static unsigned int suFreeSplines;
};
