/*
 * Draws a lit base texture with an environment reflection in three TEV stages, and declares the
 * property records of three shader ids, two of which only load their data. Each Init fills a
 * property list and registers creators with ShaderFactory; the first also builds the splay texture
 * and constant matrices, kept as statics. Setup has to run before SetupPass: it wires stages to
 * coordinates and textures and stores the camera heading in sRecenterMatrix, which SetupPass folds
 * into the environment lookup. SetupPass then programs the material, the matrices and the blending
 * for one mesh, and Cleanup puts the shared hardware state back.
 */
#include "engine/gfx/shader/EnvMapShader.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"

#include <cmath>
#include <cstddef>

namespace Qorv {

// The lists are defined ahead of the registrants below, because statics in one source file are
// constructed in order and each registrant is handed a list's address.
PropertyList DualTextureEnvMapShaderData::sPropertyList;
PropertyList DualTextureUVAnimEnvMapShaderData::sPropertyList;
PropertyList DualTextureSpecularWashShaderData::sPropertyList;

Gx::TexObj DualTextureEnvMapShader::sSplayTexture;
uint8_t* DualTextureEnvMapShader::spPixels = nullptr;
float DualTextureEnvMapShader::sNormalScaleMatrix[3][4];
float DualTextureEnvMapShader::sRecenterMatrix[3][4];
float DualTextureEnvMapShader::sScreenScaleMtx[3][4];
float DualTextureEnvMapShader::sRescaleMtx[3][4];

namespace {

PropertyListRegistrant sEnvMap("DualTextureEnvMapShaderData", DualTextureEnvMapShaderData::InitPropertyList,
                               &DualTextureEnvMapShaderData::sPropertyList);
PropertyListRegistrant sUVAnimEnvMap("DualTextureUVAnimEnvMapShaderData",
                                     DualTextureUVAnimEnvMapShaderData::InitPropertyList,
                                     &DualTextureUVAnimEnvMapShaderData::sPropertyList);
PropertyListRegistrant sSpecularWash("DualTextureSpecularWashShaderData",
                                     DualTextureSpecularWashShaderData::InitPropertyList,
                                     &DualTextureSpecularWashShaderData::sPropertyList);

// Negative because the camera looks down -z, which makes the divisor positive for points in front
// of it. Its size equals the 0.2 in sScreenScaleMtx, so the scale cancels in the division.
constexpr float kZDivideScale = -0.2f;
// Units 0, 1 and 2 are taken by the base texture, the environment map and the mask.
constexpr uint32_t kSplayMap = 3;

template <class Data>
ShaderData* createData()
{
    return new Data();
}

// Returns false for a list that is already complete, so InitPropertyList can be called again
// without declaring anything twice. A partly filled list is cleared and built afresh.
bool beginList(PropertyList& list)
{
    if (list.GetCount() != 0 && list.AllAdded())
        return false;
    list.Clear();
    return true;
}

// A failure is only logged. AllAdded stays false, so the next beginList clears the list and tries
// again.
void endList(const PropertyList& list, const char* name)
{
    if (!list.AllAdded())
        Log::Error("ShaderData", "%s: not every property could be declared", name);
}

// Fills the matrix row by row. Callers pass exactly twelve values; the count is not checked.
void setRows(float (&m)[3][4], std::initializer_list<float> values)
{
    float* out = &m[0][0];
    for (float v : values)
        *out++ = v;
}

// Colour always goes on to the next stage through the previous register, while the alpha goes
// where the caller says. That lets shininess (A1) and opacity (A2) travel side by side through the
// stages. Both results are clamped.
void setStageOps(uint32_t stage, Gx::ETevReg alphaOut)
{
    Gx::SetTevColorOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, alphaOut);
}

void loadTexCoordGen0(const Mesh* mesh)
{
    if (mesh && mesh->HasTexCoordTransform())
    {
        const float* uv = mesh->GetTexCoordTransform();
        const float rows[2][4] = {{uv[0], 0.0f, 0.0f, uv[2]}, {0.0f, uv[1], 0.0f, uv[3]}};
        Gx::LoadTexMtxImm(rows, Gx::kTexMtx0);
        Gx::SetTexCoordGen(0, Gx::kTexMtx0);
    }
    else
        Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
}

// Rows of the column-vector form of a row-vector matrix (its transpose's first three rows).
void toRows(const Matrix4& m, float (&rows)[3][4])
{
    // The translation, in elements 12 to 14 of m, lands in column 3 of the rows. The last column
    // of m is dropped, so m has to be affine.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = m.m[c * 4 + r];
}

} // namespace

