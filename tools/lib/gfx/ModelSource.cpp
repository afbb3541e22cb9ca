/*
 * Compiles JSON models and level geometry into the source structures that the file writers turn
 * into bytes. Compile works in dependency order: transforms, bounds, materials, then meshes,
 * because later parts refer to earlier ones by index and are checked against the lists built so
 * far. JSON indexes count from 0 with -1 for none, while many stored references count from 1 with
 * 0 for none, hence the frequent "+ 1". CompileWorld runs Compile once per sector and carries the
 * texture and shader data numbering forward. Malformed input leaves by exception and becomes an
 * error string in the public functions.
 */
#include "tools/lib/gfx/ModelSource.h"

#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/shader/LambertShader.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace Qorv {
namespace Tools {

namespace {

using json = nlohmann::json;

constexpr size_t kVertexFloats = 8; // position, normal, texture coordinates
constexpr size_t kMaxWeights = 4;

// Thrown from any depth of the compile and caught in the public functions, which hand mWhat to the
// caller as the error.
struct SBadModel
{
    std::string mWhat;
};

// A value that is not an object counts as missing the key. The result refers into object, which
// must outlive it.
const json& NeedModelKey(const json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        throw SBadModel{std::string("missing \"") + key + "\""};
    return object.at(key);
}

// A 0-based index below count, or -1 when allowed.
int32_t Index(const json& object, const char* key, size_t count, bool optional)
{
    // A missing key reads as -1 when optional and as 0 otherwise. A required index into an empty
    // list is therefore still rejected, since 0 is not below a count of 0.
    const int32_t value = object.value(key, optional ? -1 : 0);
    if ((value < 0 && !optional) || value < -1 || (value >= 0 && size_t(value) >= count))
        throw SBadModel{std::string("\"") + key + "\" " + std::to_string(value) + " out of range"};
    return value;
}

// Where each transform sits in the bind pose: its translation and its
// ancestors'.
std::vector<std::array<float, 3>> BindPositions(const SRenderObjectSource& model)
{
    // Needs parents listed before their children, which Compile ensures, because a child adds its
    // parent's finished position. Rotations play no part here.
    std::vector<std::array<float, 3>> positions;
    for (const STransformSource& transform : model.maTransforms)
    {
        std::array<float, 3> at = {transform.mLocal[12], transform.mLocal[13], transform.mLocal[14]};
        // muParent counts from 1 and 0 marks a root. With a root at (1, 0, 0), a child translated
        // by (0, 2, 0) and naming parent 1 ends up at (1, 2, 0).
        if (transform.muParent > 0)
            for (int axis = 0; axis < 3; ++axis)
                at[axis] += positions[transform.muParent - 1][axis];
        positions.push_back(at);
    }
    return positions;
}

// The bone list, the inverse bind matrices and the skin part of a mesh that
// names bones; each vertex's trailing bone and weight pairs.
void CompileSkin(const json& mesh, const SRenderObjectSource& model, SMeshSource& out)
{
    const std::vector<std::array<float, 3>> bind = BindPositions(model);
    for (const json& bone : mesh.at("bones"))
    {
        // Read as 64 bits so that a negative or oversized number is caught by the range check
        // before it is narrowed.
        const int64_t transform = bone.get<int64_t>();
        if (transform < 0 || size_t(transform) >= model.maTransforms.size())
            throw SBadModel{"bone transform " + std::to_string(transform) + " out of range"};
        out.maBoneTransforms.push_back(uint32_t(transform));
        const std::array<float, 3>& at = bind[size_t(transform)];
        // The bind pose is a pure translation, so its inverse is the negated one: a bone at (1, 2,
        // 0) gets a matrix that moves by (-1, -2, 0).
        out.maBoneMatrices.push_back(TranslationMatrix(-at[0], -at[1], -at[2]));
    }
    if (out.maBoneMatrices.empty() || out.maBoneMatrices.size() > Mesh::kMaxBones)
        throw SBadModel{"a skinned mesh needs 1 to " + std::to_string(Mesh::kMaxBones) + " bones"};

    std::vector<SSkinVertex> skin;
    uint32_t weights = 1;
    for (const json& vertex : mesh.at("vertices"))
    {
        // CompileMesh has already refused vertices of fewer than 8 numbers, so the subtraction
        // cannot wrap. A vertex of 12 numbers has (12 - 8) / 2 = 2 pairs; an odd remainder is
        // rejected below.
        const size_t pairs = (vertex.size() - kVertexFloats) / 2;
        if (vertex.size() < kVertexFloats + 2 || (vertex.size() - kVertexFloats) % 2 || pairs > kMaxWeights)
            throw SBadModel{"a skinned vertex ends in 1 to 4 bone and weight pairs"};
        SSkinVertex v;
        for (int i = 0; i < 3; ++i)
        {
            v.mafPosition[i] = vertex[i].get<float>();
            v.mafNormal[i] = vertex[3 + i].get<float>();
        }
        v.mafWeights[0] = 0.0f;
        for (size_t k = 0; k < pairs; ++k)
        {
            // Indexes the mesh's own bone list, not the model's transforms, hence the check
            // against the matrices gathered above.
            const int64_t bone = vertex[kVertexFloats + 2 * k].get<int64_t>();
            if (bone < 0 || size_t(bone) >= out.maBoneMatrices.size())
                throw SBadModel{"vertex bone " + std::to_string(bone) + " out of range"};
            v.mauBones[k] = uint16_t(bone);
            v.mafWeights[k] = vertex[kVertexFloats + 2 * k + 1].get<float>();
        }
        // The widest vertex sets the weight count for the whole skin: vertices with 1, 3 and 2
        // pairs give 3.
        weights = std::max(weights, uint32_t(pairs));
        skin.push_back(v);
    }
    out.muFlags |= Mesh::kFlagSkinned;
    out.mSkin = BuildSkinSource(skin, weights, true);
}

// Fills vertices as a second result beside the returned mesh. The caller must append it to the
// model's vertex buffers at the 1-based number passed as vertexBuffer. The model's transforms must
// be complete, since CompileSkin reads them for the bind pose.
SMeshSource CompileMesh(const json& mesh, const SRenderObjectSource& model, uint32_t vertexBuffer,
                        SVertexBufferSource& vertices)
{
    const bool skinned = mesh.is_object() && mesh.contains("bones");
    // The colour slot is declared but absent, which keeps texture coordinates in slot 3 while each
    // vertex supplies 3 + 3 + 2 = 8 numbers.
    vertices.maAttributes = {{VERTEX_DATA_FLOAT, 3, true},
                             {VERTEX_DATA_FLOAT, 3, true},
                             {VERTEX_DATA_RGBA8, 1, false},
                             {VERTEX_DATA_FLOAT, 2, true}};
    // Starts inside out, so the first vertex sets both the minimum and the maximum on each axis.
    float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const json& vertex : NeedModelKey(mesh, "vertices"))
    {
        // A skinned vertex may be longer here; CompileSkin checks its trailing pairs.
        if (!vertex.is_array() || (skinned ? vertex.size() < kVertexFloats : vertex.size() != kVertexFloats))
            throw SBadModel{"a vertex needs 8 numbers: position, normal, texture coordinates"};
        std::vector<double> values;
        // Stops at 8 so that bone and weight pairs stay out of the vertex buffer.
        for (size_t i = 0; i < kVertexFloats; ++i)
            values.push_back(vertex[i].get<double>());
        for (int axis = 0; axis < 3; ++axis)
        {
            box[axis] = std::min(box[axis], float(values[axis]));
            box[3 + axis] = std::max(box[3 + axis], float(values[axis]));
        }
        vertices.maVertices.push_back(values);
    }
    const size_t count = vertices.maVertices.size();
    // Indexes are stored in 16 bits; with this limit the highest is 65,534.
    if (count == 0 || count > 0xFFFF)
        throw SBadModel{"a mesh needs 1 to 65,535 vertices"};

