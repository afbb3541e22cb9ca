/*
 * Connects audio marker assets to the asset system: Init registers a type name with a load and a
 * destroy function, loading reads the payload into an opaque asset, and destroying releases that
 * same kind of object.
 */
#include "engine/sound/AudioMarkerHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/OpaqueAsset.h"
#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token* HandlerToken()
{
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "AudioMarkerHandler", Qorv::Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void AudioMarkerHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "AUDIOMARKERDATA";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool AudioMarkerHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = Qorv::OpaqueAsset::Read(data, HandlerToken());
    // A null asset makes the load report failure to the caller.
    return asset != nullptr;
}

void AudioMarkerHandler::DestroyAssetFn(void* asset)
{
    Qorv::OpaqueAsset::Destroy(static_cast<Qorv::OpaqueAsset*>(asset));
}