// ---------------------------------------------------------------- data

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

DualTextureEnvMapShaderData::~DualTextureEnvMapShaderData()
{
    // Every texture slot is let go through _setTexture, including the fifth base slot that has no
    // property. A new texture member needs a line here and one in CopyParamsFromSrc.
    for (Texture*& texture : mapBaseTextures)
        _setTexture(texture, nullptr);
    _setTexture(mpEnvMap, nullptr);
    _setTexture(mpShininessMask, nullptr);
}

void DualTextureEnvMapShaderData::InitPropertyList()
{
    PropertyList& list = sPropertyList;
    if (!beginList(list))
        return;
    using D = DualTextureEnvMapShaderData;
    const char* const names[4] = {"BaseTexture", "BaseTexture1", "BaseTexture2", "BaseTexture3"};
    // The four slots are neighbours in one array, so each property's offset is the array's offset
    // plus i pointers.
    for (unsigned int i = 0; i < 4; ++i)
        list.AddNewProperty(kPropertyTypeTexture, names[i], offsetof(D, mapBaseTextures) + i * sizeof(Texture*));
    list.AddNewProperty(kPropertyTypeTexture, "EnvMap", offsetof(D, mpEnvMap));
    list.AddNewProperty(kPropertyTypeTexture, "ShininessMask", offsetof(D, mpShininessMask));
    list.AddNewProperty(kPropertyTypeFloat, "Alpha", offsetof(D, mfAlpha));
    list.AddNewProperty(kPropertyTypeFloat, "Shininess", offsetof(D, mfShininess));
    list.AddNewProperty(kPropertyTypeBool, "AlphaBlend", offsetof(D, mbAlphaBlend));
    list.AddNewProperty(kPropertyTypeBool, "AlphaTest", offsetof(D, mbAlphaTest));
    list.AddNewProperty(kPropertyTypeFloat, "AlphaTestRef", offsetof(D, mfAlphaTestRef));
    list.AddNewProperty(kPropertyTypeBool, "UseConstantAlpha", offsetof(D, mbUseConstantAlpha));
    list.AddNewProperty(kPropertyTypeBool, "UseTexAlphaAsShininess", offsetof(D, mbUseTexAlphaAsShininess));
    list.AddNewProperty(kPropertyTypeFloat, "Scale", offsetof(D, mfScale));
    list.AddNewProperty(kPropertyTypeFloat, "WorldTranslateScale", offsetof(D, mfWorldTranslateScale));
    endList(list, "DualTextureEnvMapShaderData");
}

// Data is the final class, so the offsets of the inherited fields are taken in the object that is
// really created. The body lives in this source file, so the callers that instantiate it have to
// be here too.
template <class Data>
void DualTextureRecordShaderData::InitRecordList(PropertyList& list, const char* name, const char* secondName,
                                                 const char* const uvNames[5], void (*extra)(PropertyList&))
{
    if (!beginList(list))
        return;
    using D = Data;
    list.AddNewProperty(kPropertyTypeTexture, "BaseTexture", offsetof(D, mpBaseTexture));
    list.AddNewProperty(kPropertyTypeTexture, secondName, offsetof(D, mpSecondTexture));
    // Runs between the textures and the UV fields, which is where the id 7 record has its specular
    // fields.
    if (extra)
        extra(list);
    const size_t uv[5] = {offsetof(D, mfOffsetU), offsetof(D, mfOffsetV), offsetof(D, mfRepeatU),
                          offsetof(D, mfRepeatV), offsetof(D, mfRotation)};
    for (int i = 0; i < 5; ++i)
        list.AddNewProperty(kPropertyTypeFloat, uvNames[i], static_cast<unsigned int>(uv[i]));
    list.AddNewProperty(kPropertyTypeFloat, "Alpha", offsetof(D, mfAlpha));
    list.AddNewProperty(kPropertyTypeFloat, "Shininess", offsetof(D, mfShininess));
    list.AddNewProperty(kPropertyTypeBool, "AlphaBlend", offsetof(D, mbAlphaBlend));
    list.AddNewProperty(kPropertyTypeBool, "AlphaTest", offsetof(D, mbAlphaTest));
    list.AddNewProperty(kPropertyTypeFloat, "AlphaTestRef", offsetof(D, mfAlphaTestRef));
    list.AddNewProperty(kPropertyTypeBool, "UseConstantAlpha", offsetof(D, mbUseConstantAlpha));
    endList(list, name);
}

