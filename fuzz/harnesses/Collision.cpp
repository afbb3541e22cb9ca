// Reads arbitrary bytes as a collision record, the way the asset chunk reader
// hands one over (a view bounded to the payload). The first byte picks a
// "COLLISIONMESH" payload (even) or a "COLLISIONMATERIALS" payload (odd). A
// record fails or loads whole (the handler says which); a mesh that loads names
// only vertices and materials it has, and writes back exactly the bytes it read.
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionMaterialsHandler.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionMeshHandler.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectFormat.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/core/io/BoundedSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/collision/CollisionWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both the number of names Collision registers and the limit CheckMesh holds material ids to, so
// valid ids are 0 to 3. Raising it without adding a name to kNames would leave a null entry there
// for Register.
constexpr unsigned int kMaterials = 4;

// Aborts on the first index or material id that is out of range. Indices come three to a triangle,
// so a part with 2 triangles has 6 entries checked; with 4 vertices, index 3 passes and 4 aborts.
void CheckMesh(const Qorv::CollisionMesh& mesh)
{
    for (uint32_t p = 0; p < mesh.GetPartCount(); ++p)
    {
        const Qorv::CollisionMeshPart* part = mesh.GetPart(p);
        for (uint32_t i = 0; i < 3 * part->GetTriangleCount(); ++i)
            if (part->GetTriangles()[i] >= part->GetVertexCount())
                std::abort();
        for (uint32_t i = 0; i < part->GetTriangleCount(); ++i)
            if (part->GetMaterials()[i] >= kMaterials)
                std::abort();
    }
}

// The header is copied over from the record because the list writes only what follows it, so
// header bytes are not put to the test here. The record must hold at least kHeaderSize bytes.
void CheckWriteBack(const Qorv::CollisionObjectList& list, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> written(record.size());
    std::memcpy(written.data(), record.data(), Qorv::CollisionFormat::kHeaderSize);
    Qorv::MemSerialData out;
    out.Open(written.data() + Qorv::CollisionFormat::kHeaderSize,
             static_cast<unsigned int>(record.size() - Qorv::CollisionFormat::kHeaderSize), nullptr);
    // The end position is checked as well as the bytes: the buffer starts zeroed, so a write that
    // stopped short would otherwise pass whenever the missing bytes were zeros.
    if (!list.Write(out) || out.GetPosition() + Qorv::CollisionFormat::kHeaderSize != record.size() ||
        written != record)
        std::abort();
}

// Needs the materials registered beforehand, which Collision does.
bool LoadMesh(std::vector<uint8_t>& record)
{
    Qorv::MemSerialData stream;
    stream.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
    Qorv::BoundedSerialData payload(&stream, static_cast<unsigned int>(record.size()));
    void* asset = nullptr;
    const bool loaded = CollisionMeshHandler::HandleAssetFn(payload, static_cast<unsigned int>(record.size()), asset);
    // The position is taken from the underlying stream, not the bounded view. The result and the
    // pointer must also agree: success without an asset, or failure that leaves one behind,
    // aborts.
    if (stream.GetPosition() > record.size() || loaded != (asset != nullptr))
        std::abort();
    if (!asset)
        return false;
    auto* list = static_cast<Qorv::CollisionObjectList*>(asset);
    for (uint32_t i = 0; i < list->GetCount(); ++i)
    {
        if (!list->GetObject(i) || !list->GetObject(i)->GetHavokShape())
            std::abort();
        CheckMesh(list->GetObject(i)->GetMesh());
    }
    // A record may load with bytes left over. Writing it back would then come out shorter than the
    // record, so the comparison is made only when the payload was used up.
    if (payload.GetRemaining() == 0)
        CheckWriteBack(*list, record);
    CollisionMeshHandler::DestroyAssetFn(asset);
    return true;
}

// Must start with the material manager down, since its state afterwards is compared with the
// handler's result. If it were already up, a record that is rightly refused would abort.
bool LoadMaterials(std::vector<uint8_t>& record)
{
    Qorv::MemSerialData stream;
    stream.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
    Qorv::BoundedSerialData payload(&stream, static_cast<unsigned int>(record.size()));
    void* asset = nullptr;
    const bool loaded =
        CollisionMaterialsHandler::HandleAssetFn(payload, static_cast<unsigned int>(record.size()), asset);
    if (stream.GetPosition() > record.size() || loaded != CollisionMaterialManager::IsInitialized())
        std::abort();
    // A name of 31 characters passes and one of 32 aborts.
    for (unsigned int i = 0; i < CollisionMaterialManager::GetNumMaterials(); ++i)
        if (std::strlen(CollisionMaterialManager::GetMaterialById(static_cast<int32_t>(i))->GetName()) > 31)
            std::abort();
    // Runs after a failed load too.
    CollisionMaterialsHandler::DestroyAssetFn(asset);
    return loaded;
}

} // namespace

namespace QorvFuzz {

bool Collision(const uint8_t* data, size_t size)
{
    if (size < 1)
        return false;
    // The copy drops the control byte and is exactly as long as the payload, so a memory checker
    // can notice a read past its end. A one-byte input gives an empty record, which still goes to
    // the handler.
    std::vector<uint8_t> record(data + 1, data + size);
    if (data[0] & 1)
        return LoadMaterials(record);
    static const char* kNames[kMaterials] = {"Inv_Boundary", "Invisible", "Dirt", "Metal"};
    CollisionMaterialManager::Init(kMaterials);
    for (const char* name : kNames)
        CollisionMaterialManager::Register(name);
    CollisionMaterialManager::PostInit();
    const bool loaded = LoadMesh(record);
    // Comes after LoadMesh has destroyed its list, and leaves the manager down as LoadMaterials
    // needs it for a later input.
    CollisionMaterialManager::Shutdown();
    return loaded;
}

std::vector<SSeed> CollisionSeeds()
{
    namespace Writer = Qorv::Tools::CollisionWriter;
    Qorv::Tools::SCollisionObjectSource object;
    const float centre[3] = {0.0f, 0.0f, 0.0f}, halfExtents[3] = {1.0f, 0.5f, 1.0f};
    Qorv::Tools::SCollisionPartSource grid = Writer::Grid(centre, 8.0f, 8.0f, 2, 2, 2);
    Writer::PaintGrid(grid, 0.0f, 0.0f, 4.0f, 4.0f, 3);
    // Two parts in one object make CheckMesh go round its outer loop more than once.
    object.parts.push_back(grid);
    object.parts.push_back(Writer::Box(centre, halfExtents, 3));
    return {{"materials", WithControl(1, Writer::Materials({"Inv_Boundary", "Invisible", "Dirt", "Metal"}))},
            {"mesh", WithControl(0, Writer::Mesh({object}))}};
}

} // namespace QorvFuzz
