#pragma once
// The built-in data of the "DiscErrorMessages" block: a big-endian language
// count, per language a three-letter code (with its terminator) and the
// offset of its string table from the start of the data, then the tables.
#include <cstdint>

const uint8_t* GetDiscErrorMessagesData(uint32_t& size);
