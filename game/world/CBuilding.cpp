/*
 * Runs a destructible building held as two records, the intact model and its rubble, each with its
 * own matrix, body and colour fade. Damage lowers the health, flags a hit for the red flash and
 * lights fires by threshold; at zero health Die moves the state from standing to collapsing. From
 * then on PreCollideUpdate computes both poses from the collapse time, sinking and tilting the
 * intact record while the rubble rises, until the rubble is home and the state becomes collapsed.
 * The render calls draw whichever records are enabled, which during the collapse is both.
 */
#include "game/world/CBuilding.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/MatrixProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/view/Camera.h"
#include "framework/object/CountCap.h"
#include "framework/effect/CPersistEffectBundle.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CLocatableBundle.h"
#include "framework/visual/CLocatableBundleArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CParamBlockWorld.h"
#include "game/world/CQexLightingStrategy.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CBuilding, CGameOid)
QORV_REGISTER_PROPERTY_LIST(CBuilding)
QORV_REGISTER_PLACEABLE(CParamBlockBuilding, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockBuilding)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBuilding)

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// The clones share meshes and shaders with the loaded objects, so what a building changes on its
// own must be something else, such as the transform hierarchy.
constexpr unsigned int kCloneOptions =
    Qorv::RenderObject::kCloneShareMeshes | Qorv::RenderObject::kCloneShareShaders; // 3
constexpr float kBuildingFriction = 5.0f;
constexpr float kFireScareDistMult = 0.2f;

const Qorv::FloatColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Qorv::FloatColor kRed{1.0f, 0.0f, 0.0f, 1.0f};
// White with zero alpha, so a fade between this and kWhite changes only the opacity.
const Qorv::FloatColor kClear{1.0f, 1.0f, 1.0f, 0.0f};

// The translation sits in row 3, and Translation below reads it back from there. It is written
// after the rotation because QuatToMatrix fills the matrix first.
void BuildMatrix(Qorv::Matrix4& out, const Qorv::Vector3& position, const Qorv::Quat& rotation)
{
    Qorv::QuatToMatrix(out, rotation);
    out(3, 0) = position.x;
    out(3, 1) = position.y;
    out(3, 2) = position.z;
}

Qorv::Vector3 Translation(const Qorv::Matrix4& m)
{
    return Qorv::Vector3(m(3, 0), m(3, 1), m(3, 2));
}

} // namespace

// ---- records ----

CBuilding::SBuilding::SBuilding() : mMatrix(Qorv::Matrix4::IDENTITY)
{}

CBuilding::SBuilding::~SBuilding() = default;

CBuilding::CBuilding()
{
    SetGameOidType(kTagBuilding);
    mPosition = Qorv::Vector3(-1.0f, -1.0f, -1.0f);
    mIntact.mColour.Init(kWhite);
    mRubble.mColour.Init(kWhite);
}

CBuilding::~CBuilding()
{
    // The order matters. Restoring the hierarchy needs the model, and detaching the listener and
    // leaving the world need the bodies, so these steps come before the resets further down. The
    // listener is a member of this object, so a body must not keep it.
    _stopCollapseEffect();
    _attachListener(false);
    _disableBuilding(mIntact);
    _disableBuilding(mRubble);
    if (mpSpatialRecord && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialRecord);
    mpSpatialRecord = nullptr;
    if (CRenderWorld::spCurrent && CRenderWorld::spCurrent->IsRegistered(this))
        CRenderWorld::spCurrent->UnRegisterObject(this);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    mIntact.mpBody.reset();
    mRubble.mpBody.reset();
    mIntact.mpModel.reset();
    mRubble.mpModel.reset();
    // The fires are stopped while the bundle still exists; it is destroyed right after.
    _stopAllFires();
    if (mpFireBundle)
        CGameObject::DestroyObject(mpFireBundle);
    mpFireBundle = nullptr;
}

// ---- loading ----

uint32_t CBuilding::_onPostStuff()
{
    const uint32_t result = CGameOid::_onPostStuff();
    if (result != 0)
        return result;
    // Squared once here so that the LOD choice made for each camera needs no square root.
    mParams.mfLod2StartDistSquared = mParams.mfLod2StartDist * mParams.mfLod2StartDist;
    // Fills the base placement. Later poses are computed from it and it is not changed again, so
    // the collapse can always refer back to where the building stood.
    StuffedMatrixBreakdown(mBasePosition, mScale, mBaseRotation);
    // _onInit writes one entry of mafFireThresholds per damage step, so the count has to be capped
    // before that loop runs.
    CapCount(*this, "Number of Damage Steps", mParams.muDamageSteps, kMaxDamageSteps);
    // The loaded rate is an angle in degrees reached after the orientation duration; here it
    // becomes radians per second. With 90 degrees over 3 s the result is about 0.524, and after 3
    // s the tilt is 1.57 radians, or 90 degrees again. The conversion overwrites the loaded value,
    // so running it twice on the same data would shrink the rate again.
    mParams.mfPitchRate = mParams.mfPitchRate * kRadiansPerDegree / mParams.mfOrientationDuration;
    mParams.mfRollRate = mParams.mfRollRate * kRadiansPerDegree / mParams.mfOrientationDuration;
    // Level data may name objects of any class: references of the wrong kind are dropped.
    mParams.mpCollapseBundle = ObjectReferenceAs<CLocatableBundleArchetype>(mParams.mpCollapseBundle);
    mParams.mpDestroyGroup = ObjectReferenceAs<CObGroup>(mParams.mpDestroyGroup);
    mParams.mpCollapseSound = ObjectReferenceAs<CSoundArchetype>(mParams.mpCollapseSound);
    mParams.mpFireBundle = ObjectReferenceAs<CPersistEffectBundleArchetype>(mParams.mpFireBundle);
    return 0;
}

