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

// An RGBA8 texture in engine memory; the caller owns the pixels, which must
// stay valid until the texture is released or changed.
struct TexObj
{
    const uint8_t* mpPixels = nullptr;
    uint16_t muWidth = 0;
    uint16_t muHeight = 0;
    uint32_t muSerial = 0;  // names the texture to the backend; never reused
    uint32_t muVersion = 0; // bumped by InvalidateTexObj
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
};

// One decoded command, as a backend receives it.
struct Command
{
    ECommand meKind;
    uint8_t mauColor[4];     // copy clear
    float mafValues[16];     // viewport x, y, w, h; projection (column-major 4x4)
    uint32_t muValue;        // blend mode; z test (bit 0) and z write (bit 1); token; clear flag
    const TexObj* mpTexture; // set texture (null: untextured)
    uint32_t muSerial;       // release texture
    Vertex maVertices[4];    // draw quad, in drawing order around the quad
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual void Execute(const Command& command) = 0;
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
void SetDrawSync(uint16_t token);
uint16_t ReadDrawSync(); // the last token execution passed
void DrawDone();         // flushes: everything up to an enabled breakpoint has run when it returns

void SetCopyClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
void SetViewport(float x, float y, float width, float height);
void SetProjection(const float columnMajor[16]);
// Maps x from left to right and y from top to bottom onto the whole viewport.
void SetOrthographic(float top, float bottom, float left, float right, float nearZ, float farZ);
void SetBlendMode(EBlendMode mode);
void SetZMode(bool test, bool write);
void SetTexture(const TexObj* texture);
void DrawQuad(const Vertex vertices[4]);
// Axis-aligned quad from (x0, y0) to (x1, y1) with texture coordinates (u0, v0) to (u1, v1).
void DrawRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t rgba[4]);
// Copies the frame to the display buffer; with clear, the frame is then cleared to the copy-clear colour.
void CopyDisp(bool clear);

void InitTexObj(TexObj& texture, const uint8_t* rgbaPixels, uint16_t width, uint16_t height);
void InvalidateTexObj(TexObj& texture); // the pixels changed: upload again at next use
void ReleaseTexObj(TexObj& texture);    // the backend forgets its copy

} // namespace Gx
} // namespace Qorv
