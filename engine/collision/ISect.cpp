/*
 * Answers rays against the physics world and pushes a moving sphere out of what it overlaps.
 * Queries that end in _hit record the body they met in spLastRaycastHit. World spheres live
 * outside the kit in per-category tables; ResolveSphereCollisionPSS merges the nearest of them
 * with the kit's closest points, moves the position in up to two passes and then may check the
 * path with a ray. World spheres have no kit body, so one shared body and owner represent them in
 * contacts.
 */
#include "engine/collision/ISect.h"

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/PhantomSphereShape.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "platform/physics/Body.h"
#include "platform/physics/NearbyQuery.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"

uint32_t ISect::suSphereLayer = 4;
uint32_t ISect::suGroundLayer = 6;
uint32_t ISect::suRaycastLayer = 4;
uint32_t ISect::suSphereMask = 0xFFFFFFFFu;
uint32_t ISect::suDefaultSphereLayer = 4;
uint32_t ISect::suDefaultRaycastLayer = 4;
uint32_t ISect::suDefaultSphereMask = 0xFFFFFFFFu;
float ISect::sfRaycastDistance = 40.0f;
// Holds the body of the last recorded ray, or null after a miss. DoRayISectBody and CastRayCollect
// leave it untouched, so read it right after the query that set it.
CGameRigidBody* ISect::spLastRaycastHit = nullptr;
CGameRigidBody* ISect::spISectRigidBody = nullptr;
bool ISect::sbDifficultResolve = false;
Qorv::Random* ISect::spSessionRandom = nullptr;

namespace {

constexpr float kGroundFindPadding = 5.0f;
constexpr float kGroundFindHalfWidth = 0.75f;
// Room for the kit's nearest points plus the one world-sphere contact, no heap.
constexpr int kMaxResolveHits = 8;

CISectRigidBodyOwner sISectRigidBodyOwner;
// Used while spSessionRandom is null; the fixed seed makes its sequence the same in each run.
Qorv::Random sFallbackRandom(0xDEADBEEFu);

// Entries 0 to miCount - 1 are in use, packed without gaps. The table only points at spheres, so
// an owner must remove its sphere before destroying it.
struct SCategory
{
    ISect::Sphere* mapSpheres[ISect::kMaxWorldSpheres] = {};
    int32_t miCount = 0;
};

SCategory saCategories[ISECT_CATEGORY_COUNT];

const Qorv::Vector3 kUp(0.0f, 1.0f, 0.0f);

float Length(const Qorv::Vector3& v)
{
    return std::sqrt(Qorv::Dot(v, v));
}

struct SHit
{
    Qorv::Vector3 mPosition;
    Qorv::Vector3 mNormal;
    float mfDistance;
    const Qorv::PhysicsKit::Body* mpBody; // null: the world-sphere body
};

// Inserts keeping the list nearest first.
void InsertSorted(SHit* hits, int& count, const SHit& hit)
{
    // The array needs a free slot past count. Inserting -0.2 into -0.3, -0.1 moves -0.1 up one
    // place; an equal distance goes behind the entries already there.
    int at = count++;
    while (at > 0 && hits[at - 1].mfDistance > hit.mfDistance)
    {
        hits[at] = hits[at - 1];
        --at;
    }
    hits[at] = hit;
}

} // namespace

void ISect::SphereColInit(uint32_t sphereLayer, uint32_t groundLayer, uint32_t raycastLayer, uint32_t sphereMask)
{
    suSphereLayer = suDefaultSphereLayer = sphereLayer;
    suGroundLayer = groundLayer;
    suRaycastLayer = suDefaultRaycastLayer = raycastLayer;
    suSphereMask = suDefaultSphereMask = sphereMask;
}

CGameRigidBody* ISect::GetISectRigidBody()
{
    if (spISectRigidBody)
        return spISectRigidBody;
    // Made on first use: it stands for world spheres in contacts and is never in the world.
    Qorv::PhysicsKit::BodyDesc desc;
    desc.shape = Qorv::PhysicsKit::Shape::CreateSphere(0.0f);
    desc.motion = Qorv::PhysicsKit::MotionKind::Fixed;
    desc.friction = 0.5f;
    desc.restitution = 0.0f;
    spISectRigidBody = CGameRigidBody::Create(desc, &sISectRigidBodyOwner);
    desc.shape->RemoveReference();
    return spISectRigidBody;
}