uint32_t CBuilding::_onInit()
{
    const uint32_t result = CGameOid::_onInit();
    if (result != 0)
        return result;
    mfHealth = mParams.mfHealth;
    // The result is not used; the test on the body below decides instead. That covers a failed
    // clone, which returns before the body is made, as well as a building with no collision mesh,
    // for which the call reports success.
    _initializeBuilding(mIntact, mParams.mpIntactModel, mParams.mpFarModel, mParams.mpIntactCollision);
    // The rubble's body is made when the collapse starts: a body that never enters
    // the world would only be held by the level's own memory until then.
    _initializeBuilding(mRubble, mParams.mpRubbleModel, nullptr, nullptr);
    if (!mIntact.mpBody)
    {
        // Everything after standing needs the intact body: the grid entry, the collapse, the contacts.
        mbInert = true;
        Qorv::Log::Error("CBuilding", "\"%s\" has no intact collision body: it stays standing and takes no damage",
                         GetName());
    }
    // The rubble starts blended at alpha 0.
    if (mRubble.mpModel)
        mRubble.mpModel->SetBlendEnabled(true, 0);
    // Comes after the records are built, since it moves their bodies and models. The flag keeps it
    // to one run.
    if (!(muFlags & kFlagPlaced))
        _setInitialTranslation();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    CLightingStrategy* strategy = CLightingStrategy::GetCurrent();
    auto* qex =
        strategy ? static_cast<CQexLightingStrategy*>(strategy->GetAs(&CQexLightingStrategy::s_ClassInfo)) : nullptr;
    // Read once here and kept. _renderRecord looks up the strategy again at each draw but relies
    // on this value to choose between gathering lights and freeing the list.
    mbLit = qex && qex->IsBuildingLightingEnabled();
    if (mParams.mpFireBundle && !mpFireBundle)
    {
        CGameObject* made = mParams.mpFireBundle->MakeObject();
        mpFireBundle =
            made ? static_cast<CPersistEffectBundle*>(made->GetAs(&CPersistEffectBundle::s_ClassInfo)) : nullptr;
        // MakeObject may return an object that is not an effect bundle; it belongs to this code by
        // then and has to be destroyed here.
        if (made && !mpFireBundle)
            CGameObject::DestroyObject(made);
        if (mpFireBundle)
        {
            muFireParts = mpFireBundle->GetNumberOfBundleParts();
            if (muFireParts > kMaxFireParts)
                muFireParts = kMaxFireParts;
            const uint32_t steps = mParams.muDamageSteps;
            // Whole division, with at least one part per step. 8 parts over 3 steps give 2 per
            // step, and _checkForFires makes up the 2 left over at the last step. 2 parts over 5
            // steps give 1 per step, so both burn after the second step.
            muPartsPerStep = steps > 0 ? muFireParts / steps : 0;
            if (muPartsPerStep < 1)
                muPartsPerStep = 1;
            const float top = mParams.mfStartFireHealthThreshold;
            // Spaces the thresholds evenly from the top value downwards, without reaching zero. A
            // top of 90 with 3 steps gives 90, 60 and 30.
            for (uint32_t i = 0; i < steps; ++i)
                mafFireThresholds[i] = top - static_cast<float>(i) * (top / static_cast<float>(steps));
        }
    }
    return 0;
}

// Builds the model first, then the body. A failed clone returns at once, so such a record gets no
// body. Without a near model the far model is ignored.
bool CBuilding::_initializeBuilding(SBuilding& record, Qorv::RenderObject* nearModel, Qorv::RenderObject* farModel,
                                    Qorv::CollisionObjectList* collision)
{
    if (nearModel)
    {
        record.mpModel.reset(new Qorv::GfxObject());
        record.mpModel->SetMatrix(&record.mMatrix);
        record.mpModel->SetNumLods(1);
        Qorv::RenderObject* copy = Qorv::RenderObject::Clone(nearModel, kCloneOptions);
        if (!copy)
            return false;
        record.mpModel->SetObjectForLod(0, copy);
        if (farModel)
        {
            Qorv::RenderObject* farCopy = Qorv::RenderObject::Clone(farModel, kCloneOptions);
            if (!farCopy)
                return false;
            record.mpModel->SetNumLods(2);
            record.mpModel->SetObjectForLod(1, farCopy);
        }
    }
    // A null collision list counts as success and leaves the body null, which is how the rubble is
    // first set up.
    return !collision || _makeBody(record, collision);
}

