/*
 * Records graphics state and draws as word commands in a ring buffer and executes them later, in
 * the order recorded, on the thread that flushes or that finds the ring full. The setters reserve
 * space and write a payload; the run loop turns each payload back into a Command for the callbacks
 * or the backend, so both sides have to agree on its layout. Draws go through Begin, index calls
 * and End, with their indices written straight into the ring or recorded as a run. Without a
 * buffer from Init, commands are dropped. Apart from the atomic serial counter the shared state is
 * plain static data without locks.
 */
#include "platform/gx/Gx.h"
#include "platform/Log.h"
#include "platform/gx/GxCopy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace Qorv {
namespace Gx {

namespace {

// A ring of words. Every command is a header word (kind, payload size in
// words) followed by its payload, never split by the end of the ring: a wrap
// marker sends execution back to the start. Execution stops where a
// breakpoint is enabled until it is moved or disabled.
struct SFifo
{
    // The caller's buffer, handed to Init; it is neither allocated nor freed here.
    uint32_t* mpWords = nullptr;
    uint32_t muCapacity = 0; // words
    uint32_t muRead = 0;
    uint32_t muWrite = 0;
    // The read and write offsets are equal both when the ring is empty and when it is full; this
    // count tells the two apart.
    uint32_t muUsed = 0; // words between read and write
    bool mbRunning = false;
    Backend* mpBackend = nullptr;
    void (*mpDrawSyncCallback)(uint16_t) = nullptr;
    void (*mpBreakPtCallback)() = nullptr;
    uint16_t muLastToken = 0;
    bool mbBreakPtEnabled = false;
    // Set once the callback has run for the current breakpoint, so the next test at that offset
    // stops the loop instead of calling it again.
    bool mbBreakPtReported = false;
    uint32_t muBreakPt = 0; // words
};

SFifo gFifo;
// The payload of the command being executed (the draw's index stream).
const uint32_t* gpExecutingPayload = nullptr;
uint32_t guExecutingWords = 0;
// Serials start at 1 because 0 means no texture: ReleaseTexObj writes it and
// GlTextureUnits::LoadTexObj refuses it.
std::atomic<uint32_t> gNextSerial{1};
// The display copy's source height and destination width, for SetDispCopyYScale.
uint32_t gCopySourceHeight = 480;
uint32_t gCopyDestinationWidth = 640;

constexpr uint32_t kHeaderWords = 1;
constexpr uint32_t kCmdWrap = 0xFFFFu;
// A draw of consecutive vertices, recorded without its index stream: it runs
// as kCmdDraw, whose stream GetDrawStream writes out when a backend asks.
// Payload: primitive, slot, count, first vertex, index widths (2 bits an attribute).
constexpr uint32_t kCmdDrawRun = 0x10Fu;
constexpr uint32_t kDrawRunWords = 5;
// True while the command being executed was recorded as a run, which tells GetDrawStream to write
// the indices out instead of pointing into the payload.
bool gbExecutingRun = false;

uint32_t header(uint32_t kind, uint32_t payloadWords)
{
    // The kind sits in the upper half and the payload size in the lower: a draw run, kind 0x10F
    // with 5 words, gives 0x010F0005.
    return (kind << 16) | payloadWords;
}

void run();

// Room for total words in one piece at the write offset, or null.
uint32_t* place(uint32_t total)
{
    // Example: a ring of 100 words with the read offset at 40 and the write offset at 90 has tail
    // 10 and free 50. A command of 20 words does not fit the tail, but 10 + 20 is within 50, so a
    // marker goes to word 90, the tail counts as used and the command starts at word 0.
    const uint32_t tail = gFifo.muCapacity - gFifo.muWrite;
    const uint32_t free = gFifo.muCapacity - gFifo.muUsed;
    if (total <= tail && total <= free)
        return gFifo.mpWords + gFifo.muWrite;
    // Wrapping wastes the tail; the start must hold the command whole.
    if (total > tail && tail + total <= free && (gFifo.muUsed == 0 || gFifo.muRead >= total))
    {
        gFifo.mpWords[gFifo.muWrite] = header(kCmdWrap, 0);
        gFifo.muUsed += tail;
        gFifo.muWrite = 0;
        return gFifo.mpWords;
    }
    return nullptr;
}

// Room for a command: the FIFO drains when full, as the GPU would. When a
// breakpoint holds execution with the FIFO full, the breakpoint gives way
// (the CPU would otherwise wait for ever). A command larger than the whole
// FIFO is dropped.
uint32_t* reserve(ECommand kind, uint32_t payloadWords)
{
    const uint32_t total = kHeaderWords + payloadWords;
    if (!gFifo.mpWords || total + 1 > gFifo.muCapacity)
    {
        if (gFifo.mpWords)
            Log::Warning("Gx", "command %u of %u words exceeds the FIFO of %u words", static_cast<unsigned>(kind),
                         total, gFifo.muCapacity);
        return nullptr;
    }
    uint32_t* at = place(total);
    // A callback that records while the loop is running cannot drain the ring by starting the loop
    // again, so its command is dropped when there is no room.
    if (!at && !gFifo.mbRunning)
    {
        run();
        at = place(total);
        if (!at && gFifo.mbBreakPtEnabled)
        {
            Log::Warning("Gx", "the FIFO is full behind a breakpoint; the breakpoint is dropped");
            gFifo.mbBreakPtEnabled = false;
            run();
            at = place(total);
        }
    }
    if (!at)
    {
        Log::Warning("Gx", "no room for command %u while the FIFO runs; dropped", static_cast<unsigned>(kind));
        return nullptr;
    }
    at[0] = header(kind, payloadWords);
    // The remainder takes a command that ends exactly at the ring's end to offset 0. The write
    // offset thus stays below the capacity, and place finds at least one word for a wrap marker.
    gFifo.muWrite = (gFifo.muWrite + total) % gFifo.muCapacity;
    gFifo.muUsed += total;
    // The caller has to fill the payload before reserving anything else, since that may execute
    // what has been recorded.
    return at + kHeaderWords;
}

// memcpy moves a value of any whole-word type, arrays included, without asking more alignment than
// a word has, and at moves past it. take mirrors this, so values must be read in the order they
// were written.
template <typename T>
void put(uint32_t*& at, const T& value)
{
    static_assert(sizeof(T) % 4 == 0, "FIFO payloads are whole words");
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T) / 4;
}

template <typename T>
void take(const uint32_t*& at, T& value)
{
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T) / 4;
}

// A command of whole-word arguments.
void emit(ECommand kind, std::initializer_list<uint32_t> args)
{
    if (uint32_t* at = reserve(kind, static_cast<uint32_t>(args.size())))
        for (uint32_t arg : args)
            *at++ = arg;
}

