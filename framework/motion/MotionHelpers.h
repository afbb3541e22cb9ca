#pragma once
// Shared steps of the motion controllers.
class CLocatable;
class CLocatableListener;
class CMotionController;

namespace Qorv {
struct Quat;
}

// Orders the controller after the leader's own controllers and listens to the
// leader. False (and the controller killed) when there is no leader or no
// listener node was left: the controller could not learn of the leader's death.
bool MotionFollowLeader(CMotionController& controller, CLocatableListener& listener, CLocatable* leader);
// Stops listening and forgets the leader; a null leader does nothing.
void MotionUnfollowLeader(CLocatableListener& listener, CLocatable*& leader);

// From p toward q at fraction t, the shorter way round, not renormalised.
void MotionQuatInterp(Qorv::Quat& out, const Qorv::Quat& p, const Qorv::Quat& q, float t);
