#pragma once
// The base of every actor in the world: props and what derives from them,
// buildings and the player avatars. Gameplay code asks an actor for its
// four-character type tag instead of casting, and damages it through
// TakeDamage alone, which the global damage switch (off during cutscenes)
// guards. Live actors are kept in a fixed registry of 512.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/motion/CTrackingTarget.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/EventDefinition.h"
#include "framework/object/PlaceableClass.h"
#include "game/actors/DamageTypes.h"

namespace Qorv {
struct Matrix4;
}

class CAnimObject;
class CGameOidAICar;
class CMesh;
class CRigidBodyOwner;
class CVisual;

// Which point of an actor is aimed at; 0 the ordinary one.
enum ETargetPointType : int32_t
{
    kTargetPointDefault = 0,
};

// A type tag: four ASCII characters, the first in the most significant byte.
constexpr uint32_t MakeGameOidTag(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

class CGameOid : public CPlacedLocatable, public CTrackingTarget
{
public:
    static constexpr uint32_t kTagNone = MakeGameOidTag('Z', 'Z', 'Z', 'Z');
    static constexpr uint32_t kTagProp = MakeGameOidTag('P', 'R', 'O', 'P');
    static constexpr uint32_t kTagAIHuman = MakeGameOidTag('A', 'I', 'H', 'U');
    static constexpr uint32_t kTagCar = MakeGameOidTag('C', 'A', 'R', 'R');
    static constexpr uint32_t kTagTank = MakeGameOidTag('T', 'A', 'N', 'K');
    static constexpr uint32_t kTagBuilding = MakeGameOidTag('B', 'L', 'D', 'G');
    static constexpr uint32_t kTagAntenna = MakeGameOidTag('A', 'N', 'T', 'E');
    static constexpr uint32_t kTagZeth = MakeGameOidTag('M', 'C', 'C', 'O');
    static constexpr uint32_t kTagUfo = MakeGameOidTag('U', 'F', 'O', '!');
    static constexpr uint32_t kTagGorbo = MakeGameOidTag('G', 'O', 'R', 'B');
    // The other machine's alien, humans and cars in a two-player game.
    static constexpr uint32_t kTagRemoteZeth = MakeGameOidTag('R', 'C', 'C', 'O');
    static constexpr uint32_t kTagRemoteAIHuman = MakeGameOidTag('R', 'A', 'I', 'H');
    static constexpr uint32_t kTagRemoteCar = MakeGameOidTag('R', 'C', 'A', 'R');

    enum : uint32_t
    {
        kOidFlagProp = 0x1,           // counts as a prop for targeting
        kOidFlagStopsSimulated = 0x8, // a simulated prop is stopped by it rather than passing through
    };

    // What an actor is, for rooms that cannot name its class: each bit is set
    // by the constructor of the class it stands for, so it answers as GetAs of
    // that class does.
    enum EKind : uint32_t
    {
        kKindAI = 0x1,        // CGameOidAI
        kKindAIHuman = 0x2,   // CGameOidAIHuman
        kKindCar = 0x4,       // CGameOidAICar
        kKindAlien = 0x8,     // CGameOidZeth, the on-foot alien
        kKindMech = 0x10,     // CGameOidGorbo
        kKindBossMech = 0x20, // CGameOidAIMech
    };

    static constexpr uint32_t kRegistryCapacity = 512;

    CGameOid();
    QORV_RUNTIME_CLASS(CGameOid)
    ~CGameOid() override;

    void SetGameOidType(uint32_t tag) { muType = tag; }
    uint32_t GetGameOidType() const { return muType; }
    void SetGameOidFlags(uint32_t flags) { muOidFlags = flags; }
    uint32_t GetGameOidFlags() const { return muOidFlags; }
    bool IsKind(EKind kind) const { return (muKinds & kind) != 0; }
    // The actor that owns a physics body, or null.
    static CGameOid* FromBodyOwner(CRigidBodyOwner* owner);

    bool IsProvidingOrientation() const override { return true; }
    bool IsControllable() const override { return false; }

    virtual void GetVelocity(Qorv::Vector3& out) const = 0;
    virtual CAnimObject* GetAnimOb() const { return nullptr; }
    virtual float GetHealth() const = 0;
    virtual float GetMaxHealth() const = 0;
    virtual int GetFaction() const { return 0; }
    virtual int GetPhysicalState() const { return 0; }
    void GetTrackingPos(Qorv::Vector3& out) const override;
    virtual void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const;
    // Reports the death to the referee and fires "Destroyed".
    virtual void Die(EInflictorType inflictor);
    virtual void Kill() = 0;
    virtual void Jostle() {}
    virtual void HitByCar(CGameOidAICar* car, float speed) {}
    virtual bool AlwaysDamageFromThrownObjects() const { return false; }

    // The one public way to hurt an actor: nothing while damage is switched
    // off. Inline, as area weapons call it for every object in their box.
    void TakeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                    EInflictorType inflictor)
    {
        if (sbDamageAllowed)
            _takeDamage(amount, action, type, hitPos, inflictor);
    }

    static void AllowDamage(bool allow) { sbDamageAllowed = allow; }
    static bool IsDamageAllowed() { return sbDamageAllowed; }

    // Scores a death in a two-player round (the referee installs it); null: nobody keeps score.
    using DeathReportHook = void (*)(CGameOid* victim, EInflictorType inflictor);
    static void SetDeathReportHook(DeathReportHook hook) { spDeathReportHook = hook; }

    uint64_t GetDestroyedEventID() const { return MakeEventID(sDestroyedEvent); }

    // Places the visual at the bone with the offset given in the bone's frame
    // (scale dropped); nothing when the mesh lacks the bone.
    static void MoveVisualToBone(CVisual* visual, const CMesh* mesh, int boneId, const Qorv::Matrix4& offset);

    static EventDefinition sDestroyedEvent;

protected:
    virtual void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                             EInflictorType inflictor) = 0;
    // Sends "Destroyed" and calls the script callback registered for it, if any.
    void _destroyedCallback();
    void _addKind(EKind kind) { muKinds |= kind; }
    void _sendDeathReport(EInflictorType inflictor);

    Qorv::Vector3 mPosition; // as last stored by the subclass

private:
    uint32_t muType = kTagNone;
    uint32_t muOidFlags = 0;
    uint32_t muKinds = 0;

    static bool sbDamageAllowed;
    static DeathReportHook spDeathReportHook;
};

// The registry of live actors. Removal moves the last entry into the freed
// slot. An add beyond capacity is refused (false) and logged.
bool AddGameOid(CGameOid* oid);
void RemoveGameOid(CGameOid* oid);
uint32_t GetGameOidCount();
CGameOid* GetGameOid(uint32_t index);
