#pragma once
// A screen wipe made from a CScreenWipeArchetype: plays once, zooming or
// panning its picture's texture coordinates each simulation tick, then
// announces "WipeEnd" (calling the event's script callback), disables itself
// and is marked for death. It manages itself from initialisation on.
// Disabling it early hides the picture and stops its clock; enabling it again
// resumes from the elapsed time.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <memory>

namespace Qorv {
class HudTextureSprite;
class Texture;
} // namespace Qorv

class CObjectArchetype;
class CScreenWipeArchetype;
class EventDefinition;

class CScreenWipe : public CNamedObject, public CUpdateObject
{
public:
    CScreenWipe();
    ~CScreenWipe() override; // deletes the sprite, releases the texture, drops the "WipeEnd" receivers

    QORV_RUNTIME_CLASS(CScreenWipe)

    // Keeps the archetype when it is a screen-wipe archetype, else null.
    void SetArchetype(CObjectArchetype& archetype) override;
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    const Qorv::HudTextureSprite* GetSprite() const { return mpSprite.get(); }
    Qorv::Texture* GetTexture() const { return mpTexture; }
    float GetElapsed() const { return mfElapsed; }

    static EventDefinition sWipeEndEvent;

protected:
    // Fails without an archetype, or when memory for the texture or sprite runs out.
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _computeCoords();

    CScreenWipeArchetype* mpArchetype = nullptr;
    std::unique_ptr<Qorv::HudTextureSprite> mpSprite;
    Qorv::Texture* mpTexture = nullptr;
    float mafBase[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    float mafCurrent[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    float mfElapsed = 0.0f;
};
