#pragma once
// An attack-decay-sustain-release envelope and its running state. The value
// rises linearly from 0 to 1 over the attack, falls to the sustain level over
// the decay, holds for the sustain time and falls to 0 over the release.
namespace Qorv {
namespace Controls {

struct ADSR
{
    float mfAttack = 0.0f;       // s
    float mfDecay = 0.0f;        // s
    float mfSustainLevel = 0.0f; // 0..1
    float mfSustainTime = 0.0f;  // s; negative sustains without end
    float mfRelease = 0.0f;      // s
};

class ADSRController
{
public:
    enum EState
    {
        kOff = 0,
        kAttack = 1,
        kDecay = 2,
        kSustain = 3,
        kRelease = 4
    };

    ADSRController() = default;
    explicit ADSRController(const ADSR& envelope);

    // Restarts from 0 and enters the attack at once.
    void Start();
    void Update(float dt);

    void TransitionToAttack();
    void TransitionToDecay();
    void TransitionToSustain();
    void TransitionToRelease();
    void TransitionToOff();

    EState State() const { return meState; }
    float Value() const { return mfValue; }
    float Time() const { return mfTime; }

private:
    float mfAttackEnd = 0.0f;
    float mfDecayEnd = 0.0f;
    float mfSustainLevel = 1.0f;
    float mfSustainEnd = -1.0f; // -1: no end
    float mfReleaseRate = 0.0f;
    EState meState = kOff;
    float mfTime = 0.0f;
    float mfValue = 0.0f;
    float mfRate = 0.0f;
    bool mbStartPending = false;
};

} // namespace Controls
} // namespace Qorv
