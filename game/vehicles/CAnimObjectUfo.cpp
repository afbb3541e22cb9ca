/*
 * Builds the saucer's and its pilot's animation sets and the saucer mesh that can switch to a
 * cloaked look. Both archetypes load animations into static arrays shared by all their instances,
 * then register them by name after loading. MakeVisual creates a CAnimObjectUfo, whose Init
 * prepares a normal and, where possible, a cloaked graphics object. SetCloaking then swaps the two
 * between the mesh's active slot and mpOtherGfx, so nothing is rebuilt when the cloak changes.
 */
#include "game/vehicles/CAnimObjectUfo.h"

#include <cstddef>
#include <utility>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CDynamicShadow.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CAnimObjectUfoArchetype, CAnimObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectUfoArchetype)
QORV_REGISTER_PLACEABLE(CAnimObjectUfoPilotArchetype, CAnimObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAnimObjectUfoPilotArchetype)
QORV_DEFINE_RUNTIME_CLASS(CAnimObjectUfo)
QORV_DEFINE_GETAS(CAnimObjectUfo, CAnimObject)

Qorv::Animation* CAnimObjectUfoArchetype::spAnims[CAnimObjectUfoArchetype::kAnimSlots] = {};
Qorv::Animation* CAnimObjectUfoPilotArchetype::spAnims[CAnimObjectUfoPilotArchetype::kAnimSlots] = {};

namespace {

constexpr int kUfoStateAnim = -1;

// Labels and reference names are parallel arrays joined by index: slot 6 is "Sonic Boom In Anim"
// here and "ufo_sonicboom_in" below. Reordering one without the other would register animations
// under the wrong names.
const char* const kUfoAnimLabels[CAnimObjectUfoArchetype::kAnimSlots] = {
    "Idle Anim",           "Deathray In Anim",      "Deathray Out Anim",  "Phase Split. In Anim",
    "Phase Split. Out Anim", "Phase Split. Loop Anim", "Sonic Boom In Anim", "Sonic Boom Out Anim",
    "Electro Cone In Anim", "Electro Cone Out Anim"};
// The phase splitter's loop (slot 5) is read but not registered.
const char* const kUfoAnimNames[CAnimObjectUfoArchetype::kAnimSlots] = {
    "ufo_idle",         "ufo_deathray_in",   "ufo_deathray_out",   "ufo_phase_in",       "ufo_phase_out",
    nullptr,            "ufo_sonicboom_in",  "ufo_sonicboom_out",  "ufo_electrocone_in", "ufo_electrocone_out"};
const char* const kUfoCloakedLabels[CAnimObjectUfoArchetype::kCloakedLods] = {
    "Cloaked LOD0 asset", "Cloaked LOD1 asset", "Cloaked LOD2 asset"};

const char* const kPilotAnimLabels[CAnimObjectUfoPilotArchetype::kAnimSlots] = {"Idle Anim", "Lean Left Anim",
                                                                               "Lean Right Anim"};
const char* const kPilotAnimNames[CAnimObjectUfoPilotArchetype::kAnimSlots] = {"pilot_idle", "pilot_lean_left",
                                                                              "pilot_lean_right"};

} // namespace

// ---- saucer archetype ----

CAnimObjectUfoArchetype::~CAnimObjectUfoArchetype() = default;

void CAnimObjectUfoArchetype::InitPropertyList()
{
    // These properties are bound to fixed addresses, not to offsets in the object, so a second
    // archetype that loads an animation overwrites the first one's slot.
    for (unsigned int i = 0; i < kAnimSlots; ++i)
        sPropertyList.AddNewAssetPropertyAt(kUfoAnimLabels[i], &spAnims[i], "ANIM");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The cloaked models, unlike the animations, are bound by offset and belong to each archetype
    // separately.
    const size_t lods = offsetof(CAnimObjectUfoArchetype, mapCloakedLods);
#pragma GCC diagnostic pop
    for (unsigned int i = 0; i < kCloakedLods; ++i)
        sPropertyList.AddNewAssetProperty(
            kUfoCloakedLabels[i], static_cast<unsigned int>(lods + i * sizeof(Qorv::RenderObject*)), "RENDEROB");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectUfoArchetype", "a property type is not registered or a name repeats; "
                                                      "not all properties are read");
}

// Only the shared pointers are reset; the animations themselves are not deleted, and names already
// registered by _onPostStuff are not withdrawn.
void CAnimObjectUfoArchetype::ClearSharedAnims()
{
    for (Qorv::Animation*& anim : spAnims)
        anim = nullptr;
}

