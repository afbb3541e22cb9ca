#pragma once
// The built-in data of the "DiscErrorMessages" block: a big-endian language
// count, per language a three-letter code (with its terminator) and the
// offset of its string table from the start of the data, then the tables.
#include <cstdint>

// The block registered under that name (the built-in one unless a tool
// replaced it); null and size 0 when there is none.
const uint8_t* GetDiscErrorMessagesData(uint32_t& size);
