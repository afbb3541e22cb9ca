#include "bench/BenchWorld.h"

#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "game/state/QexPhysics.h"
#include "platform/physics/World.h"
#include "tools/lib/collision/CollisionWriter.h"

namespace QorvBench {

namespace {

constexpr uint32_t kWorldLayers[3] = {1, 2, 3};
constexpr uint32_t kCellsPerStrip = 100;

} // namespace

void StartGamePhysics(bool layerTable)
{
    PhysicsManager::Init(0.0f);
    if (layerTable)
        QexPhysics::ApplyCollisionLayers(*PhysicsManager::gpFilter);
    PhysicsManager::SetWorldParametersHook(&QexPhysics::GetWorldPhysicsParameters);
    PhysicsManager::SetKeyframedObjectsCollide(true);
    PhysicsManager::SetGravity(-9.8f);
    PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-200, -100, -200), Qorv::Vector3(200, 100, 200));
    if (!layerTable)
        PhysicsManager::gpWorld->SetCollisionFilter(nullptr);
}

std::unique_ptr<Qorv::CollisionObjectList> MakeWorldMesh(const void* materials, unsigned int stride)
{
    std::vector<Qorv::Tools::SCollisionObjectSource> objects(3);
    for (int i = 0; i < 3; ++i)
    {
        const float centre[3] = {-40.0f + 40.0f * static_cast<float>(i), 0.0f, 0.0f};
        objects[i].parts.push_back(
            Qorv::Tools::CollisionWriter::Grid(centre, 40.0f, 120.0f, kCellsPerStrip, kCellsPerStrip, 0));
    }
    std::vector<uint8_t> record = Qorv::Tools::CollisionWriter::Mesh(objects);
    Qorv::CollisionMesh::SetMaterialTable(materials, 1, stride);
    Qorv::MemSerialData data;
    data.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
    std::unique_ptr<Qorv::CollisionObjectList> list(new Qorv::CollisionObjectList());
    if (!list->Read(data, static_cast<unsigned int>(record.size())) || !list->CreateHavokShapes())
        list.reset();
    Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
    return list;
}

void AddWorldBodies(const Qorv::CollisionObjectList& mesh, CRigidBodyOwner* owner, RigidBodyDesc base,
                    std::vector<CGameRigidBody*>& bodies)
{
    for (uint32_t i = 0; i < mesh.GetCount() && i < 3; ++i)
    {
        base.shape = mesh.GetObject(i)->GetHavokShape();
        base.motion = RigidBodyMotion::Fixed;
        base.filterInfo = CollisionShapes::FilterInfo(kWorldLayers[i], 0);
        bodies.push_back(CGameRigidBody::Create(base, owner));
        PhysicsManager::AddEntity(bodies.back());
    }
}

} // namespace QorvBench
