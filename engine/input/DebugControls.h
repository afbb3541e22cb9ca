#pragma once
// Debug actions bound to the debug controller. Until the debug controller is
// wired up no action ever fires.
namespace DebugControls {

enum EAction : int
{
    kActionRagDollSelectParticle = 4,
    kActionRagDollSelectGrab = 5,
    kActionRagDollKick = 6,
    kActionRagDollGrab = 16,
};

// True when the action fires this frame; false unless debug controls are enabled.
bool CheckAction(EAction action);

} // namespace DebugControls