CRigidBodyOwner* ISect::GetISectRigidBodyOwner()
{
    return &sISectRigidBodyOwner;
}

void ISect::SphereColShutdown()
{
    if (spISectRigidBody)
        spISectRigidBody->Release();
    spISectRigidBody = nullptr;
    spLastRaycastHit = nullptr;
}

bool ISect::_hit(const Qorv::PhysicsKit::RayHit& result, const Qorv::Vector3& from, const Qorv::Vector3& to,
                 Qorv::Vector3& hit, Qorv::Vector3& normal, const CCollisionMaterial** material)
{
    const float f = result.fraction;
    // The point is rebuilt from the fraction along the ray: from y = 10 to y = 0 a fraction of
    // 0.25 gives 7.5. The function returns true so that callers can pass its result straight on.
    hit = from * (1.0f - f) + to * f;
    normal = FromKit(result.normal);
    spLastRaycastHit = CGameRigidBody::FromKitBody(result.body);
    if (material)
    {
        // A part names its own material (none for a mesh without materials); the whole body its default.
        if (result.shapeKey == Qorv::PhysicsKit::kInvalidShapeKey)
            *material = spLastRaycastHit ? spLastRaycastHit->GetDefaultMaterial() : nullptr;
        else
            *material = result.body
                            ? CollisionMaterialManager::GetMaterialFromShape(result.body->GetShape(), result.shapeKey)
                            : nullptr;
    }
    return true;
}

bool ISect::DoRayISect(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit, Qorv::Vector3& normal,
                       const CCollisionMaterial** material, uint32_t filterInfo)
{
    if (material)
        *material = nullptr;
    Qorv::PhysicsKit::RayHit result;
    if (PhysicsManager::gpWorld && PhysicsManager::gpWorld->CastRay(ToKit(from), ToKit(to), filterInfo, result))
        return _hit(result, from, to, hit, normal, material);
    spLastRaycastHit = nullptr;
    hit = to;
    normal = kUp;
    return false;
}

bool ISect::DoRayISectWorld(const Qorv::Vector3& from, const Qorv::Vector3& to, Qorv::Vector3& hit,
                            Qorv::Vector3& normal, const CCollisionMaterial** material, uint16_t systemGroup)
{
    return DoRayISect(from, to, hit, normal, material, Qorv::PhysicsKit::CalcFilterInfo(suRaycastLayer, systemGroup));
}

bool ISect::DoRayISectBody(const CGameRigidBody* body, const Qorv::Vector3& from, const Qorv::Vector3& to,
                           Qorv::Vector3& hit, Qorv::Vector3& normal)
{
    Qorv::PhysicsKit::RayHit result;
    if (body && Qorv::PhysicsKit::BodyCastRay(body->GetKitBody(), ToKit(from), ToKit(to), result))
    {
        hit = FromKit(result.point);
        normal = FromKit(result.normal);
        return true;
    }
    hit = to;
    normal = kUp;
    return false;
}

bool ISect::DoGroundISect(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                          const CCollisionMaterial** material, float up, float rayLength, uint16_t systemGroup,
                          CGroundFindPhantom* phantom)
{
    if (material)
        *material = nullptr;
    const uint32_t filterInfo = Qorv::PhysicsKit::CalcFilterInfo(suGroundLayer, systemGroup);
    // The ray starts up above the point and runs rayLength down from there: y = 2, up = 1 and a
    // length of 40 cast from 3 to -37.
    const Qorv::Vector3 from(point.x, point.y + up, point.z);
    const Qorv::Vector3 to(point.x, point.y + up - rayLength, point.z);
    Qorv::PhysicsKit::RayHit result;
    const bool found = phantom ? phantom->CastRay(from, to, filterInfo, result)
                               : PhysicsManager::gpWorld &&
                                     PhysicsManager::gpWorld->CastRay(ToKit(from), ToKit(to), filterInfo, result);
    if (found)
        return _hit(result, from, to, hit, normal, material);
    spLastRaycastHit = nullptr;
    // A miss reports height 0 at the point's x and z, which looks like real ground; only the
    // return value tells them apart.
    hit = Qorv::Vector3(point.x, 0.0f, point.z);
    normal = kUp;
    return false;
}

