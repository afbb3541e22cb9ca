#pragma once
// The error-frame text screen: three rotating text buffers that a platform
// with such a screen would draw over its frame buffers. Nothing draws them on
// this host, so IsDisplayingError is always false.

namespace Qorv {

class ErrorFrameText
{
public:
    static constexpr unsigned int kBufferCount = 3;
    static constexpr unsigned int kBufferChars = 1032;

    static void SetErrorFrameBuffers(void* first, void* second, unsigned int width, unsigned int height);
    // 0 is taken as 1.
    static void SetTextScaleFactor(int scale);
    static int GetTextScaleFactor();
    // Appends to the buffer being filled; text past its end is dropped.
    static void AddString(const char* text);
    // Marks the buffer being filled as ready and moves on to the next, wrapping after the third.
    static void CommitStrings();
    static unsigned int GetFillingBuffer();
    static bool IsBufferReady(unsigned int index);
    static const char* GetBufferText(unsigned int index);
    static bool IsDisplayingError() { return false; }
};

} // namespace Qorv
