#pragma once
// Shiny materials: a lit base texture plus a panoramic environment map
// looked up by the view-space normal, scrolled with the camera's heading and
// perturbed per pixel by an indirect lookup of the screen position (the
// "splay" texture), weighted by a shininess a mask or the base texture's
// alpha can modulate (id 3). Ids 4 and 7 keep their whole records so files
// made for other consoles load, but program nothing: their meshes draw with
// whatever state the previous shader left.
#include "engine/core/math/Matrix4.h"
#include "engine/core/property/PropertyList.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/SurfaceShader.h"
#include "platform/gx/GxTexture.h"

namespace Qorv {

class DualTextureEnvMapShaderData : public ShaderData
{
public:
    static constexpr uint32_t kId = 3;
    static constexpr unsigned int kBaseTextures = 5; // the last has no property

    ~DualTextureEnvMapShaderData() override;
    static void InitPropertyList();

    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &sPropertyList; }
    bool IsTransparent() const override { return mbAlphaBlend; }
    void CopyParamsFromSrc(ShaderData* source) override;
    // The record's texture count less the environment map and the mask.
    uint16_t GetNumTextureSelections() const override;
    Texture* GetTextureForSelection(unsigned short index) override;
    void SetTextureForSelection(unsigned short index, Texture* texture) override;
    Texture* GetBaseTexture() override { return mapBaseTextures[0]; }
    void SetBaseTexture(Texture* texture) override { _setTexture(mapBaseTextures[0], texture); }
    // The environment map wraps around horizontally and clamps vertically,
    // whatever its record says.
    void PostRead() override;

    static PropertyList sPropertyList;

    Texture* mapBaseTextures[kBaseTextures] = {};
    Texture* mpEnvMap = nullptr;
    Texture* mpShininessMask = nullptr;
    float mfAlpha = 0.0f;
    float mfShininess = 0.0f; // 0 to 1
    float mfScale = 1.0f;
    float mfWorldTranslateScale = 1.0f;
    float mfAlphaTestRef = 0.0f;
    bool mbAlphaBlend = false;
    bool mbAlphaTest = false;
    bool mbUseConstantAlpha = false;
    bool mbUseTexAlphaAsShininess = false;
};

// The records of ids 4 and 7, kept whole: a base texture, a second texture
// (the environment map, or the wash) with its UV fields, and the blending
// fields. Id 7 adds its specular fields.
class DualTextureRecordShaderData : public ShaderData
{
public:
    ~DualTextureRecordShaderData() override;
    bool IsTransparent() const override { return mbAlphaBlend; }
    void CopyParamsFromSrc(ShaderData* source) override;
    Texture* GetBaseTexture() override { return mpBaseTexture; }
    void SetBaseTexture(Texture* texture) override { _setTexture(mpBaseTexture, texture); }

    Texture* mpBaseTexture = nullptr;
    Texture* mpSecondTexture = nullptr;
    float mfOffsetU = 0.0f;
    float mfOffsetV = 0.0f;
    float mfRepeatU = 1.0f;
    float mfRepeatV = 1.0f;
    float mfRotation = 0.0f;
    float mfAlpha = 0.0f;
    float mfShininess = 0.0f;
    float mfAlphaTestRef = 0.0f;
    bool mbAlphaBlend = false;
    bool mbAlphaTest = false;
    bool mbUseConstantAlpha = false;

protected:
    // The list in the record's order: the textures (the second named
    // secondName), extra's properties, the UV fields (offset u and v, repeat
    // u and v, rotation) named by literals, the blending fields.
    template <class Data>
    static void InitRecordList(PropertyList& list, const char* name, const char* secondName,
                               const char* const uvNames[5], void (*extra)(PropertyList&));
};

class DualTextureUVAnimEnvMapShaderData : public DualTextureRecordShaderData
{
public:
    static constexpr uint32_t kId = 4;

    static void InitPropertyList();
    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &sPropertyList; }

    static PropertyList sPropertyList;
};

class DualTextureSpecularWashShaderData : public DualTextureRecordShaderData
{
public:
    static constexpr uint32_t kId = 7;

    static void InitPropertyList();
    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &sPropertyList; }
    void CopyParamsFromSrc(ShaderData* source) override;

    static PropertyList sPropertyList;

    float mfSpecularPower = 20.0f;
    float mfLinearAttenuation = 0.2f;
};

class DualTextureEnvMapShader : public SurfaceShader
{
public:
    static constexpr uint32_t kId = DualTextureEnvMapShaderData::kId;
    static constexpr uint32_t kSplaySize = 256;
    static constexpr uint32_t kSplayBytes = kSplaySize * kSplaySize * 2;
    static constexpr uint64_t kCleanupDirtyMask = (1ull << 0) | (1ull << 1) | (1ull << 6) | (1ull << 11) |
                                                  (1ull << 12) | (1ull << 15) | (1ull << 16) | (1ull << 20) |
                                                  (1ull << 35) | (1ull << 36);

    // Registers the shader and builds the splay texture and matrices (once).
    static void Init();
    static void PlatformInit();
    static SurfaceShader* Create() { return new DualTextureEnvMapShader(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }

    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    void Setup() const override;
    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override;
    void Cleanup() const override;

    // Where the environment map's u starts for a view (row-vector) matrix:
    // 0 looking down -z, a quarter turn per 90 degrees of heading. A view
    // straight up or down takes the heading from its up vector.
    static float HeadingOffset(const Matrix4& view);
    // Byte offset of texel (x, y) of the splay texture: 4 x 4 tiles, two bytes a texel.
    static uint32_t SplayTexelOffset(uint32_t x, uint32_t y);

    static Gx::TexObj sSplayTexture;
    static uint8_t* spPixels;
    // Rows of the column-vector form, as the hardware loads them.
    static float sNormalScaleMatrix[3][4];
    static float sRecenterMatrix[3][4]; // row 0 column 3 is the heading offset
    static float sScreenScaleMtx[3][4];
    static float sRescaleMtx[3][4];
};

class DualTextureUVAnimEnvMapShader : public SurfaceShader
{
public:
    static constexpr uint32_t kId = DualTextureUVAnimEnvMapShaderData::kId;
    static void Init();
    static SurfaceShader* Create() { return new DualTextureUVAnimEnvMapShader(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }
    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 1; }
    bool SetupPass(unsigned int, ShaderPassInfo*) const override { return false; }
};

class DualTextureSpecularWashShader : public SurfaceShader
{
public:
    static constexpr uint32_t kId = DualTextureSpecularWashShaderData::kId;
    static void Init();
    static SurfaceShader* Create() { return new DualTextureSpecularWashShader(); }
    static void Destroy(SurfaceShader* shader) { delete shader; }
    uint32_t GetId() const override { return kId; }
    uint32_t GetNumPasses() const override { return 0; }
    bool SetupPass(unsigned int, ShaderPassInfo*) const override { return false; }
};

} // namespace Qorv
