#include "engine/gfx/texture/RasterDictionaryFile.h"

#include "engine/core/system/Status.h"
#include "engine/gfx/texture/RasterManager.h"

namespace Qorv {

unsigned int RasterDictionaryFile::Read(SerialData& data, Status* status)
{
    RasterManager* manager = RasterManager::GetInstance();
    if (!manager)
    {
        Status(Status::kFailure, 0).CopyTo(status);
        return 0;
    }
    return manager->ReadDictionary(data, status);
}

} // namespace Qorv