// Property names are kept, not copied: literals.
const char* const kBaseUVNames[5] = {"BaseTexture.offset.offsetU", "BaseTexture.offset.offsetV",
                                     "BaseTexture.repeatUV.repeatU", "BaseTexture.repeatUV.repeatV",
                                     "BaseTexture.rotateUV.rotateUV"};
const char* const kWashUVNames[5] = {"WashTexture.offset.offsetU", "WashTexture.offset.offsetV",
                                     "WashTexture.repeatUV.repeatU", "WashTexture.repeatUV.repeatV",
                                     "WashTexture.rotateUV.rotateUV"};

void DualTextureUVAnimEnvMapShaderData::InitPropertyList()
{
    InitRecordList<DualTextureUVAnimEnvMapShaderData>(sPropertyList, "DualTextureUVAnimEnvMapShaderData", "EnvMap",
                                                      kBaseUVNames, nullptr);
}

void DualTextureSpecularWashShaderData::InitPropertyList()
{
    using D = DualTextureSpecularWashShaderData;
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // InitRecordList takes.
    InitRecordList<D>(
        sPropertyList, "DualTextureSpecularWashShaderData", "WashTexture", kWashUVNames, [](PropertyList& list) {
            list.AddNewProperty(kPropertyTypeFloat, "SpecularPower", offsetof(D, mfSpecularPower));
            list.AddNewProperty(kPropertyTypeFloat, "LinearAttenuation", offsetof(D, mfLinearAttenuation));
        });
}

#pragma GCC diagnostic pop

// The cast is unchecked: source has to be a non-null object of this same class. Textures go
// through _setTexture, the rest is plain assignment.
void DualTextureEnvMapShaderData::CopyParamsFromSrc(ShaderData* source)
{
    const auto* src = static_cast<const DualTextureEnvMapShaderData*>(source);
    for (unsigned int i = 0; i < kBaseTextures; ++i)
        _setTexture(mapBaseTextures[i], src->mapBaseTextures[i]);
    _setTexture(mpEnvMap, src->mpEnvMap);
    _setTexture(mpShininessMask, src->mpShininessMask);
    mfAlpha = src->mfAlpha;
    mfShininess = src->mfShininess;
    mfScale = src->mfScale;
    mfWorldTranslateScale = src->mfWorldTranslateScale;
    mfAlphaTestRef = src->mfAlphaTestRef;
    mbAlphaBlend = src->mbAlphaBlend;
    mbAlphaTest = src->mbAlphaTest;
    mbUseConstantAlpha = src->mbUseConstantAlpha;
    mbUseTexAlphaAsShininess = src->mbUseTexAlphaAsShininess;
}

// A count of 4 with both an environment map and a mask gives 2 selectable base textures. The test
// against zero keeps the unsigned count from wrapping when the record holds fewer textures than
// expected.
uint16_t DualTextureEnvMapShaderData::GetNumTextureSelections() const
{
    unsigned int count = GetTextureCount();
    for (const Texture* extra : {mpEnvMap, mpShininessMask})
        if (extra && count > 0)
            --count;
    return static_cast<uint16_t>(count);
}

// An index of 5 or more gives null, which SetupPass treats as having no base texture.
Texture* DualTextureEnvMapShaderData::GetTextureForSelection(unsigned short index)
{
    return index < kBaseTextures ? mapBaseTextures[index] : nullptr;
}

void DualTextureEnvMapShaderData::SetTextureForSelection(unsigned short index, Texture* texture)
{
    if (index < kBaseTextures)
        _setTexture(mapBaseTextures[index], texture);
}

// Wrapping in u is needed because the heading offset runs from 0 to 1 and the normal adds up to
// 0.35 either way, so lookups fall outside 0 to 1. In v the normal alone stays between 0.1 and
// 0.9.
void DualTextureEnvMapShaderData::PostRead()
{
    if (mpEnvMap)
        mpEnvMap->SetWrap(0, 1);
}

DualTextureRecordShaderData::~DualTextureRecordShaderData()
{
    _setTexture(mpBaseTexture, nullptr);
    _setTexture(mpSecondTexture, nullptr);
}

