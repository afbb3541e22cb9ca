#pragma once
// The visual of a modelled object. It owns a graphics object with up to three
// levels of detail, keeps the world matrix (rows 0-2 from the last rotation
// times the visual scale, row 3 the position), chooses the LOD by view depth,
// turns its distance fade and its alpha into a blend setting, and carries an
// optional shadow blob or dynamic shadow (never both).
#include <cstdint>
#include <memory>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CShadowBlob.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/FadeState.h"

namespace Qorv {
class GfxObject;
class RenderObject;
class TransformHierarchy;
} // namespace Qorv

class CDynamicShadow;
class CMeshArchetype;

class CMesh : public CVisual
{
public:
    // Any scheme but the view depth leaves the LOD where it is.
    enum ELODScheme : int32_t
    {
        kLODSchemeFixed = 0,
        kLODSchemeViewDepth = 2,
    };
    enum : uint8_t
    {
        kMeshLit = 0x80,      // lit by dynamic lights
        kMeshSpecular = 0x40, // its shaders use specular
    };

    CMesh();
    ~CMesh() override;
    QORV_RUNTIME_CLASS(CMesh)

    // 0, or -1 when the graphics object could not be made.
    uint32_t Init(const CMeshArchetype& archetype);
    // Builds the graphics object from clones of the render objects; false when
    // it could not be allocated.
    bool Create(ELODScheme scheme, Qorv::RenderObject** objects, unsigned int count);

    // Placement
    void SetPos(const Qorv::Vector3& pos);
    void SetRot(const Qorv::Quat& rot);
    void SetPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot);
    void GetMatrix(Qorv::Matrix4& out) const { out = mMatrix; }
    // Replaces the matrix whole; the stored rotation stays as it was.
    void SetMatrix(const Qorv::Matrix4& matrix) { mMatrix = matrix; }
    void GetProvidedPos(Qorv::Vector3& pos) const override;
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRotation; }
    void SetControlPos(const Qorv::Vector3& pos) override { SetPos(pos); }
    void SetControlRot(const Qorv::Quat& rot) override { SetRot(rot); }
    void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot) override { SetPosRot(pos, rot); }

    // The archetype's "Scale" times s; nothing without an archetype.
    void SetVisualScale(const Qorv::Vector3& s) override;
    void SetAlpha(unsigned char alpha) override;
    unsigned char GetAlpha() const override { return muAlpha; }

    // Bones of the LOD now drawn
    int GetBoneIndex(int boneId) const;
    void GetBoneMatrix(int index, Qorv::Matrix4& out) const;
    Qorv::TransformHierarchy* GetTransformHierarchy(unsigned int lod) const;
    Qorv::TransformHierarchy* GetActiveTransformHierarchy() const;
    void SetTransformHierarchy(unsigned int lod, Qorv::TransformHierarchy* hierarchy);
    void HideMeshesAttachedToBone(int boneId);
    void ShowMeshesAttachedToBone(int boneId);

    // Shadows
    void CreateShadowBlob();
    void SetShadowBlobAltitudeAndNormal(float altitude, Qorv::Vector3& normal);
    void SetShadowBlobSize(float width, float length);
    void SetShadowBlobAlphaLimits(float low, float high, float range);
    void ShadowBlobFade(CShadowBlob::EFadeState state, float seconds);
    void CreateDynamicShadow();

    // Shader animations of every LOD
    void SetShaderAnimTimeScale(float scale);
    float GetShaderAnimTimeScale() const { return mfShaderAnimTimeScale; }
    void SetShaderAnimTimePercent(float percent);

    float GetFadeDistance() const;

    // Renderable
    void PostCull(const Qorv::Camera& camera) override;
    void PerCameraPreRender(Qorv::Camera& camera) override;
    void Render() override;
    void PreRenderUpdate(float dt) override;
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override;
    bool GetFadeData(FadeState** states, const FadeObjectParams** params) override;

    Qorv::GfxObject* GetGfxObject() const { return mpGfxObject.get(); }
    CShadowBlob* GetShadowBlob() const { return mpShadowBlob.get(); }
    CDynamicShadow* GetDynamicShadow() const { return mpDynamicShadow.get(); }
    const CMeshArchetype* GetArchetype() const { return mpArchetype; }
    FadeState* GetFadeStates() { return maFadeStates; }
    uint8_t GetMeshFlags() const { return muMeshFlags; }
    // Asks for a dynamic light list each time the mesh is drawn.
    void EnableDynamicLightList() { muMeshFlags |= kMeshLit; }
    uint8_t GetMaxPointLights() const { return muMaxPointLights; }
    const Qorv::Vector3& GetVisualScale() const { return mVisualScale; }

protected:
    // Puts the object in place of the current graphics object and hands that
    // one back (a mesh that switches between two looks keeps the other).
    std::unique_ptr<Qorv::GfxObject> _exchangeGfxObject(std::unique_ptr<Qorv::GfxObject> object);
    void _onEnable() override;
    void _onDisable() override;

private:
    void _rebuildRotationRows();
    void _setFlagsOnMeshesAttachedToBone(Qorv::RenderObject* object, int boneId, bool hide);
    void _walkShaderAnims(void (*apply)(void* anim, float value), float value);

    Qorv::Matrix4 mMatrix = Qorv::Matrix4::IDENTITY;
    Qorv::Quat mRotation;
    Qorv::Vector3 mVisualScale = Qorv::Vector3(1.0f, 1.0f, 1.0f);
    std::unique_ptr<Qorv::GfxObject> mpGfxObject;
    std::unique_ptr<CShadowBlob> mpShadowBlob;
    std::unique_ptr<CDynamicShadow> mpDynamicShadow;
    ELODScheme meLODScheme = kLODSchemeViewDepth;
    float mfShaderAnimTimeScale = 1.0f;
    const CMeshArchetype* mpArchetype = nullptr;
    FadeState maFadeStates[kNumViews];
    uint8_t muAlpha = 255;
    uint8_t muMaxPointLights = 2;
    uint8_t muMeshFlags = 0;
};
