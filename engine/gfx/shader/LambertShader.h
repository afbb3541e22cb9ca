#pragma once
// The everyday material shaders: a vertex-lit or unlit mesh with one of up
// to five alternative textures, the ambient term added and the texture
// modulating. Lambert (id 1) alpha-tests, alpha-blends or blends additively;
// SimpleLambert (id 6) only alpha-tests and blends when its owner does.
#include "engine/core/property/PropertyList.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/SurfaceShader.h"

namespace Qorv {

// The five alternative texture slots of a Lambert shader's data and what
// follows from them; Data is the derived class, with its sPropertyList.
template <class Data, uint32_t Id>
class LambertShaderDataBase : public ShaderData
{
public:
    static constexpr uint32_t kId = Id;
    static constexpr unsigned int kTextures = 5;

    ~LambertShaderDataBase() override;

    static ShaderData* Create() { return new Data(); }
    static void Destroy(ShaderData* data) { delete data; }

    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &Data::sPropertyList; }
    Texture* GetTextureForSelection(unsigned short index) override;
    void SetTextureForSelection(unsigned short index, Texture* texture) override;
    Texture* GetBaseTexture() override { return mapTextures[0]; }
    void SetBaseTexture(Texture* texture) override { _setTexture(mapTextures[0], texture); }

    Texture* mapTextures[kTextures] = {};
};

class LambertShaderData : public LambertShaderDataBase<LambertShaderData, ShaderData::kIdLambert>
{
public:
    static void InitPropertyList();

    bool IsTransparent() const override { return mbAlphaBlend; }
    void CopyParamsFromSrc(ShaderData* source) override;

    static PropertyList sPropertyList;

    float mfAlpha = 0.0f;
    float mfAlphaTestRef = 0.0f;
    bool mbAdditiveBlend = false;
    bool mbAlphaBlend = false;
    bool mbAlphaTest = false;
    bool mbZWriteWithBlend = false;
    bool mbUseConstantAlpha = false;
};

class SimpleLambertShaderData : public LambertShaderDataBase<SimpleLambertShaderData, ShaderData::kIdSimpleLambert>
{
public:
    static void InitPropertyList();

    bool IsTransparent() const override { return false; }
    void CopyParamsFromSrc(ShaderData* source) override;

    static PropertyList sPropertyList;

    bool mbAlphaTest = false;
    float mfAlphaTestRef = 0.0f;
};

// Registration, creation and the one pass's stage set-up shared by both
// Lambert shaders; Shader is the derived class, Data its shader data.
template <class Shader, class Data>
class LambertShaderBase : public SurfaceShader
{
public:
    static constexpr uint32_t kId = Data::kId;

    static void Init(); // registers the shader
    static SurfaceShader* Create() { return new Shader(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    void Setup() const override;
};

class LambertShader : public LambertShaderBase<LambertShader, LambertShaderData>
{
public:
    // The state kinds a pass programs behind the render context: write mask,
    // alpha test, depth test, blend, textures and stages of units 0 and 1,
    // material, and two bits that name no kind.
    static constexpr uint64_t kCleanupDirtyMask = (1ull << 0) | (1ull << 1) | (1ull << 3) | (1ull << 6) | (1ull << 11) |
                                                  (1ull << 12) | (1ull << 15) | (1ull << 16) | (1ull << 28) |
                                                  (1ull << 35) | (1ull << 36);

    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override;
    void Cleanup() const override;
};

class SimpleLambertShader : public LambertShaderBase<SimpleLambertShader, SimpleLambertShaderData>
{
public:
    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override;
    // Leaves alpha compare, blending and the depth-compare location as the pass set them.
    void Cleanup() const override;
};

// Lighting, constant alpha, material and the stages of a lit mesh: the lit
// colour plus the ambient term, modulated by texture on map 0 when there is
// one (two stages, else one).
void SetupLitTextureStages(ShaderPassInfo* info, ShaderData* data, Texture* texture);
// The culling of a shader data's mode: 0 as the context's default says, 1
// front faces, anything else none.
BackfaceCullingMode CullingOfShaderData(uint32_t mode);

// The compare reference byte of an alpha-test reference from 0 to 1 (truncated).
uint8_t AlphaTestReference(float reference);

} // namespace Qorv