// Copies the fields ids 4 and 7 have in common; source has to derive from this class.
void DualTextureRecordShaderData::CopyParamsFromSrc(ShaderData* source)
{
    const auto* src = static_cast<const DualTextureRecordShaderData*>(source);
    _setTexture(mpBaseTexture, src->mpBaseTexture);
    _setTexture(mpSecondTexture, src->mpSecondTexture);
    mfOffsetU = src->mfOffsetU;
    mfOffsetV = src->mfOffsetV;
    mfRepeatU = src->mfRepeatU;
    mfRepeatV = src->mfRepeatV;
    mfRotation = src->mfRotation;
    mfAlpha = src->mfAlpha;
    mfShininess = src->mfShininess;
    mfAlphaTestRef = src->mfAlphaTestRef;
    mbAlphaBlend = src->mbAlphaBlend;
    mbAlphaTest = src->mbAlphaTest;
    mbUseConstantAlpha = src->mbUseConstantAlpha;
}

// The shared fields are copied by the base class first. The second cast needs source to be an id 7
// record, not just any record of the common base.
void DualTextureSpecularWashShaderData::CopyParamsFromSrc(ShaderData* source)
{
    DualTextureRecordShaderData::CopyParamsFromSrc(source);
    const auto* src = static_cast<const DualTextureSpecularWashShaderData*>(source);
    mfSpecularPower = src->mfSpecularPower;
    mfLinearAttenuation = src->mfLinearAttenuation;
}

// ---------------------------------------------------------------- shaders

void DualTextureEnvMapShader::Init()
{
    DualTextureEnvMapShaderData::InitPropertyList();
    // One DeleteShaderData serves all three data classes, since their destructors are virtual.
    ShaderFactory::RegisterShader(kId, Create, Destroy, createData<DualTextureEnvMapShaderData>,
                                  ShaderFactory::DeleteShaderData);
    PlatformInit();
}

void DualTextureUVAnimEnvMapShader::Init()
{
    // Registered although SetupPass returns false, so that records with this id can still be
    // created and read.
    DualTextureUVAnimEnvMapShaderData::InitPropertyList();
    ShaderFactory::RegisterShader(kId, Create, Destroy, createData<DualTextureUVAnimEnvMapShaderData>,
                                  ShaderFactory::DeleteShaderData);
}

void DualTextureSpecularWashShader::Init()
{
    DualTextureSpecularWashShaderData::InitPropertyList();
    ShaderFactory::RegisterShader(kId, Create, Destroy, createData<DualTextureSpecularWashShaderData>,
                                  ShaderFactory::DeleteShaderData);
}

// A tile is 16 texels and a row of 64 tiles is 1024 texels. For (5, 6) this is 2 * (1 * 1024 + 1 *
// 16 + 2 * 4 + 1) = 2098.
uint32_t DualTextureEnvMapShader::SplayTexelOffset(uint32_t x, uint32_t y)
{
    return 2 * ((y / 4) * 1024 + (x / 4) * 16 + (y % 4) * 4 + (x % 4));
}

void DualTextureEnvMapShader::PlatformInit()
{
    // The pixels live for the run; a second registration reuses them.
    if (!spPixels)
    {
        // On failure spPixels stays null, so a later call tries again and Setup skips loading the
        // texture.
        spPixels = static_cast<uint8_t*>(Memory::Malloc(kSplayBytes, &GfxOsMemTokenDefault, 32));
        if (!spPixels)
        {
            Log::Error("DualTextureEnvMapShader", "no memory for the splay texture");
            return;
        }
        for (uint32_t y = 0; y < kSplaySize; ++y)
            for (uint32_t x = 0; x < kSplaySize; ++x)
            {
                // Each texel stores its own position. In IA8 the first byte is alpha and the
                // second intensity, and an indirect lookup reads alpha as s and the colour as t,
                // so a sample returns the x and y it was taken at.
                uint8_t* texel = spPixels + SplayTexelOffset(x, y);
                texel[0] = static_cast<uint8_t>(x);
                texel[1] = static_cast<uint8_t>(y);
            }
        Gx::InitTexObj(sSplayTexture, spPixels, kSplaySize, kSplaySize, Gx::kTfIA8, Gx::kClamp, Gx::kClamp, false,
                       kSplayBytes);
        // Linear filtering blends neighbouring positions, so the shift changes smoothly across the
        // screen.
        Gx::InitTexObjFilter(sSplayTexture, Gx::kLinear, Gx::kLinear);
    }
    // With the recentring below, a unit view-space normal maps to u = heading + 0.35 * x and v =
    // 0.5 + 0.4 * y. A normal facing the camera hits (heading, 0.5), one pointing straight up has
    // v = 0.9.
    setRows(sNormalScaleMatrix, {0.35f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0, 1});
    // The 0 in row 0, column 3 is a placeholder that Setup overwrites with the heading.
    setRows(sRecenterMatrix, {1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 0, 1});
    setRows(sScreenScaleMtx, {0.2f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 1, 0});
    const float z = kZDivideScale;
    // Together with sScreenScaleMtx this gives s = 0.2x - 0.1z, t = 0.2y - 0.1z, q = -0.2z, so s /
    // q = x / -z + 0.5. The view-space point (1, 0, -4) gives 0.6, 0.4 and 0.8, which is (0.75,
    // 0.5) after the division.
    setRows(sRescaleMtx, {1, 0, 0.5f * z, 0, 0, 1, 0.5f * z, 0, 0, 0, z, 0});
}

