#pragma once
// Init strings: the short texts that configure a property descriptor, such as
// RANGE(0, 0.5, 1) or an enumeration's value names joined by '|'.

namespace Qorv {

// Splits text into tokens inside buffer (which must hold the whole text and its terminator).
// *count holds the capacity of tokens on entry and the number found on return. Separators are
// '(' ')' ',' or, in pipe mode, '|' alone; a separator inside double quotes does not count, and
// a trailing separator adds no empty token. Each token loses one leading and one trailing
// double quote. False when the capacity is below 1 or there are more tokens than room.
bool InitMacro_Tokenize(const char* text, char* buffer, char** tokens, int* count, bool pipeSeparated);

// A buffer that holds text and its terminator, for InitMacro_Tokenize; null when text is null or
// memory is short. Release it with InitMacro_FreeBuffer.
char* InitMacro_AllocateBuffer(const char* text);
void InitMacro_FreeBuffer(char* buffer);

} // namespace Qorv
