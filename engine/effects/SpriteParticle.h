#pragma once
// Particles drawn as textured, coloured quads, written into one vertex buffer
// that every sprite-particle system shares and that is synchronised once a
// frame. Facing mode 0 keeps the quads parallel to the screen; 1 lays them
// along the emission direction turned toward the camera; 2 and above across it.
#include <cstdint>

#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SfxVertexBuffer.h"

namespace Qorv {

struct Matrix4;

// 20 bytes: position, packed colour and a 2.14 fixed-point texture coordinate.
struct ParticleVertex
{
    float x, y, z;
    uint32_t muColor;
    uint16_t u, v;

    static uint16_t uv0; // 0.0
    static uint16_t uv1; // 1.0
};
static_assert(sizeof(ParticleVertex) == 20, "the particle vertex is 20 bytes");

class SpriteParticle : public ParticleSystem
{
public:
    static constexpr uint32_t kVertexCount = 9000;

    SpriteParticle(unsigned rate, float lifetime, float lifespan, Texture* texture, float ringScale);

    bool Update(float dt) override;
    void Draw(Camera* camera, Frustum* frustum) override;
    void IMDraw(Camera* camera, Frustum* frustum);
    float GetMaxParticleSize() const override;
    void SetFacingMode(unsigned mode) { muFacingMode = mode; }
    unsigned GetFacingMode() const { return muFacingMode; }

    // Quads of the live particles, newest first, six vertices each: screen
    // quads in view space, or world quads spanned by u and v.
    void WriteViewQuads(ParticleVertex* out, const Matrix4& view, const Vector3& base, float alpha) const;
    void WriteWorldQuads(ParticleVertex* out, const Vector3& u, const Vector3& v, const Vector3& n, const Vector3& base,
                         float alpha) const;
    // The basis of a facing mode above 0 for a camera at position looking along at.
    void GetFacingBasis(const Vector3& cameraPosition, const Vector3& cameraAt, Vector3& u, Vector3& v,
                        Vector3& n) const;

    static bool AllocateVertices();
    static void FreeVertices();
    static void FrameSyncVB();
    static SfxVertexBuffer* GetVertexBuffer() { return spVertices; }

private:
    template <typename Corners>
    void _writeQuads(ParticleVertex* out, float alpha, Corners corners) const;
    void _drawInstances(Camera* camera, bool viewSpace);

    uint32_t muFacingMode = 0;

    static SfxVertexBuffer* spVertices;
    static VertexFormat* spFormat;
};

} // namespace Qorv