float DualTextureEnvMapShader::HeadingOffset(const Matrix4& view)
{
    auto v = [&view](int r, int c) { return view.m[r * 4 + c]; };
    // Column 2 of the view matrix is the camera's backward axis in world space, so its negated x
    // and z are the heading on the ground plane.
    float a = -v(0, 2);
    float b = -v(2, 2);
    float length = std::sqrt(a * a + b * b);
    if (length < 0.000001f)
    {
        // Looking straight up, the camera's up vector points away from the heading and is negated;
        // looking straight down, it points along the heading and is used as it is.
        if (-v(1, 2) > 0.0f)
        {
            a = -v(0, 1);
            b = -v(2, 1);
        }
        else
        {
            a = v(0, 1);
            b = v(2, 1);
        }
        length = std::sqrt(a * a + b * b);
        if (length < 0.000001f)
            return 0.0f; // a degenerate view has no heading
    }
    // The constant is 1 / (2 * pi), turning radians into turns. Looking down -z gives theta = pi
    // and an offset of 0; looking down +x gives theta = -pi / 2 and an offset of 0.75.
    const float theta = std::atan2(-a / length, b / length);
    return 0.5f - theta * 0.15915495f;
}

void DualTextureEnvMapShader::Setup() const
{
    // Stage 0 samples the mask and stage 1 the base, both with coordinate 0; stage 2 samples the
    // environment map with coordinate 1.
    Gx::SetTevOrder(0, 0, 2, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOrder(2, 1, 1, Gx::kChannelColor0A0);
    Gx::SetNumTexGens(3);
    Gx::SetNumTevStages(3);
    // The count is mirrored by hand here and in Cleanup; change it together with the
    // SetNumTevStages call.
    RenderInternals::suNumTevStages = 3;

    // Without a current context the heading of the last call stays in place.
    if (RenderContext* context = RenderContext::GetCurrent())
        sRecenterMatrix[0][3] = HeadingOffset(context->GetMatrix(RenderContext::kMatrixView));

    // A 3x4 generator, because the position lookup needs the third row as the divisor for the
    // perspective.
    Gx::SetTexCoordGen2(2, Gx::kTgMtx3x4, Gx::kTgPos, Gx::kTexMtx2);
    Gx::SetIndTexOrder(0, 2, kSplayMap);
    if (spPixels)
        Gx::LoadTexObj(sSplayTexture, kSplayMap);
    // The exponent -1 halves these factors to 0.125 and 0.25. The bias takes 128 off each splay
    // byte, so the environment lookup moves by -16 to about +16 texels in s and -32 to about +32
    // in t, and hardly at all at the screen centre.
    const float offsets[2][3] = {{0.25f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    Gx::SetIndTexMtx(Gx::kIndTexMtx0, offsets, -1);
    Gx::SetNumIndStages(1);
    Gx::SetTevIndirect(2, 0, Gx::kItf8, Gx::kItbST, Gx::kIndTexMtx0);
}

bool DualTextureEnvMapShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    auto* data = static_cast<DualTextureEnvMapShaderData*>(info->mpShaderData);
    const uint16_t flags = info->muRenderFlags;
    const bool ownerBlends = flags & ShaderPassInfo::kFlagBlend;
    Texture* base = data->GetTextureForSelection(info->muSelectedTexture);
    Texture* mask = data->mpShininessMask;
    Texture* env = data->mpEnvMap;
    const bool texAlphaShines = data->mbUseTexAlphaAsShininess;

    if (info->mpLightList)
    {
        LightManager::EnableLighting(true);
        LightManager::SetupRenderState(info->mpLightList);
    }
    else
        LightManager::EnableLighting(false);
    data->DispatchMaterial();

    loadTexCoordGen0(info->mpMesh);

    const float shine = 255.0f * data->mfShininess;
    // Clamped before the conversion, since casting an out-of-range float to an integer is
    // undefined. A shininess of 0.5 gives 127, and a NaN fails the first comparison and gives 0.
    const uint8_t s = shine > 0.0f ? (shine >= 255.0f ? 255 : static_cast<uint8_t>(shine)) : 0;
    Gx::SetTevKColor(1, s, s, s, s);
    Gx::SetTevColorIn(0, Gx::kCcRasC, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0);
    // Table 1 is set back to plain order first, because only the mask branch below changes it.
    Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChAlpha);

    // Shininess into A1, opacity into A2. With a mask and no base texture,
    // or a mask and the base alpha as shininess, no stage writes A2: it is
    // preloaded opaque so the opacity is the constant alpha alone.
    bool opacityWritten = false;
    if (mask)
    {
        mask->GetState().Dispatch(2);
        Gx::SetTevKAlphaSel(0, Gx::kKSelK1A);
        Gx::SetTevSwapMode(0, Gx::kTevSwap1, Gx::kTevSwap1);
        // Routes the mask's red into alpha, so the alpha stage computes A1 = mask red * shininess
        // and the mask needs no alpha channel of its own.
        Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChRed);
        Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaKonst, Gx::kCaTexA, Gx::kCaZero);
        setStageOps(0, Gx::kTevReg1);
    }
    else
    {
        Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
        setStageOps(0, Gx::kTevReg2);
        opacityWritten = true;
    }
    if (base)
    {
        base->GetState().Dispatch(0);
        if (texAlphaShines)
        {
            // This writes A1 again in stage 1, so when a mask is present too, the base alpha
            // replaces the value stage 0 took from it.
            Gx::SetTevKAlphaSel(1, Gx::kKSelK1A);
            Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaKonst, Gx::kCaTexA, Gx::kCaZero);
            setStageOps(1, Gx::kTevReg1);
        }
        else
        {
            // Opacity becomes vertex alpha * base alpha, replacing the plain vertex alpha stage 0
            // may have put in A2.
            Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaRasA, Gx::kCaTexA, Gx::kCaZero);
            setStageOps(1, Gx::kTevReg2);
            opacityWritten = true;
        }
        Gx::SetTevColorIn(1, Gx::kCcZero, Gx::kCcTexC, Gx::kCcPrev, Gx::kCcZero);
    }
    else
        Gx::SetTevOp(1, Gx::kTevPassClr);
    if (!opacityWritten)
        Gx::SetTevColor(Gx::kTevReg2, 0, 0, 0, 255);

    // Coordinate 1: the environment lookup from the view-space normal.
    float normal[3][4] = {};
    float world[3][4];
    if (RenderContext* context = RenderContext::GetCurrent())
    {
        Matrix4 modelView;
        MatrixMult(modelView, context->GetMatrix(RenderContext::kMatrixWorld),
                   context->GetMatrix(RenderContext::kMatrixView));
        toRows(modelView, world);
        float inverse[3][4];
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling.
        // Translation is left out, as normals have none. For a matrix that cannot be inverted the
        // rows stay zero and all vertices look up the same point, (heading, 0.5).
        if (Gx::MtxInvXpose(world, inverse))
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    normal[r][c] = inverse[r][c];
    }
    else
        setRows(world, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    normal[2][3] = 1.0f;
    float scaled[3][4];
    float lookup[3][4];
    Gx::MtxConcat(sNormalScaleMatrix, normal, scaled);
    Gx::MtxConcat(sRecenterMatrix, scaled, lookup);
    const float lookupRows[2][4] = {{lookup[0][0], lookup[0][1], lookup[0][2], lookup[0][3]},
                                    {lookup[1][0], lookup[1][1], lookup[1][2], lookup[1][3]}};
    Gx::LoadTexMtxImm(lookupRows, Gx::kTexMtx1);
    Gx::SetTexCoordGen2(1, Gx::kTgMtx2x4, Gx::kTgNrm, Gx::kTexMtx1);
    if (env)
        env->GetState().Dispatch(1);

    // Coordinate 2: the projected screen position for the splay lookup.
    float screen[3][4];
    float projected[3][4];
    // Uses the full model-view matrix with its translation, unlike the normal lookup, because this
    // one depends on where the vertex is on screen.
    Gx::MtxConcat(sScreenScaleMtx, world, screen);
    Gx::MtxConcat(sRescaleMtx, screen, projected);
    Gx::LoadTexMtxImm3x4(projected, Gx::kTexMtx2);

    if (!env) // nothing to reflect: the lit base alone
        Gx::SetTevColorIn(2, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcPrev);
    else if (mask || texAlphaShines)
        Gx::SetTevColorIn(2, Gx::kCcZero, Gx::kCcTexC, Gx::kCcA1, Gx::kCcPrev);
    else
    {
        Gx::SetTevKColorSel(2, Gx::kKSelK1);
        // With nothing to modulate it per texel, the constant shininess in K1 weights the
        // reflection.
        Gx::SetTevColorIn(2, Gx::kCcZero, Gx::kCcTexC, Gx::kCcKonst, Gx::kCcPrev);
    }
    // The owner's alpha is carried in the render flags and counts only while the blend flag is
    // set. Stage 2 multiplies it by the opacity in A2, so 128 roughly halves it.
    const uint8_t alpha = ownerBlends ? (flags & ShaderPassInfo::kFlagAlphaMask) : 255;
    Gx::SetTevKColor(0, 0, 0, 0, alpha);
    Gx::SetTevKAlphaSel(2, Gx::kKSelK0A);
    Gx::SetTevAlphaIn(2, Gx::kCaZero, Gx::kCaKonst, Gx::kCaA2, Gx::kCaZero);
    setStageOps(2, Gx::kTevPrev);

    // The order decides: an owner that blends overrides the material's alpha test, and otherwise
    // the alpha test wins over the material's own blending.
    if (data->mbAlphaTest && !ownerBlends)
    {
        Gx::SetAlphaCompare(Gx::kCompareGreater, AlphaTestReference(data->mfAlphaTestRef));
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        // Depth is compared after texturing, so texels the alpha test drops leave no depth behind.
        RenderInternals::SetZCompLoc(0);
        RenderInternals::EnableDepthWrite(true);
    }
    else if (data->mbAlphaBlend || ownerBlends)
    {
        Gx::SetAlphaCompare(Gx::kCompareGreater, 0);
        Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(0);
        // Blended surfaces leave depth alone, so that they do not hide what is drawn behind them
        // later.
        RenderInternals::EnableDepthWrite(false);
    }
    else
    {
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        // No texel can be dropped here, so depth can be compared before texturing.
        RenderInternals::SetZCompLoc(1);
        RenderInternals::EnableDepthWrite(true);
    }
    RenderInternals::SetBackfaceCulling(CullingOfShaderData(data->GetCullingMode()));
    return true;
}

