#pragma once
// Stamps decals (flat sprites lying on a surface: footprints, scorch marks)
// into the world. At level start it runs one engine effect instance whose
// only component is a decal sprite; gameplay adds decals at a point with a
// surface normal and a direction, or where a ray meets the world. The
// raster, lifetime, fade-out time and colour pass through a staging record
// of the class that is never reset between spawners.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class DecalSprite;
class EffectDefinition;
class Raster;
class Texture;
} // namespace Qorv

class CDecalSpawner : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CDecalSpawner)
    CDecalSpawner();
    ~CDecalSpawner() override;

    struct SStaging
    {
        Qorv::Raster* mpDecalSprite = nullptr;       // "Decal Sprite"
        Qorv::Color mDecalColor{255, 255, 255, 255}; // "Decal Color"
        float mfDecalLifetime = 0.0f;                // "Decal Lifetime"
        float mfDecalFadeOutTime = 0.0f;             // "Decal Fadout Time"
    };
    static SStaging sStaging;

    QORV_CLASS_PROPERTY_LIST(CDecalSpawner)

    // One decal lying on the surface at position, its length along direction.
    void AddDecal(const Qorv::Vector3& position, const Qorv::Vector3& normal, const Qorv::Vector3& direction);
    // A decal where the ray from start meets the world, on the decal ray
    // layer; nothing on a miss.
    void AddDecalRayCast(const Qorv::Vector3& start, const Qorv::Vector3& ray, const Qorv::Vector3& direction);
    float GetLifetime() const;

    static void SetRaycastLayer(uint32_t layer) { suRaycastLayer = layer; }
    static uint32_t GetRaycastLayer() { return suRaycastLayer; }

    int GetEffectId() const { return miEffectId; }
    uint32_t GetInstanceId() const { return muInstanceId; }
    Qorv::DecalSprite* GetDecalSprite() const { return mpDecalSprite; }
    float GetAngleVariance() const { return mfAngleVariance; }

    float mfSizeWidth = 0.0f;         // "Size Width": half the extent across the direction
    float mfSizeLength = 0.0f;        // "Size Length": half the extent along it
    float mfRandScaleVariance = 0.0f; // "Rand Scale Variance"
    float mfAngleVariance = 0.0f;     // "Angle Variance": degrees as read, radians after loading
    int32_t miSpritesHoriz = 0;       // "Num Sprites Horiz"
    int32_t miSpritesVert = 0;        // "Num Sprites Vert"

protected:
    // Builds the one-component decal definition; -1 when it cannot be had.
    uint32_t _onPostStuff() override;
    // Starts the engine instance and finds its decal sprite; -1 without them.
    uint32_t _onInit() override;

private:
    uint32_t muInstanceId = 0;
    Qorv::DecalSprite* mpDecalSprite = nullptr; // the instance's (not owned)
    int miEffectId = -1;
    Qorv::EffectDefinition* mpEffectDefinition = nullptr; // owned
    Qorv::Texture* mpTexture = nullptr;                   // owned: one reference

    static uint32_t suRaycastLayer;
};
