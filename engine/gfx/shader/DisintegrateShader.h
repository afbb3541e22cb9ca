#pragma once
// The disintegrate surface shader (id 5): a model dissolving by a threshold.
// A pattern texture's red channel is compared with the threshold per texel;
// what survives shows the base texture, unlit and opaque.
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/SurfaceShader.h"

#include <cstdint>

namespace Qorv {

class DisintegrateShaderData : public ShaderData
{
public:
    static constexpr uint32_t kId = 5;

    ~DisintegrateShaderData() override;
    static void InitPropertyList();
    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &sPropertyList; }
    bool IsTransparent() const override { return false; }
    void CopyParamsFromSrc(ShaderData* source) override;
    Texture* GetBaseTexture() override { return mpBaseTexture; }
    void SetBaseTexture(Texture* texture) override { _setTexture(mpBaseTexture, texture); }
    void SetAlphaTexture(Texture* texture) { _setTexture(mpAlphaMap, texture); }
    // Texels whose pattern red is not above the reference's low byte are dropped.
    void SetAlphaRefVal(unsigned int reference) { muAlphaRef = reference; }
    void SetLightPos(const Vector3& position) { mLightPos = position; }

    static PropertyList sPropertyList;

    Texture* mpBaseTexture = nullptr;
    Texture* mpAlphaMap = nullptr;
    uint32_t muAlphaRef = 0;
    Vector3 mLightPos; // kept and copied; the pass does not light
};

class DisintegrateShader : public SurfaceShader
{
public:
    static constexpr uint32_t kId = DisintegrateShaderData::kId;
    // Write mask, alpha test, depth test, blend, textures and stages of units 0 and 1, and bits naming no kind.
    static constexpr uint64_t kCleanupDirtyMask = (1ull << 0) | (1ull << 1) | (1ull << 6) | (1ull << 11) |
                                                  (1ull << 12) | (1ull << 15) | (1ull << 16) | (1ull << 19) |
                                                  (1ull << 35) | (1ull << 36);

    static SurfaceShader* Create() { return new DisintegrateShader(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }
    static void Init();

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override;
    void Cleanup() const override;
};

} // namespace Qorv
