// Reads a whole render-object file (header, hierarchies, buffers, textures,
// property animations, shader data, meshes and instances); an accepted object
// is deleted, and nothing of the file may outlive it.
#include "engine/gfx/render/RenderObject.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"

#include <cstdlib>

namespace QorvFuzz {

// Reads one object from the input and deletes it, between a set-up of the model factories and a
// check that the model's resources are gone. RenderObjectSeeds supplies two valid files: a model
// whose mesh, material, texture and animation refer to one another, and a bare one with a single
// transform.
bool RenderObject(const uint8_t* data, size_t size)
{
    InitModelFactories();
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    Qorv::RenderObject* object = Qorv::RenderObjectFile::Read(stream, nullptr);
    const bool accepted = object != nullptr;
    // Deleting null does nothing, so a rejected input takes the same path. The release check then
    // also covers a read that failed partway, which must have given back what it had built.
    delete object;
    CheckModelReleased();
    return accepted;
}

std::vector<SSeed> RenderObjectSeeds()
{
    using namespace Qorv::Tools;
    SVertexBufferSource triangle;
    // Vertices carry numbers only for the attributes flagged true: 3 + 3 + 2 = 8 here, with none
    // for the third. The display list likewise has three indices per vertex, one for each such
    // attribute.
    triangle.maAttributes = {{0, 3, true}, {0, 3, true}, {10, 1, false}, {0, 2, true}};
    triangle.maVertices = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    SDisplayListDraw draw;
    draw.maVertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    SMeshSource mesh;
    // References count from 1: this is the first vertex buffer, as the texture and property
    // animation set to 1 below are the first of their lists.
    mesh.muVertexBuffer = 1;
    mesh.maDisplayList = EncodeDisplayList({draw}, {2, 2, 2});
    SLambertParams params;
    params.mauTextures[0] = 1;
    SShaderDataSource material;
    material.muTextureCount = 1;
    material.mProperties = LambertProperties(params);
    material.muPropertyAnim = 1;
    SPropertyAnimSource scroll;
    scroll.maTargets = {"Texture.offset.offsetU"};
    scroll.mAnim.tracks = {{0, {{0.0f, {0.0f}}, {1.0f, {1.0f}}}, {}}};

    SRenderObjectSource model;
    model.maTransforms = {{IdentityMatrix(), 0}, {TranslationMatrix(0, 1, 0), 1}};
    model.maTags = {{3, 1}};
    model.mbBounds = true;
    SBoundingVolumeSource volume;
    volume.mbLocalSphere = true;
    volume.mafSphere[3] = 1.0f;
    model.maVolumes = {volume};
    model.maVertexBuffers = {triangle};
    model.maIndexBuffers = {SIndexBufferSource{{0, 1, 2}}};
    model.maTextures = {{"Coin", "Coin"}};
    model.maPropertyAnims = {scroll};
    model.maShaderData = {material};
    model.maMeshes = {mesh};
    model.maInstances = {{1, 0, 1, 1, "Body"}, {1, 1, 0, 0, ""}};

    SRenderObjectSource bare;
    bare.maTransforms = {{IdentityMatrix(), 0}};
    return {{"model", WriteRenderObjectFile(model)}, {"bare", WriteRenderObjectFile(bare)}};
}

} // namespace QorvFuzz
