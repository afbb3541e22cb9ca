#pragma once
// The saucer's visuals. Its mesh holds a second, cloaked graphics object and
// switches between the two. Its archetype names the weapons' extend and
// retract animations and up to three cloaked levels of detail; the ten
// animation rows fill one class-wide table, so the archetype loaded last
// decides the animations of every saucer, and an archetype without a cloaked
// LOD0 fails its load. The pilot's archetype names its idle and lean
// animations the same way in a table of its own.
#include <cstdint>
#include <memory>

#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class Animation;
class GfxObject;
class RenderObject;
} // namespace Qorv

class CAnimObjectUfoArchetype : public CAnimObjectArchetype
{
public:
    static constexpr unsigned int kAnimSlots = 10;
    static constexpr unsigned int kCloakedLods = 3;

    CAnimObjectUfoArchetype() : CAnimObjectArchetype(kAnimSlots) {}
    ~CAnimObjectUfoArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectUfoArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectUfoArchetype)

    // A saucer mesh; null when it fails to initialise.
    CVisual* MakeVisual() const override;
    // The class-wide slot (0..9), or null.
    static Qorv::Animation* GetSharedAnim(unsigned int slot) { return slot < kAnimSlots ? spAnims[slot] : nullptr; }
    // What a record's row writes (tests fill the table this way).
    static void SetSharedAnim(unsigned int slot, Qorv::Animation* anim)
    {
        if (slot < kAnimSlots)
            spAnims[slot] = anim;
    }
    static void ClearSharedAnims();
    unsigned int GetCloakedLevels() const { return muCloakedLevels; }

    Qorv::RenderObject* mapCloakedLods[kCloakedLods] = {}; // "Cloaked LOD0 asset" to "LOD2": assets, not owned

protected:
    // The shared animations as state animations; -1 without a cloaked LOD0.
    uint32_t _onPostStuff() override;

private:
    unsigned int muCloakedLevels = 0; // leading cloaked assets set
    static Qorv::Animation* spAnims[kAnimSlots];
};

class CAnimObjectUfoPilotArchetype : public CAnimObjectArchetype
{
public:
    static constexpr unsigned int kAnimSlots = 3;

    CAnimObjectUfoPilotArchetype() : CAnimObjectArchetype(kAnimSlots) {}
    ~CAnimObjectUfoPilotArchetype() override;
    QORV_PLACEABLE_CLASS(CAnimObjectUfoPilotArchetype)
    QORV_CLASS_PROPERTY_LIST(CAnimObjectUfoPilotArchetype)

    static Qorv::Animation* GetSharedAnim(unsigned int slot) { return slot < kAnimSlots ? spAnims[slot] : nullptr; }
    static void ClearSharedAnims();

protected:
    uint32_t _onPostStuff() override;

private:
    static Qorv::Animation* spAnims[kAnimSlots];
};

class CAnimObjectUfo : public CAnimObject
{
public:
    CAnimObjectUfo();
    ~CAnimObjectUfo() override;
    QORV_RUNTIME_CLASS(CAnimObjectUfo)

    // The animated object, then the cloaked graphics object beside the normal
    // one, which stays current. 0, or the animated object's failure.
    uint32_t Init(const CAnimObjectUfoArchetype& archetype);
    // Only on a change: the other graphics object becomes current, and the
    // dynamic shadow casts from it.
    void SetCloaking(bool on);
    bool GetCloaking() const { return mbCloaking; }
    Qorv::GfxObject* GetCloakedGfxObject() const { return mpCloakedGfx; }
    Qorv::GfxObject* GetNormalGfxObject() const { return mpNormalGfx; }

private:
    std::unique_ptr<Qorv::GfxObject> mpOtherGfx; // the one not drawn now
    Qorv::GfxObject* mpCloakedGfx = nullptr;
    Qorv::GfxObject* mpNormalGfx = nullptr;
    bool mbCloaking = false;
};
