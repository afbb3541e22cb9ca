#pragma once
// A value that moves towards a target over a duration in seconds. Advance
// steps it; reading never changes it.
class CFloatInterp
{
public:
    // A negative duration keeps the previous one; a duration of 0 (or none yet) sets
    // the value at once.
    void ChangeToValue(float target, float duration);
    // Moves the value by dt seconds along a running change (linear).
    void Advance(float dt);
    float GetValue() const { return mfValue; }
    void SetValue(float value)
    {
        mfValue = value;
        mfElapsed = -1.0f;
    }
    bool IsChanging() const { return mfElapsed >= 0.0f; }
    float GetDuration() const { return mfDuration; }

private:
    float mfValue = 0.0f;
    float mfElapsed = -1.0f; // -1 while idle
    float mfTarget = 0.0f;
    float mfStart = 0.0f;
    float mfDuration = 0.0f;
};
