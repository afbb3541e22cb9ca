#pragma once
// What a fire-beam weapon shows and sounds: one fire beam per emitter (a thin
// laser while idle), the ground fire where the beam ends, the muzzle flash
// and the held beam sound, all built from one upgrade level's look. The
// beams are owned and registered with the current render world while they
// exist; the visuals and the sound are owned too. The statics serve every
// beam-like weapon: the look's tuning rows, a beam of any owner, a drawn copy
// of a model, an effect or an attached sound made from an archetype. Main
// thread only.
#include <cstddef>

#include "engine/gfx/device/Color.h"

namespace Qorv {
class GfxObject;
struct Matrix4;
class PropertyList;
struct Quat;
class Raster;
class RenderObject;
struct Vector3;
} // namespace Qorv

class CEffect;
class CEffectArchetype;
class CEffectFireBeam;
class CLocatable;
class CSound;
class CSoundArchetype;
class CVisual;

class CBeamVisuals
{
public:
    static constexpr int kMaxBeams = 2;
    static constexpr float kFireBeamWidth = 0.65f;
    static constexpr float kLaserWidth = 0.075f;
    static constexpr float kTextureVelocity = 5.0f;
    static constexpr unsigned int kLookLevels = 3; // "Base", "Level 1", "Level 2"

    // The look and sound of the beam at one upgrade level, as a tuning block reads it.
    struct SLook
    {
        Qorv::Raster* mpLaserTexture = nullptr;
        Qorv::Color mLaserColor{255, 255, 255, 255};
        Qorv::Raster* mpFireBeamTexture = nullptr;
        Qorv::Color mFireBeamColor{255, 255, 255, 255};
        void* mpGroundFireEffect = nullptr; // an effect archetype
        void* mpBeamSound = nullptr;        // a sound archetype

        CEffectArchetype* GetGroundFireEffect() const;
        CSoundArchetype* GetBeamSound() const;
    };

    // ---- tuning ----
    // The six rows of the look of level, which starts at offset in the block; none past kLookLevels.
    static void AddLookProperties(Qorv::PropertyList& list, unsigned int level, size_t offset);
    // False, with an error that names the weapon and the label, when a level's look lacks a texture.
    template <class TLook, unsigned int N>
    static bool CheckLookTextures(const TLook (&looks)[N], const char* weapon)
    {
        for (unsigned int level = 0; level < N; ++level)
            if (!CheckLookTextures(looks[level], level, weapon))
                return false;
        return true;
    }
    static bool CheckLookTextures(const SLook& look, unsigned int level, const char* weapon);

    // ---- parts of any beam weapon ----
    // Draws the textures in the colours at the beam widths; registered with the current render world unless already.
    static void InitBeam(CEffectFireBeam& beam, Qorv::Raster* laser, const Qorv::Color& laserColour,
                         Qorv::Raster* fireBeam, const Qorv::Color& fireBeamColour, bool& registered);
    // Unregisters a registered beam from the current render world.
    static void ReleaseBeam(CEffectFireBeam& beam, bool& registered);
    // The effect of the archetype; null without one or when what it makes is no effect (which is destroyed).
    static CEffect* MakeEffect(CEffectArchetype* archetype);
    // An object drawing a copy of the model with matrix (which must outlive it), for the caller to
    // delete; null without a model or when the copy fails.
    static Qorv::GfxObject* MakeModelObject(Qorv::RenderObject* model, Qorv::Matrix4* matrix);
    // A persistent sound of the archetype attached to owner, for the caller to destroy; null
    // without an archetype or when none could be made.
    static CSound* MakeAttachedSound(CSoundArchetype* archetype, CLocatable* owner);

    // beams: how many emitters, 1 to kMaxBeams.
    explicit CBeamVisuals(int beams);
    ~CBeamVisuals();
    CBeamVisuals(const CBeamVisuals&) = delete;
    CBeamVisuals& operator=(const CBeamVisuals&) = delete;

    // The beams, the ground fire and the muzzle flash, after any earlier ones are destroyed; false
    // when an archetype the look or muzzleFlash names makes no visual.
    bool Create(const SLook& look, CEffectArchetype* muzzleFlash);
    void Destroy();
    // The look's beam sound on owner, after any earlier one is destroyed.
    void CreateSound(const SLook& look, CLocatable* owner);
    void DestroySound();
    void SetSoundPlaying(bool on);

    void ShowBeams(bool on);
    // Beams, ground fire and muzzle flash off.
    void Hide();
    // Not firing: a shown ground fire stops emitting and dies down, the muzzle flash goes.
    void ShowIdle();
    // Firing: the ground fire burns at end, the muzzle flash sits at the muzzle.
    void ShowFiring(const Qorv::Vector3& end, const Qorv::Vector3& muzzle, const Qorv::Quat& rotation);
    // A fire beam when fire, else a laser, from start to end; advanced by dt.
    void PlaceBeam(int beam, bool fire, const Qorv::Vector3& start, const Qorv::Vector3& end, float dt);

    // Null out of range or before Create.
    CEffectFireBeam* GetBeam(int beam) const { return beam >= 0 && beam < miBeams ? mapBeams[beam] : nullptr; }
    CVisual* GetGroundFire() const { return mpGroundFire; }
    CVisual* GetMuzzleFlash() const { return mpMuzzleFlash; }
    CSound* GetSound() const { return mpSound; }

private:
    int miBeams;
    CEffectFireBeam* mapBeams[kMaxBeams] = {};
    bool mabRegistered[kMaxBeams] = {};
    CVisual* mpGroundFire = nullptr;
    CVisual* mpMuzzleFlash = nullptr;
    CSound* mpSound = nullptr;
};
