#pragma once
// The screen shown while the disc cannot be read or the system memory is
// corrupt. The kernel's monitor thread reports the system status every 50 ms;
// from the first non-zero status it holds the render context (so the main
// loop error-pauses) and redraws the message, until the status is 0 again.
// The message comes from the built-in "DiscErrorMessages" block, one string
// table per language, and is drawn with the program's own bitmap font.
#include <atomic>
#include <cstdint>

class CSystemErrorScreen
{
public:
    static constexpr unsigned kMaxLanguages = 5;
    static constexpr unsigned kMaxText = 512; // characters of a message, terminator included
    static constexpr float kTextX = 50.0f;
    static constexpr float kTextY = 100.0f;
    static constexpr float kWrapAdvance = 350.0f;
    static constexpr float kLineHeight = 30.0f;
    static constexpr float kGlyphScale = 2.0f;

    // Builds the font, reads the language entries of the message block and
    // loads the current language's texts (ReInit). Call once at start-up; the
    // kernel's monitor callback must then be _systemMonitorCallback.
    static void Init();
    // Loads the texts of the current language; none when the block has no table for it.
    static void ReInit();
    // The block to read instead of the built-in one (tests); null restores the built-in one.
    static void SetMessageBlock(const uint8_t* data, uint32_t size);
    // The current language, a three-letter code compared without regard to case.
    static void SetLanguage(const char* code);

    static void Render(unsigned int status);
    static void _systemMonitorCallback(unsigned int status); // monitor thread

    // The 8-bit text drawn for a status: its message, or the fallback text.
    static const char* GetText(unsigned int status);
    static unsigned GetLanguageCount() { return suLanguageCount; }

    // Draws text from (x, y) with the layout rules of the screen.
    static void _drawString(float x, float y, const char* text);

private:
    static bool _readEntries();
    static bool _loadTable(uint32_t offset);

    static unsigned suLanguageCount;
    static std::atomic<unsigned> suPreviousStatus; // written by the monitor thread, reset by Init
};