// Six words a vertex, the figure DrawQuad and DrawTriangle reserve by; decodeVertex reads them
// back in the same order.
void encodeVertex(uint32_t*& at, const Vertex& v)
{
    put(at, v.mfX);
    put(at, v.mfY);
    put(at, v.mfZ);
    put(at, v.mfU);
    put(at, v.mfV);
    uint32_t colour;
    std::memcpy(&colour, v.mauColor, 4);
    put(at, colour);
}

void decodeVertex(const uint32_t*& at, Vertex& vertex)
{
    take(at, vertex.mfX);
    take(at, vertex.mfY);
    take(at, vertex.mfZ);
    take(at, vertex.mfU);
    take(at, vertex.mfV);
    uint32_t colour;
    take(at, colour);
    std::memcpy(vertex.mauColor, &colour, 4);
}

uint32_t packColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    // The bytes lie in memory as red, green, blue, alpha whatever the endianness, so decode can
    // copy the word straight back into mauColor.
    const uint8_t rgba[4] = {red, green, blue, alpha};
    uint32_t word;
    std::memcpy(&word, rgba, 4);
    return word;
}

// Fills the fields that belong to the kind and leaves the others alone. Each case mirrors the
// function that records the kind, so a change to a payload has to be made in both places.
void decode(ECommand kind, const uint32_t* at, uint32_t words, Command& command)
{
    command.meKind = kind;
    switch (kind)
    {
        case kCmdSetCopyClear:
            std::memcpy(command.mauColor, at, 4);
            command.muValue = at[1];
            break;
        case kCmdSetViewport:
            std::memcpy(command.mafValues, at, 6 * sizeof(float));
            break;
        case kCmdSetProjection:
            std::memcpy(command.mafValues, at, 16 * sizeof(float));
            break;
        case kCmdSetTexture:
            std::memcpy(&command.mpTexture, at, sizeof(command.mpTexture));
            break;
        case kCmdDrawQuad:
            for (Vertex& vertex : command.maVertices)
                decodeVertex(at, vertex);
            break;
        case kCmdDrawTriangle:
            for (int i = 0; i < 3; ++i)
                decodeVertex(at, command.maVertices[i]);
            break;
        case kCmdReleaseTexture:
            command.muSerial = at[0];
            break;
        case kCmdLoadPosMtx:
        case kCmdLoadNrmMtx:
        case kCmdLoadTexMtx:
            // The slot comes first and the rest are matrix values: 12 from LoadPosMtxImm, 9 from
            // LoadNrmMtxImm and 8 from LoadTexMtxImm.
            command.mauArgs[0] = command.muValue = at[0];
            command.mauArgs[1] = words - 1; // a texture matrix has 8 or 12 values
            std::memcpy(command.mafValues, at + 1, (words - 1) * sizeof(float));
            break;
        case kCmdSetFog:
            command.mauArgs[0] = command.muValue = at[0];
            std::memcpy(command.mafValues, at + 1, 4 * sizeof(float));
            std::memcpy(command.mauColor, at + 5, 4);
            break;
        case kCmdSetTevKColor:
        case kCmdSetChanAmbColor:
        case kCmdSetChanMatColor:
            command.mauArgs[0] = command.muValue = at[0];
            std::memcpy(command.mauColor, at + 1, 4);
            break;
        case kCmdLoadLight:
            command.mauArgs[0] = command.muValue = at[0];
            // 14 words in all, as LoadLightObjImm reserves: the index, three floats each for
            // position and direction, one word of colour, and three floats each for the angle and
            // distance factors.
            ++at;
            take(at, command.mLight.mafPosition);
            take(at, command.mLight.mafDirection);
            take(at, command.mLight.mauColor);
            take(at, command.mLight.mafAngle);
            take(at, command.mLight.mafDistance);
            break;
        default:
            // Commands of plain arguments arrive as they were emitted, up to eight words. Draws
            // come this way too, and since a run's payload starts with the same primitive, slot
            // and count as a stream's, the backend finds them in mauArgs in either form.
            if (words > 0)
                command.muValue = at[0];
            std::memcpy(command.mauArgs, at, (words < 8 ? words : 8) * sizeof(uint32_t));
            break;
    }
}

void execute(const Command& command)
{
    if (command.meKind == kCmdSetDrawSync)
    {
        // The token is stored before the backend and the callback see it, so ReadDrawSync called
        // from the callback already returns it.
        gFifo.muLastToken = static_cast<uint16_t>(command.muValue);
        if (gFifo.mpBackend)
            gFifo.mpBackend->Execute(command);
        if (gFifo.mpDrawSyncCallback)
            gFifo.mpDrawSyncCallback(gFifo.muLastToken);
        return;
    }
    // A command that RunIfCallback takes is finished here and does not reach the backend.
    if (RunIfCallback(command))
        return;
    if (gFifo.mpBackend)
        gFifo.mpBackend->Execute(command);
}

// Executes from the read offset until the FIFO is empty or execution reaches
// an enabled breakpoint. The breakpoint callback runs once per breakpoint
// and may move or disable it; callbacks may record more commands.
void run()
{
    gFifo.mbRunning = true;
    // One Command serves the whole loop, so fields the current kind does not set may still hold
    // values of an earlier command.
    Command command;
    while (gFifo.muUsed > 0)
    {
        // Offsets are compared at the start of a command, so the breakpoint must lie on one, as a
        // value from GetWritePointer does. After the callback the loop tests again, because the
        // breakpoint may have been moved or disabled.
        if (gFifo.mbBreakPtEnabled && gFifo.muRead == gFifo.muBreakPt)
        {
            if (gFifo.mbBreakPtReported)
                break;
            gFifo.mbBreakPtReported = true;
            if (gFifo.mpBreakPtCallback)
                gFifo.mpBreakPtCallback();
            continue;
        }
        const uint32_t word = gFifo.mpWords[gFifo.muRead];
        const uint32_t kind = word >> 16;
        // A wrap marker uses up the rest of the ring, the same amount that place added to the used
        // words, which brings the read offset to 0.
        const uint32_t total = kind == kCmdWrap ? gFifo.muCapacity - gFifo.muRead : kHeaderWords + (word & 0xFFFFu);
        if (kind != kCmdWrap)
        {
            gpExecutingPayload = gFifo.mpWords + gFifo.muRead + kHeaderWords;
            guExecutingWords = total - kHeaderWords;
            gbExecutingRun = kind == kCmdDrawRun;
            decode(gbExecutingRun ? kCmdDraw : static_cast<ECommand>(kind), gpExecutingPayload, guExecutingWords,
                   command);
        }
        // The command's words are released before it executes, so a callback that records commands
        // may be given that same space. Whatever it needs from the raw payload it should read
        // before recording.
        gFifo.muRead = (gFifo.muRead + total) % gFifo.muCapacity;
        gFifo.muUsed -= total;
        if (kind != kCmdWrap)
            execute(command);
    }
    gFifo.mbRunning = false;
    gbExecutingRun = false;
}

