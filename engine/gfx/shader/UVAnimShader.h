#pragma once
// A lit mesh with one texture whose coordinates are repeated, offset and
// rotated by the material's parameters; a property animation on those
// parameters scrolls or spins it (water, belts, beams). The pass folds the
// mesh's own UV scale and offset into the same texture matrix.
#include "engine/core/math/Matrix4.h"
#include "engine/core/property/PropertyList.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/SurfaceShader.h"

namespace Qorv {

class Mesh;

class SingleTextureUVAnimShaderData : public ShaderData
{
public:
    static constexpr uint32_t kId = ShaderData::kIdUVAnimSingleTexture;

    ~SingleTextureUVAnimShaderData() override;
    static void InitPropertyList();

    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &sPropertyList; }
    bool IsTransparent() const override { return mbAlphaBlend; }
    void CopyParamsFromSrc(ShaderData* source) override;
    Texture* GetBaseTexture() override { return mpTexture; }
    void SetBaseTexture(Texture* texture) override { _setTexture(mpTexture, texture); }

    static PropertyList sPropertyList;

    Texture* mpTexture = nullptr;
    float mfOffsetU = 0.0f;
    float mfOffsetV = 0.0f;
    float mfRepeatU = 1.0f;
    float mfRepeatV = 1.0f;
    float mfRotation = 0.0f; // radians
    bool mbAdditiveBlend = false;
    bool mbAlphaBlend = false;
};

class SingleTextureUVAnimShader : public SurfaceShader
{
public:
    static constexpr uint32_t kId = SingleTextureUVAnimShaderData::kId;
    // Write mask, depth test, blend, textures, stages and transforms of units
    // 0 and 1, material.
    static constexpr uint64_t kCleanupDirtyMask = (1ull << 0) | (1ull << 3) | (1ull << 6) | (1ull << 11) |
                                                  (1ull << 12) | (1ull << 15) | (1ull << 16) | (1ull << 19) |
                                                  (1ull << 20) | (1ull << 28);

    static void Init();
    static SurfaceShader* Create() { return new SingleTextureUVAnimShader(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    void Setup() const override;
    // True: texture coordinate 0 already carries the mesh's UV transform.
    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override;
    void Cleanup() const override;

    // The row-vector matrix a coordinate row (s, t, 0, 1) is multiplied by:
    // the mesh's UV scale and offset (when mesh has them), then repeat about
    // the centre, offset, and rotation about (0.5, 0.5).
    static Matrix4 TexCoordMatrix(const SingleTextureUVAnimShaderData& data, const Mesh* mesh);
};

} // namespace Qorv
