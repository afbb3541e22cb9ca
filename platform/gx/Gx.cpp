#include "platform/gx/Gx.h"
#include "platform/Log.h"

#include <atomic>
#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

// A ring of words. Every command is a header word (kind, payload size in
// words) followed by its payload, never split by the end of the ring: a wrap
// marker sends execution back to the start. Execution stops where a
// breakpoint is enabled until it is moved or disabled.
struct SFifo
{
    uint32_t* mpWords = nullptr;
    uint32_t muCapacity = 0; // words
    uint32_t muRead = 0;
    uint32_t muWrite = 0;
    uint32_t muUsed = 0; // words between read and write
    bool mbRunning = false;
    Backend* mpBackend = nullptr;
    void (*mpDrawSyncCallback)(uint16_t) = nullptr;
    void (*mpBreakPtCallback)() = nullptr;
    uint16_t muLastToken = 0;
    bool mbBreakPtEnabled = false;
    bool mbBreakPtReported = false;
    uint32_t muBreakPt = 0; // words
};

SFifo gFifo;
std::atomic<uint32_t> gNextSerial{1};

constexpr uint32_t kHeaderWords = 1;
constexpr uint32_t kCmdWrap = 0xFFFFu;

uint32_t header(uint32_t kind, uint32_t payloadWords)
{
    return (kind << 16) | payloadWords;
}

void run();

// Room for total words in one piece at the write offset, or null.
uint32_t* place(uint32_t total)
{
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
    gFifo.muWrite = (gFifo.muWrite + total) % gFifo.muCapacity;
    gFifo.muUsed += total;
    return at + kHeaderWords;
}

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

void decode(ECommand kind, const uint32_t* at, Command& command)
{
    command.meKind = kind;
    switch (kind)
    {
        case kCmdSetCopyClear:
            std::memcpy(command.mauColor, at, 4);
            break;
        case kCmdSetViewport:
            std::memcpy(command.mafValues, at, 4 * sizeof(float));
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
        case kCmdReleaseTexture:
            command.muSerial = at[0];
            break;
        default:
            command.muValue = at[0];
            break;
    }
}

void execute(const Command& command)
{
    if (command.meKind == kCmdSetDrawSync)
    {
        gFifo.muLastToken = static_cast<uint16_t>(command.muValue);
        if (gFifo.mpBackend)
            gFifo.mpBackend->Execute(command);
        if (gFifo.mpDrawSyncCallback)
            gFifo.mpDrawSyncCallback(gFifo.muLastToken);
        return;
    }
    if (gFifo.mpBackend)
        gFifo.mpBackend->Execute(command);
}

// Executes from the read offset until the FIFO is empty or execution reaches
// an enabled breakpoint. The breakpoint callback runs once per breakpoint
// and may move or disable it; callbacks may record more commands.
void run()
{
    gFifo.mbRunning = true;
    Command command;
    while (gFifo.muUsed > 0)
    {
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
        const uint32_t total = kind == kCmdWrap ? gFifo.muCapacity - gFifo.muRead : kHeaderWords + (word & 0xFFFFu);
        if (kind != kCmdWrap)
            decode(static_cast<ECommand>(kind), gFifo.mpWords + gFifo.muRead + kHeaderWords, command);
        gFifo.muRead = (gFifo.muRead + total) % gFifo.muCapacity;
        gFifo.muUsed -= total;
        if (kind != kCmdWrap)
            execute(command);
    }
    gFifo.mbRunning = false;
}

} // namespace

void Init(void* buffer, uint32_t size)
{
    gFifo.mpWords = static_cast<uint32_t*>(buffer);
    gFifo.muCapacity = buffer ? size / 4 : 0;
    gFifo.muRead = gFifo.muWrite = gFifo.muUsed = 0;
    gFifo.muLastToken = 0;
    gFifo.mbBreakPtEnabled = false;
}

void Shutdown()
{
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
    if (gFifo.mpWords && !gFifo.mbRunning)
        run();
}

uint32_t GetWritePointer()
{
    return gFifo.muWrite * 4;
}

uint32_t GetReadPointer()
{
    return gFifo.muRead * 4;
}

void EnableBreakPt(uint32_t writePointer)
{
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

void SetDrawSync(uint16_t token)
{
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

void SetCopyClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (uint32_t* at = reserve(kCmdSetCopyClear, 1))
    {
        const uint8_t rgba[4] = {red, green, blue, alpha};
        std::memcpy(at, rgba, 4);
    }
}

void SetViewport(float x, float y, float width, float height)
{
    if (uint32_t* at = reserve(kCmdSetViewport, 4))
    {
        put(at, x);
        put(at, y);
        put(at, width);
        put(at, height);
    }
}

void SetProjection(const float columnMajor[16])
{
    if (uint32_t* at = reserve(kCmdSetProjection, 16))
        std::memcpy(at, columnMajor, 16 * sizeof(float));
}

void SetOrthographic(float top, float bottom, float left, float right, float nearZ, float farZ)
{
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
    if (uint32_t* at = reserve(kCmdSetBlendMode, 1))
        at[0] = mode;
}

void SetZMode(bool test, bool write)
{
    if (uint32_t* at = reserve(kCmdSetZMode, 1))
        at[0] = (test ? 1u : 0u) | (write ? 2u : 0u);
}

void SetTexture(const TexObj* texture)
{
    static_assert(sizeof(texture) % 4 == 0, "pointers are whole words");
    if (uint32_t* at = reserve(kCmdSetTexture, sizeof(texture) / 4))
        std::memcpy(at, &texture, sizeof(texture));
}

void DrawQuad(const Vertex vertices[4])
{
    uint32_t* at = reserve(kCmdDrawQuad, 4 * 6);
    if (!at)
        return;
    for (int i = 0; i < 4; ++i)
    {
        const Vertex& v = vertices[i];
        put(at, v.mfX);
        put(at, v.mfY);
        put(at, v.mfZ);
        put(at, v.mfU);
        put(at, v.mfV);
        uint32_t colour;
        std::memcpy(&colour, v.mauColor, 4);
        put(at, colour);
    }
}

void DrawRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t rgba[4])
{
    Vertex quad[4] = {
        {x0, y0, 0.0f, u0, v0, {}}, {x1, y0, 0.0f, u1, v0, {}}, {x1, y1, 0.0f, u1, v1, {}}, {x0, y1, 0.0f, u0, v1, {}}};
    for (Vertex& v : quad)
        std::memcpy(v.mauColor, rgba, 4);
    DrawQuad(quad);
}

void CopyDisp(bool clear)
{
    if (uint32_t* at = reserve(kCmdCopyDisp, 1))
        at[0] = clear ? 1u : 0u;
}

void InitTexObj(TexObj& texture, const uint8_t* rgbaPixels, uint16_t width, uint16_t height)
{
    texture.mpPixels = rgbaPixels;
    texture.muWidth = width;
    texture.muHeight = height;
    texture.muSerial = gNextSerial++;
    texture.muVersion = 1;
}

void InvalidateTexObj(TexObj& texture)
{
    ++texture.muVersion;
}

void ReleaseTexObj(TexObj& texture)
{
    if (texture.muSerial == 0)
        return;
    if (uint32_t* at = reserve(kCmdReleaseTexture, 1))
        at[0] = texture.muSerial;
    texture.muSerial = 0;
    texture.mpPixels = nullptr;
}

} // namespace Gx
} // namespace Qorv