namespace {

// Turns kit hits into the engine's for the caller's collector.
class CollectorBridge final : public Qorv::PhysicsKit::RayHitCollector
{
public:
    explicit CollectorBridge(ISectRayHitCollector& collector) : mCollector(collector) {}
    float AddRayHit(const Qorv::PhysicsKit::RayHit& kitHit) override
    {
        ISectRayHit hit;
        hit.mfFraction = kitHit.fraction;
        hit.mNormal = FromKit(kitHit.normal);
        hit.mpBody = CGameRigidBody::FromKitBody(kitHit.body);
        hit.muBodyFilterInfo = kitHit.body ? kitHit.body->GetFilterInfo() : 0;
        hit.muShapeKey = kitHit.shapeKey;
        // Kept so that GetHitMaterial can look up the part's material later; the body must still
        // exist then.
        hit.mpKitBody = kitHit.body;
        return mCollector.AddRayHit(hit);
    }

private:
    ISectRayHitCollector& mCollector;
};

} // namespace

bool ISect::CastRayCollect(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                           CGroundFindPhantom* phantom, ISectRayHitCollector& collector)
{
    CollectorBridge bridge(collector);
    if (phantom)
        return phantom->CastRay(from, to, filterInfo, bridge);
    return PhysicsManager::gpWorld && PhysicsManager::gpWorld->CastRay(ToKit(from), ToKit(to), filterInfo, bridge);
}

const CCollisionMaterial* ISect::GetHitMaterial(const ISectRayHit& hit)
{
    const CCollisionMaterial* material = nullptr;
    const auto* kitBody = static_cast<const Qorv::PhysicsKit::Body*>(hit.mpKitBody);
    if (kitBody && hit.muShapeKey != Qorv::PhysicsKit::kInvalidShapeKey)
        material = CollisionMaterialManager::GetMaterialFromShape(kitBody->GetShape(), hit.muShapeKey);
    // Unlike in _hit, a part without its own material falls back to the body's default here.
    if (!material && hit.mpBody)
        material = hit.mpBody->GetDefaultMaterial();
    return material;
}

float ISect::GroundHeightCheck(const Qorv::Vector3& point, Qorv::Vector3& hit, Qorv::Vector3& normal,
                               const CCollisionMaterial** material, uint16_t systemGroup, CGroundFindPhantom* phantom)
{
    // The ray starts at the point itself, so ground above it is not looked for. Ground at 3 under
    // a point at 5 returns 2. A miss returns -1, which a downward ray cannot produce as a height,
    // and replaces the height 0 in hit with the point.
    if (DoGroundISect(point, hit, normal, material, 0.0f, sfRaycastDistance, systemGroup, phantom))
        return point.y - hit.y;
    hit = point;
    return -1.0f;
}

namespace {

// Builds a tall, thin box: a point at (0, 10, 0) with height 2 and reach 40 gives x and z from
// -0.75 to 0.75 and y from -35 to 17. A ground ray that leaves the box can miss bodies, so ray
// length and object movement must stay within it until the next SetGroundFindPhantom.
void GroundFindBox(const Qorv::Vector3& point, float height, float reach, Qorv::Vector3& min, Qorv::Vector3& max)
{
    min = Qorv::Vector3(point.x - kGroundFindHalfWidth, point.y - reach - kGroundFindPadding,
                        point.z - kGroundFindHalfWidth);
    max = Qorv::Vector3(point.x + kGroundFindHalfWidth, point.y + height + kGroundFindPadding,
                        point.z + kGroundFindHalfWidth);
}

} // namespace

CGroundFindPhantom* ISect::CreateGroundFindPhantom(const Qorv::Vector3& point, float height, uint32_t layer,
                                                   uint16_t systemGroup)
{
    Qorv::Vector3 min, max;
    GroundFindBox(point, height, sfRaycastDistance, min, max);
    return new CGroundFindPhantom(min, max, Qorv::PhysicsKit::CalcFilterInfo(layer, systemGroup));
}

