#pragma once
// A light placed by the level designer: builds one engine light from its
// properties after loading and keeps it at the locator's position. Enabled
// lights sit in one list per category, from which light lists are filled.
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CLocator.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class Light;
class LightList;
} // namespace Qorv

class CLight : public CLocator
{
public:
    enum EPlacedLightType : uint32_t
    {
        kPlacedGlobalAmbient = 0,
        kPlacedAmbient = 1,
        kPlacedDirectional = 2,
        kPlacedPoint = 3,
        kPlacedSpot = 4,
    };
    enum ELightCategory : uint32_t
    {
        LightCategoryNormal = 0,
        LightCategoryGlobalAmbient = 1,
        LightCategoryHighPriority = 2,
        kNumLightCategories = 3,
    };
    // How many of the nearest non-ambient lights a list takes.
    static constexpr uint32_t kClosestLights = 4;

    CLight();
    ~CLight() override;

    QORV_PLACEABLE_CLASS(CLight)
    QORV_CLASS_PROPERTY_LIST(CLight)

    void SetControlPos(const Qorv::Vector3& pos) override;

    static CLight* GetFirstEnabled(ELightCategory category);
    CLight* GetNextEnabled() const;
    // Every global ambient light, then the nearest high-priority lights and
    // the nearest ordinary ones in the slots left; true when any was added.
    static bool GetClosestLights(const Qorv::Vector3& position, Qorv::LightList& list);

    ELightCategory GetCategory() const;
    uint32_t GetPlacedType() const { return muPlacedType; }
    Qorv::Light* GetLight() const { return mpLight; }
    const Qorv::Vector3& GetDirection() const { return mDirection; }
    bool IsHighPriority() const { return mbHighPriority; }

    // What a record lacking one of these properties inherits from the light
    // read before it; the start-up values until a light is read.
    struct SSharedProperties
    {
        int32_t miLightType = 0;
        float mfRadius = 5.0f;
        float mfSpotAngle = 20.0f; // degrees
        float mfSpotExponent = 20.0f;
        bool mbSpecularEnable = false;
    };
    static SSharedProperties sShared;

protected:
    uint32_t _onPostStuff() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    uint32_t muPlacedType = 0;
    Qorv::Color mColor = Qorv::Color(255, 255, 255, 255);
    Qorv::Color mSpecularColor = Qorv::Color(255, 255, 255, 255);
    Qorv::Light* mpLight = nullptr;
    Qorv::Vector3 mDirection{0.0f, 0.0f, 1.0f};
    Qorv::ListNode mEnabledNode;
    bool mbHighPriority = false;

    static Qorv::InlineList smEnabledLights[kNumLightCategories];
};
