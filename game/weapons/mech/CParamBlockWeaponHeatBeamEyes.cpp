/*
 * Holds the tuning of a heat beam weapon with a base level and one upgrade: damage rates, radii,
 * and a look of textures, colours, effect and sound for each level. InitPropertyList ties each
 * property label to a byte offset in the block, _onLink then refuses a block that lacks a texture,
 * and the getters resolve the effect and sound references of the look for a given level.
 */
#include "game/weapons/mech/CParamBlockWeaponHeatBeamEyes.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponHeatBeamEyes, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponHeatBeamEyes)

CParamBlockWeaponHeatBeamEyes::CParamBlockWeaponHeatBeamEyes() = default;

CParamBlockWeaponHeatBeamEyes::~CParamBlockWeaponHeatBeamEyes() = default;

CEffectArchetype* CParamBlockWeaponHeatBeamEyes::GetGroundFireEffect(unsigned int level) const
{
    return ObjectReferenceAs<CEffectArchetype>(GetLook(level).mpGroundFireEffect);
}

CSoundArchetype* CParamBlockWeaponHeatBeamEyes::GetBeamSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(GetLook(level).mpBeamSound);
}

// Zero means success. The base links first and its error is passed on unchanged, so the texture
// checks run only on a block the base has accepted.
uint32_t CParamBlockWeaponHeatBeamEyes::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // Only the textures are required, two for each look. A block without a ground fire effect or
    // beam sound still links.
    const struct
    {
        const Qorv::Raster* mpTexture;
        const char* mpLabel;
    } required[] = {{maLooks[0].mpLaserTexture, "Base Laser Target Texture"},
                    {maLooks[0].mpFireBeamTexture, "Base Fire Beam Texture"},
                    {maLooks[1].mpLaserTexture, "Level 1 Laser Target Texture"},
                    {maLooks[1].mpFireBeamTexture, "Level 1 Fire Beam Texture"}};
    for (const auto& entry : required)
        if (!entry.mpTexture)
        {
            Qorv::Log::Error("Weapons", "a heat beam block has no \"%s\"", entry.mpLabel);
            // The first missing texture ends the check, so a block that lacks several logs one
            // error at a time. The cast turns -1 into 4294967295, which callers see as non-zero.
            return static_cast<uint32_t>(-1);
        }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponHeatBeamEyes::InitPropertyList()
{
    using B = CParamBlockWeaponHeatBeamEyes;
    using L = SLook;
    using namespace Qorv;
    constexpr size_t f = sizeof(float);
    // Gives the offset of a field inside one look: look(1, field) is the start of maLooks plus one
    // whole SLook plus the field's own offset.
    const auto look = [](unsigned int i, size_t field) { return offsetof(B, maLooks) + i * sizeof(SLook) + field; };
    struct SLabel
    {
        uint32_t muType;
        const char* mpLabel;
        size_t muOffset;
    };
    // Adding f steps to the next float, so mafDPS + f is the Level 1 value. The four Level 2
    // numbers go to elements 0 to 3 of mafLevel2Ignored, apart from the values of the two real
    // levels, and Level 2 has no look entries.
    const SLabel labels[] = {
        {kPropertyTypeFloat, "Eye Separation", offsetof(B, mfEyeSeparation)},
        {kPropertyTypeFloat, "Base DPS", offsetof(B, mafDPS)},
        {kPropertyTypeFloat, "Level 1 DPS", offsetof(B, mafDPS) + f},
        {kPropertyTypeFloat, "Level 2 DPS", offsetof(B, mafLevel2Ignored)},
        {kPropertyTypeFloat, "Base DPS to buildings", offsetof(B, mafBuildingDPS)},
        {kPropertyTypeFloat, "Level 1 DPS to buildings", offsetof(B, mafBuildingDPS) + f},
        {kPropertyTypeFloat, "Level 2 DPS to buildings", offsetof(B, mafLevel2Ignored) + f},
        {kPropertyTypeFloat, "Base AE DPS", offsetof(B, mafAEDPS)},
        {kPropertyTypeFloat, "Level 1 AE DPS", offsetof(B, mafAEDPS) + f},
        {kPropertyTypeFloat, "Level 2 AE DPS", offsetof(B, mafLevel2Ignored) + 2 * f},
        {kPropertyTypeFloat, "Base AE Radius", offsetof(B, mafAERadius)},
        {kPropertyTypeFloat, "Level 1 AE Radius", offsetof(B, mafAERadius) + f},
        {kPropertyTypeFloat, "Level 2 AE Radius", offsetof(B, mafLevel2Ignored) + 3 * f},
        {kPropertyTypeAsset, "Base Laser Target Texture", look(0, offsetof(L, mpLaserTexture))},
        {kPropertyTypeColor, "Base Laser Color", look(0, offsetof(L, mLaserColor))},
        {kPropertyTypeAsset, "Base Fire Beam Texture", look(0, offsetof(L, mpFireBeamTexture))},
        {kPropertyTypeColor, "Base Fire Beam Color", look(0, offsetof(L, mFireBeamColor))},
        {kPropertyTypeInstance, "Base Ground Fire Effect", look(0, offsetof(L, mpGroundFireEffect))},
        {kPropertyTypeInstance, "Base Beam Sound", look(0, offsetof(L, mpBeamSound))},
        {kPropertyTypeAsset, "Level 1 Laser Target Texture", look(1, offsetof(L, mpLaserTexture))},
        {kPropertyTypeColor, "Level 1 Laser Color", look(1, offsetof(L, mLaserColor))},
        {kPropertyTypeAsset, "Level 1 Fire Beam Texture", look(1, offsetof(L, mpFireBeamTexture))},
        {kPropertyTypeColor, "Level 1 Fire Beam Color", look(1, offsetof(L, mFireBeamColor))},
        {kPropertyTypeInstance, "Level 1 Ground Fire Effect Ref", look(1, offsetof(L, mpGroundFireEffect))},
        {kPropertyTypeInstance, "Level 1 Beam Sound", look(1, offsetof(L, mpBeamSound))},
    };
    for (const SLabel& label : labels)
        sPropertyList.AddNewProperty(label.muType, label.mpLabel, static_cast<unsigned int>(label.muOffset));
    // Asked once after the loop, so one bad entry does not keep the later ones from being added.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponHeatBeamEyes", "a property type is not registered or a name repeats; "
                                                            "not all properties are read");
}
#pragma GCC diagnostic pop