    SDisplayListDraw draw; // triangles; every attribute shares the vertex index
    float longest = 0.0f;
    for (const json& triangle : NeedModelKey(mesh, "triangles"))
    {
        if (!triangle.is_array() || triangle.size() != 3)
            throw SBadModel{"a triangle needs 3 vertex indexes"};
        uint16_t corners[3];
        for (int i = 0; i < 3; ++i)
        {
            // A negative index such as -1 converts to 4,294,967,295 and so fails the same range
            // check.
            const uint32_t index = triangle[i].get<uint32_t>();
            if (index >= count)
                throw SBadModel{"triangle vertex " + std::to_string(index) + " out of range"};
            corners[i] = uint16_t(index);
            // One index each for position, normal and texture coordinates, the three attributes
            // present.
            draw.maVertices.push_back({corners[i], corners[i], corners[i]});
        }
        for (int i = 0; i < 3; ++i)
        {
            // The modulo closes the triangle: corners 0-1, 1-2 and 2-0. Sides of 3, 4 and 5 raise
            // the longest edge to at least 5.
            const std::vector<double>& a = vertices.maVertices[corners[i]];
            const std::vector<double>& b = vertices.maVertices[corners[(i + 1) % 3]];
            longest = std::max(longest, float(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                                        (a[2] - b[2]) * (a[2] - b[2]))));
        }
    }
    if (draw.maVertices.empty())
        throw SBadModel{"a mesh needs triangles"};

