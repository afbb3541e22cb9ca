/*
 * Turns the staged metrics and textures of a placed object into a sprite bank registered under its
 * name. The stream fills sAssets, then _onPostStuff claims a bank, wraps the rasters in textures
 * the object holds references to, and creates the bank from them. The destructor gives it all
 * back, also after a post step that failed halfway.
 */
#include "framework/windows/CSpriteBank.h"

#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

#include <cstdio>

QORV_REGISTER_PLACEABLE(CSpriteBank, CNamedObject)
QORV_SHARED_DEFINITION(CSpriteBank)
QORV_REGISTER_PROPERTY_LIST(CSpriteBank)

CSpriteBank::SAssets CSpriteBank::sAssets;

void CSpriteBank::InitPropertyList()
{
    using Qorv::Game::AssetProperty;
    sPropertyList.AddNewAssetPropertyAt("Metrics Asset", &sAssets.mpMetrics, "TEXT");
    sPropertyList.AddNewAssetPropertyAt("Texture Asset", &sAssets.mapTextures[0], "TEXTUREREF");
    // Static, so the built names stay valid after the function returns. Index 1 becomes "Texture
    // Asset 2" and index 15 "Texture Asset 16".
    static char sNames[kMaxTextures][24];
    for (unsigned i = 1; i < kMaxTextures; ++i)
    {
        std::snprintf(sNames[i], sizeof(sNames[i]), "Texture Asset %u", i + 1);
        sPropertyList.AddNewAssetPropertyAt(sNames[i], &sAssets.mapTextures[i], "TEXTUREREF");
    }
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CSpriteBank", "not every property of the sprite bank could be registered");
}

// The pointer must be that of a CGameObject, as the cast from void* cannot check it; GetAs then
// tells the classes apart.
Qorv::SpriteBank* CSpriteBank::BankOf(void* object)
{
    if (!object)
        return nullptr;
    auto* bank = static_cast<CSpriteBank*>(static_cast<CGameObject*>(object)->GetAs(&CSpriteBank::s_ClassInfo));
    return bank ? bank->GetBank() : nullptr;
}

CSpriteBank::~CSpriteBank()
{
    // The bank was created with the textures, so it goes before their references are dropped. A
    // failed Create can leave a claimed bank that was not built, hence the IsCreated test.
    if (mpBank)
    {
        if (mpBank->IsCreated())
            mpBank->Destroy();
        Qorv::SpriteBankManager::Instance().ReleaseBank(muBankId);
        muBankId = kNoBank;
        mpBank = nullptr;
    }
    for (unsigned i = 0; i < muTextureCount; ++i)
        if (mapTextures[i])
            mapTextures[i]->RemoveRef();
    muTextureCount = 0;
}

uint32_t CSpriteBank::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::SpriteBankManager& banks = Qorv::SpriteBankManager::Instance();
    muBankId = banks.AllocateBank(GetName());
    mpBank = banks.GetBankByID(muBankId);
    // All slots taken: the object goes, and users looking the name up find nothing.
    if (!mpBank)
    {
        Qorv::Log::Error("CSpriteBank", "\"%s\": every sprite-bank slot is in use", GetName());
        muBankId = kNoBank;
        return static_cast<uint32_t>(-1);
    }
    // Present textures in asset order, without gaps.
    for (Qorv::Raster* raster : sAssets.mapTextures)
    {
        if (!raster)
            continue;
        // Rasters in slots 0 and 2 give textures 0 and 1 and a count of 2. When a texture cannot
        // be made, the bank gets those made so far.
        Qorv::Texture* texture = Qorv::Texture::Create();
        if (!texture)
            break;
        texture->SetRaster(raster);
        mapTextures[muTextureCount++] = texture;
    }
    // On failure the claimed bank and the textures stay with the object until its destructor
    // releases them.
    if (!mpBank->Create(sAssets.mpMetrics, mapTextures, static_cast<int>(muTextureCount)))
        return static_cast<uint32_t>(-1);
    Qorv::Log::Debug("SpriteBank", "%s, %d definitions, %u texture%s", GetName(), mpBank->GetNumSpriteDefinitions(),
                     muTextureCount, muTextureCount == 1 ? "" : "s");
    return 0;
}
