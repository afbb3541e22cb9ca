#pragma once
// The mentor's floating hologram. It hovers by the player's avatar at one of
// five spots on a circle, drifts between them at random intervals, faces the
// player, slides around other collision spheres, and jumps behind the camera
// when it falls too far behind. Its figure flickers: the alpha wanders and it
// now and then jerks sideways or shears. A level places at most one.
#include <cstdint>

#include "engine/collision/CISectOwner.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

class CAnimObject;
class CAnimObjectArchetype;
class CSoundArchetype;

class CHoloPlosk : public CNamedObject, public CUpdateObject, public CRigidBodyOwner
{
public:
    static constexpr unsigned int kNumSpots = 5;
    static constexpr float kAnimBlendTime = 0.2f;

    // A random walk pulled back to 0: each tick v = (v + b n) (1 - a dt) with n
    // uniform in [-dt, dt), kept so that the output v + o stays in [min, max].
    struct SNoiseChannel
    {
        float mfDecay;
        float mfGain;
        float mfValue;
        float mfOffset;
        float mfMin;
        float mfMax;
        // Advances the channel and returns its output.
        float Update(float dt);
        float Output() const { return mfValue + mfOffset; }
    };
    enum ENoiseChannel
    {
        kNoiseAlpha = 0,
        kNoiseShiftRight = 1,
        kNoiseShiftLeft = 2,
        kNoiseShear = 3,
        kNumNoiseChannels = 4
    };

    CHoloPlosk();
    QORV_PLACEABLE_CLASS(CHoloPlosk)
    QORV_CLASS_PROPERTY_LIST(CHoloPlosk)
    ~CHoloPlosk() override;

    static CHoloPlosk* Instance() { return spInstance; }

    // Replaces the hologram figure; with a name, plays that animation.
    void ChangeHologram(CAnimObjectArchetype* archetype, const char* animation, bool distortion);
    // Nothing without a figure.
    void SetHologramAnimation(const char* animation);
    // A fire-and-forget sound at the hologram.
    void Speak(CSoundArchetype* archetype);

    int GetRigidBodyOwnerType() const override { return 3; }
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    const Qorv::Vector3& GetPosition() const { return mPosition; }
    const Qorv::Vector3& GetVelocity() const { return mVelocity; }
    const Qorv::Quat& GetFacing() const { return mFacing; }
    const Qorv::Vector3& GetSpotOffset(unsigned int i) const { return maSpotOffsets[i]; }
    int GetSpotIndex() const { return miSpotIndex; }
    uint32_t GetSpotDuration() const { return muSpotDuration; }
    CAnimObject* GetBaseFigure() const { return mpBaseFigure; }
    CAnimObject* GetHologramFigure() const { return mpHologramFigure; }
    CGameObject* GetAmbientSound() const { return mpAmbientSound; }
    const SNoiseChannel& GetNoiseChannel(int i) const { return maNoise[i]; }
    bool IsDistorting() const { return mbDistortion; }
    const CISectOwner& GetISect() const { return mISect; }

    // Properties.
    void* mpBaseArchetype = nullptr;     // a visual archetype
    void* mpHologramArchetype = nullptr; // an anim object archetype
    float mfHeightOffset = 0.0f;
    float mfDistFromZeth = 0.0f;
    float mfMinChangePosTime = 0.0f;
    float mfMaxChangePosTime = 0.0f;
    float mfDistanceForTeleport = 0.0f;
    float mfSkewHeight = 0.0f;
    void* mpAmbientSoundArchetype = nullptr; // an object archetype

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;

private:
    void _teleport(const Qorv::Vector3& position);
    void _applyHologramDistortion(float dt, const Qorv::Quat& facing);

    static CHoloPlosk* spInstance;

    Qorv::Vector3 maSpotOffsets[kNumSpots];
    int miSpotIndex = 0;
    uint32_t muSpotStart;
    uint32_t muSpotDuration = 0;
    CAnimObject* mpBaseFigure = nullptr;     // owned
    CAnimObject* mpHologramFigure = nullptr; // owned
    SNoiseChannel maNoise[kNumNoiseChannels];
    CGameObject* mpAmbientSound = nullptr; // owned
    CISectOwner mISect;
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    Qorv::Quat mFacing{0.0f, 0.0f, 0.0f, 1.0f};
    bool mbDistortion = false;
};
