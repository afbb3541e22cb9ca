#pragma once
// The timed schedule a damped value follows toward its target: an optional
// wait from rest, constant acceleration, constant speed, then constant
// deceleration. It keeps the phase and the phase times, plans the
// accelerations that cover a distance exactly, and cuts an update into
// stretches that each stay inside one phase; the value it drives keeps its
// own speed and does the moving (DampedFloat, SinglyDampedVector).
#include <cstdint>

class DampingSchedule
{
public:
    enum EPhase
    {
        kWait = 0,
        kAccelerate = 1,
        kCruise = 2,
        kDecelerate = 3,
        kDone = 4
    };

    static constexpr uint32_t kFlagAngle = 1;

    bool IsDone() const { return mePhase == kDone; }
    void SetAngleMode(bool angles);
    EPhase GetPhase() const { return mePhase; }

protected:
    // How the value moves during one stretch of an update.
    enum EMotion
    {
        kSteady,         // at its current speed (the wait and the cruise)
        kSpeedUp,        // at the planned acceleration
        kSlowDown,       // at the planned deceleration
        kTakeCruiseSpeed // no accelerating time: the speed becomes the planned acceleration, no time passes
    };

    // Into [-pi, pi] by one turn either way.
    static float WrapAngle(float angle);

    // Restarts the schedule with new times (a negative decel takes accel's
    // value): accelerating again at once when the value is moving, otherwise
    // from the wait. False when the times add up to 0 or less, so the value
    // should snap to its target instead.
    bool Restart(bool moving, float cruise, float accel, float decel, float wait);

    // The distance covered is (u + vc) / 2 x accel + vc x cruise + vc / 2 x
    // decel from the current speed u; solved for the cruise speed vc, this
    // gives the acceleration and deceleration of one axis. The wait is not
    // counted: it only ever runs from rest. In angle mode the distance wraps.
    void Plan(float distance, float speed, float& acceleration, float& deceleration) const;

    // Runs dt through the phases, calling move(EMotion, seconds) for each
    // stretch. True once the schedule has finished; the value should then sit
    // on its target at rest.
    template <class Move>
    bool Advance(float dt, Move&& move)
    {
        while (mePhase != kDone)
        {
            float t = 0.0f;
            bool ended = false;
            const EMotion motion = Stretch(dt, t, ended);
            move(motion, t);
            if (!ended)
                return false;
            mePhase = static_cast<EPhase>(mePhase + 1);
            mfPhaseTime = 0.0f;
            dt -= t;
        }
        return true;
    }

    EPhase mePhase = kDone;
    float mfPhaseTime = 0.0f;
    float mfAccelTime = 0.25f;
    float mfDecelTime = 0.25f;
    float mfCruiseTime = 0.0f;
    float mfWaitTime = 0.0f;
    uint32_t muFlags = 0;

private:
    // The next stretch of dt inside the current phase: its length t, whether
    // it ends the phase, and how the value moves in it.
    EMotion Stretch(float dt, float& t, bool& ended);
};
