/*
 * Reads error texts from a big-endian message block and draws the one for the current system
 * status. Init reads the language entries, ReInit picks the table of the current language, and
 * _loadTable keeps its three texts in gState, where GetText finds them for drawing. The monitor
 * callback takes the render context when trouble starts, redraws on each report and releases the
 * context when the status returns to 0. A new language takes effect with ReInit, a new block with
 * Init, because the stored table offsets belong to the block they were read from.
 */
#include "framework/screen/CSystemErrorScreen.h"

#include "engine/core/system/Kernel.h"
#include "engine/core/text/DiscErrorMessagesFormat.h"
#include "engine/core/text/UString.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/RenderContext.h"
#include "framework/screen/CSystemFont.h"
#include "framework/screen/DiscErrorMessagesData.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const char* const kFallbackText = "*** SYSTEM ERROR *** (actual error text is not available)";

// The keys of the statuses 1, 2 and 4.
const char* const kStatusKeys[3] = {"WII_DISC_01", "WII_DISC_03", "WII_NAND_08"};

struct SEntry
{
    char mszCode[Qorv::kDiscErrorMessagesCodeFieldSize];
    uint32_t muOffset;
};

// mszDrawn is the buffer GetText returns, so its contents last until the next call that finds a
// message.
struct SState
{
    const uint8_t* mpBlock = nullptr; // null: the built-in block
    uint32_t muBlockSize = 0;
    SEntry maEntries[CSystemErrorScreen::kMaxLanguages] = {};
    char mszLanguage[4] = "BRI";
    char16_t maTexts[3][CSystemErrorScreen::kMaxText] = {};
    char mszDrawn[CSystemErrorScreen::kMaxText] = {};
};

SState gState;

const uint8_t* blockData(uint32_t& size)
{
    if (gState.mpBlock)
    {
        size = gState.muBlockSize;
        return gState.mpBlock;
    }
    return GetDiscErrorMessagesData(size);
}

// Bounds-checked big-endian reads over the block.
struct SReader
{
    const uint8_t* mpData;
    uint32_t muSize;
    uint32_t muAt;
    bool mbOk;

    uint32_t U32()
    {
        // Both tests are needed because the subtraction is unsigned. With size 10, position 8
        // leaves 2 bytes and fails the first test; position 12 wraps to a huge number and is
        // caught by the second.
        if (!mbOk || muSize - muAt < 4 || muAt > muSize)
        {
            mbOk = false;
            return 0;
        }
        const uint8_t* p = mpData + muAt;
        muAt += 4;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    const uint8_t* Bytes(uint32_t count)
    {
        // Compares the bytes left with the count instead of adding the count to the position,
        // which could wrap past 32 bits.
        if (!mbOk || muAt > muSize || muSize - muAt < count)
        {
            mbOk = false;
            return nullptr;
        }
        const uint8_t* p = mpData + muAt;
        muAt += count;
        return p;
    }
};

void onSystemStatus(Qorv::Kernel::ESystemStatus status)
{
    CSystemErrorScreen::_systemMonitorCallback(status);
}

// Gives the shared index of kStatusKeys and maTexts. Statuses are not consecutive: 3, for example,
// has no text of its own and gives -1.
int statusIndex(unsigned int status)
{
    switch (status)
    {
        case 1:
            return 0;
        case 2:
            return 1;
        case 4:
            return 2;
        default:
            return -1;
    }
}

// The count is in 16-bit units, high byte first: the bytes 00 41 become 0x0041. A text of 600
// units is cut to 511 plus the terminator.
void copyText(char16_t* dst, const uint8_t* units, uint32_t count)
{
    const uint32_t kept = count < CSystemErrorScreen::kMaxText - 1 ? count : CSystemErrorScreen::kMaxText - 1;
    for (uint32_t i = 0; i < kept; ++i)
        dst[i] = static_cast<char16_t>((units[2 * i] << 8) | units[2 * i + 1]);
    dst[kept] = 0;
}

} // namespace

unsigned CSystemErrorScreen::suLanguageCount = 0;
std::atomic<unsigned> CSystemErrorScreen::suPreviousStatus{0};

void CSystemErrorScreen::Init()
{
    if (!CSystemFont::Init())
        Qorv::Log::Error("CSystemErrorScreen", "no memory for the font");
    suPreviousStatus = 0;
    // With no languages ReInit finds no table, and GetText then gives the fallback text.
    if (!_readEntries())
        suLanguageCount = 0;
    ReInit();
    // Registered last, because the callback may run on the monitor thread from here on and needs
    // the font and texts in place.
    Qorv::Kernel::RegisterPlatformSystemMonitor(onSystemStatus);
}

// Keeps the pointer without copying, so the caller's block must outlive its use here.
void CSystemErrorScreen::SetMessageBlock(const uint8_t* data, uint32_t size)
{
    gState.mpBlock = data;
    gState.muBlockSize = data ? size : 0;
}

void CSystemErrorScreen::SetLanguage(const char* code)
{
    // Cuts a longer code to three letters, so "BRIT" is stored as "BRI"; null becomes an empty
    // code.
    std::snprintf(gState.mszLanguage, sizeof(gState.mszLanguage), "%s", code ? code : "");
}