    SMeshSource out;
    out.muVertexBuffer = vertexBuffer;
    out.mfLongestEdge = longest;
    out.mbBox = true;
    std::copy(box, box + 6, out.mafBox);
    out.maDisplayList = EncodeDisplayList({draw}, {2, 2, 2});
    // Runs after the vertex loop has checked the minimum vertex size that CompileSkin relies on.
    if (skinned)
        CompileSkin(mesh, model, out);
    return out;
}

// A world sector names the world's one-transform hierarchy and continues the
// file's numbering of textures and shader data after what earlier sectors wrote.
struct SFileBases
{
    bool mbWorldSector = false;
    uint32_t muTextures = 0;
    uint32_t muShaderData = 0;
};

// The default bases compile a standalone model, whose numbering starts at 1; CompileWorld passes
// the running totals instead.
SRenderObjectSource Compile(const json& source, const SFileBases& bases = SFileBases())
{
    SRenderObjectSource model;
    // A sector gets one default transform so that mesh "transform" indexes and bones can be
    // checked as in a model; it is removed again at the end.
    const json transforms =
        bases.mbWorldSector ? json::array({json::object()}) : source.value("transforms", json::array({json::object()}));
    for (const json& transform : transforms)
    {
        // The limit is the number of transforms read so far, so a parent must come earlier in the
        // list. This rules out cycles and self-reference.
        const int32_t parent = Index(transform, "parent", model.maTransforms.size(), true);
        const json t = transform.value("translation", json::array({0, 0, 0}));
        SMatrix local = TranslationMatrix(t.at(0).get<float>(), t.at(1).get<float>(), t.at(2).get<float>());
        // An optional turn: the images of the x, y and z axes, one row each.
        if (transform.contains("rotation"))
        {
            const json& rows = transform.at("rotation");
            if (!rows.is_array() || rows.size() != 3)
                throw SBadModel{"a transform's rotation is three rows of three numbers"};
            for (size_t r = 0; r < 3; ++r)
            {
                if (!rows[r].is_array() || rows[r].size() != 3)
                    throw SBadModel{"a transform's rotation is three rows of three numbers"};
                // Writes the first three columns of rows 0 to 2, which leaves the translation in
                // elements 12 to 14 untouched.
                for (size_t c = 0; c < 3; ++c)
                    local[r * 4 + c] = rows[r][c].get<float>();
            }
        }
        // Turns -1 for no parent into 0, and parent 0 into 1.
        model.maTransforms.push_back({local, uint32_t(parent + 1)});
        if (transform.contains("tag"))
        {
            // Lookups by tag answer the first match: a repeated tag would hide a bone.
            const json& id = transform.at("tag");
            // The two reads differ when the number does not fit: 4294967296 narrows to 0 and is
            // refused.
            if (!id.is_number_integer() || id.get<int64_t>() != id.get<int32_t>())
                throw SBadModel{"a tag is a 32-bit whole number"};
            const int32_t tag = id.get<int32_t>();
            for (const STagSource& other : model.maTags)
                if (other.miId == tag)
                    throw SBadModel{"tag " + std::to_string(tag) + " repeats"};
            // Unlike the parent reference, a tag's transform counts from 0; it is the one just
            // appended.
            model.maTags.push_back({tag, uint32_t(model.maTransforms.size() - 1)});
        }
    }
    if (model.maTransforms.empty())
        throw SBadModel{"a model needs a transform"};

    for (const json& bound : source.value("bounds", json::array()))
    {
        SBoundingVolumeSource volume;
        volume.mbLocalSphere = true;
        const json& centre = NeedModelKey(bound, "centre");
        for (int i = 0; i < 3; ++i)
            volume.mafSphere[i] = centre.at(i).get<float>();
        volume.mafSphere[3] = NeedModelKey(bound, "radius").get<float>();
        volume.muTransform = uint32_t(Index(bound, "transform", model.maTransforms.size(), false));
        // As with transforms, a parent volume must come earlier in the list; 0 means none.
        volume.muParent = uint32_t(Index(bound, "parent", model.maVolumes.size(), true) + 1);
        model.maVolumes.push_back(volume);
    }
    model.mbBounds = !model.maVolumes.empty();

    std::map<std::string, uint32_t> textures; // raster name -> 1-based texture
    // Gives each raster name one texture record per compiled object and returns the same number on
    // reuse. If earlier sectors wrote 3 textures, the first new name here is number 1 locally and
    // 4 in the result.
    auto texture = [&](const std::string& raster) {
        if (!textures.count(raster))
        {
            model.maTextures.push_back({raster, raster});
            textures[raster] = uint32_t(model.maTextures.size());
        }
        return bases.muTextures + textures[raster]; // a world numbers textures across its sectors
    };
    for (const json& material : NeedModelKey(source, "materials"))
    {
        // "lambert" (the default; "alphaBlend" blends by the diffuse
        // colour's alpha, "alpha" is its constant alpha), "uvanim" (texture repeat, offset and
        // rotation, optionally animated), "envmap" (a base texture and an
        // environment map weighted by shininess) or "shimmer" (heat haze over
        // the frame drawn so far: scroll speeds and warp strength).
        const std::string shader = material.value("shader", std::string("lambert"));
        // 0 stands for no texture, which is why texture numbers start at 1.
        const uint32_t base = material.contains("texture") ? texture(material.at("texture").get<std::string>()) : 0;
        SShaderDataSource data;
        data.muTextureCount = base ? 1 : 0;
        if (shader == "uvanim")
        {
            SUVAnimParams params;
            params.muTexture = base;
            const json repeat = material.value("repeat", json::array({1, 1}));
            const json offset = material.value("offset", json::array({0, 0}));
            params.mfRepeatU = repeat.at(0).get<float>();
            params.mfRepeatV = repeat.at(1).get<float>();
            params.mfOffsetU = offset.at(0).get<float>();
            params.mfOffsetV = offset.at(1).get<float>();
            params.mfRotation = material.value("rotation", 0.0f);
            params.mbAlphaBlend = material.value("alphaBlend", false);
            params.mbAdditiveBlend = material.value("additiveBlend", false);
            data.muShaderId = 2;
            data.mProperties = UVAnimProperties(params);
        }
        else if (shader == "envmap")
        {
            SEnvMapParams params;
            params.mauBaseTextures[0] = base;
            params.muEnvMap = texture(NeedModelKey(material, "envMap").get<std::string>());
            params.mfShininess = material.value("shininess", 0.5f);
            data.muShaderId = 3;
            // Counts texture uses, not distinct rasters: a base texture and an environment map
            // make 2 even when both name the same raster.
            data.muTextureCount = static_cast<uint16_t>(data.muTextureCount + 1);
            data.mProperties = EnvMapProperties(3, params);
        }
        else if (shader == "shimmer")
        {
            SShimmerParams params;
            const json speed = material.value("scrollSpeed", json::array({0.2, -0.7}));
            params.mfScrollSpeedU = speed.at(0).get<float>();
            params.mfScrollSpeedV = speed.at(1).get<float>();
            params.mfWarpStrength = material.value("warpStrength", 0.5f);
            data.muShaderId = 8;
            data.mProperties = ShimmerProperties(params);
        }
        else if (shader == "lambert")
        {
            SLambertParams params;
            params.mauTextures[0] = base;
            params.mfAlpha = material.value("alpha", 1.0f);
            params.mbAlphaBlend = material.value("alphaBlend", false);
            data.muShaderId = LambertShader::kId;
            data.mProperties = LambertProperties(params);
        }
        else
            throw SBadModel{"unknown shader \"" + shader + "\""};
        if (material.contains("animation"))
        {
            // {"duration": s, "tracks": [{"target": property, "keys": [[time, value], ...]}]}
            const json& animation = material.at("animation");
            SPropertyAnimSource anim;
            anim.mAnim.type = 2;
            anim.mAnim.duration = animation.value("duration", -1.0f);
            for (const json& track : NeedModelKey(animation, "tracks"))
            {
                SAnimSourceTrack out;
                // The track refers to its property by position in maTargets, so the name is
                // appended right after its index is taken.
                out.target = uint32_t(anim.maTargets.size());
                anim.maTargets.push_back(NeedModelKey(track, "target").get<std::string>());
                for (const json& key : NeedModelKey(track, "keys"))
                {
                    SAnimKey k;
                    k.time = key.at(0).get<float>();
                    // Type 2 tracks carry a single number, kept in position[0]; the other key
                    // fields keep their defaults.
                    k.position[0] = key.at(1).get<float>();
                    out.keys.push_back(k);
                }
                if (out.keys.empty())
                    throw SBadModel{"an animation track needs keys"};
                anim.mAnim.tracks.push_back(out);
            }
            model.maPropertyAnims.push_back(anim);
            // Taken after the append, so the first animation is number 1.
            data.muPropertyAnim = uint32_t(model.maPropertyAnims.size());
        }
        const json diffuse = material.value("diffuse", json::array({255, 255, 255, 255}));
        const json ambient = material.value("ambient", json::array({64, 64, 64, 255}));
        for (int i = 0; i < 4; ++i)
        {
            // Fewer than four entries make at() throw, which the public functions report as an
            // error. Components should be 0 to 255, as the conversion to a byte does not check the
            // range.
            data.mauDiffuse[i] = diffuse.at(i).get<uint8_t>();
            data.mauAmbient[i] = ambient.at(i).get<uint8_t>();
        }
        model.maShaderData.push_back(data);
    }

    // Comes last because a mesh refers to transforms, bounds and materials, all of which must be
    // listed by now for the index checks.
    for (const json& mesh : NeedModelKey(source, "meshes"))
    {
        SVertexBufferSource vertices;
        // The vertex buffer is appended just after this call, so its 1-based number is the current
        // size plus 1.
        model.maMeshes.push_back(CompileMesh(mesh, model, uint32_t(model.maVertexBuffers.size() + 1), vertices));
        model.maVertexBuffers.push_back(vertices);
        SMeshInstanceSource instance;
        instance.muMesh = uint32_t(model.maMeshes.size());
        // Stays 0-based, unlike the mesh, volume and shader data numbers around it.
        instance.muTransform = uint32_t(Index(mesh, "transform", model.maTransforms.size(), false));
        instance.muVolume = uint32_t(Index(mesh, "bound", model.maVolumes.size(), true) + 1);
        // With 5 shader data records in earlier sectors, material 1 of this one becomes 5 + 1 + 1
        // = 7. A missing "material" means the sector's first.
        instance.muShaderData =
            bases.muShaderData + uint32_t(Index(mesh, "material", model.maShaderData.size(), false) + 1);
        instance.mName = mesh.value("name", std::string());
        model.maInstances.push_back(instance);
    }
    // Hierarchy 0 refers to the world's own, and WriteRenderObjectRecord writes transforms just
    // for -1. The list can be cleared only now, after the meshes have been checked against it.
    if (bases.mbWorldSector)
    {
        model.miHierarchy = 0;
        model.maTransforms.clear();
    }
    return model;
}