bool CBuilding::_makeBody(SBuilding& record, Qorv::CollisionObjectList* collision)
{
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeCollisionMesh;
    params.muFlags = CPhysicsParams::kFlagSolid;
    params.mfFriction = kBuildingFriction;
    params.mfElasticity = 0.0f;
    params.mpCollisionMesh = collision;
    params.muMotionType = CPhysicsParams::kMotionKeyframed2;
    record.mpBody.reset(new CPhysicsBody());
    // Keyframed at creation, so that it may later switch between keyframed and fixed.
    if (!record.mpBody->SetupPhysicsBody(&params, kCollisionLayer, 0, this, CPhysicsBody::kOptionKeyframedOnly))
    {
        record.mpBody.reset();
        return false;
    }
    // The body rests as fixed. _changeState makes it keyframed for the collapse, when it has to
    // follow the computed pose.
    record.mpBody->ChangeMotionType(CPhysicsParams::kMotionFixed);
    // Takes the pose from the record's matrix. At load the intact matrix is still the identity,
    // and _setInitialTranslation places the body afterwards. The rubble's body is made at the
    // collapse, when its matrix already holds the sunken pose, so it starts in the right place.
    Qorv::Vector3 position = Translation(record.mMatrix);
    Qorv::Quat rotation;
    Qorv::QuatFromMatrix(rotation, record.mMatrix);
    record.mpBody->SetPos(position);
    record.mpBody->SetRot(rotation);
    return true;
}

// Puts the intact building at its base and the rubble below it by the starting depth. With a base
// height of 20 and a depth of 15 the rubble waits at 5, the height the collapse raises it from.
void CBuilding::_setInitialTranslation()
{
    muFlags |= kFlagPlaced;
    mPosition = mBasePosition;
    _setBuildingTranslation(mIntact, mBasePosition, mBaseRotation);
    _setBuildingTranslation(
        mRubble, Qorv::Vector3(mBasePosition.x, mBasePosition.y - mParams.mfStartingDepthOffset, mBasePosition.z),
        mBaseRotation);
}

// Moves body, matrix and model together so that collision and picture agree. The matrix is written
// even without a body or model, because _makeBody and GetProvidedPos read it.
void CBuilding::_setBuildingTranslation(SBuilding& record, const Qorv::Vector3& position, const Qorv::Quat& rotation)
{
    if (record.mpBody)
    {
        record.mpBody->SetPos(position);
        record.mpBody->SetRot(rotation);
    }
    BuildMatrix(record.mMatrix, position, rotation);
    if (record.mpModel)
        record.mpModel->SetMatrix(&record.mMatrix);
}

// ---- enabling ----

void CBuilding::_onEnable()
{
    CGameOid::_onEnable();
    if (CRenderWorld::spCurrent && !CRenderWorld::spCurrent->IsRegistered(this))
        CRenderWorld::spCurrent->RegisterObject(this);
    CSpacialManager* grid = CSpacialManager::Instance();
    // The grid entry takes its size from the intact body's shape, so a building without that body
    // is not entered. The test on the record prevents a second entry.
    if (grid && !mpSpatialRecord && mIntact.mpBody && mIntact.mpBody->GetRigidBody())
    {
        Qorv::Vector3 low, high;
        CollisionShapes::GetLocalBounds(mIntact.mpBody->GetRigidBody()->GetShape(), low, high);
        // Half sizes in x and z but the full height in y. Bounds 20 wide, 12 high and 8 deep give
        // (10, 12, 4).
        const Qorv::Vector3 extents(0.5f * (high.x - low.x), high.y - low.y, 0.5f * (high.z - low.z));
        // Entered as its actor part: the zones' building filter reads the type tag there.
        mpSpatialRecord = grid->AddObject(static_cast<CGameOid*>(this), CSpacialManager::kBuilding, extents);
        // AddObject is given no position, so the entry is placed by this call.
        grid->UpdateObject(mpSpatialRecord, mPosition);
    }
    _enableBuilding(meState == kStateStanding ? mIntact : mRubble);
}

void CBuilding::_onDisable()
{
    // Undoes what _onEnable set up. Health, state and models stay, and the update manager is not
    // touched here, since _onInit activates the building there and the destructor deactivates it.
    CGameOid::_onDisable();
    if (CRenderWorld::spCurrent && CRenderWorld::spCurrent->IsRegistered(this))
        CRenderWorld::spCurrent->UnRegisterObject(this);
    _disableBuilding(mIntact);
    _disableBuilding(mRubble);
    if (mpSpatialRecord && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialRecord);
    mpSpatialRecord = nullptr;
}

void CBuilding::_enableBuilding(SBuilding& record)
{
    // The flag pairs each Add with one Remove. It is also set for a record without a body, because
    // the render calls use it to decide what is drawn. A body created after this point would not
    // be added, so it must exist before the call.
    if (record.mbEnabled)
        return;
    if (record.mpBody)
        record.mpBody->Add();
    record.mbEnabled = true;
}

void CBuilding::_disableBuilding(SBuilding& record)
{
    if (!record.mbEnabled)
        return;
    if (record.mpBody)
        record.mpBody->Remove();
    record.mbEnabled = false;
}

// ---- damage and death ----

