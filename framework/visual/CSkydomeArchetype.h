#pragma once
// Up to five sky-dome models that the level's render world names: turned
// slowly about the vertical axis in its early update, drawn centred on the
// camera before anything else of a view. Domes count from slot 0 up to the
// first empty slot.
#include "engine/core/math/Matrix4.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class RenderObject;
}

class LCamera;

class CSkydomeArchetype : public CNamedObject
{
public:
    static constexpr unsigned int kMaxDomes = 5;
    // Fog off, no blending, no depth test or write, full alpha.
    static constexpr uint16_t kDomeRenderFlags = 0x80FF;

    CSkydomeArchetype();
    ~CSkydomeArchetype() override;

    QORV_PLACEABLE_CLASS(CSkydomeArchetype)
    QORV_CLASS_PROPERTY_LIST(CSkydomeArchetype)

    void Update(float dt);
    void Render(LCamera& camera);

    unsigned int GetNumDomes() const { return muDomeCount; }
    float GetAngle(unsigned int dome) const { return dome < kMaxDomes ? mafAngles[dome] : 0.0f; }
    const Qorv::Matrix4& GetMatrix(unsigned int dome) const { return maMatrices[dome % kMaxDomes]; }

protected:
    uint32_t _onPostStuff() override;

private:
    Qorv::Matrix4 maMatrices[kMaxDomes];
    Qorv::RenderObject* mapDomes[kMaxDomes] = {};
    float mafAngles[kMaxDomes] = {};
    float mafRotateRates[kMaxDomes] = {};
    uint32_t muDomeCount = 0;
};
