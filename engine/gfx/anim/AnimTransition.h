#pragma once
// How a transition node moves to a new state: a kind, the blend time in
// seconds and a value the kind may use.
namespace Qorv {

struct AnimTransition
{
    unsigned int muKind = 0;
    float mfBlendTime = 0.0f;
    float mfValue = 0.0f;
};

} // namespace Qorv