void CBuilding::_takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType inflictor)
{
    // Written as a negated comparison so that a NaN health is rejected as well. A building whose
    // health has reached zero takes no further damage and so cannot die a second time through
    // here.
    if (mbInert || !(mfHealth > 0.0f))
        return;
    // Credits the player with the whole hit, not just the health it removed, and drops the
    // fraction. A hit of 50.7 on a building with 10 health left adds 50.
    if (IsPlayerInflictor(inflictor))
        CInventoryManager::Instance()->AddToItemCount(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDamageDealt),
            static_cast<unsigned int>(amount));
    mfHealth -= amount;
    // Read and cleared by PreCollideUpdate, which turns it into the red flash.
    muFlags |= kFlagHit;
    if (mfHealth <= 0.0f)
    {
        mfHealth = 0.0f;
        // The fires go out before the collapse starts. The early return also keeps _checkForFires
        // from lighting new ones on a dead building.
        _stopAllFires();
        Die(inflictor);
        return;
    }
    _checkForFires();
}

void CBuilding::Kill()
{
    // Sends the remaining health as ordinary damage, so the fires, the collapse and the script
    // call follow as for any other death. The inflictor is none. _takeDamage ignores it when the
    // building is inert or already at zero.
    TakeDamage(mfHealth, kDamageActionPlain, kDamageStandard, mPosition, kInflictorNone);
}

void CBuilding::Die(EInflictorType inflictor)
{
    CGameOid::Die(inflictor);
    // The collapse, its sound, the group, the heat and the grid removal happen once, on leaving
    // the standing state. A further call, or one on an inert building, runs only the base class
    // step and the script call below.
    if (meState == kStateStanding && !mbInert)
    {
        // Needed when Die is called directly: with health left over, _takeDamage would go on
        // accepting hits during the collapse.
        mfHealth = 0.0f;
        _changeState(kStateCollapsing);
        if (mParams.mpCollapseSound)
            SoundManager::PlayFireAndForget(mParams.mpCollapseSound, mPosition, 1.0f);
        if (mParams.mpDestroyGroup)
        {
            const CGroup::MemberList& members = mParams.mpDestroyGroup->GetMembers();
            for (auto* node = members.GetHead(); node; node = CGroup::MemberList::GetNext(node))
                if (node->data)
                    CGameObject::MarkObjectForDeath(node->data);
        }
        // Added whoever destroyed the building; the inflictor is not looked at.
        if (CHeatManager* heat = CHeatManager::Instance())
            heat->AddHeat(mParams.mfHeatAdditionDestroyed);
        // The building leaves the grid as soon as it starts to fall, not when the collapse ends.
        if (mpSpatialRecord && CSpacialManager::Instance())
            CSpacialManager::Instance()->RemoveObject(mpSpatialRecord);
        mpSpatialRecord = nullptr;
    }
    const SScriptArg args[] = {SScriptArg::Object(this), SScriptArg::String(GetName())};
    CScriptCallSeam::Call("GBL_OnBuildingDestroyed", args, 2);
}

// ---- states ----

void CBuilding::_changeState(EActivityState state)
{
    if (meState == state)
        return;
    // Set before the steps below, so anything they call already sees the new state.
    meState = state;
    switch (state)
    {
        case kStateCollapsing:
            _startCollapseEffect();
            // The body must be made before _enableBuilding, which is what adds it to the world.
            if (!mRubble.mpBody && mParams.mpRubbleCollision)
                _makeBody(mRubble, mParams.mpRubbleCollision);
            _enableBuilding(mRubble);
            mIntact.mColour.Fade(kClear, mParams.mfFadeOutTime);
            mRubble.mColour.Fade(kWhite, mParams.mfFadeInTime);
            // A fixed body is for standing still. Both bodies become keyframed so that they can
            // follow the poses PreCollideUpdate sets; the rubble's was left fixed by _makeBody.
            if (mIntact.mpBody)
                mIntact.mpBody->ChangeMotionType(CPhysicsParams::kMotionKeyframed);
            _attachListener(true);
            if (mRubble.mpBody)
                mRubble.mpBody->ChangeMotionType(CPhysicsParams::kMotionKeyframed);
            break;
        case kStateStanding:
            _enableBuilding(mIntact);
            break;
        case kStateCollapsed:
            // The listener is detached and the record disabled while the intact body still exists,
            // since both steps need it; the reset comes last. The intact model is kept but no
            // longer drawn, because its record is disabled.
            _attachListener(false);
            _stopCollapseEffect();
            if (mRubble.mpBody)
                mRubble.mpBody->ChangeMotionType(CPhysicsParams::kMotionFixed);
            _disableBuilding(mIntact);
            // Standing is over for good: the intact body is not needed again.
            mIntact.mpBody.reset();
            break;
    }
}

void CBuilding::_attachListener(bool attach)
{
    // Without a body nothing happens and the flag stays as it was. The flag also makes a repeated
    // attach or detach do nothing, so the listener is on the body at most once.
    CGameRigidBody* body = mIntact.mpBody ? mIntact.mpBody->GetRigidBody() : nullptr;
    if (!body || attach == mbListenerAttached)
        return;
    if (attach)
        body->AddContactListener(&mListener);
    else
        body->RemoveContactListener(&mListener);
    mbListenerAttached = attach;
}