// The block starts with a count, followed by entries made of a code field and a table offset.
// Entries beyond kMaxLanguages are ignored.
bool CSystemErrorScreen::_readEntries()
{
    uint32_t size = 0;
    const uint8_t* data = blockData(size);
    SReader reader{data, size, 0, data != nullptr};
    const uint32_t count = reader.U32();
    suLanguageCount = 0;
    for (uint32_t i = 0; reader.mbOk && i < count && i < kMaxLanguages; ++i)
    {
        SEntry& entry = gState.maEntries[i];
        const uint8_t* code = reader.Bytes(Qorv::kDiscErrorMessagesCodeFieldSize);
        entry.muOffset = reader.U32();
        if (!reader.mbOk)
            break;
        std::memcpy(entry.mszCode, code, Qorv::kLanguageCodeLength);
        entry.mszCode[Qorv::kLanguageCodeLength] = '\0';
        // Raised only after the whole entry was read, so a cut-off entry is not counted.
        suLanguageCount = i + 1;
    }
    if (!reader.mbOk)
        Qorv::Log::Error("CSystemErrorScreen", "the message block ends inside its language entries");
    return reader.mbOk;
}

void CSystemErrorScreen::ReInit()
{
    // Emptied first, so a language without a usable table shows the fallback text and not the
    // previous language's message.
    for (char16_t* text : gState.maTexts)
        text[0] = 0;
    for (unsigned i = 0; i < suLanguageCount; ++i)
    {
        if (strcasecmp(gState.maEntries[i].mszCode, gState.mszLanguage) == 0)
        {
            _loadTable(gState.maEntries[i].muOffset);
            return;
        }
    }
}

// Keeps the texts of the keys the screen shows; a table that runs past the
// block is rejected whole.
bool CSystemErrorScreen::_loadTable(uint32_t offset)
{
    uint32_t size = 0;
    const uint8_t* data = blockData(size);
    SReader reader{data, size, offset, data != nullptr && offset <= size};
    const uint32_t count = reader.U32();
    // Collected locally and copied at the end, so a table that runs past the block leaves
    // gState.maTexts untouched.
    char16_t texts[3][kMaxText] = {};
    for (uint32_t i = 0; reader.mbOk && i < count; ++i)
    {
        const uint32_t keyLength = reader.U32();
        const uint8_t* key = reader.Bytes(keyLength);
        const uint32_t textLength = reader.U32();
        // The length counts 16-bit units. Doubling 0x80000000 would wrap to 0 in 32 bits and pass
        // the bounds check, so such lengths are not doubled.
        const uint8_t* units = textLength <= (UINT32_MAX / 2) ? reader.Bytes(textLength * 2) : nullptr;
        if (!key || !units)
            break;
        // Keys in the block carry no terminator, so the lengths are compared before the bytes. If
        // a key occurs twice, the later text wins.
        for (int k = 0; k < 3; ++k)
            if (std::strlen(kStatusKeys[k]) == keyLength && std::memcmp(key, kStatusKeys[k], keyLength) == 0)
                copyText(texts[k], units, textLength);
    }
    if (!reader.mbOk || (!data))
    {
        Qorv::Log::Error("CSystemErrorScreen", "the %s table at %u runs past the message block", gState.mszLanguage,
                         offset);
        return false;
    }
    std::memcpy(gState.maTexts, texts, sizeof(texts));
    return true;
}

const char* CSystemErrorScreen::GetText(unsigned int status)
{
    const int index = statusIndex(status);
    if (index < 0 || gState.maTexts[index][0] == 0)
        return kFallbackText;
    // A UCS-2 unit needs at most three bytes in UTF-8, so 511 units and the terminator take at
    // most 1534 of these 1536 bytes.
    char utf8[kMaxText * 3];
    Qorv::UCS2ToUTF8(utf8, gState.maTexts[index], sizeof(utf8));
    CSystemFont::UTF8ToAnsi(gState.mszDrawn, utf8, sizeof(gState.mszDrawn));
    return gState.mszDrawn;
}

void CSystemErrorScreen::_drawString(float x, float y, const char* text)
{
    const float width = CSystemFont::kCellWidth * kGlyphScale;
    const float height = CSystemFont::kCellHeight * kGlyphScale;
    const uint8_t white[4] = {255, 255, 255, 255};
    Qorv::Gx::SetTexture(CSystemFont::GetTexture());
    float advance = 0.0f;
    for (const char* p = text; *p; ++p)
    {
        const uint8_t c = static_cast<uint8_t>(*p);
        float u0, v0, u1, v1;
        CSystemFont::GetCell(c, u0, v0, u1, v1);
        Qorv::Gx::DrawRect(x + advance, y, x + advance + width, y + height, u0, v0, u1, v1, white);
        advance += width;
        // Lines break after a space, full stop or newline once 350 is reached, so words are not
        // split. A newline before that point does not break the line, while a comma below does at
        // any width.
        if (advance >= kWrapAdvance && (c == ' ' || c == '.' || c == '\n'))
        {
            y += kLineHeight;
            advance = 0.0f;
        }
        else if (c == ',')
        {
            y += kLineHeight;
            advance = 0.0f;
        }
        else if (c == '.')
            advance += width;
    }
}

// Does not take the render context itself; the monitor callback already holds it when it calls
// this.
void CSystemErrorScreen::Render(unsigned int status)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (!context)
        return;
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    context->BeginFrame();
    Qorv::FullscreenEffects::BeginOrthographic();
    Qorv::FullscreenEffects::RenderScreenQuadUntextured(0.0f, 0.0f, static_cast<float>(width),
                                                        static_cast<float>(height), nullptr);
    _drawString(kTextX, kTextY, GetText(status));
    Qorv::FullscreenEffects::EndOrthographic();
    context->EndFrame();
    context->SwapBuffers();
}

void CSystemErrorScreen::_systemMonitorCallback(unsigned int status)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (status != 0)
    {
        // Acquired only on the change from 0, so the reports 0, 1, 1, 4, 0 take the context once,
        // draw three times and release it once.
        if (suPreviousStatus == 0 && context)
            context->_acquire();
        Render(status);
    }
    else if (suPreviousStatus != 0 && context)
        context->_release();
    // Stored last, because the tests above compare with the status of the report before.
    suPreviousStatus = status;
}