void ISect::SetGroundFindPhantom(CGroundFindPhantom* phantom, const Qorv::Vector3& point, float height)
{
    if (!phantom)
        return;
    Qorv::Vector3 min, max;
    GroundFindBox(point, height, sfRaycastDistance, min, max);
    phantom->SetAabb(min, max);
}

void ISect::CreatePhantomSphereShape(CGameRigidBody*& body, PhantomSphereShape*& shape, float radius, float extraRadius,
                                     uint32_t layer, uint16_t systemGroup, CRigidBodyOwner* owner)
{
    // An existing body makes the call do nothing, so new radii or another layer need
    // DestroyPhantomSphereShape first.
    if (body)
        return;
    const uint32_t filterInfo = Qorv::PhysicsKit::CalcFilterInfo(layer, systemGroup);
    shape = new PhantomSphereShape(radius, radius + extraRadius, filterInfo);
    Qorv::PhysicsKit::BodyDesc desc;
    desc.shape = shape->GetKitShape();
    desc.motion = Qorv::PhysicsKit::MotionKind::Keyframed;
    desc.filterInfo = filterInfo;
    desc.friction = 0.5f;
    desc.restitution = 0.0f;
    body = CGameRigidBody::Create(desc, owner);
    if (!body)
    {
        delete shape;
        shape = nullptr;
        return;
    }
    // Has to follow creation, because the body is built from the shape and the shape is then told
    // which body it belongs to.
    shape->SetCollidable(body->GetKitBody());
}

void ISect::SetPhantomSphereShapePos(CGameRigidBody*& body, PhantomSphereShape*&, const Qorv::Vector3& position)
{
    if (body)
        body->SetPosition(position);
}

void ISect::SetPhantomSphereShapeVelocity(CGameRigidBody*& body, PhantomSphereShape*&, const Qorv::Vector3& velocity)
{
    if (!body)
        return;
    body->Activate();
    body->SetLinearVelocity(velocity);
}

void ISect::DestroyPhantomSphereShape(CGameRigidBody*& body, PhantomSphereShape*& shape)
{
    if (!body)
        return;
    // The body goes before the shape object it was built on. Nulling both pointers makes a second
    // call do nothing and lets CreatePhantomSphereShape build a new pair.
    body->Release();
    delete shape;
    body = nullptr;
    shape = nullptr;
}

int32_t ISect::AddWorldSphere(Sphere* sphere, uint32_t category)
{
    if (!sphere || category >= ISECT_CATEGORY_COUNT)
        return -1;
    SCategory& table = saCategories[category];
    if (table.miCount == kMaxWorldSpheres)
        return -1; // the owner stays unregistered
    // The returned index holds only until a removal, which may move entries. Duplicates are not
    // checked for, so a sphere added twice is tested twice.
    table.mapSpheres[table.miCount] = sphere;
    return table.miCount++;
}

void ISect::RemoveWorldSphere(const Sphere* sphere)
{
    for (SCategory& table : saCategories)
    {
        for (int32_t i = 0; i < table.miCount;)
        {
            if (table.mapSpheres[i] != sphere)
            {
                ++i;
                continue;
            }
            // The last entry fills the gap, and i stays put because the moved entry still has to
            // be compared. Removing A from A, B, C leaves C, B.
            table.mapSpheres[i] = table.mapSpheres[--table.miCount];
            table.mapSpheres[table.miCount] = nullptr;
        }
    }
}

int32_t ISect::GetWorldSphereCount(uint32_t category)
{
    return category < ISECT_CATEGORY_COUNT ? saCategories[category].miCount : 0;
}