void completeOpenDraw();

} // namespace

void Init(void* buffer, uint32_t size)
{
    gFifo.mpWords = static_cast<uint32_t*>(buffer);
    // Odd bytes at the end are left out: 1002 bytes give 250 words. The backend and the callbacks
    // set earlier stay in place.
    gFifo.muCapacity = buffer ? size / 4 : 0;
    gFifo.muRead = gFifo.muWrite = gFifo.muUsed = 0;
    gFifo.muLastToken = 0;
    gFifo.mbBreakPtEnabled = false;
}

void Shutdown()
{
    // Disabled first, or Flush could stop at the breakpoint and the commands behind it would be
    // lost with the buffer.
    gFifo.mbBreakPtEnabled = false;
    Flush();
    gFifo.mpWords = nullptr;
    gFifo.muCapacity = 0;
    gFifo.muRead = gFifo.muWrite = gFifo.muUsed = 0;
    gFifo.mpDrawSyncCallback = nullptr;
    gFifo.mpBreakPtCallback = nullptr;
}

bool IsInitialized()
{
    return gFifo.mpWords != nullptr;
}

void SetBackend(Backend* backend)
{
    gFifo.mpBackend = backend;
}

Backend* GetBackend()
{
    return gFifo.mpBackend;
}

void Flush()
{
    // Called from a callback during execution this does nothing; the loop already running goes on
    // to what the callback recorded.
    if (gFifo.mpWords && !gFifo.mbRunning)
    {
        completeOpenDraw(); // a draw still open runs with what it has
        run();
    }
}

uint32_t GetWritePointer()
{
    // A byte offset, the unit EnableBreakPt takes. A breakpoint set at this value holds back what
    // is recorded next.
    return gFifo.muWrite * 4;
}

uint32_t GetReadPointer()
{
    return gFifo.muRead * 4;
}

void EnableBreakPt(uint32_t writePointer)
{
    // Bytes become words, so 400 is word 100. An offset equal to the ring's size wraps to word 0,
    // and the 1 avoids a remainder by zero when there is no buffer.
    gFifo.muBreakPt = (writePointer / 4) % (gFifo.muCapacity ? gFifo.muCapacity : 1);
    gFifo.mbBreakPtEnabled = true;
    gFifo.mbBreakPtReported = false;
}

void DisableBreakPt()
{
    gFifo.mbBreakPtEnabled = false;
}

void SetBreakPtCallback(void (*callback)())
{
    gFifo.mpBreakPtCallback = callback;
}

void SetDrawSyncCallback(void (*callback)(uint16_t token))
{
    gFifo.mpDrawSyncCallback = callback;
}

DrawSyncCallback GetDrawSyncCallback()
{
    return gFifo.mpDrawSyncCallback;
}

void SetDrawSync(uint16_t token)
{
    // The token travels with the commands, so it becomes current once everything recorded before
    // it has executed.
    if (uint32_t* at = reserve(kCmdSetDrawSync, 1))
        at[0] = token;
}

uint16_t ReadDrawSync()
{
    return gFifo.muLastToken;
}

void DrawDone()
{
    Flush();
}

void SetCopyClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, uint32_t z)
{
    emit(kCmdSetCopyClear, {packColour(red, green, blue, alpha), z & 0xFFFFFFu});
}

void SetViewport(float x, float y, float width, float height, float nearZ, float farZ)
{
    if (uint32_t* at = reserve(kCmdSetViewport, 6))
    {
        put(at, x);
        put(at, y);
        put(at, width);
        put(at, height);
        put(at, nearZ);
        put(at, farZ);
    }
}

void SetViewportJitter(float x, float y, float width, float height, float nearZ, float farZ, uint32_t field)
{
    // Field 0 takes half a unit off y: a viewport at y = 10 is recorded at 9.5.
    SetViewport(x, field == 0 ? y - 0.5f : y, width, height, nearZ, farZ);
}

void SetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    emit(kCmdSetScissor, {left, top, width, height});
}

void SetProjection(const float columnMajor[16])
{
    if (uint32_t* at = reserve(kCmdSetProjection, 16))
        std::memcpy(at, columnMajor, 16 * sizeof(float));
}

void SetProjectionHw(const float rows[16], EProjectionType)
{
    // z' = z + w moves -w..0 to 0..w; both types carry w in row 3.
    float columnMajor[16];
    // Transposes and adds row 3 to row 2 in one pass. For instance columnMajor[14], the depth
    // translation, becomes rows[11] + rows[15].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columnMajor[c * 4 + r] = rows[r * 4 + c] + (r == 2 ? rows[12 + c] : 0.0f);
    SetProjection(columnMajor);
}

void SetOrthographic(float top, float bottom, float left, float right, float nearZ, float farZ)
{
    // Maps left and right to -1 and 1, bottom and top to -1 and 1, and a view z of -nearZ and
    // -farZ to 0 and 1. With top 0 and bottom 480, m[5] is -2 / 480 and m[13] is 1, so y = 480
    // gives -1. Opposite edges must differ, as their differences are divisors.
    float m[16] = {};
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -1.0f / (farZ - nearZ);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -nearZ / (farZ - nearZ);
    m[15] = 1.0f;
    SetProjection(m);
}

void SetBlendMode(EBlendMode mode)
{
    if (mode == kBlendAlpha)
        SetBlendMode(kBlendTypeBlend, kFactorSrcAlpha, kFactorInvSrcAlpha, kLogicCopy);
    else
        SetBlendMode(kBlendTypeNone, kFactorOne, kFactorZero, kLogicCopy);
}

void SetBlendMode(EBlendType type, EBlendFactor source, EBlendFactor destination, ELogicOp logicOp)
{
    emit(kCmdSetBlendMode, {type, source, destination, logicOp});
}

void SetZMode(bool test, bool write)
{
    SetZMode(test, kCompareLEqual, write);
}

void SetZMode(bool compare, ECompare function, bool update)
{
    // The first word keeps the short form: test in bit 0, write in bit 1.
    emit(kCmdSetZMode, {(compare ? 1u : 0u) | (update ? 2u : 0u), function});
}

void SetZCompLoc(bool beforeTexturing)
{
    emit(kCmdSetZCompLoc, {beforeTexturing ? 1u : 0u});
}

void SetAlphaCompare(ECompare comp0, uint8_t ref0, EAlphaOp op, ECompare comp1, uint8_t ref1)
{
    emit(kCmdSetAlphaCompare, {comp0, ref0, op, comp1, ref1});
}

void SetColorUpdate(bool enable)
{
    emit(kCmdSetColorUpdate, {enable ? 1u : 0u});
}

void SetAlphaUpdate(bool enable)
{
    emit(kCmdSetAlphaUpdate, {enable ? 1u : 0u});
}

void SetDither(bool enable)
{
    emit(kCmdSetDither, {enable ? 1u : 0u});
}

