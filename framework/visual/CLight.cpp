/*
 * Turns the properties of a placed light into an engine light, and picks the lights nearest to a
 * point. Loading fills the properties, some of them in storage shared by the whole class, and
 * _onPostStuff builds the engine light from them. Enabling puts the light in the list of its
 * category, and GetClosestLights walks those lists to fill a light list. The category thus decides
 * both where a light is kept and how early it gets one of the limited slots.
 */
#include "framework/visual/CLight.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

#include <cstddef>
#include <initializer_list>

QORV_REGISTER_PLACEABLE(CLight, CLocator)
QORV_REGISTER_PROPERTY_LIST(CLight)

CLight::SSharedProperties CLight::sShared;
// A light has a single node, so it can be in only one of these lists at a time.
Qorv::InlineList CLight::smEnabledLights[CLight::kNumLightCategories];

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CLight::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // A light of no type makes no light.
    l.AddNewEnumPropertyAt("Light Type", &sShared.miLightType, Qorv::PropertyValues::Range(0, 4),
                           Qorv::Property::kFailObject);
    // Properties added by offset belong to each light; those added by address go to sShared, where
    // the next record may overwrite them.
    l.AddNewProperty(ColorProperty::kTypeId, "Color", offsetof(CLight, mColor));
    l.AddNewProperty(BoolProperty::kTypeId, "High Priority", offsetof(CLight, mbHighPriority));
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Light Radius", &sShared.mfRadius);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Spotlight Angle", &sShared.mfSpotAngle);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Spotlight Exponent", &sShared.mfSpotExponent);
    l.AddNewPropertyAt(BoolProperty::kTypeId, "Specular Enable", &sShared.mbSpecularEnable);
    l.AddNewProperty(ColorProperty::kTypeId, "Specular Color", offsetof(CLight, mSpecularColor));
}
#pragma GCC diagnostic pop

CLight::CLight() : mEnabledNode(this)
{}

CLight::~CLight()
{
    // Searches every list instead of trusting GetCategory, so the node comes off whichever list
    // holds it.
    for (Qorv::InlineList& list : smEnabledLights)
        if (list.IsInList(&mEnabledNode))
            list.Remove(&mEnabledNode);
    if (mpLight)
        mpLight->RemoveRef();
}

uint32_t CLight::_onPostStuff()
{
    const uint32_t result = CLocator::_onPostStuff();
    if (result != 0)
        return result;
    // Read from the shared storage, so this must run before another light's record is loaded. The
    // check also keeps the index into kEngineTypes within its five entries.
    const int32_t type = sShared.miLightType;
    if (type < 0 || type > static_cast<int32_t>(kPlacedSpot))
    {
        Qorv::Log::Error("Visual", "placed light of type %d", type);
        return static_cast<uint32_t>(-1);
    }
    muPlacedType = static_cast<uint32_t>(type);
    // The placement matrix is static too, so the direction, its row 2, is copied into the light
    // now.
    const Qorv::Matrix4& placement = CPlacedLocatable::sMatrix;
    mDirection = Qorv::Vector3(placement(2, 0), placement(2, 1), placement(2, 2));
    Qorv::Vector3 position;
    GetProvidedPos(position);

    using namespace Qorv;
    // Indexed by EPlacedLightType, so the order must match that enum: 3, kPlacedPoint, gives
    // kPoint.
    static const uint32_t kEngineTypes[] = {LightType::kGlobalAmbient, LightType::kAmbient, LightType::kDirectional,
                                            LightType::kPoint, LightType::kSpot};
    Light* light = Light::Create(kEngineTypes[muPlacedType]);
    if (!light)
        return static_cast<uint32_t>(-1);
    light->SetColor(mColor);
    // Sets only what each type uses. The casts hold because the light was created from the same
    // muPlacedType; a global ambient light needs just its colour.
    switch (muPlacedType)
    {
        case kPlacedAmbient:
            light->mState.mPosition = position;
            static_cast<AmbientLight*>(light)->SetRadius(sShared.mfRadius);
            break;
        case kPlacedDirectional:
            light->mState.mDirection = mDirection;
            break;
        case kPlacedPoint:
            light->mState.mPosition = position;
            static_cast<PointLight*>(light)->SetRadius(sShared.mfRadius);
            break;
        case kPlacedSpot:
            light->mState.mPosition = position;
            light->mState.mDirection = mDirection;
            // The property is in degrees: the default 20 becomes about 0.349 radians.
            light->mState.mfSpotCutoff = sShared.mfSpotAngle * Qorv::kRadiansPerDegree;
            static_cast<SpotLight*>(light)->SetFallOff(sShared.mfRadius);
            light->mState.mfSpotExponent = sShared.mfSpotExponent;
            break;
        default:
            break;
    }
    if (sShared.mbSpecularEnable)
    {
        light->mState.muSpecularEnable = 1;
        light->SetSpecularColor(mSpecularColor);
    }
    else
    {
        light->mState.muSpecularEnable = 0;
    }
    // The state fields were written directly, so the change has to be announced here.
    light->MarkChanged();
    // The former light is released only once the new one is complete; a failure above leaves it in
    // place.
    if (mpLight)
        mpLight->RemoveRef();
    mpLight = light;
    return 0;
}

