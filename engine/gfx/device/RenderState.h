#pragma once
// Render state objects: small value records, one class per kind of device
// state. Drawing code fills the objects it owns, points the render context at
// them and dispatches before drawing; only kinds marked dirty reach the
// device. Whoever changes a field of an object that may be current sets
// mbModified again; a dispatch clears it. Constructors set mbModified.
//
// Kinds this device has no hardware for (colour test, stencil, logic op,
// texture transform, antialiasing, normals, shade mode, clip planes, skin)
// dispatch by clearing the flag only.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/device/Color.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexture.h"

#include <cstdint>

namespace Qorv {

class Raster;

namespace CompareFunction {
enum : uint32_t
{
    kAlways,
    kNever,
    kEqual,
    kNotEqual,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
};
} // namespace CompareFunction

// The hardware's compare for each CompareFunction; unknown values compare as always.
Gx::ECompare sCompareLookup(uint32_t function);

namespace BlendOperation {
enum : uint32_t
{
    kAdd,
    kSubtract, // any other value blends as add
};
} // namespace BlendOperation

namespace BlendFactor {
enum : uint32_t
{
    kZero,
    kOne,
    kSrcColor,
    kInvSrcColor,
    kDstColor,
    kInvDstColor,
    kSrcAlpha,
    kInvSrcAlpha,
    kDstAlpha,
    kInvDstAlpha,
    kUnused10,         // sent as one
    kConstantAlpha,    // as a source with kInvConstantAlpha as destination: texture alpha x the constant's
    kInvConstantAlpha, // sent as one in any other pair
};
} // namespace BlendFactor

namespace TextureFunction {
enum : uint32_t
{
    kModulate,
    kDecal,
    kBlend,
    kReplace,
    kAdd,
};
} // namespace TextureFunction

namespace LightType {
enum : uint32_t
{
    kDirectional,
    kPoint,
    kSpot,
    kAmbient,
    kGlobalAmbient,
};
} // namespace LightType

// The culling the device was last given (1 front faces, 2 none, 3 back faces);
// as an argument of RenderInternals::SetBackfaceCulling, 0 means as the
// context's default culling state says.
enum BackfaceCullingMode : uint32_t
{
    kCullingAsDefault = 0,
    kCullingFront = 1,
    kCullingNone = 2,
    kCullingBack = 3,
};

class WriteMaskState
{
public:
    // The colour bits must be all set or all clear: a partial mask changes nothing on the device.
    void Dispatch();

    bool mbModified = true;
    uint32_t muColorMask = 0xFFFFFFFF; // alpha in the top byte, red, green, blue below
    uint32_t muSecondMask = 0xFFFFFFFF;
    bool mbDepthWrite = true;
};

class AlphaTestState
{
public:
    void Dispatch();

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muFunction = CompareFunction::kGreaterEqual;
    uint32_t muReference = 127;
};

class ColorTestState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muFunction = CompareFunction::kEqual;
    Color mColor = Color(255, 255, 255, 255);
};

class DepthTestState
{
public:
    void Dispatch();

    bool mbModified = true;
    bool mbEnabled = true;
    uint32_t muFunction = CompareFunction::kLessEqual;
};

class ScissorTestState
{
public:
    void Dispatch(); // the rectangle only: the enabled flag is not consulted

    bool mbModified = true;
    bool mbEnabled = true;
    Vector4 mRect = Vector4(0.0f, 0.0f, 1.0f, 1.0f); // left, top, width, height in pixels
};

class StencilTestState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muFunction = 0;
    uint32_t muReference = 0;
    uint32_t muMask = 255;
    uint32_t mauOperations[3] = {0, 0, 0};
};

class BlendState
{
public:
    void Dispatch();

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muOperation = BlendOperation::kAdd;
    uint32_t muSourceFactor = BlendFactor::kSrcAlpha;
    uint32_t muDestinationFactor = BlendFactor::kInvSrcAlpha;
    Color mConstantColor = Color(255, 255, 255, 255);
};

class LogicOpState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muOperation = 15;
};

class DitherState
{
public:
    void Dispatch();

    bool mbModified = true;
    bool mbEnabled = false;
    Matrix4 mMatrix = Matrix4::IDENTITY;
};