void CBuilding::_startCollapseEffect()
{
    if (mParams.mpCollapseBundle)
    {
        CGameObject* made = mParams.mpCollapseBundle->MakeObject();
        auto* bundle = made ? static_cast<CLocatableBundle*>(made->GetAs(&CLocatableBundle::s_ClassInfo)) : nullptr;
        if (bundle)
            bundle->Fire(mPosition, mBaseRotation); // it leaves once fired
        else if (made)
            CGameObject::DestroyObject(made);
    }
    // Splitting needs the option in the data and a model, and is skipped when a split is already
    // in place, since a second one would lose the saved hierarchy.
    if (!mParams.mbSplitOnDestroy || !mIntact.mpModel || mIntact.mpSplitHierarchy)
        return;
    // Only the near model is split. For that reason PerCameraPreRender stays on LOD 0 while there
    // are chunks.
    Qorv::RenderObject* object = mIntact.mpModel->mapLods[0].get();
    Qorv::TransformHierarchy* own = object ? object->GetHierarchy() : nullptr;
    if (!own)
        return;
    // The chunks move the transforms of a copy, so the original hierarchy keeps its pose and can
    // be put back.
    Qorv::TransformHierarchy* copy = Qorv::TransformHierarchy::Clone(own);
    if (!copy)
        return;
    // Holds the original while the object uses the copy. _stopCollapseEffect drops this reference
    // together with the one on the copy.
    own->AddRef();
    mIntact.mpOwnHierarchy = own;
    mIntact.mpSplitHierarchy = copy;
    object->SetHierarchy(copy);
    mIntact.muChunkCount = copy->GetNumTransforms();
    mIntact.mpChunks.reset(new SBuildingChunk[mIntact.muChunkCount]);
    for (unsigned int i = 0; i < mIntact.muChunkCount; ++i)
    {
        SBuildingChunk& chunk = mIntact.mpChunks[i];
        // Each chunk gets its own random share of the fall, pitch and roll, so that the pieces
        // drift apart instead of moving as one.
        chunk.mfFall = Qorv::frand(0.5f);
        chunk.mfPitch = Qorv::frand(0.5f);
        chunk.mfRoll = Qorv::frand(0.5f);
        chunk.mpTransform = copy->GetTransform(i);
    }
}

void CBuilding::_stopCollapseEffect()
{
    // Tells whether a split is in place. Both the end of the collapse and the destructor call
    // this, and the later call finds nothing left to do.
    if (!mIntact.mpSplitHierarchy)
        return;
    Qorv::RenderObject* object = mIntact.mpModel ? mIntact.mpModel->mapLods[0].get() : nullptr;
    // The original goes back on the object before the references are dropped, so that the object
    // is not left with a released copy.
    if (object)
        object->SetHierarchy(mIntact.mpOwnHierarchy);
    mIntact.mpOwnHierarchy->RemoveRef();
    mIntact.mpSplitHierarchy->RemoveRef();
    mIntact.mpOwnHierarchy = nullptr;
    mIntact.mpSplitHierarchy = nullptr;
    // The chunks hold pointers into the copied hierarchy and must go with it. A zero count also
    // ends the chunk loop in PreCollideUpdate and lets the far model be chosen again.
    mIntact.mpChunks.reset();
    mIntact.muChunkCount = 0;
}

// ---- fires ----

void CBuilding::_checkForFires()
{
    if (!mpFireBundle || muFiresStarted >= muFireParts)
        return;
    if (!(mfHealth < mParams.mfStartFireHealthThreshold) || !(mfHealth > 0.0f))
        return;
    // This is the total that should be burning, not the number to add. With 6 parts, 3 steps and
    // thresholds of 60, 40 and 20, a health of 35 is below two of them and wants 4; if 2 already
    // burn, 2 more are started.
    uint32_t wanted = 0;
    const uint32_t steps = mParams.muDamageSteps;
    for (uint32_t i = 0; i < steps; ++i)
    {
        if (mfHealth < mafFireThresholds[i])
        {
            wanted += muPartsPerStep;
            // The last step asks for every part, which includes the remainder lost in the division
            // in _onInit.
            if (i == steps - 1)
                wanted = muFireParts;
        }
    }
    // Each call raises muFiresStarted by one, which is what ends the loop.
    while (muFiresStarted < wanted && muFiresStarted < muFireParts)
        _startAFire();
}

void CBuilding::_startAFire()
{
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    CGameOidAIHuman::InstantaneousScaryObject(mPosition, world ? world->mfBuildingOnFire : 0.0f, false, nullptr,
                                              kFireScareDistMult, false);
    // Picks evenly by position among the parts not yet burning. With 5 parts, 1 and 3 burning and
    // a pick of 1, part 0 uses up the pick, part 1 is skipped and part 2 is lit. The caller makes
    // sure that at least one part is left, so the range is not zero.
    uint32_t pick = Qorv::urand(muFireParts - muFiresStarted);
    for (uint32_t part = 0; part < muFireParts; ++part)
    {
        if (mabFireStarted[part])
            continue;
        if (pick-- != 0)
            continue;
        mpFireBundle->FireBundlePart(part, mPosition, mBaseRotation);
        mabFireStarted[part] = true;
        ++muFiresStarted;
        return;
    }
}

void CBuilding::_stopAllFires()
{
    // The started marks and the count are kept, so parts that were put out are not lit again.
    if (mpFireBundle)
        mpFireBundle->KillAll();
}

