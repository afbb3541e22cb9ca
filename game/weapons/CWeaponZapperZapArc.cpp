/*
 * Grows and fires a tree of electric arcs: the root node runs from the muzzle to the weapon's
 * target, and each child node runs from its parent's object to another one. A firing tick with a
 * target prunes broken links, searches the grid for new ones, then draws and damages from the root
 * outwards. The arc listens to its linked objects, so a destruction notice can arrive during the
 * damage walk; mbDamagePass keeps the links whole until the next prune. Branch nodes are pooled
 * for reuse. SetWeaponParams has to build the root before SetTarget and Update do anything.
 */
#include <cmath>
#include <new>

#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObject.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/state/CVibration.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "game/weapons/CParamBlockWeaponZapper.h"
#include "game/weapons/CWeaponZapper.h"

using SZapNode = CWeaponZapper::CZapArc::SZapNode;

namespace {

constexpr float kZapArcTinyLength = 0.000001f;

float zapArcDistanceSquared(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A vector too short to have a direction becomes zero.
Qorv::Vector3 zapArcNormalised(const Qorv::Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test, this also sends a NaN length to the zero vector, since NaN is not
    // greater than anything.
    if (!(length > kZapArcTinyLength))
        return Qorv::Vector3(0.0f, 0.0f, 0.0f);
    return Qorv::Vector3(v.x / length, v.y / length, v.z / length);
}

CVisual* zapArcMakeVisual(void* reference)
{
    auto* archetype = ObjectReferenceAs<CVisualArchetype>(reference);
    return archetype ? archetype->MakeVisual() : nullptr;
}

void zapArcHide(CVisual* visual)
{
    if (visual)
        visual->Disable();
}

// The grid's filter: the AI pass takes exactly the AI actors, the other pass everything else.
bool zapArcFilterChains(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&, const Qorv::Vector3&,
                        void* aiPass)
{
    // Client type 0 holds props only.
    auto* prop = static_cast<CGameOidProp*>(const_cast<void*>(object));
    const bool isAI = prop->IsKind(CGameOid::kKindAI);
    return isAI == *static_cast<const bool*>(aiPass);
}

} // namespace

CWeaponZapper::CZapArc::~CZapArc()
{
    SetTarget(nullptr);
    _destroyAll();
    mpWeapon = nullptr;
}

void CWeaponZapper::CZapArc::_destroyAll()
{
    if (mpRoot)
    {
        // With the flag set, _deleteZapNode would leave branches out of the pool, and the loop
        // below reaches pooled nodes only.
        mbDamagePass = false;
        _removeAll();
        _destroyNode(mpRoot);
        mpRoot = nullptr;
    }
    while (SZapNode* node = mpFreeNodes)
    {
        mpFreeNodes = node->mpNextFree;
        _destroyNode(node);
    }
    CVisual::DestroyObject(mpNoTargetEffect);
    CVisual::DestroyObject(mpMuzzleEffect);
    mpNoTargetEffect = mpMuzzleEffect = nullptr;
}

void CWeaponZapper::CZapArc::SetWeaponParams()
{
    // A new block: the pooled zaps were built from the old one's records.
    _destroyAll();
    muLinkedCount = 0;
    mbRechainObjects = true;
    const CParamBlockWeaponZapper* tuning = mpWeapon ? mpWeapon->GetTuning() : nullptr;
    if (!tuning)
        return;
    mpRoot = _createZapNode(&tuning->mZapParams);
    mpNoTargetEffect = zapArcMakeVisual(tuning->mpNoTargetEffect);
    mpMuzzleEffect = zapArcMakeVisual(tuning->mpMuzzleFlashEffect);
}

uint32_t CWeaponZapper::CZapArc::GetPooledCount() const
{
    uint32_t count = 0;
    for (const SZapNode* node = mpFreeNodes; node; node = node->mpNextFree)
        ++count;
    return count;
}

// ---- nodes ----

SZapNode* CWeaponZapper::CZapArc::_createZapNode(const SEffectZapParams* record)
{
    // Raw memory with placement new here means that _destroyNode must run the destructor itself
    // and give the block back to Memory::Free.
    void* block = Qorv::Memory::Malloc(sizeof(SZapNode), &Qorv::Memory::DefaultToken, 16);
    if (!block)
        return nullptr;
    auto* node = new (block) SZapNode();
    // A record below two points or without a strand builds nothing: the node links and damages undrawn.
    node->mZap.Init(record);
    // Without a render world the node is still returned. mbZapRegistered is set only with a real
    // registration, and _takeBranchNode tries again when it reuses a pooled node.
    if (CRenderWorld::spCurrent)
    {
        CRenderWorld::spCurrent->RegisterObject(&node->mZap);
        node->mbZapRegistered = true;
    }
    const CParamBlockWeaponZapper* tuning = mpWeapon ? mpWeapon->GetTuning() : nullptr;
    node->mpEnterEffect = tuning ? zapArcMakeVisual(tuning->mpEnterObjectEffect) : nullptr;
    return node;
}

void CWeaponZapper::CZapArc::_destroyNode(SZapNode* node)
{
    if (node->mbZapRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(&node->mZap);
    CVisual::DestroyObject(node->mpEnterEffect);
    node->~SZapNode();
    Qorv::Memory::Free(node);
}

SZapNode* CWeaponZapper::CZapArc::_takeBranchNode()
{
    SZapNode* node = mpFreeNodes;
    if (!node)
        return _createZapNode(&mpWeapon->GetTuning()->mBranchParams);
    mpFreeNodes = node->mpNextFree;
    node->mpNextFree = nullptr;
    if (!node->mbZapRegistered && CRenderWorld::spCurrent)
    {
        CRenderWorld::spCurrent->RegisterObject(&node->mZap);
        node->mbZapRegistered = true;
    }
    return node;
}

// Back to the pool with its zap built and its enter effect hidden.
void CWeaponZapper::CZapArc::_freeNode(SZapNode* node)
{
    node->mpParent = nullptr;
    node->mpFirstChild = node->mpLastChild = node->mpNextSibling = nullptr;
    node->mpNextFree = mpFreeNodes;
    mpFreeNodes = node;
}

void CWeaponZapper::CZapArc::_appendChild(SZapNode* parent, SZapNode* child)
{
    child->mpParent = parent;
    child->mpNextSibling = nullptr;
    if (parent->mpLastChild)
        parent->mpLastChild->mpNextSibling = child;
    else
        parent->mpFirstChild = child;
    parent->mpLastChild = child;
}

// Unlinks a node from its parent's list but leaves its own children and mpParent alone; _freeNode
// clears those. It does nothing for the root, which has no parent, or in the damage pass, whose
// walk still follows the sibling links.
void CWeaponZapper::CZapArc::_removeZapChild(SZapNode* node)
{
    if (mbDamagePass || !node || !node->mpParent)
        return;
    SZapNode* parent = node->mpParent;
    SZapNode* previous = nullptr;
    for (SZapNode* child = parent->mpFirstChild; child; previous = child, child = child->mpNextSibling)
    {
        if (child != node)
            continue;
        (previous ? previous->mpNextSibling : parent->mpFirstChild) = child->mpNextSibling;
        if (parent->mpLastChild == child)
            parent->mpLastChild = previous;
        child->mpNextSibling = nullptr;
        return;
    }
}

void CWeaponZapper::CZapArc::_removeZapNodeRecursive(SZapNode* node)
{
    if (!node)
        return;
    for (SZapNode* child = node->mpFirstChild; child;)
    {
        // The child may go back to the pool, which clears its sibling link.
        SZapNode* next = child->mpNextSibling;
        _removeZapNodeRecursive(child);
        child = next;
    }
    _deleteZapNode(node);
}

// Drops the node's target and hides its visuals; outside the damage pass a branch then goes back
// to the pool. The parent's list is not touched, so a caller that keeps the parent must unlink the
// node with _removeZapChild first.
void CWeaponZapper::CZapArc::_deleteZapNode(SZapNode* node)
{
    // OnGameObjectDestroyed has already cleared mpTarget and lowered the count for a dying object,
    // so neither happens twice.
    if (node->mpTarget)
    {
        node->mpTarget->RemoveListener(this);
        node->mpTarget = nullptr;
        --muLinkedCount;
    }
    node->mZap.Disable();
    zapArcHide(node->mpEnterEffect);
    // The root is kept for the next target and not pooled, so _takeBranchNode cannot hand it out
    // as a branch.
    if (node == mpRoot)
    {
        if (!mbDamagePass)
            node->mpFirstChild = node->mpLastChild = nullptr;
        return;
    }
    if (node->mbZapRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(&node->mZap);
    node->mbZapRegistered = false;
    // During the damage pass the walk is still on these nodes: the next prune frees them.
    if (!mbDamagePass)
        _freeNode(node);
}

// Links a target only when the listener is accepted. On false the node and muLinkedCount are
// unchanged, so the count keeps matching the nodes that hold a target.
bool CWeaponZapper::CZapArc::_setPropToNode(SZapNode* node, CGameOid* target)
{
    // An object marked for death has told its listeners already; without a
    // destruction notice the node could not be trusted with the pointer.
    if (target->CGameObject::IsDead() || !target->AddListener(this))
        return false;
    node->mpTarget = target;
    ++muLinkedCount;
    return true;
}

bool CWeaponZapper::CZapArc::_isAZapTarget(const CGameOid* target) const
{
    return _getZapNodeFromTargetRecursive(mpRoot, target) != nullptr;
}

SZapNode* CWeaponZapper::CZapArc::_getZapNodeFromTargetRecursive(SZapNode* node, const CGameOid* target) const
{
    if (!node)
        return nullptr;
    if (node->mpTarget == target)
        return node;
    for (SZapNode* child = node->mpFirstChild; child; child = child->mpNextSibling)
        if (SZapNode* found = _getZapNodeFromTargetRecursive(child, target))
            return found;
    return nullptr;
}

// ---- targets ----

void CWeaponZapper::CZapArc::SetTarget(CGameOid* target)
{
    // Setting the same target again keeps the chain as it stands, so the call can be repeated
    // without resetting it.
    if (!mpRoot || target == mpRoot->mpTarget)
        return;
    mbRechainObjects = true;
    _removeAll();
    zapArcHide(mpNoTargetEffect);
    if (target && _setPropToNode(mpRoot, target))
        _playConnectVibration();
}

// Drops the node of a dying object together with everything chained beyond it. During the damage
// pass the nodes are only emptied and stay linked for the next prune.
void CWeaponZapper::CZapArc::OnGameObjectDestroyed(CGameObject* object)
{
    auto* oid = object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
    if (!oid)
        return;
    if (SZapNode* node = _getZapNodeFromTargetRecursive(mpRoot, oid))
    {
        // The object is taking its listeners down: it must not be asked to remove this one.
        node->mpTarget = nullptr;
        --muLinkedCount;
        _removeZapChild(node);
        _removeZapNodeRecursive(node);
    }
}

void CWeaponZapper::CZapArc::_playConnectVibration() const
{
    const CParamBlockWeaponZapper* tuning = mpWeapon ? mpWeapon->GetTuning() : nullptr;
    if (tuning)
        mpWeapon->_playVibration(tuning->mpConnectVib);
}

// The chaining tests and the arc ends both take an object's position from here, so the points that
// are tested are also the points that are drawn.
void CWeaponZapper::CZapArc::_targetPoint(const CGameOid* target, Qorv::Vector3& out) const
{
    target->GetTargetPoint(out, mpWeapon->GetTargetPointType());
}

void CWeaponZapper::CZapArc::_muzzlePoint(Qorv::Vector3& out) const
{
    mpWeapon->_getPositionFromOffset(out, mpWeapon->GetParams()->mMuzzleOffset);
}

// ---- chaining tests ----

bool CWeaponZapper::CZapArc::_isWithinSegmentChainingDist(const SZapNode* node, CGameOid* target) const
{
    Qorv::Vector3 from;
    Qorv::Vector3 to;
    _targetPoint(node->mpTarget, from);
    _targetPoint(target, to);
    const float segment = mpWeapon->GetTuning()->mfMaxSegmentLength;
    return zapArcDistanceSquared(from, to) < segment * segment;
}

// Tests whether the turn at node stays inside the cone: the dot product of the incoming and
// outgoing unit directions is the cosine of the angle between them. Arriving along +x with a limit
// of 0.5, a candidate towards (0.6, 0.8, 0) gives 0.6 and passes, while one straight above gives 0
// and fails.
bool CWeaponZapper::CZapArc::_isWithinChainingCone(const SZapNode* node, CGameOid* target) const
{
    Qorv::Vector3 at;
    Qorv::Vector3 next;
    Qorv::Vector3 before;
    _targetPoint(node->mpTarget, at);
    _targetPoint(target, next);
    if (node->mpParent && node->mpParent->mpTarget)
        _targetPoint(node->mpParent->mpTarget, before);
    else
        _muzzlePoint(before);
    const Qorv::Vector3 out = zapArcNormalised(Qorv::Vector3(next.x - at.x, next.y - at.y, next.z - at.z));
    // The heading the chain arrived on, flattened: a branch turns from it, not from the climb.
    const Qorv::Vector3 in = zapArcNormalised(Qorv::Vector3(at.x - before.x, 0.0f, at.z - before.z));
    // A direction too short to normalise is zero, which makes the product 0: it passes only when
    // the limit is 0 or lower.
    return in.x * out.x + in.y * out.y + in.z * out.z >= mpWeapon->GetTuning()->mfSegmentHalfConeCosine;
}

// Measured from the weapon, not from the previous link, so a long chain cannot wander beyond the
// radius of the current upgrade level.
bool CWeaponZapper::CZapArc::_isWithinChainingSphere(CGameOid* target) const
{
    Qorv::Vector3 point;
    _targetPoint(target, point);
    const unsigned int level = CWeaponZapper::GetUpgradeLevel(kUpgradeSetTargets);
    return zapArcDistanceSquared(mpWeapon->GetPos(), point) < mpWeapon->GetTuning()->GetZapRadiusSquared(level);
}

// Refusing an object that already has a node keeps it from being hit twice in a tick and keeps the
// chain from looping back. The class test comes before the prop calls because target may be
// another kind of CGameOid.
bool CWeaponZapper::CZapArc::_canChainToTarget(const SZapNode* node, CGameOid* target) const
{
    if (mpWeapon->IsHeldByAI() || _isFull())
        return false;
    auto* prop = static_cast<CGameOidProp*>(target->GetAs(&CGameOidProp::s_ClassInfo));
    if (!prop || prop->CGameObject::IsDead())
        return false;
    return !_isAZapTarget(target) && prop->CanBeZapperChainTarget() && _isWithinSegmentChainingDist(node, target) &&
           _isWithinChainingCone(node, target) && _isWithinChainingSphere(target);
}

bool CWeaponZapper::CZapArc::_isFull() const
{
    const int32_t most = mpWeapon->GetTuning()->GetTargetCount(CWeaponZapper::GetUpgradeLevel(kUpgradeSetTargets));
    // The test for zero or less must come first: cast to unsigned, -1 would become 4294967295 and
    // lift the limit. The root counts too, so a limit of 3 allows its target and two more.
    return most <= 0 || muLinkedCount >= static_cast<uint32_t>(most);
}

// A branch stands only while it and its parent both hold targets and the distance, cone and sphere
// tests that admitted it still pass. The root's target is left to SetTarget.
bool CWeaponZapper::CZapArc::_isNodesTargetValid(const SZapNode* node) const
{
    if (node == mpRoot)
        return true;
    const SZapNode* parent = node->mpParent;
    if (!node->mpTarget || !parent || !parent->mpTarget)
        return false;
    auto* prop = static_cast<CGameOidProp*>(node->mpTarget->GetAs(&CGameOidProp::s_ClassInfo));
    return prop && prop->CanBeZapperChainTarget() && _isWithinSegmentChainingDist(parent, node->mpTarget) &&
           _isWithinChainingCone(parent, node->mpTarget) && _isWithinChainingSphere(node->mpTarget);
}

// ---- the firing tick ----

void CWeaponZapper::CZapArc::Update(float dt, float damage, const Qorv::Vector3& origin, const Qorv::Vector3& aim,
                                    bool firing)
{
    // Helpers further down read the weapon and its tuning without checks of their own, so they
    // rely on this test.
    if (!mpRoot || !mpWeapon || !mpWeapon->GetTuning())
        return;
    if (!firing)
    {
        _noFireCleanup();
        return;
    }
    if (mpRoot->mpTarget)
        _updateZapWithTarget(dt, damage, origin);
    else
        _updateZapNoTarget(dt, aim);
    _updateMuzzleEffect();
}

void CWeaponZapper::CZapArc::Disable()
{
    _removeAll();
    _noFireCleanup();
}

// The order matters. Pruning first frees slots for new links; the AI pass goes before the other,
// so AI actors get the free slots first; damage comes last, on a tree that has stopped growing.
void CWeaponZapper::CZapArc::_updateZapWithTarget(float dt, float damage, const Qorv::Vector3& origin)
{
    _validateNodesTargetRecursive(mpRoot);
    _updateChainInfoRecursive(mpRoot, true);
    // AI actors are searched for on each tick with a target, but everything else only once after a
    // new target, new parameters or a pause in firing.
    if (mbRechainObjects)
    {
        _updateChainInfoRecursive(mpRoot, false);
        mbRechainObjects = false;
    }
    // A hit can destroy an object and bring OnGameObjectDestroyed in while the walk is on the
    // tree. The flag stops nodes from being unlinked or pooled under it.
    mbDamagePass = true;
    _updateZapNodeRecursive(mpRoot, dt, damage, origin);
    mbDamagePass = false;
}

// A broken link takes its whole subtree with it, even when objects further out would pass their
// own tests.
void CWeaponZapper::CZapArc::_validateNodesTargetRecursive(SZapNode* node)
{
    if (!_isNodesTargetValid(node))
    {
        _removeZapChild(node);
        _removeZapNodeRecursive(node);
        return;
    }
    for (SZapNode* child = node->mpFirstChild; child;)
    {
        // Removing the child clears its sibling link, so the next one is read first.
        SZapNode* next = child->mpNextSibling;
        _validateNodesTargetRecursive(child);
        child = next;
    }
}

void CWeaponZapper::CZapArc::_updateChainInfoRecursive(SZapNode* node, bool aiPass)
{
    _updateChainInfo(node, aiPass);
    // Children added just now are walked too: a whole chain can form in one tick.
    for (SZapNode* child = node->mpFirstChild; child; child = child->mpNextSibling)
        _updateChainInfoRecursive(child, aiPass);
}

void CWeaponZapper::CZapArc::_updateChainInfo(SZapNode* node, bool aiPass)
{
    CSpacialManager* grid = CSpacialManager::Instance();
    // A full chain takes no one on: the query would only feed refusals.
    if (!grid || !node->mpTarget || mpWeapon->IsHeldByAI() || _isFull())
        return;
    Qorv::Vector3 centre;
    _targetPoint(node->mpTarget, centre);
    const float reach = mpWeapon->GetTuning()->mfMaxSegmentLength;
    Qorv::FixedArray<void*, kMaxQueryResults> found;
    bool pass = aiPass;
    grid->FindPropsAndSpawns(found, centre, Qorv::Vector3(reach, reach, reach), &zapArcFilterChains, &pass);
    // Capacity is tested again for each candidate in _canChainToTarget, since each link made here
    // uses up a slot.
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        auto* candidate = static_cast<CGameOidProp*>(found[i]);
        if (!_canChainToTarget(node, candidate))
            continue;
        SZapNode* child = _takeBranchNode();
        if (!child)
            return;
        _appendChild(node, child);
        if (!_setPropToNode(child, candidate))
        {
            _removeZapChild(child);
            _deleteZapNode(child);
            continue;
        }
        _playConnectVibration();
    }
}

// Handles the parent before its children, so an object destroyed here stops the arc from passing
// on in the same tick.
void CWeaponZapper::CZapArc::_updateZapNodeRecursive(SZapNode* node, float dt, float damage,
                                                     const Qorv::Vector3& origin)
{
    CGameOid* target = node->mpTarget;
    if (!target)
        return;
    // Must come before the damage: it reads node->mpTarget, which a destruction notice clears.
    _updateZapEffect(node, dt);
    // Only a hit that takes the target from alive to dead is a kill: one that
    // lingers at no health is not counted again on every tick.
    const bool wasDown = target->GetMaxHealth() > 0.0f && target->GetHealth() <= 0.0f;
    if (!mpWeapon->IsHeldByAI())
        target->TakeDamage(damage, kDamageActionZap, kDamageZapper, origin,
                           static_cast<EInflictorType>(mpWeapon->GetOwnerPlayerId()));
    // A cleared mpTarget means the object was destroyed by this hit, and target must not be read
    // again. Otherwise health decides: going from 5 to 0 counts a kill, and on the next tick
    // wasDown is true, so nothing more is counted.
    if (!node->mpTarget)
        mpWeapon->_countKill();
    else if (!wasDown && target->GetMaxHealth() > 0.0f && target->GetHealth() <= 0.0f)
        mpWeapon->_countKill();
    if (!node->mpTarget)
        return;
    for (SZapNode* child = node->mpFirstChild; child; child = child->mpNextSibling)
        _updateZapNodeRecursive(child, dt, damage, origin);
}

void CWeaponZapper::CZapArc::_updateZapEffect(SZapNode* node, float dt)
{
    Qorv::Vector3 start;
    Qorv::Vector3 end;
    if (node->mpParent && node->mpParent->mpTarget)
        _targetPoint(node->mpParent->mpTarget, start);
    else
        _muzzlePoint(start);
    _targetPoint(node->mpTarget, end);
    node->mZap.UpdatePosition(start, end);
    node->mZap.Enable();
    node->mZap.Update(dt);
    if (node->mpEnterEffect)
    {
        node->mpEnterEffect->SetControlPos(end);
        node->mpEnterEffect->Enable();
    }
}

void CWeaponZapper::CZapArc::_updateZapNoTarget(float dt, const Qorv::Vector3& aim)
{
    const float length = std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
    if (length == 0.0f)
        return;
    // The aim need not be of unit length: (0, 0, 2) with a reach of 30 ends the arc 30 units along
    // z from the muzzle.
    const Qorv::Vector3 dir = zapArcNormalised(aim);
    Qorv::Vector3 start;
    _muzzlePoint(start);
    const float reach = mpWeapon->GetTuning()->mfNoTargetZapLength;
    const Qorv::Vector3 end(start.x + dir.x * reach, start.y + dir.y * reach, start.z + dir.z * reach);
    mpRoot->mZap.UpdatePosition(start, end);
    mpRoot->mZap.Enable();
    mpRoot->mZap.Update(dt);
    if (mpNoTargetEffect)
    {
        mpNoTargetEffect->SetControlPos(end);
        mpNoTargetEffect->Enable();
    }
}

void CWeaponZapper::CZapArc::_updateMuzzleEffect()
{
    if (!mpMuzzleEffect)
        return;
    Qorv::Vector3 at;
    _muzzlePoint(at);
    mpMuzzleEffect->SetControlPosRot(at, mpWeapon->GetRot());
    mpMuzzleEffect->Enable();
}

void CWeaponZapper::CZapArc::_noFireCleanup()
{
    if (mpRoot)
        mpRoot->mZap.Disable();
    zapArcHide(mpNoTargetEffect);
    zapArcHide(mpMuzzleEffect);
    // Objects may have moved during the pause, so the next tick with a target searches for non-AI
    // objects again.
    mbRechainObjects = true;
}