namespace {

struct SStep
{
    float mfClearance;
    Qorv::Vector3 mDirection;
    Qorv::Vector3 mContact;
    bool mbPenetrating;
};

// The nearest world sphere within the radius, as one contact.
bool WorldSphereContact(const Qorv::Vector3& q, float r, const ISect::Sphere* ignored, uint32_t mask,
                        Qorv::Random& random, SHit& out)
{
    float best = 10.0f * r;
    Qorv::Vector3 bestPoint;
    bool any = false;
    for (uint32_t category = 0; category < ISECT_CATEGORY_COUNT; ++category)
    {
        if (!(mask & (1u << category)))
            continue;
        const SCategory& table = saCategories[category];
        for (int32_t i = 0; i < table.miCount; ++i)
        {
            const ISect::Sphere* sphere = table.mapSpheres[i];
            // Lets an object whose own sphere is in the table resolve without being pushed by it.
            if (sphere == ignored)
                continue;
            const Qorv::Vector3 v = sphere->mCentre - q;
            float length = Length(v);
            Qorv::Vector3 u = length > 1.0e-6f ? v * (1.0f / length) : Qorv::Vector3();
            if (length <= 0.01f)
            {
                // Coincident centres: leave in a direction both session machines agree on.
                length = 0.05f;
                // A number is drawn only for coincident centres, so both machines need the same
                // spheres in the same order to stay in step.
                Qorv::muGetHeadingVecFromYaw(u, random.frand(2.0f * Qorv::kPi) - Qorv::kPi);
            }
            // Distance from q to the sphere's surface, negative when q is inside. A centre 3 away
            // with radius 2.5 gives 0.5; with r = 1 that becomes a contact at distance -0.5.
            const float gap = length - sphere->mfRadius;
            if (gap < best)
            {
                best = gap;
                bestPoint = q + u * gap;
                any = true;
            }
        }
    }
    if (!any || !(best < r))
        return false;
    out.mPosition = bestPoint;
    // Dividing by the signed gap makes the normal point away from the sphere's centre even when q
    // is inside it. A gap of 0 would divide by zero, so the zero vector is kept.
    out.mNormal = best != 0.0f ? (q - bestPoint) * (1.0f / best) : (q - bestPoint);
    out.mfDistance = best - r;
    out.mpBody = nullptr;
    return true;
}

} // namespace