CLight::ELightCategory CLight::GetCategory() const
{
    // Tested first, so the high-priority flag makes no difference to a global ambient light.
    if (muPlacedType == kPlacedGlobalAmbient)
        return LightCategoryGlobalAmbient;
    return mbHighPriority ? LightCategoryHighPriority : LightCategoryNormal;
}

void CLight::_onEnable()
{
    Qorv::InlineList& list = smEnabledLights[GetCategory()];
    if (!list.IsInList(&mEnabledNode))
        list.PushBack(&mEnabledNode);
}

void CLight::_onDisable()
{
    // The category is worked out afresh here, so the placed type and priority must not change
    // while the light is enabled, or the wrong list is searched.
    Qorv::InlineList& list = smEnabledLights[GetCategory()];
    if (list.IsInList(&mEnabledNode))
        list.Remove(&mEnabledNode);
}

void CLight::SetControlPos(const Qorv::Vector3& pos)
{
    CLocator::SetControlPos(pos);
    if (mpLight)
    {
        mpLight->mState.mPosition = pos;
        mpLight->MarkChanged();
    }
}

CLight* CLight::GetFirstEnabled(ELightCategory category)
{
    if (category >= kNumLightCategories)
        return nullptr;
    Qorv::ListNode* node = smEnabledLights[category].GetHead();
    return node ? static_cast<CLight*>(node->GetData()) : nullptr;
}

CLight* CLight::GetNextEnabled() const
{
    Qorv::ListNode* node = mEnabledNode.GetNext();
    return node ? static_cast<CLight*>(node->GetData()) : nullptr;
}

bool CLight::GetClosestLights(const Qorv::Vector3& position, Qorv::LightList& list)
{
    list.Clear();
    for (CLight* light = GetFirstEnabled(LightCategoryGlobalAmbient); light; light = light->GetNextEnabled())
        list.AddLight(light->mpLight);

    // Squared distances are enough, since they are only compared with each other. Global ambient
    // lights take none of these slots.
    CLight* slots[kClosestLights] = {};
    float distances[kClosestLights] = {};
    uint32_t used = 0;
    for (ELightCategory category : {LightCategoryHighPriority, LightCategoryNormal})
    {
        // Without this exit, first would be 4 and the distance lookups would run past the array.
        if (used == kClosestLights)
            break; // the high-priority lights took every slot
        // Slots below first belong to the earlier category and are not replaced: with three
        // high-priority lights, the ordinary ones compete for slot 3 alone.
        const uint32_t first = used;
        uint32_t farthest = first;
        for (CLight* light = GetFirstEnabled(category); light; light = light->GetNextEnabled())
        {
            Qorv::Vector3 at;
            light->GetProvidedPos(at);
            const Qorv::Vector3 d = at - position;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (used < kClosestLights)
            {
                slots[used] = light;
                distances[used] = distance;
                if (distance > distances[farthest])
                    farthest = used;
                ++used;
            }
            else if (distance < distances[farthest])
            {
                // With distances 4, 9, 25 and 16, a light at 10 replaces the 25, and the rescan
                // makes 16 the farthest. On a tie the light already held stays.
                slots[farthest] = light;
                distances[farthest] = distance;
                farthest = first;
                for (uint32_t i = first + 1; i < kClosestLights; ++i)
                    if (distances[i] > distances[farthest])
                        farthest = i;
            }
        }
    }
    // Slots are not sorted by distance, but high-priority lights come before ordinary ones.
    for (uint32_t i = 0; i < used; ++i)
        list.AddLight(slots[i]->mpLight);
    return list.GetCount() > 0;
}