// ---- updates ----

void CBuilding::PreCollideUpdate(float dt)
{
    if (mbInert)
        return;
    if (meState == kStateStanding)
    {
        // Reacts only to changes between ticks. With hits in ticks 1 and 2 and none in tick 3, the
        // fade to red starts in tick 1, tick 2 leaves it alone and the fade back to white starts
        // in tick 3.
        if ((muFlags & kFlagHit) && !(muFlags & kFlagHitBefore))
            mIntact.mColour.Fade(kRed, kFlashSeconds);
        else if (!(muFlags & kFlagHit) && (muFlags & kFlagHitBefore))
            mIntact.mColour.Fade(kWhite, kFlashSeconds);
    }
    else if (meState == kStateCollapsing)
    {
        const float t = mfCollapseTime + dt;
        mfCollapseTime = t;
        // Computed from the base and the total time, not added up tick by tick. A fall rate of 2
        // puts the building 2 units down after 1 s and 18 after 3 s.
        mPosition = Qorv::Vector3(mBasePosition.x, mBasePosition.y - mParams.mfFallRate * t * t, mBasePosition.z);
        Qorv::Vector3 rubble = mBasePosition;
        if (t < mParams.mfRiseDelay)
            rubble.y -= mParams.mfStartingDepthOffset;
        else
        {
            // Runs from 0 to 1 over the rise. With a delay of 1 s, a duration of 4 s and a depth
            // of 12, the rubble is 6 below its base at 3 s and home at 5 s.
            const float f = (t - mParams.mfRiseDelay) / mParams.mfRiseDuration;
            rubble.y -= mParams.mfStartingDepthOffset * (1.0f - f);
            if (f >= 1.0f)
            {
                // The last tick usually overshoots, and a fraction above 1 would lift the rubble
                // over its base, so the height is set exactly.
                rubble.y = mBasePosition.y;
                // This call clears the chunks and frees the intact body in the middle of the tick.
                // The code below copes because the chunk count is then zero and
                // _setBuildingTranslation tests for the body.
                _changeState(kStateCollapsed);
            }
        }
        for (unsigned int i = 0; i < mIntact.muChunkCount; ++i)
        {
            SBuildingChunk& chunk = mIntact.mpChunks[i];
            Qorv::Transform* transform = chunk.mpTransform;
            if (!transform)
                continue;
            // Unlike the building's own pose, the chunk's drop and turns add up in its local
            // matrix from tick to tick. With a fall rate of 1 and a share of 0.5, ticks at 1 s and
            // 2 s lower it by 0.5 and then by 2 more.
            Qorv::Matrix4* local = transform->GetLocalMatrix();
            (*local)(3, 1) -= mParams.mfFallRate * t * t * chunk.mfFall;
            Qorv::Matrix4 turn;
            Qorv::MatrixRotateX(turn, mParams.mfPitchRate * t * chunk.mfPitch);
            Qorv::MatrixMult(*local, *local, turn);
            Qorv::MatrixRotateZ(turn, mParams.mfRollRate * t * chunk.mfRoll);
            Qorv::MatrixMult(*local, *local, turn);
            // The local matrix has just been changed, so the identity mark no longer holds and is
            // removed before the composed matrices are updated.
            transform->ClearFlags(Qorv::Transform::kFlagIdentity);
            transform->TreeUpdateComposedMatrix();
        }
        Qorv::Quat tilt;
        // The tilt grows steadily with time and does not stop at the orientation duration. It
        // applies to the intact record only; the rubble keeps the base rotation.
        muHeadingPitchRollToQuat(tilt, Qorv::Vector3(0.0f, mParams.mfPitchRate * t, mParams.mfRollRate * t));
        _setBuildingTranslation(mIntact, mPosition, mBaseRotation * tilt);
        _setBuildingTranslation(mRubble, rubble, mBaseRotation);
    }
    // The shaders are updated before the hit flags roll over, because _updateDamageShader still
    // reads this tick's kFlagHit.
    _updateDamageShader(mIntact, dt);
    _updateDamageShader(mRubble, dt);
    // Remembers this tick's hit for the comparison in the next one, then clears it so that only
    // new damage sets it again.
    if (muFlags & kFlagHit)
        muFlags |= kFlagHitBefore;
    else
        muFlags &= ~kFlagHitBefore;
    muFlags &= ~kFlagHit;
}

void CBuilding::_updateDamageShader(SBuilding& record, float dt)
{
    // While a fade runs, the model is drawn in the fade's colour. Once it ends, the effect shader
    // is removed only in a tick without a hit, so a building under steady fire stays red. The
    // blend setting is then left as the last fade step set it.
    if (record.mColour.IsActive())
    {
        record.mColour.Update(dt);
        record.mColour.GetCurrentAsInt(record.mRGBA);
        if (record.mpModel)
        {
            record.mpModel->SetEffectShader(&CConstantColorShader::GetInstance(), &record.mRGBA);
            record.mpModel->SetBlendEnabled(record.mRGBA.a < 255, record.mRGBA.a);
        }
    }
    else if (!(muFlags & kFlagHit) && record.mpModel)
        record.mpModel->ClearEffectShader();
}

