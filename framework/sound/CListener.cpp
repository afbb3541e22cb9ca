/*
 * Keeps a game-side listener, its engine listener and its optional sensor body in step. Setters
 * only store a position, and Update later derives the velocity from the distance covered and
 * passes both on. Teleport writes to everything at once and makes the next Update do nothing. The
 * engine listener and the body may each be missing, so each use tests for them.
 */
#include "framework/sound/CListener.h"

#include "engine/sound/Listener.h"
#include "engine/sound/SoundMgr.h"
#include "framework/physics/CPhysicsParams.h"

CListener::~CListener()
{
    mBody.DestroyPhysicsBody();
}

bool CListener::Initialize()
{
    mPosition = mPreviousPosition = mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mRotation = Qorv::Quat();
    mbTeleported = false;
    // An engine listener already held is kept, so calling this again resets the motion without
    // taking a second one.
    if (!mpEngineListener)
        mpEngineListener = Qorv::Sound::SoundMgr::ListenerAllocate();
    return mpEngineListener != nullptr;
}

void CListener::Deinitialize()
{
    if (mpEngineListener)
    {
        mpEngineListener->Deactivate();
        Qorv::Sound::SoundMgr::ListenerFree(mpEngineListener);
        // Cleared so that a second call, or a later setter, doesn't touch the freed listener.
        mpEngineListener = nullptr;
    }
    DestroyPhysicsBody();
}

bool CListener::CreatePhysicsBody(float radius, unsigned int layer)
{
    // A body made again (a game mode started twice without a flush) replaces the old one.
    DestroyPhysicsBody();
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeSphere;
    params.muFlags = 0; // not solid: a sensor
    params.muMotionType = CPhysicsParams::kMotionKeyframed2;
    params.mDimensions = Qorv::Vector3(radius, 0.0f, 0.0f);
    // This only sets the body up; EnablePhysicsBody adds it to the world.
    mBody.SetupPhysicsBody(&params, layer, 0, this, CPhysicsBody::kOptionKeyframedOnly);
    return true;
}

void CListener::EnablePhysicsBody()
{
    if (_hasBody() && !mBody.IsAdded())
        mBody.Add();
}

void CListener::DisablePhysicsBody()
{
    if (_hasBody() && mBody.IsAdded())
        mBody.Remove();
}

void CListener::DestroyPhysicsBody()
{
    if (_hasBody())
        mBody.DestroyPhysicsBody();
}

void CListener::Activate()
{
    if (mpEngineListener)
        mpEngineListener->Activate();
}

void CListener::SetListenerForward(const Qorv::Vector3& forward)
{
    if (mpEngineListener)
        mpEngineListener->mForward = forward;
}

void CListener::Teleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    mPreviousPosition = mPosition = pos;
    mVelocity = velocity;
    // Without the flag, the next Update would replace the given velocity with one worked out from
    // the displacement.
    mbTeleported = true;
    if (mpEngineListener)
    {
        mpEngineListener->mPosition = pos;
        mpEngineListener->mVelocity = velocity;
    }
    if (_hasBody())
    {
        mBody.SetPos(pos);
        mBody.SetVelocity(velocity);
    }
}

void CListener::Update(float dt)
{
    if (mbTeleported)
    {
        mbTeleported = false;
        return;
    }
    const Qorv::Vector3 displacement = mPosition - mPreviousPosition;
    mPreviousPosition = mPosition;
    // Moving 0.5 units in 0.1 seconds gives a speed of 5. With a dt of zero the displacement is
    // used undivided, which avoids a division by zero.
    mVelocity = dt != 0.0f ? displacement * (1.0f / dt) : displacement;
    if (mpEngineListener)
        mpEngineListener->mPosition = mPosition;
    const float distanceSq =
        displacement.x * displacement.x + displacement.y * displacement.y + displacement.z * displacement.z;
    // Both sides are squared, so no root is needed. A move of (3, 4, 0) gives 25, which isn't
    // below the limit and counts as a jump.
    if (distanceSq < kJumpDistanceSq)
    {
        if (mpEngineListener)
            mpEngineListener->mVelocity = mVelocity;
        if (_hasBody() && dt != 0.0f)
            mBody.UpdateBody(mPosition, mRotation, dt);
    }
    else
    {
        // After a jump the body is placed at the new position instead of being driven there, and
        // the engine hears zero velocity, while mVelocity keeps the computed value.
        if (_hasBody())
            mBody.SetPos(mPosition);
        if (mpEngineListener)
            mpEngineListener->mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    }
}