SRenderWorldSource CompileWorld(const json& source)
{
    SRenderWorldSource world;
    SFileBases bases;
    bases.mbWorldSector = true;
    for (const json& sector : NeedModelKey(source, "sectors"))
    {
        // Refused outright, because Compile ignores a sector's "transforms" and the sector is
        // drawn with the world's transform.
        if (sector.contains("bounds") || sector.contains("transforms"))
            throw SBadModel{"a sector has no transforms or bounds of its own"};
        SSectorSource out;
        out.mName = sector.value("name", std::string());
        out.mObject = Compile(sector, bases);
        // Advanced after the sector is compiled, so its own numbers start where the earlier
        // sectors ended. Sector order therefore determines the numbering.
        bases.muTextures += uint32_t(out.mObject.maTextures.size());
        bases.muShaderData += uint32_t(out.mObject.maShaderData.size());
        world.maSectors.push_back(out);
    }
    return world;
}

} // namespace

// world is assigned after the whole source has compiled, so a malformed source leaves it
// unchanged. error is written on failure alone; the return value is what tells success.
bool CompileLevelGeometry(const json& source, SRenderWorldSource& world, std::string& error)
{
    try
    {
        world = CompileWorld(source);
        return true;
    }
    catch (const SBadModel& bad)
    {
        error = bad.mWhat;
    }
    catch (const json::exception& bad)
    {
        // Covers what the library itself throws, such as a value of the wrong type or an array
        // that is too short.
        error = bad.what();
    }
    return false;
}

std::vector<uint8_t> CompileLevelGeometry(const json& source, std::string& error)
{
    try
    {
        // Writing happens inside the try as well, and a failure yields an empty vector with the
        // message in error.
        return WriteRenderWorldFile(CompileWorld(source));
    }
    catch (const SBadModel& bad)
    {
        error = bad.mWhat;
    }
    catch (const json::exception& bad)
    {
        error = bad.what();
    }
    return {};
}

// Handles errors like the level versions: the two exception types become messages, while others,
// such as a failed allocation, pass through to the caller.
std::vector<uint8_t> CompileModel(const json& source, std::string& error)
{
    try
    {
        return WriteRenderObjectFile(Compile(source));
    }
    catch (const SBadModel& bad)
    {
        error = bad.mWhat;
    }
    catch (const json::exception& bad)
    {
        error = bad.what();
    }
    return {};
}

} // namespace Tools
} // namespace Qorv
