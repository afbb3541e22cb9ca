#pragma once
// The graphics library stand-in. Drawing code records commands into a FIFO
// that lives in engine memory; a backend runs them, in issue order, when the
// FIFO is flushed, when it fills up, and at every display copy. Only the
// thread that holds the render context records commands, and the backend runs
// on that same thread (its GPU context is current there), so commands need no
// locking of their own.
//
// Draw-sync tokens and breakpoints report progress through the FIFO the way the hardware's
// interrupt does: the callback runs as execution passes the token. Textures
// stay in engine memory (Gx::TexObj); the backend uploads a texture the first
// time it is used after it was created or changed.
//
// Without a backend (tests, or no video) commands are dropped when run, and
// tokens still report.
//
// Growing the library: a new call encodes a new ECommand with its payload
// here and decodes it into Command; backends switch on the kind. The frame
// synchronisation of the renderer builds on the draw-sync tokens, the
// breakpoints and the read and write pointers.
#include <cstdint>

namespace Qorv {
namespace Gx {

class Backend;

// A texture object: an image in engine memory that the caller owns and keeps
// valid until the texture is released or changed. InitTexObj below makes an
// untiled RGBA8 one; GxTexture.h the hardware's tiled formats, with their
// sampling settings.
struct TexObj
{
    const uint8_t* mpPixels = nullptr;
    uint16_t muWidth = 0;
    uint16_t muHeight = 0;
    uint32_t muSerial = 0;     // names the texture to the backend; never reused
    uint32_t muVersion = 0;    // bumped by InvalidateTexObj
    uint32_t meFormat = 0x100; // Gx::ETexFmt; untiled RGBA8 rows by default
    uint32_t muByteSize = 0;   // bytes the image may be read from (0: as many as the format needs)
    uint8_t meWrapS = 0;       // Gx::ETexWrap
    uint8_t meWrapT = 0;
    uint8_t meMinFilter = 0; // Gx::ETexFilter
    uint8_t meMagFilter = 0;
    uint8_t mbMipMap = 0;
    uint8_t muTlutSlot = 0;
    uint8_t mauPad[2] = {};
    float mfMinLod = 0.0f;
    float mfMaxLod = 0.0f;
    float mfLodBias = 0.0f;
};

struct Vertex
{
    float mfX, mfY, mfZ;
    float mfU, mfV;
    uint8_t mauColor[4]; // r, g, b, a
};

enum EBlendMode : uint32_t
{
    kBlendNone = 0,  // source replaces the frame
    kBlendAlpha = 1, // source alpha over the frame
};

// Pixel-pipeline enumerations; values are the hardware's.
enum ECompare : uint32_t
{
    kCompareNever,
    kCompareLess,
    kCompareEqual,
    kCompareLEqual,
    kCompareGreater,
    kCompareNEqual,
    kCompareGEqual,
    kCompareAlways,
};

enum EBlendType : uint32_t
{
    kBlendTypeNone,
    kBlendTypeBlend,
    kBlendTypeLogic,
    kBlendTypeSubtract, // frame minus source; the factors are ignored
};

// Any factor may stand on either side (the hardware offers source colour only
// as the destination factor and the other way round).
enum EBlendFactor : uint32_t
{
    kFactorZero,
    kFactorOne,
    kFactorSrcColor,
    kFactorInvSrcColor,
    kFactorDstColor,
    kFactorInvDstColor,
    kFactorSrcAlpha,
    kFactorInvSrcAlpha,
    kFactorDstAlpha,
    kFactorInvDstAlpha,
};

enum ELogicOp : uint32_t
{
    kLogicClear,
    kLogicAnd,
    kLogicRevAnd,
    kLogicCopy,
    kLogicInvAnd,
    kLogicNoOp,
    kLogicXor,
    kLogicOr,
    kLogicNor,
    kLogicEquiv,
    kLogicInv,
    kLogicRevOr,
    kLogicInvCopy,
    kLogicInvOr,
    kLogicNand,
    kLogicSet,
};

enum EAlphaOp : uint32_t
{
    kAlphaOpAnd,
    kAlphaOpOr,
    kAlphaOpXor,
    kAlphaOpXnor,
};

// Front faces wind counter-clockwise on screen.
enum ECullMode : uint32_t
{
    kCullNone,
    kCullFront,
    kCullBack,
    kCullAll,
};

enum EPixelFormat : uint32_t
{
    kPixelRgb8Z24,
    kPixelRgba6Z24,
    kPixelRgb565Z16,
};

// Texture environment.
constexpr uint32_t kMaxTevStages = 16;
constexpr uint8_t kTexCoordNull = 0xFF;
constexpr uint8_t kTexMapNull = 0xFF;

enum EChannel : uint32_t
{
    kChannelColor0,
    kChannelColor1,
    kChannelAlpha0,
    kChannelAlpha1,
    kChannelColor0A0,
    kChannelColor1A1,
    kChannelZero,
    kChannelAlphaBump,
    kChannelNull = 0xFF,
};

enum ETevColorArg : uint32_t
{
    kCcPrev,
    kCcAPrev,
    kCcC0,
    kCcA0,
    kCcC1,
    kCcA1,
    kCcC2,
    kCcA2,
    kCcTexC,
    kCcTexA,
    kCcRasC,
    kCcRasA,
    kCcOne,
    kCcHalf,
    kCcKonst,
    kCcZero,
};

enum ETevAlphaArg : uint32_t
{
    kCaPrev,
    kCaA0,
    kCaA1,
    kCaA2,
    kCaTexA,
    kCaRasA,
    kCaKonst,
    kCaZero,
};

enum ETevOp : uint32_t
{
    kTevAdd = 0,
    kTevSub = 1,
    kTevCompR8Gt = 8,
    kTevCompR8Eq,
    kTevCompGR16Gt,
    kTevCompGR16Eq,
    kTevCompBGR24Gt,
    kTevCompBGR24Eq,
    kTevCompRGB8Gt, // alpha stages: compare alpha
    kTevCompRGB8Eq,
};

enum ETevBias : uint32_t
{
    kTevBiasZero,
    kTevBiasAddHalf,
    kTevBiasSubHalf,
};

enum ETevScale : uint32_t
{
    kTevScale1,
    kTevScale2,
    kTevScale4,
    kTevDivide2,
};

enum ETevReg : uint32_t
{
    kTevPrev,
    kTevReg0,
    kTevReg1,
    kTevReg2,
};

// The preset stage operations of SetTevOp.
enum ETevMode : uint32_t
{
    kTevModulate,
    kTevDecal,
    kTevBlend,
    kTevReplace,
    kTevPassClr,
};

// Constant selections: fractions of one, a whole constant register, or one of its components.
enum EKonstSel : uint32_t
{
    kKSelOne = 0x00,
    kKSel7_8,
    kKSel3_4,
    kKSel5_8,
    kKSel1_2,
    kKSel3_8,
    kKSel1_4,
    kKSel1_8,
    kKSelK0 = 0x0C, // colour selections only
    kKSelK1,
    kKSelK2,
    kKSelK3,
    kKSelK0R = 0x10,
    kKSelK1R,
    kKSelK2R,
    kKSelK3R,
    kKSelK0G = 0x14,
    kKSelK1G,
    kKSelK2G,
    kKSelK3G,
    kKSelK0B = 0x18,
    kKSelK1B,
    kKSelK2B,
    kKSelK3B,
    kKSelK0A = 0x1C,
    kKSelK1A,
    kKSelK2A,
    kKSelK3A,
};

// Colour channels and lights.
enum EColorSrc : uint32_t
{
    kSrcRegister,
    kSrcVertex,
};

enum EDiffuseFn : uint32_t
{
    kDiffuseNone,
    kDiffuseSign,
    kDiffuseClamp,
};

enum EAttnFn : uint32_t
{
    kAttnSpecular,
    kAttnSpot,
    kAttnNone,
};

enum ESpotFn : uint32_t
{
    kSpotOff,
    kSpotFlat,
    kSpotCos,
    kSpotCos2,
    kSpotSharp,
    kSpotRing1,
    kSpotRing2,
};

enum EDistAttnFn : uint32_t
{
    kDistAttnOff,
    kDistAttnGentle,
    kDistAttnMedium,
    kDistAttnSteep,
};

constexpr uint32_t kMaxLights = 8;

// A light as loaded into one of the eight hardware lights. Positions and
// directions are in view space. Attenuation = angle / distance, with
// angle = max(0, a0 + a1 c + a2 c^2) (c the cosine to the direction) and
// distance = k0 + k1 d + k2 d^2.
struct LightObj
{
    float mafPosition[3] = {0.0f, 0.0f, 0.0f};
    float mafDirection[3] = {0.0f, 0.0f, -1.0f};
    uint8_t mauColor[4] = {255, 255, 255, 255};
    float mafAngle[3] = {1.0f, 0.0f, 0.0f};    // a0, a1, a2
    float mafDistance[3] = {1.0f, 0.0f, 0.0f}; // k0, k1, k2
};

enum EFogType : uint32_t
{
    kFogNone = 0,
    kFogPerspLinear = 2,
    kFogPerspExp = 4,
    kFogPerspExp2 = 5,
    kFogPerspRevExp = 6,
    kFogPerspRevExp2 = 7,
    kFogOrthoLinear = 10,
};

enum ECommand : uint32_t
{
    kCmdSetCopyClear = 1,
    kCmdSetViewport,
    kCmdSetProjection,
    kCmdSetBlendMode,
    kCmdSetZMode,
    kCmdSetTexture, // the texture of the one stage, or none: vertex colour only
    kCmdDrawQuad,
    kCmdSetDrawSync,
    kCmdCopyDisp,
    kCmdReleaseTexture,
    // Pixel pipeline. Arguments are in mauArgs in the order of the call unless said otherwise.
    kCmdSetZCompLoc,     // before texturing
    kCmdSetAlphaCompare, // comp0, ref0, op, comp1, ref1
    kCmdSetColorUpdate,  // enable
    kCmdSetAlphaUpdate,  // enable
    kCmdSetDither,       // enable
    kCmdSetCullMode,     // mode
    kCmdSetScissor,      // left, top, width, height
    kCmdSetDispCopySrc,  // left, top, width, height
    kCmdSetDispCopyDst,  // width, height
    kCmdSetCopyFilter,   // antialias, vertical filter
    kCmdSetPixelFormat,  // format
    kCmdClearPixMetric,  // starts counting
    kCmdLoadPosMtx,      // slot; mafValues: 3 x 4 rows
    kCmdLoadNrmMtx,      // slot; mafValues: 3 x 3 rows
    kCmdSetCurrentMtx,   // slot
    kCmdDrawTriangle,    // maVertices[0..2], through the current position matrix
    kCmdSetNumTevStages, // count
    kCmdSetTevOrder,     // stage, tex coord, tex map, channel
    kCmdSetTevColorIn,   // stage, a, b, c, d
    kCmdSetTevAlphaIn,   // stage, a, b, c, d
    kCmdSetTevColorOp,   // stage, op, bias, scale, clamp, out reg
    kCmdSetTevAlphaOp,   // stage, op, bias, scale, clamp, out reg
    kCmdSetTevColor,     // reg, red, green, blue, alpha (signed 10-bit each)
    kCmdSetTevKColor,    // konst reg; mauColor
    kCmdSetTevKColorSel, // stage, selection
    kCmdSetTevKAlphaSel, // stage, selection
    kCmdSetNumChans,     // count
    kCmdSetChanCtrl,     // channel, enable, ambient source, material source, light mask, diffuse fn, attn fn
    kCmdSetChanAmbColor, // channel; mauColor
    kCmdSetChanMatColor, // channel; mauColor
    kCmdLoadLight,       // light index; the light in mLight
    kCmdSetFog,          // type; mafValues: start z, end z, near z, far z; mauColor
    kCmdSetDrawsSkipped, // skipped
    kCmdSetDrawsKept,    // kept
    // The commands of the blocks declared further on and in GxTexGen.h,
    // GxCopy.h and GxTexture.h, each block from a value of its own.
    kCmdSetVtxDesc = 0x100,          // attr, type
    kCmdSetVtxAttrFmt = 0x101,       // slot, attr, count, type, frac
    kCmdSetArray = 0x102,            // attr, base (low, high word), stride
    kCmdDraw = 0x103,                // see kDrawHeaderWords
    kCmdLoadTexMtx = 0x120,          // slot; mafValues: 2 x 4 rows (3 x 4 from LoadTexMtxImm3x4)
    kCmdSetNumTexGens = 0x121,       // count
    kCmdSetTexCoordGen = 0x122,      // coord, matrix slot (kIdentityTexMtx: none)
    kCmdSetTexCoordGen2 = 0x123,     // coord, type, source, matrix slot
    kCmdSetIndTexOrder = 0x124,      // ind stage, tex coord, tex map
    kCmdSetIndTexMtx = 0x125,        // matrix, exponent (s32), 6 float bits
    kCmdSetNumIndStages = 0x126,     // count
    kCmdSetTevIndirect = 0x127,      // tev stage, ind stage, format, bias, matrix
    kCmdSetTevSwapMode = 0x128,      // stage, ras table, tex table
    kCmdSetTevSwapModeTable = 0x129, // table, red, green, blue, alpha
    kCmdCopyTex = 0x140,             // see CopyTex
    kCmdSetZScaleOffset = 0x141,     // scale, offset as float bits
    kCmdSetCopyTarget = 0x142,       // see SetCopyTarget
    kCmdReadBackCopyTarget = 0x143,  // see ReadBackCopyTarget
    kCmdScreenExtract = 0x150,       // the screen passes of GxScreenPass.h
    kCmdScreenSpread = 0x151,
    kCmdScreenAddGlow = 0x152,
    kCmdScreenBlurAndShrink = 0x153,
    kCmdScreenDepthMix = 0x154,
    kCmdLoadTexObj = 0x180,     // unit, then the TexObj
    kCmdLoadTlut = 0x181,       // slot, then the TlutObj
    kCmdRunWhenReached = 0x1F0, // callback, argument (low, high words each)
};

// One decoded command, as a backend receives it.
struct Command
{
    ECommand meKind;
    uint8_t mauColor[4];     // copy clear, constant and channel colours, fog colour
    float mafValues[16];     // viewport x, y, w, h, near, far; projection (column-major 4x4); matrices; fog
    uint32_t muValue;        // blend mode; z test (bit 0) and z write (bit 1); token; clear flag; copy-clear z
    const TexObj* mpTexture; // set texture (null: untextured)
    uint32_t muSerial;       // release texture
    Vertex maVertices[4];    // draw quad, in drawing order around the quad; draw triangle
    uint32_t mauArgs[8];     // the pixel-pipeline arguments
    LightObj mLight;         // load light
};

// The pipeline state the commands leave behind, kept by backends (Track).
struct TevStage
{
    uint8_t muTexCoord = kTexCoordNull;
    uint8_t muTexMap = kTexMapNull;
    uint8_t muChannel = kChannelNull;
    uint8_t mauColorIn[4] = {kCcZero, kCcZero, kCcZero, kCcZero};
    uint8_t mauAlphaIn[4] = {kCaZero, kCaZero, kCaZero, kCaZero};
    uint8_t mauColorOp[5] = {kTevAdd, kTevBiasZero, kTevScale1, 1, kTevPrev}; // op, bias, scale, clamp, out
    uint8_t mauAlphaOp[5] = {kTevAdd, kTevBiasZero, kTevScale1, 1, kTevPrev};
    uint8_t muKColorSel = kKSelOne;
    uint8_t muKAlphaSel = kKSelOne;
};

struct ChanCtrl
{
    bool mbEnabled = false;
    EColorSrc meAmbientSrc = kSrcRegister;
    EColorSrc meMaterialSrc = kSrcVertex;
    uint32_t muLightMask = 0;
    EDiffuseFn meDiffuse = kDiffuseNone;
    EAttnFn meAttn = kAttnNone;
};

struct State
{
    uint8_t mauCopyClear[4] = {0, 0, 0, 255};
    uint32_t muCopyClearZ = 0xFFFFFF;
    float mafViewport[6] = {0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f}; // x, y, width, height, near, far
    uint32_t mauScissor[4] = {0, 0, 640, 480};                       // left, top, width, height
    bool mbZTest = true;
    ECompare meZCompare = kCompareLEqual;
    bool mbZUpdate = true;
    bool mbZBeforeTexturing = true;
    EBlendType meBlendType = kBlendTypeNone;
    EBlendFactor meBlendSrc = kFactorOne;
    EBlendFactor meBlendDst = kFactorZero;
    ELogicOp meLogicOp = kLogicCopy;
    ECompare meAlphaComp0 = kCompareAlways;
    uint8_t muAlphaRef0 = 0;
    EAlphaOp meAlphaOp = kAlphaOpAnd;
    ECompare meAlphaComp1 = kCompareAlways;
    uint8_t muAlphaRef1 = 0;
    bool mbColorUpdate = true;
    bool mbAlphaUpdate = true;
    bool mbDither = true;
    ECullMode meCull = kCullBack;
    uint32_t mauDispCopySrc[4] = {0, 0, 640, 480};
    uint32_t mauDispCopyDst[2] = {640, 480};
    bool mbCopyAntialias = false;
    bool mbCopyVerticalFilter = false;
    EPixelFormat mePixelFormat = kPixelRgb8Z24;
    uint32_t muCurrentMtx = 0;
    uint32_t muNumTevStages = 1;
    TevStage maTev[kMaxTevStages];
    int16_t maaTevColor[4][4] = {}; // prev, reg 0..2; red, green, blue, alpha
    uint8_t maaTevKColor[4][4] = {};
    uint32_t muNumChans = 0;
    ChanCtrl maChan[4];                 // colour 0, colour 1, alpha 0, alpha 1
    uint8_t maaChanAmbColor[2][4] = {}; // channel 0 and 1 (colour and alpha)
    uint8_t maaChanMatColor[2][4] = {};
    LightObj maLights[kMaxLights];
    EFogType meFog = kFogNone;
    float mafFog[4] = {0.0f, 1.0f, 0.1f, 1.0f}; // start z, end z, near z, far z
    uint8_t mauFogColor[4] = {0, 0, 0, 0};
};

// Applies a command's state change; commands that change no state leave it.
void Track(State& state, const Command& command);

// Pixel counts since the last ClearPixMetric: samples that reached the depth
// test and samples that passed it, counted at the top of the pipeline when
// the depth compare runs before texturing and at the bottom when after.
struct PixMetric
{
    uint32_t muTopIn = 0;
    uint32_t muTopOut = 0;
    uint32_t muBottomIn = 0;
    uint32_t muBottomOut = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual void Execute(const Command& command) = 0;
    // The counters as execution has left them (a backend without them counts nothing).
    virtual void ReadPixMetric(PixMetric& metric) { metric = PixMetric(); }
};

// FIFO set-up: the buffer belongs to the caller and stays valid until Shutdown.
void Init(void* buffer, uint32_t size);
void Shutdown();
bool IsInitialized();
void SetBackend(Backend* backend); // null drops commands
Backend* GetBackend();

// Runs the recorded commands, up to an enabled breakpoint.
void Flush();
uint32_t GetWritePointer(); // byte offset in the FIFO where the next command goes
uint32_t GetReadPointer();  // byte offset of the next command to run

// Execution stops before the command at a write pointer taken earlier; the
// callback runs once when it gets there and may move or disable the
// breakpoint (which lets execution go on at the next flush, or at once when
// done from the callback). A FIFO that fills up behind a breakpoint drops it.
void EnableBreakPt(uint32_t writePointer);
void DisableBreakPt();
void SetBreakPtCallback(void (*callback)());

void SetDrawSyncCallback(void (*callback)(uint16_t token));
// The callback set; Shutdown leaves none.
using DrawSyncCallback = void (*)(uint16_t token);
DrawSyncCallback GetDrawSyncCallback();
void SetDrawSync(uint16_t token);
uint16_t ReadDrawSync(); // the last token execution passed
void DrawDone();         // flushes: everything up to an enabled breakpoint has run when it returns

// What a clearing copy leaves behind: colour and 24-bit depth.
void SetCopyClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, uint32_t z = 0xFFFFFF);
// Rectangles are in frame pixels from the top left; depth range from 0 (near) to 1 (far).
void SetViewport(float x, float y, float width, float height, float nearZ = 0.0f, float farZ = 1.0f);
// For the field of an interlaced picture: field 0 moves the viewport up half a line.
void SetViewportJitter(float x, float y, float width, float height, float nearZ, float farZ, uint32_t field);
void SetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
// Clip z runs from 0 (near) to w (far).
void SetProjection(const float columnMajor[16]);
// The console's own form: rows of the column-vector matrix, clip z from -w
// (near) to 0 (far) for both types; converted to the form above.
enum EProjectionType : uint32_t
{
    kProjPerspective = 0,
    kProjOrthographic = 1,
};
void SetProjectionHw(const float rows[16], EProjectionType type);
// Maps x from left to right and y from top to bottom onto the whole viewport.
void SetOrthographic(float top, float bottom, float left, float right, float nearZ, float farZ);
void SetBlendMode(EBlendMode mode);
void SetBlendMode(EBlendType type, EBlendFactor source, EBlendFactor destination, ELogicOp logicOp);
void SetZMode(bool test, bool write); // less or equal
void SetZMode(bool compare, ECompare function, bool update);
void SetZCompLoc(bool beforeTexturing);
// A pixel survives when (alpha comp0 ref0) op (alpha comp1 ref1).
void SetAlphaCompare(ECompare comp0, uint8_t ref0, EAlphaOp op, ECompare comp1, uint8_t ref1);
// One test: both comparisons the same, either passing.
inline void SetAlphaCompare(ECompare compare, uint8_t reference)
{
    SetAlphaCompare(compare, reference, kAlphaOpOr, compare, reference);
}
void SetColorUpdate(bool enable);
void SetAlphaUpdate(bool enable);
void SetDither(bool enable);
void SetCullMode(ECullMode mode);
void SetPixelFormat(EPixelFormat format);

// The pixel counters (PixMetric) count from ClearPixMetric to the first
// ReadPixMetric after it, which freezes them until the next clear (counting
// is not free here). ReadPixMetric runs the FIFO first unless called from a
// draw-sync or breakpoint callback, where execution has reached the caller's
// token.
void ClearPixMetric();
void PixModeSync(); // waits until pixel-mode changes take effect: they always have here
void ReadPixMetric(PixMetric& metric);

// Transform: position and normal matrices (rows of the hardware's column-vector
// form) in ten slots; draws use the current one.
constexpr uint32_t kMaxMatrixSlots = 10;
void LoadPosMtxImm(const float rows[3][4], uint32_t slot);
void LoadNrmMtxImm(const float rows[3][3], uint32_t slot);
void SetCurrentMtx(uint32_t slot);
// Texture-coordinate matrices (rows of the column-vector form, 2 x 4) and
// the generation of coordinate n from texture coordinate 0 through one;
// recorded for the backends (kCmdLoadTexMtx, kCmdSetNumTexGens,
// kCmdSetTexCoordGen).
constexpr uint32_t kIdentityTexMtx = 60;
void LoadTexMtxImm(const float rows[2][4], uint32_t slot);
void SetNumTexGens(uint32_t count);
void SetTexCoordGen(uint32_t coord, uint32_t matrixSlot);
// Helpers of the matrix library: out = a x b, and the inverse transpose of the upper 3 x 3 (false when singular).
void MtxConcat(const float a[3][4], const float b[3][4], float out[3][4]);
bool MtxInvXpose(const float in[3][4], float out[3][4]);

// Texture environment: kept in State; the GL backend draws indexed draws (Begin/End) through it.
void SetNumTevStages(uint32_t count);
void SetTevOrder(uint32_t stage, uint8_t texCoord, uint8_t texMap, EChannel channel);
void SetTevColorIn(uint32_t stage, ETevColorArg a, ETevColorArg b, ETevColorArg c, ETevColorArg d);
void SetTevAlphaIn(uint32_t stage, ETevAlphaArg a, ETevAlphaArg b, ETevAlphaArg c, ETevAlphaArg d);
void SetTevColorOp(uint32_t stage, ETevOp op, ETevBias bias, ETevScale scale, bool clamp, ETevReg out);
void SetTevAlphaOp(uint32_t stage, ETevOp op, ETevBias bias, ETevScale scale, bool clamp, ETevReg out);
void SetTevOp(uint32_t stage, ETevMode mode); // a preset: the inputs and operations above
void SetTevColor(ETevReg reg, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void SetTevColorS10(ETevReg reg, int16_t red, int16_t green, int16_t blue, int16_t alpha);
void SetTevKColor(uint32_t konstReg, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void SetTevKColorSel(uint32_t stage, EKonstSel selection);
void SetTevKAlphaSel(uint32_t stage, EKonstSel selection);

// Colour channels and lights: kept in State; the GL backend lights per vertex.
void SetNumChans(uint32_t count);
void SetChanCtrl(EChannel channel, bool enable, EColorSrc ambientSource, EColorSrc materialSource, uint32_t lightMask,
                 EDiffuseFn diffuse, EAttnFn attenuation);
void SetChanAmbColor(EChannel channel, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void SetChanMatColor(EChannel channel, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void InitLightPos(LightObj& light, float x, float y, float z);
void InitLightDir(LightObj& light, float x, float y, float z);
void InitLightColor(LightObj& light, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
// Cut-off in degrees; above 90 or at 0 and below the cone is off.
void InitLightSpot(LightObj& light, float cutoffDegrees, ESpotFn function);
// Brightness at the reference distance (0 to 1, exclusive).
void InitLightDistAttn(LightObj& light, float referenceDistance, float referenceBrightness, EDistAttnFn function);
void InitLightAttn(LightObj& light, float a0, float a1, float a2, float k0, float k1, float k2);
void LoadLightObjImm(const LightObj& light, uint32_t lightMaskBit); // the bit (1 << index) names the light

// Fog from start to end in eye-space depth; near and far are the projection's.
void SetFog(EFogType type, float startZ, float endZ, float nearZ, float farZ, uint8_t red, uint8_t green, uint8_t blue,
            uint8_t alpha);

// Caches the stand-in does not have: kept for the callers' sake.
void InvalidateTexAll();
void InvalidateVtxCache();
void SetTexture(const TexObj* texture);
// A screen-space quad: no position matrix, never culled. Quads and triangles
// draw vertex colour times the SetTexture texture, whatever the texture
// environment says (the 2D helpers' own form).
void DrawQuad(const Vertex vertices[4]);
// A triangle through the current position matrix and the projection, culled as set.
void DrawTriangle(const Vertex vertices[3]);
// Axis-aligned quad from (x0, y0) to (x1, y1) with texture coordinates (u0, v0) to (u1, v1).
void DrawRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t rgba[4]);
// Copies the frame to the display buffer; with clear, the frame is then
// cleared to the copy-clear colour and depth. The source is a rectangle of the
// embedded frame buffer (640 x 528 pixels; 480 lines are used except in PAL
// mode), scaled to the destination size.
void CopyDisp(bool clear);
// While skipped, what only makes pixels is left out: draws, screen passes,
// and the copies to the display and to textures (the display keeps the last
// picture copied). State, texture uploads and the clears of clearing copies
// still run, so a frame drawn after skipped ones is the frame it would have
// been. Pixel counts read nothing while skipped.
void SetDrawsSkipped(bool skipped);
// While kept, draws and copies run even when skipped: for a picture kept past
// its frame (a shadow's raster drawn once and sampled for many frames).
void SetDrawsKept(bool kept);
void SetDispCopySrc(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
void SetDispCopyDst(uint32_t width, uint32_t height);
void SetCopyFilter(bool antialias, bool verticalFilter);
// The vertical scale that makes efbHeight lines fill xfbHeight, and the lines it gives.
float GetYScaleFactor(uint32_t efbHeight, uint32_t xfbHeight);
uint32_t SetDispCopyYScale(float scale);
constexpr uint32_t kEfbWidth = 640;
constexpr uint32_t kEfbMaxHeight = 528;

void InitTexObj(TexObj& texture, const uint8_t* rgbaPixels, uint16_t width, uint16_t height);
void InvalidateTexObj(TexObj& texture); // the pixels changed: upload again at next use
void ReleaseTexObj(TexObj& texture);    // the backend forgets its copy

// geometry: vertex descriptors, attribute formats, arrays and indexed draws.
// Every attribute is fetched through an index into its array (or carried
// directly in the stream); fixed-point components carry their fractional bits
// in the attribute format. A draw is recorded whole at its first index: the
// count vertices of Begin, one index per present attribute (sized by the
// current descriptor), filled by the Index calls; End closes it.
enum EVtxAttr : uint32_t
{
    kVaPos = 9,
    kVaNrm = 10,
    kVaClr0 = 11,
    kVaTex0 = 13,
    kVaNull = 0xFF, // closes a list
};

enum EAttrType : uint32_t
{
    kAttrNone,
    kAttrDirect,
    kAttrIndex8,
    kAttrIndex16,
};

// Component counts: position XY/XYZ, normal XYZ, colour RGB/RGBA, texture S/ST.
enum ECompCount : uint32_t
{
    kPosXY = 0,
    kPosXYZ = 1,
    kNrmXYZ = 0,
    kClrRGB = 0,
    kClrRGBA = 1,
    kTexS = 0,
    kTexST = 1,
};

// Component types; the colour formats share the values.
enum ECompType : uint32_t
{
    kU8 = 0,
    kS8 = 1,
    kU16 = 2,
    kS16 = 3,
    kF32 = 4,
    kRGB565 = 0,
    kRGB8 = 1,
    kRGBX8 = 2,
    kRGBA4 = 3,
    kRGBA6 = 4,
    kRGBA8 = 5,
};

enum EPrimitive : uint32_t
{
    kPrimQuads = 0x80,
    kPrimTriangles = 0x90,
    kPrimTriangleStrip = 0x98,
    kPrimTriangleFan = 0xA0,
    kPrimLines = 0xA8,
    kPrimLineStrip = 0xB0,
    kPrimPoints = 0xB8,
};

struct VtxAttrFmt
{
    uint32_t muAttr; // EVtxAttr
    uint32_t muCompCount;
    uint32_t muCompType;
    uint8_t muFrac;
};

struct VtxDesc
{
    uint32_t muAttr; // EVtxAttr
    uint32_t muType; // EAttrType
};

constexpr uint32_t kMaxVtxFmtSlots = 8;
// The attributes a draw streams, in stream order.
constexpr uint32_t kNumStreamAttrs = 4;
constexpr EVtxAttr kStreamAttrs[kNumStreamAttrs] = {kVaPos, kVaNrm, kVaClr0, kVaTex0};

// Commands of this block: kCmdSetVtxDesc, kCmdSetVtxAttrFmt, kCmdSetArray
// and kCmdDraw, whose arguments are the primitive, slot and count, then the
// index stream: per vertex one index per present attribute in stream order,
// as wide as its descriptor says (see GetDrawStream while the command runs).
constexpr uint32_t kDrawHeaderWords = 3;

void ClearVtxDesc();
void SetVtxDesc(EVtxAttr attr, EAttrType type);
void SetVtxDescv(const VtxDesc* list); // up to kVaNull
// The current descriptor of the stream attributes, closed by kVaNull (at most
// kNumStreamAttrs + 1 entries).
void GetVtxDescv(VtxDesc* list);
void SetVtxAttrFmtv(uint32_t slot, const VtxAttrFmt* list); // up to kVaNull
void SetArray(EVtxAttr attr, const void* base, uint8_t stride);
// The base address a kCmdSetArray command carries.
const void* GetArrayBase(const Command& command);
void Begin(EPrimitive primitive, uint32_t slot, uint16_t count);
void Index8(uint8_t index);
void Index16(uint16_t index);
// The indices of count vertices first, first + 1, ... at once. A whole draw's
// run is recorded without its stream: GetDrawStream writes out the stream the
// Index calls would have (each index as wide as its descriptor) when asked.
void IndexRun(uint32_t first, uint32_t count);
void End();
// The index stream of the kCmdDraw command being executed, and its bytes.
const uint8_t* GetDrawStream(uint32_t* bytes);
// The payload words of the command being executed (null when none runs), and
// a fresh texture serial, and room for a command of payloadWords (null when
// dropped): hooks for GxTexture.
const uint32_t* GetExecutingPayload(uint32_t* words);
uint32_t* ReserveCommand(ECommand kind, uint32_t payloadWords);
uint32_t NextTextureSerial();

} // namespace Gx
} // namespace Qorv
