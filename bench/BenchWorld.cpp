/*
 * Builds the ground that physics benchmarks run on. StartGamePhysics comes first, since
 * AddWorldBodies needs the world it creates. MakeWorldMesh writes a collision record in memory and
 * reads it back through the engine's own loader, and AddWorldBodies puts a fixed body in the world
 * for each object. CreateGridMesh stands apart: it makes one shape from a height function, with no
 * record or body.
 */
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
    // The filter is taken off the world itself, so this has to follow the world's creation.
    if (!layerTable)
        PhysicsManager::gpWorld->SetCollisionFilter(nullptr);
}

std::unique_ptr<Qorv::CollisionObjectList> MakeWorldMesh(const void* materials, unsigned int stride)
{
    std::vector<Qorv::Tools::SCollisionObjectSource> objects(3);
    for (int i = 0; i < 3; ++i)
    {
        // Centres at x = -40, 0 and 40 make the 40-unit strips meet edge to edge, from -60 to 60.
        const float centre[3] = {-40.0f + 40.0f * static_cast<float>(i), 0.0f, 0.0f};
        objects[i].parts.push_back(
            Qorv::Tools::CollisionWriter::Grid(centre, 40.0f, 120.0f, kCellsPerStrip, kCellsPerStrip, 0));
    }
    std::vector<uint8_t> record = Qorv::Tools::CollisionWriter::Mesh(objects);
    // The material table is shared static state: it is set for the read and the shape building,
    // then cleared below whether or not they succeed.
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
    // Stops at three because kWorldLayers has three entries. base is a copy, so overwriting its
    // fields leaves the caller's description alone.
    for (uint32_t i = 0; i < mesh.GetCount() && i < 3; ++i)
    {
        base.shape = mesh.GetObject(i)->GetHavokShape();
        base.motion = RigidBodyMotion::Fixed;
        base.filterInfo = CollisionShapes::FilterInfo(kWorldLayers[i], 0);
        bodies.push_back(CGameRigidBody::Create(base, owner));
        PhysicsManager::AddEntity(bodies.back());
    }
}

Qorv::PhysicsKit::Shape* CreateGridMesh(int quadsX, int quadsZ, float cell, float x0, float z0,
                                        float (*height)(float x, float z))
{
    // 255 x 255 quads just fit: 65,536 vertices, the highest index being 65,535.
    if (quadsX < 1 || quadsZ < 1 || (quadsX + 1) * (quadsZ + 1) > 65536)
        return nullptr;
    std::vector<float> vertices;
    for (int z = 0; z <= quadsZ; ++z)
        for (int x = 0; x <= quadsX; ++x)
        {
            const float wx = x0 + x * cell, wz = z0 + z * cell;
            vertices.insert(vertices.end(), {wx, height(wx, wz), wz});
        }
    std::vector<uint16_t> indices;
    for (int z = 0; z < quadsZ; ++z)
        for (int x = 0; x < quadsX; ++x)
        {
            // With quadsX = 2 a row has three vertices, so the cell at x = 1, z = 1 has corners 4,
            // 5, 7 and 8. The triangles 4, 7, 5 and 5, 7, 8 both wind to face +y.
            const uint16_t a = static_cast<uint16_t>(z * (quadsX + 1) + x);
            const uint16_t b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + quadsX + 1);
            const uint16_t d = static_cast<uint16_t>(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Qorv::PhysicsKit::Shape::MeshPart part;
    part.vertices = vertices.data();
    part.vertexCount = static_cast<int>(vertices.size() / 3);
    part.indices = indices.data();
    part.triangleCount = static_cast<int>(indices.size() / 3);
    return Qorv::PhysicsKit::Shape::CreateTriangleMesh(&part, 1);
}

Qorv::PhysicsKit::Shape* CreateGridMesh(int quads, float size, float (*height)(float x, float z))
{
    // Checked before the division below. A size of 100 then spans -50 to 50 on both axes.
    if (quads < 1)
        return nullptr;
    const float cell = size / static_cast<float>(quads);
    return CreateGridMesh(quads, quads, cell, -size / 2, -size / 2, height);
}

} // namespace QorvBench
