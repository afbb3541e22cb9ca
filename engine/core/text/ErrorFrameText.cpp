/*
 * Collects text in a ring of buffers: strings are appended to the one being filled, then a commit
 * marks it ready and opens the next. The static buffers start zeroed, so the first append finds an
 * empty string.
 */
#include "engine/core/text/ErrorFrameText.h"

#include <cstring>

namespace Qorv {

namespace {

struct STextBuffer
{
    char text[ErrorFrameText::kBufferChars];
    bool ready;
};

STextBuffer saBuffers[ErrorFrameText::kBufferCount];
unsigned int suFilling = 0;
void* spFrameBuffers[2] = {};
unsigned int suWidth = 0;
unsigned int suHeight = 0;
int siScale = 1;

} // namespace

void ErrorFrameText::SetErrorFrameBuffers(void* first, void* second, unsigned int width, unsigned int height)
{
    spFrameBuffers[0] = first;
    spFrameBuffers[1] = second;
    suWidth = width;
    suHeight = height;
}

void ErrorFrameText::SetTextScaleFactor(int scale)
{
    siScale = scale == 0 ? 1 : scale;
}

int ErrorFrameText::GetTextScaleFactor()
{
    return siScale;
}

void ErrorFrameText::AddString(const char* text)
{
    STextBuffer& buffer = saBuffers[suFilling];
    size_t used = std::strlen(buffer.text);
    // strncat adds a terminator beyond its count, hence the place held back: with 1030 characters
    // used, one more fits.
    if (text && used < kBufferChars - 1)
        std::strncat(buffer.text, text, kBufferChars - 1 - used);
}

void ErrorFrameText::CommitStrings()
{
    saBuffers[suFilling].ready = true;
    suFilling = (suFilling + 1) % kBufferCount;
    // Reopening a buffer discards its text from the previous round, so at most two of the three
    // are ready at once, and a reader must finish before the ring comes back.
    saBuffers[suFilling].text[0] = '\0';
    saBuffers[suFilling].ready = false;
}

unsigned int ErrorFrameText::GetFillingBuffer()
{
    return suFilling;
}

bool ErrorFrameText::IsBufferReady(unsigned int index)
{
    return index < kBufferCount && saBuffers[index].ready;
}

const char* ErrorFrameText::GetBufferText(unsigned int index)
{
    return index < kBufferCount ? saBuffers[index].text : "";
}

} // namespace Qorv