void SetCullMode(ECullMode mode)
{
    emit(kCmdSetCullMode, {mode});
}

void SetPixelFormat(EPixelFormat format)
{
    emit(kCmdSetPixelFormat, {format});
}

void ClearPixMetric()
{
    emit(kCmdClearPixMetric, {});
}

void PixModeSync()
{}

void ReadPixMetric(PixMetric& metric)
{
    // Draws still waiting in the ring have to execute first, or the backend could not count them.
    Flush();
    if (gFifo.mpBackend)
        gFifo.mpBackend->ReadPixMetric(metric);
    else
        metric = PixMetric();
}

void LoadPosMtxImm(const float rows[3][4], uint32_t slot)
{
    if (uint32_t* at = reserve(kCmdLoadPosMtx, 13))
    {
        at[0] = slot;
        std::memcpy(at + 1, rows, 12 * sizeof(float));
    }
}

void LoadNrmMtxImm(const float rows[3][3], uint32_t slot)
{
    if (uint32_t* at = reserve(kCmdLoadNrmMtx, 10))
    {
        at[0] = slot;
        std::memcpy(at + 1, rows, 9 * sizeof(float));
    }
}

void SetCurrentMtx(uint32_t slot)
{
    emit(kCmdSetCurrentMtx, {slot});
}

void LoadTexMtxImm(const float rows[2][4], uint32_t slot)
{
    if (uint32_t* at = reserve(kCmdLoadTexMtx, 9))
    {
        at[0] = slot;
        std::memcpy(at + 1, rows, 8 * sizeof(float));
    }
}

void SetNumTexGens(uint32_t count)
{
    emit(kCmdSetNumTexGens, {count});
}

void SetTexCoordGen(uint32_t coord, uint32_t matrixSlot)
{
    emit(kCmdSetTexCoordGen, {coord, matrixSlot});
}

void MtxConcat(const float a[3][4], const float b[3][4], float out[3][4])
{
    // The fourth rows are taken as 0 0 0 1, so a's translation is added in the last column alone.
    // The product is built aside so that out may be a or b itself.
    float result[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            result[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + (c == 3 ? a[r][3] : 0.0f);
    std::memcpy(out, result, sizeof(result));
}

bool MtxInvXpose(const float in[3][4], float out[3][4])
{
    // The cofactor matrix over the determinant is the inverse transpose.
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Taking the next two rows and columns in a circle gives each cofactor its sign
            // without a separate step. For a scale of 2 along x the diagonal cofactors are 1, 2, 2
            // and the determinant is 2, so the result is 0.5, 1, 1.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = in[r1][c1] * in[r2][c2] - in[r1][c2] * in[r2][c1];
        }
    const float det = in[0][0] * cof[0][0] + in[0][1] * cof[0][1] + in[0][2] * cof[0][2];
    // A singular matrix leaves out untouched. Past this point in is no longer read, so both may be
    // the same matrix.
    if (det == 0.0f)
        return false;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out[r][c] = cof[r][c] / det;
        out[r][3] = 0.0f;
    }
    return true;
}

void SetNumTevStages(uint32_t count)
{
    emit(kCmdSetNumTevStages, {count});
}

void SetTevOrder(uint32_t stage, uint8_t texCoord, uint8_t texMap, EChannel channel)
{
    emit(kCmdSetTevOrder, {stage, texCoord, texMap, channel});
}

void SetTevColorIn(uint32_t stage, ETevColorArg a, ETevColorArg b, ETevColorArg c, ETevColorArg d)
{
    emit(kCmdSetTevColorIn, {stage, a, b, c, d});
}

void SetTevAlphaIn(uint32_t stage, ETevAlphaArg a, ETevAlphaArg b, ETevAlphaArg c, ETevAlphaArg d)
{
    emit(kCmdSetTevAlphaIn, {stage, a, b, c, d});
}

void SetTevColorOp(uint32_t stage, ETevOp op, ETevBias bias, ETevScale scale, bool clamp, ETevReg out)
{
    emit(kCmdSetTevColorOp, {stage, op, bias, scale, clamp ? 1u : 0u, out});
}

void SetTevAlphaOp(uint32_t stage, ETevOp op, ETevBias bias, ETevScale scale, bool clamp, ETevReg out)
{
    emit(kCmdSetTevAlphaOp, {stage, op, bias, scale, clamp ? 1u : 0u, out});
}

// Sets a stage up from a preset. With the stage formula d + a (1 - c) + b c, the arguments of
// kTevModulate give texture times colour, and those of kTevDecal go from the colour to the texture
// by the texture's alpha.
void SetTevOp(uint32_t stage, ETevMode mode)
{
    // After the first stage the previous result stands for the rasterised colour.
    const ETevColorArg ras = stage == 0 ? kCcRasC : kCcPrev;
    const ETevAlphaArg rasAlpha = stage == 0 ? kCaRasA : kCaPrev;
    switch (mode)
    {
        case kTevModulate:
            SetTevColorIn(stage, kCcZero, kCcTexC, ras, kCcZero);
            SetTevAlphaIn(stage, kCaZero, kCaTexA, rasAlpha, kCaZero);
            break;
        case kTevDecal:
            SetTevColorIn(stage, ras, kCcTexC, kCcTexA, kCcZero);
            SetTevAlphaIn(stage, kCaZero, kCaZero, kCaZero, rasAlpha);
            break;
        case kTevBlend:
            SetTevColorIn(stage, ras, kCcOne, kCcTexC, kCcZero);
            SetTevAlphaIn(stage, kCaZero, kCaTexA, rasAlpha, kCaZero);
            break;
        case kTevReplace:
            SetTevColorIn(stage, kCcZero, kCcZero, kCcZero, kCcTexC);
            SetTevAlphaIn(stage, kCaZero, kCaZero, kCaZero, kCaTexA);
            break;
        case kTevPassClr:
        default:
            SetTevColorIn(stage, kCcZero, kCcZero, kCcZero, ras);
            SetTevAlphaIn(stage, kCaZero, kCaZero, kCaZero, rasAlpha);
            break;
    }
    // Each preset puts its clamped result in kTevPrev, which is where the next stage takes its
    // incoming colour and alpha from.
    SetTevColorOp(stage, kTevAdd, kTevBiasZero, kTevScale1, true, kTevPrev);
    SetTevAlphaOp(stage, kTevAdd, kTevBiasZero, kTevScale1, true, kTevPrev);
}

void SetTevColor(ETevReg reg, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    SetTevColorS10(reg, red, green, blue, alpha);
}

void SetTevColorS10(ETevReg reg, int16_t red, int16_t green, int16_t blue, int16_t alpha)
{
    // Negative values are sign-extended to the whole word: -1 travels as 0xFFFFFFFF and is -1
    // again when the word is read as signed.
    emit(kCmdSetTevColor, {reg, static_cast<uint32_t>(red), static_cast<uint32_t>(green), static_cast<uint32_t>(blue),
                           static_cast<uint32_t>(alpha)});
}

