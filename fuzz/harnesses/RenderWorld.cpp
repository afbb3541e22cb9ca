// Reads a whole render-world file (header, streamer table and paths, sectors
// with their render objects and bounding volumes); an accepted world is
// released, and nothing of the file may outlive it.
#include "engine/gfx/render/RenderWorld.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/RenderWorldFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/ModelSource.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace QorvFuzz {

bool RenderWorld(const uint8_t* data, size_t size)
{
    InitModelFactories();
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    Qorv::RenderWorld* world = Qorv::RenderWorldFile::Read(stream, nullptr);
    const bool accepted = world != nullptr;
    if (world)
        world->RemoveRef();
    CheckModelReleased();
    return accepted;
}

std::vector<SSeed> RenderWorldSeeds()
{
    using nlohmann::json;
    const json quad = {{"materials", {{{"texture", "Ground"}}}},
                       {"meshes",
                        {{{"material", 0},
                          {"vertices", {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0, 1}}},
                          {"triangles", {{0, 1, 2}}}}}}};
    json a = quad, b = quad;
    a["name"] = "A";
    const json source = {{"sectors", {a, b, quad}}};
    Qorv::Tools::SRenderWorldSource world;
    std::string error;
    if (!Qorv::Tools::CompileLevelGeometry(source, world, error))
        std::abort();
    const std::vector<uint8_t> plain = Qorv::Tools::WriteRenderWorldFile(world);
    // Streaming files that are not on the disc leave their streamers empty.
    world.maStreamers = {{1, "Streams/First.str"}, {2, "Streams/Second.str"}};
    return {{"sectors", plain}, {"streamers", Qorv::Tools::WriteRenderWorldFile(world)}};
}

} // namespace QorvFuzz
