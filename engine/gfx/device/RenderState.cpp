/*
 * Turns the render state records into Gx calls. Each Dispatch clears mbModified and then either
 * writes the device directly or stores its values in RenderInternals and calls an update function
 * there, as depth, fog and lighting do. Only LightState and TextureState look at mbModified
 * themselves; the others send their state whenever they are called. Blend and texture stage state
 * share the TEV through sbBlendUsesTev, so the blend has to be dispatched before the texture stage
 * that depends on it.
 */
#include "engine/gfx/device/RenderState.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/texture/Raster.h"

namespace Qorv {

// The table is indexed by CompareFunction's numeric value, so its order must follow that enum:
// kLessEqual is 5 and entry 5 is kCompareLEqual. Anything from 8 up compares as always.
Gx::ECompare sCompareLookup(uint32_t function)
{
    static const Gx::ECompare kLookup[] = {Gx::kCompareAlways,  Gx::kCompareNever, Gx::kCompareEqual,
                                           Gx::kCompareNEqual,  Gx::kCompareLess,  Gx::kCompareLEqual,
                                           Gx::kCompareGreater, Gx::kCompareGEqual};
    return function < sizeof(kLookup) / sizeof(kLookup[0]) ? kLookup[function] : Gx::kCompareAlways;
}

namespace {

Gx::EBlendFactor blendFactor(uint32_t factor)
{
    // The cast relies on the values up to kInvDstAlpha (9) having the same numbers in BlendFactor
    // and Gx::EBlendFactor. kConstantAlpha is 11, so outside its special pair it becomes one.
    return factor <= BlendFactor::kInvDstAlpha ? static_cast<Gx::EBlendFactor>(factor) : Gx::kFactorOne;
}

} // namespace

void WriteMaskState::Dispatch()
{
    mbModified = false;
    const uint32_t colour = muColorMask & 0x00FFFFFFu;
    // A mask such as 0xFF0000FF leaves 0x000000FF here and returns before the alpha and depth
    // settings too, so the device keeps what it had.
    if (colour != 0 && colour != 0x00FFFFFFu)
        return;
    Gx::SetColorUpdate(colour != 0);
    Gx::SetAlphaUpdate((muColorMask & 0xFF000000u) != 0);
    // Depth write comes from this object and depth test from DepthTestState, but both go out
    // through UpdateZMode. Each stores its own part first and leaves the other's as last
    // dispatched.
    RenderInternals::sbZUpdate = mbDepthWrite;
    RenderInternals::UpdateZMode();
}

// A pixel with alpha can only be rejected once it is textured, so the depth
// compare moves after texturing while the test is on.
void AlphaTestState::Dispatch()
{
    mbModified = false;
    if (mbEnabled)
    {
        RenderInternals::SetZCompLoc(0);
        const Gx::ECompare compare = sCompareLookup(muFunction);
        const uint8_t reference = static_cast<uint8_t>(muReference & 255);
        // The hardware joins two compares; giving it the same one twice with OR yields the result
        // of that single compare.
        Gx::SetAlphaCompare(compare, reference, Gx::kAlphaOpOr, compare, reference);
        return;
    }
    RenderInternals::SetZCompLoc(1);
    // Always AND always lets every pixel through, which is how the test is turned off.
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
}

void DepthTestState::Dispatch()
{
    mbModified = false;
    RenderInternals::sbZTest = mbEnabled;
    RenderInternals::seZCompareFunc = sCompareLookup(muFunction);
    RenderInternals::UpdateZMode();
}

void ScissorTestState::Dispatch()
{
    mbModified = false;
    // Converting a negative float to unsigned is undefined in C++, so anything not above zero, NaN
    // included, becomes 0. Fractions are cut off: 10.9 gives 10.
    auto pixels = [](float value) { return value > 0.0f ? static_cast<uint32_t>(value) : 0u; };
    Gx::SetScissor(pixels(mRect.x), pixels(mRect.y), pixels(mRect.z), pixels(mRect.w));
}

// The constant-alpha pair has no hardware factor: texture stage 0 multiplies
// the texture's alpha by the constant's and ordinary alpha blending follows.
void BlendState::Dispatch()
{
    mbModified = false;
    if (!mbEnabled)
    {
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        RenderInternals::sbBlendUsesTev = false;
        return;
    }
    const Gx::EBlendType type = muOperation == BlendOperation::kSubtract ? Gx::kBlendTypeSubtract : Gx::kBlendTypeBlend;
    // Both factors must match to take the TEV path; one constant factor alone goes through
    // blendFactor and is sent as one.
    if (muSourceFactor != BlendFactor::kConstantAlpha || muDestinationFactor != BlendFactor::kInvConstantAlpha)
    {
        Gx::SetBlendMode(type, blendFactor(muSourceFactor), blendFactor(muDestinationFactor), Gx::kLogicCopy);
        RenderInternals::sbBlendUsesTev = false;
        return;
    }
    Gx::SetBlendMode(type, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicCopy);
    Gx::SetNumTevStages(1);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevKColor(0, mConstantColor.r, mConstantColor.g, mConstantColor.b, mConstantColor.a);
    Gx::SetTevKAlphaSel(0, Gx::kKSelK0A);
    // A TEV stage computes d + (1 - c) * a + c * b. With only d set, the texture colour passes
    // unchanged and the vertex colour plays no part.
    Gx::SetTevColorIn(0, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcTexC);
    // Here b is the texture's alpha and c the constant's, so the stage outputs their product:
    // texture alpha 255 with constant alpha 128 gives about 128, which the source-alpha blend
    // above then uses.
    Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaTexA, Gx::kCaKonst, Gx::kCaZero);
    Gx::SetTevColorOp(0, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(0, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    RenderInternals::suNumTevStages = 1;
    // Tells TextureStageState::Dispatch to leave the stage alone; without it the next stage
    // dispatch would replace the alpha product set up here.
    RenderInternals::sbBlendUsesTev = true;
}

void DitherState::Dispatch()
{
    mbModified = false;
    Gx::SetDither(mbEnabled);
}

void FogState::Dispatch()
{
    mbModified = false;
    RenderInternals::sbFogEnabled = mbEnabled;
    // Colour and distances are taken over only while fog is on; switching it off leaves the last
    // ones stored.
    if (mbEnabled)
    {
        RenderInternals::sFogColor = Color(mColor.r, mColor.g, mColor.b, 0);
        RenderInternals::sfFogStartDistance = mfStart;
        RenderInternals::sfFogEndDistance = mfEnd;
    }
    // Called in both cases and after the values are stored, so that turning fog off is passed on
    // as well.
    RenderInternals::UpdateFogWithCurrentCamera();
}

// The level-of-detail bias every texture object is built with.
float TextureState::sfLodBias = 0.0f;

namespace {

// Palette textures never blend between mip levels.
const Gx::ETexFilter eFilterLookupDirectColor[6] = {Gx::kNear,       Gx::kLinear,     Gx::kNearMipNear,
                                                    Gx::kLinMipNear, Gx::kNearMipLin, Gx::kLinMipLin};
// Entries 4 and 5 repeat 2 and 3: filter 5 gives kLinMipNear here but kLinMipLin in the direct
// table.
const Gx::ETexFilter eFilterLookupIndexedColor[6] = {Gx::kNear,       Gx::kLinear,      Gx::kNearMipNear,
                                                     Gx::kLinMipNear, Gx::kNearMipNear, Gx::kLinMipNear};

} // namespace

TextureState::~TextureState()
{
    SetRaster(nullptr);
}

TextureState& TextureState::operator=(const TextureState& other)
{
    if (this == &other)
        return *this;
    // Goes through SetRaster so that the reference counts stay balanced. In the copy constructor
    // mpRaster starts as null, so nothing is released.
    SetRaster(other.mpRaster);
    mbModified = other.mbModified;
    muWrapS = other.muWrapS;
    muWrapT = other.muWrapT;
    muMinFilter = other.muMinFilter;
    muMagFilter = other.muMagFilter;
    // The built objects travel with their version and the modified flag, so a copy of an
    // up-to-date state needs no rebuild of its own.
    mTexObj = other.mTexObj;
    mTlutObj = other.mTlutObj;
    muBuiltVersion = other.muBuiltVersion;
    return *this;
}

// Does not touch mbModified. A caller that binds another raster must set it, because the version
// check in Dispatch misses two rasters that happen to have equal versions.
void TextureState::SetRaster(Raster* raster)
{
    // Taking the new reference first matters when the same raster is set again: releasing first
    // could drop its last reference.
    if (raster)
        raster->AddRef();
    if (mpRaster)
        mpRaster->RemoveRef();
    mpRaster = raster;
}

void TextureState::Dispatch(uint32_t unit)
{
    if (mpRaster && (mbModified || muBuiltVersion != mpRaster->GetVersion()))
    {
        mpRaster->SetupTexObj(&mTexObj, &mTlutObj, static_cast<TextureWrap>(muWrapS), static_cast<TextureWrap>(muWrapT),
                              unit);
        const Gx::ETexFilter* lookup =
            mpRaster->IsPaletteFormat() ? eFilterLookupIndexedColor : eFilterLookupDirectColor;
        // A filter number of 6 or more would read past the table, so it falls back to entry 0,
        // nearest.
        Gx::InitTexObjFilter(mTexObj, lookup[muMinFilter < 6 ? muMinFilter : 0],
                             lookup[muMagFilter < 6 ? muMagFilter : 0]);
        Gx::InitTexObjLODBias(mTexObj, sfLodBias);
        muBuiltVersion = mpRaster->GetVersion();
    }
    mbModified = false;
    if (!mpRaster)
        return;
    // Loading happens on every call, not just after a rebuild, since the unit may hold another
    // object's texture by now.
    if (mpRaster->IsPaletteFormat())
        Gx::LoadTlut(mTlutObj, unit);
    Gx::LoadTexObj(mTexObj, unit);
}

void TextureStageState::Dispatch(uint32_t unit)
{
    mbModified = false;
    if (RenderInternals::sbBlendUsesTev)
        return;
    if (!mbEnabled)
    {
        Gx::SetTevOp(unit, Gx::kTevPassClr);
        return;
    }
    switch (muFunction)
    {
        case TextureFunction::kAdd:
            // With b and c zero the stage formula leaves a + d, texture plus vertex colour. The
            // clamp in the colour op limits the sum, so 200 + 100 gives 255.
            Gx::SetTevColorIn(unit, Gx::kCcTexC, Gx::kCcZero, Gx::kCcZero, Gx::kCcRasC);
            Gx::SetTevColorOp(unit, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
            break;
        case TextureFunction::kDecal:
            Gx::SetTevOp(unit, Gx::kTevDecal);
            break;
        case TextureFunction::kBlend:
            Gx::SetTevOp(unit, Gx::kTevBlend);
            break;
        case TextureFunction::kReplace:
            Gx::SetTevOp(unit, Gx::kTevReplace);
            break;
        default:
            Gx::SetTevOp(unit, Gx::kTevModulate);
            break;
    }
}

void LightingGlobalState::Dispatch()
{
    mbModified = false;
    RenderInternals::sAmbientLightColor = mAmbientLight;
}

namespace {

// Directions go to view space by the transpose of the inverse view matrix.
Vector3 viewDirection(const Vector3& direction, const Matrix4& view)
{
    // For a view that only rotates and moves, the inverse transpose has the same rotation as the
    // view itself; the two differ once the view scales. The result is not normalised.
    Matrix4 inverse, normal;
    MatrixInverse4x3(inverse, view);
    MatrixTranspose(normal, inverse);
    Vector3 out;
    MatrixTransformVector(out, direction, normal);
    return out;
}

} // namespace

void LightState::Dispatch(uint32_t unit, const Matrix4& view)
{
    // Positions and directions are stored in view space, so a light has to be marked modified when
    // the view changes too, or it stays where the old view put it.
    if (!mbModified)
        return;
    mbModified = false;
    const Color& c = mHardwareColor;
    Vector3 at;
    switch (muType)
    {
        case LightType::kDirectional:
        {
            // A far point against the direction.
            at = viewDirection(mDirection, view) * -10000000.0f;
            Gx::InitLightPos(mLightObj, at.x, at.y, at.z);
            Gx::InitLightColor(mLightObj, c.r, c.g, c.b, c.a);
            // Only the constant terms are 1, so neither angle nor distance weakens a directional
            // light.
            Gx::InitLightAttn(mLightObj, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
            break;
        }
        case LightType::kPoint:
            MatrixTransformPoint(at, mPosition, view);
            Gx::InitLightPos(mLightObj, at.x, at.y, at.z);
            Gx::InitLightColor(mLightObj, c.r, c.g, c.b, c.a);
            Gx::InitLightSpot(mLightObj, 0.0f, Gx::kSpotOff);
            // Brightness falls to 0.5 at a distance of mfRange, 10 units by default.
            Gx::InitLightDistAttn(mLightObj, mfRange, 0.5f, Gx::kDistAttnSteep);
            break;
        case LightType::kSpot:
        {
            MatrixTransformPoint(at, mPosition, view);
            Gx::InitLightPos(mLightObj, at.x, at.y, at.z);
            const Vector3 direction = viewDirection(mDirection, view);
            Gx::InitLightDir(mLightObj, direction.x, direction.y, direction.z);
            Gx::InitLightColor(mLightObj, c.r, c.g, c.b, c.a);
            // Converts radians to degrees: 0.785398 becomes 45. The default of 3.141593 becomes
            // 180, beyond the right angle up to which a cone applies.
            Gx::InitLightSpot(mLightObj, mfSpotCutoff * 57.29578f, Gx::kSpotCos);
            // InitLightAttn sets all six coefficients at once. The angle terms that InitLightSpot
            // has just written are handed back so that only the distance terms change, which is
            // why the spot call comes first.
            Gx::InitLightAttn(mLightObj, mLightObj.mafAngle[0], mLightObj.mafAngle[1], mLightObj.mafAngle[2], mfK0,
                              mfK1, mfK2);
            break;
        }
        case LightType::kGlobalAmbient:
            return;
        default:
            // An ambient light loads the light object as it stands.
            break;
    }
    // Lights are named by bit, not by number: unit 3 is mask 8.
    Gx::LoadLightObjImm(mLightObj, 1u << unit);
}

void MaterialState::Dispatch()
{
    mbModified = false;
    if (mbConstantColorFlag)
    {
        const Color& c = mConstantColor;
        Gx::SetChanAmbColor(Gx::kChannelColor0A0, c.r, c.g, c.b, c.a);
        Gx::SetChanMatColor(Gx::kChannelColor0A0, c.r, c.g, c.b, c.a);
        RenderInternals::sMaterialAmbientColor = c;
        if (RenderInternals::sbLightingEnabled)
        {
            // Source 0 is the register, so the lit result uses the constant colour set above
            // instead of the vertex colours.
            RenderInternals::sDiffuseSource = RenderInternals::sAmbientSource = 0;
            RenderInternals::UpdateLightingWithCurrentMaterial();
            return;
        }
        // Lit by no light: the constant colour times the vertex colour.
        Gx::SetChanCtrl(Gx::kChannelColor0A0, true, Gx::kSrcVertex, Gx::kSrcRegister, 0, Gx::kDiffuseNone,
                        Gx::kAttnNone);
        return;
    }
    Gx::SetChanAmbColor(Gx::kChannelColor0A0, mAmbient.r, mAmbient.g, mAmbient.b, mAmbient.a);
    Gx::SetChanMatColor(Gx::kChannelColor0A0, mDiffuse.r, mDiffuse.g, mDiffuse.b, mDiffuse.a);
    RenderInternals::sMaterialAmbientColor = mAmbient;
    RenderInternals::sDiffuseSource = muDiffuseSource;
    RenderInternals::sAmbientSource = muAmbientSource;
    // Runs last because the ambient colour and both sources it depends on have to be stored first.
    RenderInternals::UpdateLightingWithCurrentMaterial();
}

// Each branch records the mode beside the device call so that sBackfaceCullingMode matches the
// hardware. While culling is enabled, a muMode other than 0 or 1 changes neither.
void CullingState::Dispatch()
{
    mbModified = false;
    if (!mbEnabled)
    {
        RenderInternals::sBackfaceCullingMode = kCullingNone;
        Gx::SetCullMode(Gx::kCullNone);
    }
    else if (muMode == 1)
    {
        RenderInternals::sBackfaceCullingMode = kCullingBack;
        Gx::SetCullMode(Gx::kCullBack);
    }
    else if (muMode == 0)
    {
        RenderInternals::sBackfaceCullingMode = kCullingFront;
        Gx::SetCullMode(Gx::kCullFront);
    }
}

} // namespace Qorv