void SetTevKColor(uint32_t konstReg, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    emit(kCmdSetTevKColor, {konstReg, packColour(red, green, blue, alpha)});
}

void SetTevKColorSel(uint32_t stage, EKonstSel selection)
{
    emit(kCmdSetTevKColorSel, {stage, selection});
}

void SetTevKAlphaSel(uint32_t stage, EKonstSel selection)
{
    emit(kCmdSetTevKAlphaSel, {stage, selection});
}

void SetNumChans(uint32_t count)
{
    emit(kCmdSetNumChans, {count});
}

void SetChanCtrl(EChannel channel, bool enable, EColorSrc ambientSource, EColorSrc materialSource, uint32_t lightMask,
                 EDiffuseFn diffuse, EAttnFn attenuation)
{
    emit(kCmdSetChanCtrl, {channel, enable ? 1u : 0u, ambientSource, materialSource, lightMask, diffuse, attenuation});
}

void SetChanAmbColor(EChannel channel, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    emit(kCmdSetChanAmbColor, {channel, packColour(red, green, blue, alpha)});
}

void SetChanMatColor(EChannel channel, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    emit(kCmdSetChanMatColor, {channel, packColour(red, green, blue, alpha)});
}

void InitLightPos(LightObj& light, float x, float y, float z)
{
    light.mafPosition[0] = x;
    light.mafPosition[1] = y;
    light.mafPosition[2] = z;
}

void InitLightDir(LightObj& light, float x, float y, float z)
{
    light.mafDirection[0] = x;
    light.mafDirection[1] = y;
    light.mafDirection[2] = z;
}

void InitLightColor(LightObj& light, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    const uint8_t rgba[4] = {red, green, blue, alpha};
    std::memcpy(light.mauColor, rgba, 4);
}

void InitLightSpot(LightObj& light, float cutoffDegrees, ESpotFn function)
{
    // Factors of a0 + a1 c + a2 c^2. These defaults give 1 in every direction; they stay for
    // kSpotOff and for a cut-off that is not above 0 and at most 90 degrees.
    float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    if (cutoffDegrees > 0.0f && cutoffDegrees <= 90.0f && function != kSpotOff)
    {
        // c is the cosine to the axis; every curve is 0 at the cut-off cosine r and 1 on the axis.
        const float r = std::cos(cutoffDegrees * 3.14159265f / 180.0f);
        // With a cut-off of 60 degrees r and span are both 0.5. Half-way to the axis, at c = 0.75,
        // kSpotCos2 then gives 0.375, kSpotCos 0.5 and kSpotSharp 0.75.
        const float span = 1.0f - r;
        switch (function)
        {
            case kSpotFlat: // a hard edge
                // The line crosses 0 at r and reaches 1 when c is just 0.001 above it; nearer the
                // axis it goes on rising past 1.
                a0 = -1000.0f * r;
                a1 = 1000.0f;
                break;
            case kSpotCos2: // c (c - r) / (1 - r)
                a0 = 0.0f;
                a1 = -r / span;
                a2 = 1.0f / span;
                break;
            case kSpotSharp: // (c - r) (2 - c - r) / (1 - r)^2
                a0 = -r * (2.0f - r) / (span * span);
                a1 = 2.0f / (span * span);
                a2 = -1.0f / (span * span);
                break;
            case kSpotRing1: // brightest half-way between the edge and the axis
            case kSpotRing2:
            {
                // A parabola that is 1 at mid and 0 at both ends. For r = 0.5, mid is 0.75 and
                // half is 0.25, which gives -8, 24 and -16: at c = 0.75 that is -8 + 18 - 9 = 1,
                // and at c = 1 it is 0.
                const float mid = (1.0f + r) * 0.5f, half = span * 0.5f;
                a0 = 1.0f - mid * mid / (half * half);
                a1 = 2.0f * mid / (half * half);
                a2 = -1.0f / (half * half);
                break;
            }
            case kSpotCos:
            default: // (c - r) / (1 - r)
                a0 = -r / span;
                a1 = 1.0f / span;
                break;
        }
    }
    light.mafAngle[0] = a0;
    light.mafAngle[1] = a1;
    light.mafAngle[2] = a2;
}

void InitLightDistAttn(LightObj& light, float referenceDistance, float referenceBrightness, EDistAttnFn function)
{
    // 1 / (k0 + k1 d + k2 d^2) = brightness at the reference distance.
    float k0 = 1.0f, k1 = 0.0f, k2 = 0.0f;
    const float d = referenceDistance, b = referenceBrightness;
    // A distance or brightness outside these ranges keeps 1, 0, 0, a light that does not fade with
    // distance.
    if (d > 0.0f && b > 0.0f && b < 1.0f)
    {
        // What k1 d + k2 d^2 has to come to at the reference distance. For d = 100 and b = 0.5 it
        // is 1: gentle sets k1 to 0.01, steep sets k2 to 0.0001, and medium splits it evenly into
        // 0.005 and 0.00005.
        const float excess = (1.0f - b) / b;
        switch (function)
        {
            case kDistAttnGentle:
                k1 = excess / d;
                break;
            case kDistAttnMedium:
                k1 = 0.5f * excess / d;
                k2 = 0.5f * excess / (d * d);
                break;
            case kDistAttnSteep:
                k2 = excess / (d * d);
                break;
            case kDistAttnOff:
            default:
                break;
        }
    }
    light.mafDistance[0] = k0;
    light.mafDistance[1] = k1;
    light.mafDistance[2] = k2;
}

void InitLightAttn(LightObj& light, float a0, float a1, float a2, float k0, float k1, float k2)
{
    const float angle[3] = {a0, a1, a2}, distance[3] = {k0, k1, k2};
    std::memcpy(light.mafAngle, angle, sizeof(angle));
    std::memcpy(light.mafDistance, distance, sizeof(distance));
}

void LoadLightObjImm(const LightObj& light, uint32_t lightMaskBit)
{
    // Turns a one-bit mask into an index: 0x4 is light 2. A mask of 0 or of several bits matches
    // no index and is refused.
    uint32_t index = 0;
    while (index < kMaxLights && lightMaskBit != (1u << index))
        ++index;
    if (index == kMaxLights)
    {
        Log::Warning("Gx", "light mask 0x%x names no single light; not loaded", lightMaskBit);
        return;
    }
    // The values themselves go into the ring, so the caller may change or discard the light as
    // soon as this returns.
    if (uint32_t* at = reserve(kCmdLoadLight, 14))
    {
        at[0] = index;
        ++at;
        put(at, light.mafPosition);
        put(at, light.mafDirection);
        put(at, light.mauColor);
        put(at, light.mafAngle);
        put(at, light.mafDistance);
    }
}