uint32_t ISect::ResolveSphereCollisionPSS(Qorv::Vector3& position, const Qorv::Vector3& oldPosition, float radius,
                                          const Sphere* ignoredSphere, PhantomSphereShape* shape,
                                          bool ignoreWorldSpheres, Qorv::Vector3* contactPoint, bool skipPathCheck,
                                          CRigidBodyOwner** owner)
{
    sbDifficultResolve = false;
    if (owner)
        *owner = nullptr;
    uint32_t result = 0;
    const Qorv::Vector3 requested = position;
    const float r = radius;
    Qorv::Random& random = spSessionRandom ? *spSessionRandom : sFallbackRandom;

    // Nearest penetration at q: clearance, the way out and the contact point.
    auto step = [&](const Qorv::Vector3& q) {
        // A clearance of 10 r means nothing to do: it is far above r, so the pass loop stops.
        SStep out{10.0f * r, Qorv::Vector3(), Qorv::Vector3(), false};
        Qorv::PhysicsKit::ClosestPoint points[kMaxResolveHits];
        SHit hits[kMaxResolveHits + 1];
        int count = 0;
        const int found = shape ? shape->GetClosestPoints(q, r, points, kMaxResolveHits) : 0;
        for (int i = 0; i < found; ++i)
            hits[count++] =
                SHit{FromKit(points[i].position), FromKit(points[i].normal), points[i].distance, points[i].body};
        SHit sphereHit;
        if (!ignoreWorldSpheres && WorldSphereContact(q, r, ignoredSphere, suSphereMask, random, sphereHit))
            InsertSorted(hits, count, sphereHit);
        // Reading only the first hit relies on the kit's points arriving nearest first;
        // InsertSorted keeps that order.
        if (count == 0 || hits[0].mfDistance >= 0.0f)
            return out;
        out.mbPenetrating = true;
        if (owner)
        {
            if (hits[0].mpBody)
            {
                const CGameRigidBody* body = CGameRigidBody::FromKitBody(hits[0].mpBody);
                *owner = body ? body->GetOwner() : nullptr;
            }
            else
                *owner = &sISectRigidBodyOwner; // the world-sphere body's owner
        }
        const Qorv::Vector3 n0 = hits[0].mNormal;
        const float d0 = hits[0].mfDistance;
        float t = -d0;
        int chosen = -1;
        // Leaving along n0 drives the sphere into a contact whose normal faces the other way, so
        // such contacts can shorten the push. With exactly opposite normals, depths of 0.4 and 0.2
        // give x = 0.1, which leaves both 0.3 deep.
        for (int i = 1; i < count; ++i)
        {
            const float facing = Qorv::Dot(n0, hits[i].mNormal);
            if (!(facing < 0.0f))
                continue;
            sbDifficultResolve = true;
            const float x = (-d0 - hits[i].mfDistance * facing) / (1.0f - facing);
            if (x < t)
            {
                t = x;
                chosen = i;
            }
        }
        if (chosen < 0)
        {
            out.mContact = hits[0].mPosition;
            out.mDirection = n0;
            out.mfClearance = r + d0;
            return out;
        }
        const Qorv::Vector3 a = n0 * t;
        const Qorv::Vector3 s = n0 + hits[chosen].mNormal;
        const float sLength = Length(s);
        Qorv::Vector3 b = s;
        if (sLength > 0.01f)
        {
            const Qorv::Vector3 sHat = s * (1.0f / sLength);
            // Sliding along the sum of the two normals leads away from both surfaces; k is the
            // slide that clears the rest of the first contact.
            float k = (-d0 - t) / Qorv::Dot(sHat, n0);
            const float m = Qorv::Dot(sHat, oldPosition - q);
            // No slide when it would lead away from oldPosition; otherwise it goes no further than
            // oldPosition lies along it, and at most 0.95 r. With r = 0.4, k = 0.5 and m = 0.45
            // end at 0.38.
            k = m < 0.0f ? 0.0f : (k < m ? k : m);
            k = k < 0.95f * r ? k : 0.95f * r;
            b = sHat * k;
        }
        const Qorv::Vector3 p = a + b;
        const float pLength = Length(p);
        if (pLength <= 1.0e-6f)
        {
            // Opposing pushes cancel: no way out to take.
            out.mContact = q;
            // A clearance of r stops the passes without a push, though the contact point and owner
            // are still reported.
            out.mfClearance = r;
            return out;
        }
        out.mDirection = p * (1.0f / pLength);
        out.mContact = q - p;
        out.mfClearance = r - pLength;
        return out;
    };

    // The second pass picks up what the first push left or ran into. contactPoint and owner keep
    // the values of the last overlapping pass; contactPoint is not written when nothing overlaps.
    for (int pass = 0; pass < 2; ++pass)
    {
        const SStep found = step(position);
        if (found.mbPenetrating && contactPoint)
            *contactPoint = found.mContact;
        if (!(found.mfClearance + 0.001f < r))
            break;
        float push = r - found.mfClearance;
        push = push < r ? push : r;
        // Only 0.9 of the overlap is taken per pass. With r = 0.5 and a depth of 0.1, the
        // clearance is 0.4, push is 0.1 and the move 0.09.
        position += found.mDirection * (0.9f * push);
        result |= kResolvePushed;
    }

    if (sbDifficultResolve)
    {
        Qorv::Vector3 wanted = requested - oldPosition;
        const float length = Length(wanted);
        wanted = length > 1.0e-6f ? wanted * (1.0f / length) : Qorv::Vector3();
        // Only movement along the requested direction counts. A request from x = 0 to 1 that ends
        // at -0.05 gives -0.05 and is blocked; a request without movement has a zero direction and
        // never is.
        if (Qorv::Dot(position - oldPosition, wanted) < -0.01f)
            result |= kResolveBlocked; // carried back against the requested motion
    }

    if (!skipPathCheck && shape)
    {
        const Qorv::Vector3 travel = oldPosition - position;
        // A push, or a move of r or more, may have carried the centre through a thin body that the
        // overlap test no longer sees. With r = 0.5 a move of 0.6 is checked; a shorter one
        // already marked blocked is not.
        if (result == kResolvePushed || Qorv::Dot(travel, travel) >= r * r)
        {
            Qorv::PhysicsKit::RayHit hit;
            const bool blocked = shape->CastRay(oldPosition, position, shape->GetFilterInfo(), hit);
            spLastRaycastHit = blocked ? CGameRigidBody::FromKitBody(hit.body) : nullptr;
            // The block is only reported: position keeps its new value, and the caller decides
            // whether to go back.
            if (blocked)
                result |= kResolveBlocked;
        }
    }
    return result;
}
