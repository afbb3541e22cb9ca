#pragma once
// An animation of shader properties (texture scrolling and the like).
namespace Qorv {

class PropertyAnim
{
public:
    void SetAnimTimePercent(float percent) { mfTimePercent = percent; }
    float GetAnimTimePercent() const { return mfTimePercent; }

    float mfTimeScale = 1.0f;

private:
    float mfTimePercent = 0.0f;
};

} // namespace Qorv