void SetFog(EFogType type, float startZ, float endZ, float nearZ, float farZ, uint8_t red, uint8_t green, uint8_t blue,
            uint8_t alpha)
{
    if (uint32_t* at = reserve(kCmdSetFog, 6))
    {
        at[0] = type;
        ++at;
        put(at, startZ);
        put(at, endZ);
        put(at, nearZ);
        put(at, farZ);
        *at = packColour(red, green, blue, alpha);
    }
}

void InvalidateTexAll()
{}

void InvalidateVtxCache()
{}

// The pointer is recorded, not the object. The object has to live until the command executes, and
// what the backend reads through the pointer is its state at that time.
void SetTexture(const TexObj* texture)
{
    static_assert(sizeof(texture) % 4 == 0, "pointers are whole words");
    if (uint32_t* at = reserve(kCmdSetTexture, sizeof(texture) / 4))
        std::memcpy(at, &texture, sizeof(texture));
}

void DrawQuad(const Vertex vertices[4])
{
    if (uint32_t* at = reserve(kCmdDrawQuad, 4 * 6))
        for (int i = 0; i < 4; ++i)
            encodeVertex(at, vertices[i]);
}

void DrawTriangle(const Vertex vertices[3])
{
    if (uint32_t* at = reserve(kCmdDrawTriangle, 3 * 6))
        for (int i = 0; i < 3; ++i)
            encodeVertex(at, vertices[i]);
}

void DrawRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t rgba[4])
{
    // The corners go round the edge of the rectangle rather than row by row, all at z 0 and with
    // the same colour.
    Vertex quad[4] = {
        {x0, y0, 0.0f, u0, v0, {}}, {x1, y0, 0.0f, u1, v0, {}}, {x1, y1, 0.0f, u1, v1, {}}, {x0, y1, 0.0f, u0, v1, {}}};
    for (Vertex& v : quad)
        std::memcpy(v.mauColor, rgba, 4);
    DrawQuad(quad);
}

void CopyDisp(bool clear)
{
    emit(kCmdCopyDisp, {clear ? 1u : 0u});
}

void SetDrawsSkipped(bool skipped)
{
    emit(kCmdSetDrawsSkipped, {skipped ? 1u : 0u});
}

void SetDrawsKept(bool kept)
{
    emit(kCmdSetDrawsKept, {kept ? 1u : 0u});
}

void SetDispCopySrc(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    // Kept at recording time as well, because SetDispCopyYScale computes from it before the
    // command has executed.
    gCopySourceHeight = height;
    emit(kCmdSetDispCopySrc, {left, top, width, height});
}

void SetDispCopyDst(uint32_t width, uint32_t height)
{
    gCopyDestinationWidth = width;
    emit(kCmdSetDispCopyDst, {width, height});
}

void SetCopyFilter(bool antialias, bool verticalFilter)
{
    emit(kCmdSetCopyFilter, {antialias ? 1u : 0u, verticalFilter ? 1u : 0u});
}

float GetYScaleFactor(uint32_t efbHeight, uint32_t xfbHeight)
{
    return efbHeight == 0 ? 1.0f : static_cast<float>(xfbHeight) / static_cast<float>(efbHeight);
}

uint32_t SetDispCopyYScale(float scale)
{
    // Rounded to the nearest line because the scale is a float quotient: 448 lines at 480 / 448
    // have to come back as 480, where cutting off could give 479.
    const uint32_t lines = static_cast<uint32_t>(std::lround(gCopySourceHeight * scale));
    SetDispCopyDst(gCopyDestinationWidth, lines);
    return lines;
}

void InitTexObj(TexObj& texture, const uint8_t* rgbaPixels, uint16_t width, uint16_t height)
{
    // A new serial has no entry on the GL side, so the first load uploads the pixels, which are
    // referenced and not copied. An object already in use should go through ReleaseTexObj first,
    // or nothing is left to release the texture under its old serial.
    texture = TexObj();
    texture.mpPixels = rgbaPixels;
    texture.muWidth = width;
    texture.muHeight = height;
    texture.muSerial = gNextSerial++;
    texture.muVersion = 1;
}

void InvalidateTexObj(TexObj& texture)
{
    // To be called after changing pixels in place: the next load sees another version and uploads
    // again under the same serial.
    ++texture.muVersion;
}

void ReleaseTexObj(TexObj& texture)
{
    if (texture.muSerial == 0)
        return;
    // Queued like a draw, so the backend drops the texture after the commands recorded before this
    // one. The serial cleared below makes a second release do nothing.
    if (uint32_t* at = reserve(kCmdReleaseTexture, 1))
        at[0] = texture.muSerial;
    texture.muSerial = 0;
    texture.mpPixels = nullptr;
}

// geometry

namespace {

struct SGeometry
{
    uint32_t mauDesc[kNumStreamAttrs] = {}; // EAttrType per stream attribute
    // The next index byte to write, with mpEnd the end of the stream, both inside the ring. Null
    // when the draw found no room or was recorded as a run; further indices are then ignored.
    uint8_t* mpCursor = nullptr;
    uint8_t* mpEnd = nullptr;
    bool mbOpen = false;
    bool mbRecorded = false; // the draw's command is in the FIFO
    uint32_t muPrimitive = 0;
    uint32_t muSlot = 0;
    uint32_t muCount = 0;
};

SGeometry gGeometry;

int streamSlot(uint32_t attr)
{
    for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        if (kStreamAttrs[i] == attr)
            return static_cast<int>(i);
    return -1;
}

uint32_t indexBytesPerVertex()
{
    uint32_t bytes = 0;
    for (uint32_t type : gGeometry.mauDesc)
        bytes += type == kAttrIndex16 ? 2 : type == kAttrIndex8 ? 1 : 0;
    return bytes;
}

// The draw's command with room for its stream, recorded at its first index
// (a run of consecutive vertices records none).
void recordStream()
{
    // Set before reserving, so a draw that found no room is not tried again at its next index.
    gGeometry.mbRecorded = true;
    // Five vertices with three 16-bit indices take 30 bytes, rounded up to 8 words. The eighth
    // word is cleared because the indices fill half of it, and mpEnd stays at byte 30.
    const uint32_t bytes = indexBytesPerVertex() * gGeometry.muCount;
    if (uint32_t* at = reserve(kCmdDraw, kDrawHeaderWords + (bytes + 3) / 4))
    {
        at[0] = gGeometry.muPrimitive;
        at[1] = gGeometry.muSlot;
        at[2] = gGeometry.muCount;
        gGeometry.mpCursor = reinterpret_cast<uint8_t*>(at + kDrawHeaderWords);
        gGeometry.mpEnd = gGeometry.mpCursor + bytes;
        if (bytes % 4)
            at[kDrawHeaderWords + bytes / 4] = 0; // the padding of the last word
    }
}

void putIndex(const void* bytes, uint32_t size)
{
    if (!gGeometry.mbOpen)
        return;
    if (!gGeometry.mbRecorded)
        recordStream();
    // Indices beyond the count given to Begin are dropped rather than written over the space that
    // follows the stream.
    if (gGeometry.mpCursor && gGeometry.mpEnd - gGeometry.mpCursor >= static_cast<std::ptrdiff_t>(size))
    {
        std::memcpy(gGeometry.mpCursor, bytes, size);
        gGeometry.mpCursor += size;
    }
}

} // namespace

