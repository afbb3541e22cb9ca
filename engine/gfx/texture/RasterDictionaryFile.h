#pragma once
// Texture dictionary files ("_RSF"): the common header, a raster count R and
// a palette count P, P palette records, then R raster records, each naming
// its palette by 1-based position among the file's palettes. A dictionary is
// filed in the raster manager under a new handle.
#include <cstdint>

namespace Qorv {

class SerialData;
class Status;

class RasterDictionaryFile
{
public:
    static constexpr char kFileType[5] = "_RSF";
    static constexpr uint32_t kVersion1 = 0;
    static constexpr uint32_t kVersion2 = 1;
    // Failure details of the header.
    enum EDetail : uint32_t
    {
        kDetailWrongType = 0,
        kDetailWrongVersion = 1,
        kDetailShortHeader = 2,
    };

    struct FileData
    {
        uint32_t muPaletteCount;
        uint32_t muRasterCount;
        uint32_t muHandle;
    };

    // The dictionary's handle, or 0 when the file cannot be opened or read.
    static uint32_t Read(const char* fileName, Status* status);
    // The dictionary's handle, or 0 on any failure: no free slot (the stream
    // is not touched), a header that does not match, or a record that cannot
    // be read or used (the dictionary is then released).
    static uint32_t Read(SerialData& data, Status* status);
    static bool ReadHeader(SerialData& data, FileData* file, Status* status);
    static bool ReadData(SerialData& data, FileData* file, Status* status);

    static bool CreateLoadingManagers();
    static void DestroyLoadingManagers();
};

} // namespace Qorv
