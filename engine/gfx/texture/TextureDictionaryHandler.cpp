/*
 * Loads texture dictionaries for the asset system and passes each new handle to one optional
 * callback. Init registers the load function, which has the dictionary read, packs its numeric
 * handle into the asset pointer and then makes the call. Handle 0 means failure throughout.
 */
#include "engine/gfx/texture/TextureDictionaryHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "platform/Log.h"

#include <cstdint>

namespace Qorv {

namespace {

// One slot for the whole program: installing a callback replaces the previous one, so a temporary
// user must fetch the old one first and put it back.
TextureDictionaryHandler::Callback gpCallback = nullptr;

} // namespace

void TextureDictionaryHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// On failure the asset becomes a null pointer, because handle 0 is stored the same way as a real
// one.
bool TextureDictionaryHandler::HandleAssetFn(SerialData& data, unsigned int, void*& asset)
{
    Status status;
    unsigned int dictionary = RasterDictionaryFile::Read(data, &status);
    if (dictionary)
        Log::Debug("Gfx", "texture dictionary %u loaded: %u rasters", dictionary,
                   RasterManager::GetInstance()->GetRasterCount(dictionary));
    else
        Log::Error("Gfx", "texture dictionary not loaded");
    // The asset is the handle itself, stored in the pointer.
    asset = reinterpret_cast<void*>(static_cast<uintptr_t>(dictionary));
    // Called last, when the asset is already stored, and skipped for a dictionary that failed to
    // load.
    if (dictionary && gpCallback)
        gpCallback(dictionary);
    return dictionary != 0;
}

void TextureDictionaryHandler::SetTextureDictionaryCallback(Callback callback)
{
    gpCallback = callback;
}

TextureDictionaryHandler::Callback TextureDictionaryHandler::GetTextureDictionaryCallback()
{
    return gpCallback;
}

} // namespace Qorv