void ClearVtxDesc()
{
    for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        SetVtxDesc(kStreamAttrs[i], kAttrNone);
}

void SetVtxDesc(EVtxAttr attr, EAttrType type)
{
    const int slot = streamSlot(attr);
    // mauDesc changes at once because the size of the next draw's stream depends on it; the
    // backend learns of the change through the command, in order with the draws.
    if (slot >= 0)
        gGeometry.mauDesc[slot] = type;
    emit(kCmdSetVtxDesc, {attr, type});
}

void SetVtxDescv(const VtxDesc* list)
{
    for (; list && list->muAttr != kVaNull; ++list)
        SetVtxDesc(static_cast<EVtxAttr>(list->muAttr), static_cast<EAttrType>(list->muType));
}

void GetVtxDescv(VtxDesc* list)
{
    // Lists the attributes in use in stream order, then a terminator, so the caller's list needs
    // room for up to kNumStreamAttrs + 1 entries.
    uint32_t k = 0;
    for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        if (gGeometry.mauDesc[i] != kAttrNone)
            list[k++] = {kStreamAttrs[i], gGeometry.mauDesc[i]};
    list[k] = {kVaNull, kAttrNone};
}

void SetVtxAttrFmtv(uint32_t slot, const VtxAttrFmt* list)
{
    if (slot >= kMaxVtxFmtSlots)
        return;
    for (; list && list->muAttr != kVaNull; ++list)
        emit(kCmdSetVtxAttrFmt, {slot, list->muAttr, list->muCompCount, list->muCompType, list->muFrac});
}

void SetArray(EVtxAttr attr, const void* base, uint8_t stride)
{
    // The address is widened to 64 bits and split into a low and a high word, which GetArrayBase
    // joins again. The array itself is not copied, so it must stay in place until the draws that
    // use it have executed.
    const uint64_t address = reinterpret_cast<uintptr_t>(base);
    emit(kCmdSetArray,
         {attr, static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32), static_cast<uint32_t>(stride)});
}

