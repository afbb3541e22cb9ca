#pragma once
// Least body of the texture manager: texture dictionaries by handle, and the
// textures they hold found by name. A dictionary image is a u32 texture count
// and per texture a u32 name length and the name.
#include <cstdint>

namespace Qorv {

class Raster;
class SerialData;
class Status;

class RasterManager
{
public:
    static RasterManager* GetInstance(); // created on first use
    static RasterManager* CreateInstance() { return GetInstance(); }
    // The number of dictionary slots, set once at start-up.
    void Init(unsigned int slots) { muSlots = slots; }
    unsigned int GetSlotCount() const { return muSlots; }
    // Frees every dictionary (tests and shutdown).
    static void DestroyInstance();

    // Reads a dictionary; its handle (never 0), or 0 on failure.
    unsigned int ReadDictionary(SerialData& data, Status* status);
    // Releases a dictionary and its textures.
    void RemoveRef(unsigned int handle, Status* status);
    // The texture of that name in any loaded dictionary, or null.
    Raster* FindRaster(const char* name, Status* status);
    unsigned int GetDictionaryCount() const;

private:
    struct SDictionary;

    RasterManager() = default;
    ~RasterManager();
    static void _freeDictionary(SDictionary* dictionary); // with the names read so far

    static RasterManager* spInstance;
    SDictionary* mpDictionaries = nullptr;
    unsigned int muNextHandle = 1;
    unsigned int muSlots = 0;
};

} // namespace Qorv