class FogState
{
public:
    void Dispatch(); // type and density are not used by this device

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muType = 0;
    float mfStart = 100.0f;
    float mfEnd = 10000.0f;
    float mfDensity = 1.0f;
    Color mColor = Color(255, 255, 255, 255);
};

class TextureGlobalState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    Color mColor = Color(255, 255, 255, 255);
};

// A texture's sampling state for one unit; it holds a reference to its
// raster. Binding rebuilds the hardware objects when the state is modified
// or the raster was edited since, then loads them into the unit.
class TextureState
{
public:
    TextureState() = default;
    ~TextureState();
    TextureState(const TextureState& other) { *this = other; }
    TextureState& operator=(const TextureState& other);

    void Dispatch(uint32_t unit);
    static void Copy(TextureState& destination, const TextureState& source) { destination = source; }
    void SetRaster(Raster* raster); // referenced before the old one is released

    // Shared by every state; nothing changes it.
    static float sfLodBias;

    bool mbModified = true;
    Raster* mpRaster = nullptr;
    uint32_t muWrapS = 0;
    uint32_t muWrapT = 0;
    uint32_t muMinFilter = 0;
    uint32_t muMagFilter = 0;
    // The hardware objects, and the raster version they were built from.
    Gx::TexObj mTexObj;
    Gx::TlutObj mTlutObj;
    uint32_t muBuiltVersion = 0;
};

// Texture level-of-detail settings have no dispatch of their own.
class TextureLodState
{
public:
    bool mbModified = true;
};

class TextureStageState
{
public:
    void Dispatch(uint32_t unit);

    bool mbModified = true;
    uint32_t muFunction = TextureFunction::kModulate;
    Color mColor = Color(255, 255, 255, 255);
    bool mbEnabled = true;
};

class TextureTransformState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    Matrix4 mMatrix = Matrix4::IDENTITY;
};

class LightingGlobalState
{
public:
    void Dispatch();

    bool mbModified = true;
    bool mbFlag = false;
    Color mAmbientLight = Color(0, 0, 0, 0);
};

class LightState
{
public:
    // Loads the light into hardware light `unit`; view is the context's view
    // matrix. Nothing happens unless the object is modified.
    void Dispatch(uint32_t unit, const Matrix4& view);

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muType = LightType::kDirectional;
    Color mColor = Color(0, 0, 0, 0); // what the ambient sum reads
    Color mHardwareColor = Color(255, 255, 255, 255);
    uint32_t muSpecularEnable = 0;
    Color mSpecularColor = Color(0, 0, 0, 0);
    Vector3 mPosition = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 mDirection = Vector3(0.0f, 0.0f, -1.0f);
    float mfK0 = 1.0f;
    float mfK1 = 0.0f;
    float mfK2 = 0.0f;
    float mfSpotCutoff = 3.141593f; // radians; above a right angle the cone is off
    float mfSpotExponent = 1.0f;
    Gx::LightObj mLightObj; // what an ambient light loads unchanged
    float mfRange = 10.0f;
};

class MaterialState
{
public:
    void Dispatch();
    static void Copy(MaterialState& destination, const MaterialState& source) { destination = source; }

    bool mbModified = true;
    bool mbConstantColorFlag = false;
    Color mConstantColor = Color(255, 255, 255, 255);
    Color mColor = Color(0, 0, 0, 0);
    Color mAmbient = Color(0, 0, 0, 0);
    Color mDiffuse = Color(255, 255, 255, 255);
    Color mSpecular = Color(0, 0, 0, 0);
    float mfValue = 0.0f;
    uint32_t muAmbientSource = 0; // 0 the register, otherwise the vertex colour
    uint32_t muDiffuseSource = 0;
    uint32_t muSpecularMode = 0;
    uint32_t muSpare = 0;
};

class AntialiasingState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbEnabled = false;
};

class NormalState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbFlag = false;
};

class CullingState
{
public:
    void Dispatch(); // mode 0 culls the hardware's front faces, 1 its back faces

    bool mbModified = true;
    bool mbEnabled = false;
    uint32_t muMode = 0;
};

class ShadeModeState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    uint32_t muMode = 1;
};

class ClipState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbEnabled = true;
    uint32_t muValue = 0;
    Vector4 mPlane = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
};

class SkinState
{
public:
    void Dispatch() { mbModified = false; }

    bool mbModified = true;
    bool mbFlag = false;
};

} // namespace Qorv