uint32_t CAnimObjectUfoArchetype::_onPostStuff()
{
    const uint32_t result = CAnimObjectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // Two things can skip a slot: a null name, as for slot 5, or an animation that level data left
    // unassigned.
    for (unsigned int i = 0; i < kAnimSlots; ++i)
        if (kUfoAnimNames[i] && spAnims[i])
            AddReferenceAnim(kUfoAnimNames[i], spAnims[i], kUfoStateAnim);
    muCloakedLevels = 0;
    // Counting stops at the first gap, because the levels are later passed on as an array with a
    // length. With LOD0 and LOD2 set but LOD1 empty the count is 1, and LOD2 is ignored.
    while (muCloakedLevels < kCloakedLods && mapCloakedLods[muCloakedLevels])
        ++muCloakedLevels;
    // At least one cloaked model is mandatory: without LOD0 the archetype reports failure through
    // a non-zero result, even if the later levels are filled.
    if (muCloakedLevels == 0)
    {
        Qorv::Log::Error("CAnimObjectUfoArchetype", "%s has no \"Cloaked LOD0 asset\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

CVisual* CAnimObjectUfoArchetype::MakeVisual() const
{
    CAnimObjectUfo* object = new CAnimObjectUfo();
    // Init returns non-zero only when the base mesh fails; the half-built object is then deleted
    // and the caller gets null. A missing cloaked object does not count as a failure.
    if (object && object->Init(*this) != 0)
    {
        delete object;
        object = nullptr;
    }
    return object;
}

// ---- pilot archetype ----

CAnimObjectUfoPilotArchetype::~CAnimObjectUfoPilotArchetype() = default;

void CAnimObjectUfoPilotArchetype::InitPropertyList()
{
    // As with the saucer, the pilot's three slots are static and shared by every pilot archetype.
    for (unsigned int i = 0; i < kAnimSlots; ++i)
        sPropertyList.AddNewAssetPropertyAt(kPilotAnimLabels[i], &spAnims[i], "ANIM");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAnimObjectUfoPilotArchetype", "a property type is not registered or a name repeats; "
                                                           "not all properties are read");
}

void CAnimObjectUfoPilotArchetype::ClearSharedAnims()
{
    for (Qorv::Animation*& anim : spAnims)
        anim = nullptr;
}

uint32_t CAnimObjectUfoPilotArchetype::_onPostStuff()
{
    CAnimObjectArchetype::_onPostStuff();
    // Unassigned slots are passed over, so a pilot without lean animations still registers its
    // idle.
    for (unsigned int i = 0; i < kAnimSlots; ++i)
        if (spAnims[i])
            AddReferenceAnim(kPilotAnimNames[i], spAnims[i], kUfoStateAnim);
    return 0;
}

// ---- saucer mesh ----

CAnimObjectUfo::CAnimObjectUfo() = default;

// The owned objects go with their pointers: the current one with the mesh.
CAnimObjectUfo::~CAnimObjectUfo() = default;

// Prepares both looks and leaves the mesh showing the normal one. mpNormalGfx and mpCloakedGfx
// only observe; ownership stays with the mesh's slot and mpOtherGfx.
uint32_t CAnimObjectUfo::Init(const CAnimObjectUfoArchetype& archetype)
{
    const uint32_t result = CAnimObject::Init(archetype);
    if (result != 0)
        return result;
    mpNormalGfx = GetGfxObject();
    // Create builds into the mesh's slot: the normal object steps aside meanwhile.
    std::unique_ptr<Qorv::GfxObject> normal = _exchangeGfxObject(nullptr);
    // The archetype is const here, so its model pointers are copied into a local array that can be
    // passed to Create.
    Qorv::RenderObject* lods[CAnimObjectUfoArchetype::kCloakedLods];
    for (unsigned int i = 0; i < CAnimObjectUfoArchetype::kCloakedLods; ++i)
        lods[i] = archetype.mapCloakedLods[i];
    if (archetype.GetCloakedLevels() > 0 && Create(archetype.meLODScheme, lods, archetype.GetCloakedLevels()))
    {
        // After a successful Create the slot holds the cloaked object, so this reads the new one.
        // It is given the archetype's graphics flags explicitly.
        mpCloakedGfx = GetGfxObject();
        mpCloakedGfx->SetFlags(archetype.muGfxFlags);
    }
    // The normal object returns to the slot and whatever Create left there moves to mpOtherGfx. If
    // nothing was built, mpOtherGfx is null and SetCloaking has no effect.
    mpOtherGfx = _exchangeGfxObject(std::move(normal));
    return 0;
}

void CAnimObjectUfo::SetCloaking(bool on)
{
    // The swap below is a plain toggle, so a repeated request must stop here: a second
    // SetCloaking(true) would otherwise bring the normal object back while the flag still said
    // cloaked. Without a second object the flag also stays unchanged.
    if (on == mbCloaking || !mpOtherGfx)
        return;
    mbCloaking = on;
    // The registered shadow casters belong to the object about to leave the slot, so they are
    // removed before the swap and the new object's active model is added after it.
    CDynamicShadow* shadow = GetDynamicShadow();
    if (shadow)
        shadow->RemoveAllShadowCasters();
    // Ownership passes both ways in one step: the spare enters the slot and the former occupant
    // becomes the spare. Neither is destroyed, so the observing pointers set in Init remain valid.
    mpOtherGfx = _exchangeGfxObject(std::move(mpOtherGfx));
    if (shadow && GetGfxObject())
        shadow->AddShadowCaster(GetGfxObject()->GetActiveObject());
}