void DualTextureEnvMapShader::Cleanup() const
{
    Gx::SetNumTexGens(1);
    Gx::SetNumTevStages(1);
    // Has to follow the hardware count set just above.
    RenderInternals::suNumTevStages = 1;
    for (uint32_t coord = 0; coord < 3; ++coord)
    {
        // Coordinates 1 and 2 were generated from the normal and the position; they go back to
        // plain texture coordinates for the next shader.
        Gx::SetTexCoordGen2(coord, Gx::kTgMtx2x4, Gx::kTgTex0, Gx::kIdentityTexMtx);
        Gx::SetTexCoordGen(coord, Gx::kIdentityTexMtx);
    }
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 1, 1, Gx::kChannelColor0A0);
    Gx::SetTevOrder(2, 2, 2, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, Gx::kTevModulate);
    // Undoes the mask's swizzle. Left in place, stage 0 of the next shader would read red as its
    // alpha.
    Gx::SetTevSwapMode(0, Gx::kTevSwap0, Gx::kTevSwap0);
    Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChAlpha);
    RenderInternals::SetZCompLoc(1);
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
    // The calls above go straight to Gx, so the context is told which of its states they touched.
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetDirtyStates(kCleanupDirtyMask);
    Gx::SetNumIndStages(0);
    // Stage 2 also has to stop using the indirect lookup, or a later shader with three stages
    // would have its coordinates bent by it.
    Gx::SetTevDirect(2);
}

} // namespace Qorv
