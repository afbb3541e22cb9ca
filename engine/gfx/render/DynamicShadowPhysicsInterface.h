#pragma once
// What a projected dynamic shadow drives of the physics side: a body that
// moves and sizes with the shadow and collects the world triangles under its
// caster, which the shadow reads back to draw onto. Main thread only.

namespace Qorv {

struct Quat;
struct Vector3;

class DynamicShadowPhysicsInterface
{
public:
    virtual ~DynamicShadowPhysicsInterface() = default;
    virtual unsigned int GetTriangleCollisionCount() const = 0;
    // Drives the body to the position over the next step of dt seconds.
    virtual void SetPositionKeyframe(float dt, const Vector3& position) = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual void ResetVelocity() = 0;
    virtual void SetRotation(const Quat& rotation) = 0;
    virtual void SetDimensions(const Vector3& halfExtents) = 0;
    // Triangles turned further than this from the light are refused.
    virtual void SetMaxAngle(float degrees) = 0;
    virtual bool CastRay(const Vector3& start, const Vector3& direction, float length, Vector3& hit) = 0;
    // Up to maxTriangles triangles, each three vertices of four floats (x, y, z, 1).
    virtual void DumpCollisionTriangles(void* buffer, unsigned int vertexStride, unsigned int triangleStride,
                                        unsigned int maxTriangles) = 0;
    virtual bool TriListChanged() const = 0;
    virtual void Update() = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    // True while collecting.
    virtual bool StartCollection() = 0;
    virtual void EndCollection() = 0;
};

} // namespace Qorv
