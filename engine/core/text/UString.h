#pragma once
// Display text: UCS-2 strings of 16-bit units ended by a 0 unit, one unit per
// character (nothing beyond U+FFFF). The counterparts of the C string
// functions, ASCII and UTF-8 conversion. Nothing allocates; capacities count
// whole destination buffers in units (bytes for UTF-8 text).
#include <cstdint>

namespace Qorv {

uint32_t UStrlen(const char16_t* s);
// Difference of the first differing units (compared unsigned), or 0.
int32_t UStrcmp(const char16_t* a, const char16_t* b);
// Returns the position of the copied terminator in dst.
char16_t* UStrcpy(char16_t* dst, const char16_t* src);
// Copies at most n units and zero-fills the rest of the n; writes no
// terminator when src has n units or more.
char16_t* UStrncpy(char16_t* dst, const char16_t* src, uint32_t n);
char16_t* UStrcat(char16_t* dst, const char16_t* src);
// Appends while the total stays below capacity - 1, then terminates.
char16_t* UStrncat(char16_t* dst, const char16_t* src, uint32_t capacity);
// As UStrncat, appending at most limit units.
char16_t* UStrncatlim(char16_t* dst, const char16_t* src, uint32_t capacity, uint32_t limit);
// Copies at most capacity - 1 units and always terminates (capacity > 0).
char16_t* UStrcpyTerminated(char16_t* dst, const char16_t* src, uint32_t capacity);

// Each byte becomes one unit; bytes above 127 are sign-extended (0xFF80-0xFFFF).
void AsciiToUCS2(char16_t* dst, const char* src);
// Copies src with every ch replaced by the whole replacement, cut at
// capacity - 1 units and terminated.
void ReplaceCharWithString(const char16_t* src, char16_t ch, const char16_t* replacement, char16_t* dst,
                           uint32_t capacity);

// One unit from a UTF-8 sequence; advances *p past it. An invalid lead byte
// gives 0 and consumes one byte. A sequence cut by the terminating 0 gives 0
// and stops at that byte. Code points above U+FFFF keep their low 16 bits.
char16_t DecodeUTF8(const unsigned char** p);
// Writes one to three bytes and advances *p.
void EncodeUTF8(char** p, char16_t unit);
// Decodes until the 0 byte; at most capacity - 1 units, terminated.
void UTF8ToUCS2(char16_t* dst, const char* src, uint32_t capacity);
// Encodes whole units only, at most capacity - 1 bytes, then a 0 byte.
void UCS2ToUTF8(char* dst, const char16_t* src, uint32_t capacity);

} // namespace Qorv