// ---- rendering ----

void CBuilding::GetProvidedPos(Qorv::Vector3& pos) const
{
    // Follows the intact model as long as it is enabled, so during the collapse the position sinks
    // with it and changes to the rubble's once the building has collapsed.
    if (mIntact.mbEnabled && mIntact.mpModel)
        pos = Translation(mIntact.mMatrix);
    else if (mRubble.mpModel)
        pos = Translation(mRubble.mMatrix);
    else
        pos = mPosition; // no model at all: the actor's own place
}

void CBuilding::PreRenderUpdate(float dt)
{
    for (SBuilding* record : {&mIntact, &mRubble})
        if (record->mbEnabled && record->mpModel)
            record->mpModel->PerFrameUpdate(dt);
}

void CBuilding::PerCameraPreRender(Qorv::Camera& camera)
{
    if (mIntact.mbEnabled && mIntact.mpModel)
    {
        unsigned int lod = 0;
        // The far model is not split, so choosing it during a split collapse would show a whole
        // building in place of the chunks.
        if (mIntact.mpModel->GetNumLods() > 1 && mIntact.muChunkCount == 0)
        {
            Qorv::Vector3 pos;
            GetProvidedPos(pos);
            const Qorv::Vector3& eye = camera.GetPosition();
            const float dx = pos.x - eye.x, dy = pos.y - eye.y, dz = pos.z - eye.z;
            // Compares squared distances, and the limit itself still counts as near. With a start
            // distance of 100, an offset of (60, 0, 80) gives exactly 10000 and keeps LOD 0.
            if (dx * dx + dy * dy + dz * dz > mParams.mfLod2StartDistSquared)
                lod = 1;
        }
        mIntact.mpModel->SetActiveLod(lod);
        mIntact.mpModel->PerCameraUpdate(camera);
    }
    if (mRubble.mbEnabled && mRubble.mpModel)
    {
        // The rubble has a near model only.
        mRubble.mpModel->SetActiveLod(0);
        mRubble.mpModel->PerCameraUpdate(camera);
    }
}

void CBuilding::_renderRecord(SBuilding& record)
{
    if (!record.mbEnabled || !record.mpModel)
        return;
    CLightingStrategy* strategy = CLightingStrategy::GetCurrent();
    auto* qex =
        strategy ? static_cast<CQexLightingStrategy*>(strategy->GetAs(&CQexLightingStrategy::s_ClassInfo)) : nullptr;
    if (qex && qex->IsBuildingLightingEnabled())
    {
        // A building that was unlit when it was initialised gives its light list back instead of
        // gathering lights. With building lighting switched off, neither branch runs and the list
        // is left alone.
        if (mbLit)
        {
            if (Qorv::LightList* lights = record.mpModel->GetOrCreateLightList())
                qex->FindLightsAtPosition(Translation(record.mMatrix), *lights);
        }
        else
            record.mpModel->FreeLightList();
    }
    record.mpModel->Render();
}

void CBuilding::Render()
{
    _renderRecord(mIntact);
    _renderRecord(mRubble);
}

bool CBuilding::GetBoundingSphere(Qorv::Sphere& sphere) const
{
    // Prefers the intact model and falls back to the rubble, but only to a record that is enabled.
    // With neither, or with no active object in the model, the result is false and there is no
    // sphere to use.
    const SBuilding* record = mIntact.mbEnabled && mIntact.mpModel   ? &mIntact
                              : mRubble.mbEnabled && mRubble.mpModel ? &mRubble
                                                                     : nullptr;
    const Qorv::RenderObject* object = record ? record->mpModel->GetActiveObject() : nullptr;
    return object && object->ComputeWorldBoundingSphereComposed(0, sphere);
}

// ---- the collision listener ----

void CBuilding::CBuildingCollisionListener::_jostle(const CollisionContactPoint& point)
{
    // Either side of the contact may be the prop, so both are tried. The building's own body fails
    // the cast to a prop and is passed over, as is a body without an owner.
    for (const Qorv::PhysicsKit::Body* kitBody : {point.bodyA, point.bodyB})
    {
        const CGameRigidBody* body = CGameRigidBody::FromKitBody(kitBody);
        CRigidBodyOwner* owner = body ? body->GetOwner() : nullptr;
        // AI actors are props of a body owner type of their own.
        if (auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr)
            prop->Jostle();
    }
}

bool CBuilding::CBuildingCollisionListener::OnContactAdded(const CollisionContactPoint& point)
{
    // The listener is attached only while the building collapses, so a prop is jostled when it
    // touches or leaves the falling building and not while the building stands.
    _jostle(point);
    return true;
}

void CBuilding::CBuildingCollisionListener::OnContactRemoved(const CollisionContactPoint& point)
{
    _jostle(point);
}

// ---- properties ----

CParamBlockBuilding::~CParamBlockBuilding() = default;