const void* GetArrayBase(const Command& command)
{
    const uint64_t address = command.mauArgs[1] | (static_cast<uint64_t>(command.mauArgs[2]) << 32);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

// The stream is written straight into the FIFO; a draw too large for it is
// dropped whole (reserve says so) and its indices go nowhere.
// Indices a draw leaves unwritten read as vertex 0, never as what the FIFO
// held before. They are zeroed when the draw closes (or is left open by the
// next one or a flush) rather than up front, which would write every byte twice.
namespace {

void zeroUnwrittenIndices()
{
    if (gGeometry.mbOpen && gGeometry.mpCursor)
        std::memset(gGeometry.mpCursor, 0, static_cast<size_t>(gGeometry.mpEnd - gGeometry.mpCursor));
}

void completeOpenDraw()
{
    // A draw that has had no index yet is recorded at its full size here, so that there is a
    // stream to fill with zeros.
    if (gGeometry.mbOpen && !gGeometry.mbRecorded)
        recordStream();
    zeroUnwrittenIndices();
}

void closeDraw()
{
    if (gGeometry.mbOpen && !gGeometry.mbRecorded)
        recordStream();
    // A draw that was dropped or recorded as a run has both pointers null and so counts as
    // complete.
    if (gGeometry.mbOpen && gGeometry.mpCursor != gGeometry.mpEnd)
    {
        Log::Warning("Gx", "a draw ended with %d index bytes unwritten",
                     static_cast<int>(gGeometry.mpEnd - gGeometry.mpCursor));
        zeroUnwrittenIndices();
    }
    gGeometry.mbOpen = false;
    gGeometry.mbRecorded = false;
    gGeometry.mpCursor = gGeometry.mpEnd = nullptr;
}

} // namespace

void Begin(EPrimitive primitive, uint32_t slot, uint16_t count)
{
    // A draw still open is finished first, its missing indices set to 0. The new draw is not
    // recorded yet: its first index call decides between a stream and a run.
    closeDraw();
    gGeometry.mbOpen = true;
    gGeometry.muPrimitive = primitive;
    gGeometry.muSlot = slot;
    gGeometry.muCount = count;
}

// The width is not checked against the attribute. The caller gives one index per indexed attribute
// for each vertex, in the order of kStreamAttrs and in the width SetVtxDesc chose.
void Index8(uint8_t index)
{
    putIndex(&index, 1);
}

void Index16(uint16_t index)
{
    putIndex(&index, 2);
}

namespace {

// Writes the indices of vertices first to end - 1: for each, one index per
// indexed attribute, widths[a] bytes wide. Returns the end of what it wrote.
uint8_t* writeIndexRun(uint8_t* out, const uint8_t* widths, uint32_t attrs, uint32_t perVertex, uint32_t first,
                       uint32_t end)
{
    if (perVertex == 2 * attrs) // every attribute 16-bit: the common case, one copy a vertex
    {
        // Four vertices fill kBytes / 2 whole 64-bit words of 16-bit lanes,
        // and the next four are every lane plus 4: three stores for four
        // vertices of three attributes instead of a store per index. Lanes
        // step alike only while no index wraps past 0xFFFF.
        auto run = [&](auto perVertexBytes) {
            constexpr uint32_t kBytes = decltype(perVertexBytes)::value;
            constexpr uint32_t kWords = kBytes / 2;
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lane 0 is the word's low bytes");
            uint32_t v = first;
            // With end at most 0x10000 the highest index is 0xFFFF. The addition after the last
            // block may carry from lane to lane, but that result is not stored.
            if (end <= 0x10000u)
            {
                // For three attributes from vertex 10 the lanes are 10 10 10 11, then 11 11 12 12,
                // then 12 13 13 13; the next block starts with 14.
                uint64_t block[kWords] = {};
                for (uint32_t lane = 0; lane < 4 * kWords; ++lane)
                    block[lane / 4] |= uint64_t(first + lane / kWords) << (16 * (lane % 4));
                for (; v + 4 <= end; v += 4, out += 4 * kBytes)
                {
                    std::memcpy(out, block, sizeof block);
                    for (uint64_t& word : block)
                        word += 0x0004000400040004ull;
                }
            }
            constexpr uint64_t kSpread = kBytes == 2   ? 0x1ull
                                         : kBytes == 4 ? 0x10001ull
                                         : kBytes == 6 ? 0x100010001ull
                                                       : 0x1000100010001ull;
            // Takes the up to three vertices left over, or the whole run when an index would wrap.
            // The multiplication repeats the index in each lane: 0x12 times 0x100010001 is
            // 0x001200120012, whose low 6 bytes are stored.
            for (; v < end; ++v, out += kBytes)
            {
                const uint64_t indices = uint64_t(static_cast<uint16_t>(v)) * kSpread;
                std::memcpy(out, &indices, kBytes);
            }
        };
        switch (attrs)
        {
            case 1:
                run(std::integral_constant<uint32_t, 2>());
                break;
            case 2:
                run(std::integral_constant<uint32_t, 4>());
                break;
            case 3:
                run(std::integral_constant<uint32_t, 6>());
                break;
            default:
                run(std::integral_constant<uint32_t, 8>());
                break;
        }
    }
    else
        for (uint32_t v = first; v < end; ++v)
            for (uint32_t a = 0; a < attrs; ++a)
            {
                // A narrow index keeps the low byte of the vertex number, so vertex 256 is written
                // as 0 in an 8-bit attribute.
                if (widths[a] == 2)
                {
                    const auto index = static_cast<uint16_t>(v);
                    std::memcpy(out, &index, 2);
                }
                else
                    *out = static_cast<uint8_t>(v);
                out += widths[a];
            }
    return out;
}

uint32_t streamWidths(const uint32_t* desc, uint8_t* widths, uint32_t& perVertex)
{
    // Attributes without an index take no place in the stream: 16-bit, none, 8-bit gives the
    // widths 2 and 1, two attributes and 3 bytes a vertex. widths needs room for kNumStreamAttrs
    // values.
    uint32_t attrs = 0;
    perVertex = 0;
    for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        if (desc[i] == kAttrIndex16 || desc[i] == kAttrIndex8)
        {
            widths[attrs++] = desc[i] == kAttrIndex16 ? 2 : 1;
            perVertex += widths[attrs - 1];
        }
    return attrs;
}

// A whole draw of consecutive vertices whose attributes all come through
// indices is recorded as a run.
bool recordRun(uint32_t first, uint32_t count)
{
    // A shorter run leaves vertices to later index calls and so needs a real stream; a longer one
    // is cut to the draw's own count.
    if (count < gGeometry.muCount || gGeometry.muCount == 0)
        return false;
    uint32_t layout = 0;
    bool indexed = false;
    for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
    {
        const uint32_t type = gGeometry.mauDesc[i];
        if (type != kAttrNone && type != kAttrIndex8 && type != kAttrIndex16)
            return false;
        // Two bits an attribute from the lowest up: 16-bit, none, 8-bit gives 2 + 0 + 16 = 0x12.
        // GetDrawStream unpacks it the same way.
        layout |= (type == kAttrIndex16 ? 2u : type == kAttrIndex8 ? 1u : 0u) << (2 * i);
        indexed = indexed || type != kAttrNone;
    }
    if (!indexed)
        return false;
    // Set, and true returned, even when there is no room: the draw is then dropped and not tried
    // again as a stream.
    gGeometry.mbRecorded = true;
    if (uint32_t* at = reserve(static_cast<ECommand>(kCmdDrawRun), kDrawRunWords))
    {
        at[0] = gGeometry.muPrimitive;
        at[1] = gGeometry.muSlot;
        at[2] = gGeometry.muCount;
        at[3] = first;
        at[4] = layout;
    }
    return true;
}

} // namespace

void IndexRun(uint32_t first, uint32_t count)
{
    if (!gGeometry.mbOpen)
        return;
    if (!gGeometry.mbRecorded)
    {
        if (recordRun(first, count))
            return;
        recordStream();
    }
    if (!gGeometry.mpCursor)
        return;
    uint8_t widths[kNumStreamAttrs];
    uint32_t perVertex = 0;
    const uint32_t attrs = streamWidths(gGeometry.mauDesc, widths, perVertex);
    if (perVertex == 0)
        return;
    // Whole vertices that still fit, so a run longer than what is left of the draw stops at its
    // end.
    const auto room = static_cast<uint32_t>((gGeometry.mpEnd - gGeometry.mpCursor) / perVertex);
    const uint32_t end = first + std::min(count, room);
    gGeometry.mpCursor = writeIndexRun(gGeometry.mpCursor, widths, attrs, perVertex, first, end);
}

void End()
{
    closeDraw();
}

const uint32_t* GetExecutingPayload(uint32_t* words)
{
    // For a draw recorded as a run this is the five-word payload, which holds no indices;
    // GetDrawStream serves both forms.
    if (words)
        *words = gpExecutingPayload ? guExecutingWords : 0;
    return gpExecutingPayload;
}

uint32_t* ReserveCommand(ECommand kind, uint32_t payloadWords)
{
    return reserve(kind, payloadWords);
}

uint32_t NextTextureSerial()
{
    // Draws on the same counter as InitTexObj, so copy targets and texture objects can share it
    // without taking the same serial.
    return gNextSerial++;
}

const uint8_t* GetDrawStream(uint32_t* bytes)
{
    if (gbExecutingRun && gpExecutingPayload && guExecutingWords == kDrawRunWords)
    {
        // Written out once asked for, into storage that stays warm from draw to draw.
        static std::vector<uint32_t> sStream;
        // The storage is used again for each run, so a returned pointer is good only until the
        // next call that writes one out.
        const uint32_t* run = gpExecutingPayload;
        uint32_t desc[kNumStreamAttrs];
        for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        {
            const uint32_t width = (run[4] >> (2 * i)) & 3u;
            desc[i] = width == 2 ? kAttrIndex16 : width == 1 ? kAttrIndex8 : kAttrNone;
        }
        uint8_t widths[kNumStreamAttrs];
        uint32_t perVertex = 0;
        const uint32_t attrs = streamWidths(desc, widths, perVertex);
        // Sized and padded as recordStream does it: 30 bytes become 8 words, the last cleared
        // before the indices go in. The backend gets the same bytes and size whichever way the
        // draw was recorded.
        const uint32_t size = perVertex * run[2];
        sStream.resize((size + 3) / 4);
        if (size % 4)
            sStream.back() = 0;
        writeIndexRun(reinterpret_cast<uint8_t*>(sStream.data()), widths, attrs, perVertex, run[3], run[3] + run[2]);
        if (bytes)
            *bytes = static_cast<uint32_t>(sStream.size() * 4);
        return reinterpret_cast<const uint8_t*>(sStream.data());
    }
    if (!gpExecutingPayload || guExecutingWords < kDrawHeaderWords)
    {
        if (bytes)
            *bytes = 0;
        return nullptr;
    }
    if (bytes)
        *bytes = (guExecutingWords - kDrawHeaderWords) * 4;
    return reinterpret_cast<const uint8_t*>(gpExecutingPayload + kDrawHeaderWords);
}

} // namespace Gx
} // namespace Qorv
