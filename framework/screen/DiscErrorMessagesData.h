#pragma once
// The built-in data of the "DiscErrorMessages" block, laid out as
// engine/core/text/DiscErrorMessagesFormat.h describes.
#include <cstdint>

// The block registered under that name (the built-in one unless a tool
// replaced it); null and size 0 when there is none.
const uint8_t* GetDiscErrorMessagesData(uint32_t& size);