// The classes have virtual functions but no virtual base: their field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CBuilding::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::Game::AssetProperty;
    using Qorv::Game::InstanceProperty;
    using P = CBuilding;
    // The loaded fields lie inside mParams, so the two helpers below add its offset to that of the
    // field.
    constexpr size_t params = offsetof(P, mParams);
    using S = SBuildingParams;
    Qorv::PropertyList& l = sPropertyList;
    const auto at = [](uint32_t type, const char* label, size_t field) {
        sPropertyList.AddNewProperty(type, label, static_cast<unsigned int>(params + field));
    };
    const auto asset = [](const char* label, size_t field, const char* type) {
        sPropertyList.AddNewAssetProperty(label, static_cast<unsigned int>(params + field), type);
    };
    asset("Initial RenderObject LOD#1", offsetof(S, mpIntactModel), "RENDEROB");
    asset("Destroyed RenderObject LOD#1", offsetof(S, mpRubbleModel), "RENDEROB");
    asset("Initial RenderObject LOD#2", offsetof(S, mpFarModel), "RENDEROB");
    at(FloatProperty::kTypeId, "LOD2 Start Dist", offsetof(S, mfLod2StartDist));
    asset("Initial Collision Mesh", offsetof(S, mpIntactCollision), "COLLISIONMESH");
    asset("Destroyed Collision Mesh", offsetof(S, mpRubbleCollision), "COLLISIONMESH");
    at(InstanceProperty::kTypeId, "Collapse Bundle Archetype", offsetof(S, mpCollapseBundle));
    at(InstanceProperty::kTypeId, "Collapse Sound Archetype", offsetof(S, mpCollapseSound));
    at(FloatProperty::kTypeId, "Building Health", offsetof(S, mfHealth));
    at(InstanceProperty::kTypeId, "Destroy on Collapse Group", offsetof(S, mpDestroyGroup));
    at(InstanceProperty::kTypeId, "Fire Bundle Archetype", offsetof(S, mpFireBundle));
    at(FloatProperty::kTypeId, "Start Fire Health Threshold", offsetof(S, mfStartFireHealthThreshold));
    at(Qorv::IntProperty::kTypeId, "Number of Damage Steps", offsetof(S, muDamageSteps));
    at(Qorv::BoolProperty::kTypeId, "Split Building On Destroy", offsetof(S, mbSplitOnDestroy));
    at(FloatProperty::kTypeId, "Fall Rate", offsetof(S, mfFallRate));
    // Pitch and roll are entered in degrees turned over the orientation duration; _onPostStuff
    // converts them after loading.
    at(FloatProperty::kTypeId, "Pitch Rate", offsetof(S, mfPitchRate));
    at(FloatProperty::kTypeId, "Roll Rate", offsetof(S, mfRollRate));
    at(FloatProperty::kTypeId, "Orientation Duration", offsetof(S, mfOrientationDuration));
    at(FloatProperty::kTypeId, "Fade Out Time", offsetof(S, mfFadeOutTime));
    at(FloatProperty::kTypeId, "Starting Depth Offset", offsetof(S, mfStartingDepthOffset));
    at(FloatProperty::kTypeId, "Rise Delay", offsetof(S, mfRiseDelay));
    at(FloatProperty::kTypeId, "Rise Duration", offsetof(S, mfRiseDuration));
    at(FloatProperty::kTypeId, "Fade In Time", offsetof(S, mfFadeInTime));
    // Every building's placement lands in the one shared load buffer.
    l.AddNewPropertyAt(Qorv::MatrixProperty::kTypeId, "Matrix", &CPlacedLocatable::sMatrix);
    at(FloatProperty::kTypeId, "Heat Addition: Destroyed", offsetof(S, mfHeatAdditionDestroyed));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Collapse Bundle Archetype", "CLocatableBundleArchetype"},
        {"Collapse Sound Archetype", "CSoundArchetype"},
        {"Destroy on Collapse Group", "CObGroup"},
        {"Fire Bundle Archetype", "CPersistEffectBundleArchetype"},
    };
    // The labels have to match those registered above, and the classes are the same ones
    // _onPostStuff checks for. A new reference property needs an entry in both places.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CBuilding", takes);
}

void CParamBlockBuilding::InitPropertyList()
{
    using Qorv::FloatProperty;
    using P = CParamBlockBuilding;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::StringProperty::kTypeId, "Event Script", offsetof(P, macEventScript));
    const struct
    {
        const char* label;
        size_t offset;
    } floats[] = {
        {"Debug Radius", offsetof(P, mfDebugRadius)},  {"Debug Height", offsetof(P, mfDebugHeight)},
        {"Fall Rate", offsetof(P, mfFallRate)},        {"Pitch Rate", offsetof(P, mfPitchRate)},
        {"Roll Rate", offsetof(P, mfRollRate)},        {"Orientation Duration", offsetof(P, mfOrientationDuration)},
        {"Fade Out Time", offsetof(P, mfFadeOutTime)}, {"Starting Depth Offset", offsetof(P, mfStartingDepthOffset)},
        {"Rise Delay", offsetof(P, mfRiseDelay)},      {"Rise Duration", offsetof(P, mfRiseDuration)},
        {"Fade In Time", offsetof(P, mfFadeInTime)},
    };
    // Apart from the two debug values, the labels repeat those of CBuilding. The rates stay as
    // loaded here, since the conversion in _onPostStuff changes only a building's own mParams.
    for (const auto& f : floats)
        l.AddNewProperty(FloatProperty::kTypeId, f.label, static_cast<unsigned int>(f.offset));
}
#pragma GCC diagnostic pop
