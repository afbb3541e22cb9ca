/*
 * Builds the bytes of two collision records: a list of material names, and a list of objects made
 * of triangle parts. Callers fill the source structs and call Materials or Mesh, or hand over JSON
 * text, which is read into the same structs and goes through the same writers. Grid and Box
 * generate parts that are then treated like explicit ones. Meshes store materials as one-byte
 * indices, so the names, in the order of the materials record, must be known before a mesh that
 * uses them is read.
 */
#include "tools/lib/collision/CollisionWriter.h"

#include "engine/collision/CollisionObjectFormat.h"
#include "platform/physics/MeshTree.h"
#include "tools/lib/io/BigEndianWriter.h"
#include "tools/lib/io/SourceError.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Qorv {
namespace Tools {
namespace CollisionWriter {

namespace {

using json = nlohmann::json;

// Both counts come first and the three arrays follow without counts of their own, so materials
// must hold exactly one entry per triangle or whatever is written next shifts out of place.
void WritePart(BigEndianWriter& out, const SCollisionPartSource& part)
{
    out.U32(static_cast<uint32_t>(part.vertices.size() / 3)).U32(static_cast<uint32_t>(part.indices.size() / 3));
    for (float v : part.vertices)
        out.F32(v);
    for (uint16_t i : part.indices)
        out.U16(i);
    for (uint8_t m : part.materials)
        out.U8(m);
}

// The kit's tree over the object's parts; already in the file's byte order.
std::vector<uint8_t> KitTree(const SCollisionObjectSource& object)
{
    // Parts keep the object's order and borrow pointers into its vectors, so the object must stay
    // unchanged until Build returns.
    std::vector<PhysicsKit::Shape::MeshPart> parts(object.parts.size());
    for (size_t p = 0; p < parts.size(); ++p)
    {
        const SCollisionPartSource& source = object.parts[p];
        parts[p].vertices = source.vertices.data();
        parts[p].vertexCount = static_cast<int>(source.vertices.size() / 3);
        parts[p].indices = source.indices.data();
        parts[p].triangleCount = static_cast<int>(source.indices.size() / 3);
    }
    return PhysicsKit::MeshTree::Build(parts.data(), static_cast<int>(parts.size()));
}

// The index is the new count less one, so the first vertex gives 3 / 3 - 1 = 0. It fits 16 bits
// while a part has at most 65536 vertices.
uint16_t AddVertex(SCollisionPartSource& part, float x, float y, float z)
{
    part.vertices.insert(part.vertices.end(), {x, y, z});
    return static_cast<uint16_t>(part.vertices.size() / 3 - 1);
}

// ---- JSON ----

float Number(const json& value)
{
    if (!value.is_number())
        FailSource("not a number: " + value.dump());
    return value.get<float>();
}

void Floats(const json& value, float* out, size_t count)
{
    if (!value.is_array() || value.size() != count)
        FailSource("expected " + std::to_string(count) + " numbers: " + value.dump().substr(0, 80));
    for (size_t i = 0; i < count; ++i)
        out[i] = Number(value.at(i));
}

// A name becomes its position in names: with "Dirt", "Metal" the name "Metal" gives 1, and the
// first of two equal names wins. The position fits a byte while there are at most 256 names, the
// limit MaterialsFromJson sets.
uint8_t Material(const json& value, const std::vector<std::string>& names)
{
    if (value.is_string())
    {
        const auto it = std::find(names.begin(), names.end(), value.get<std::string>());
        if (it == names.end())
            FailSource("no collision material \"" + value.get<std::string>() + "\"");
        return static_cast<uint8_t>(it - names.begin());
    }
    if (!value.is_number_unsigned() || value.get<uint32_t>() > 255)
        FailSource("a material is a name or an index 0-255: " + value.dump());
    return value.get<uint8_t>();
}

SCollisionPartSource ExplicitPart(const json& source, const std::vector<std::string>& names)
{
    SCollisionPartSource part;
    for (const json& vertex : NeedMember(source, "vertices"))
    {
        float xyz[3];
        Floats(vertex, xyz, 3);
        part.vertices.insert(part.vertices.end(), xyz, xyz + 3);
    }
    for (const json& triangle : NeedMember(source, "triangles"))
    {
        if (!triangle.is_array() || triangle.size() != 3)
            FailSource("a triangle is three vertex indices: " + triangle.dump());
        for (const json& index : triangle)
            part.indices.push_back(index.get<uint16_t>());
    }
    const size_t triangles = part.indices.size() / 3;
    if (source.contains("materials"))
        for (const json& material : source.at("materials"))
            part.materials.push_back(Material(material, names));
    else
        part.materials.assign(triangles, Material(source.value("material", json(0)), names));
    // A "materials" list can have any length, but WritePart writes no count for it, so 3 materials
    // for 2 triangles must fail here.
    if (part.materials.size() != triangles)
        FailSource("a part needs one material per triangle");
    return part;
}

SCollisionPartSource GridPart(const json& source, const std::vector<std::string>& names)
{
    float centre[3], size[2];
    Floats(NeedMember(source, "centre"), centre, 3);
    Floats(NeedMember(source, "size"), size, 2);
    const json& cells = NeedMember(source, "cells");
    if (!cells.is_array() || cells.size() != 2 || !cells.at(0).is_number_unsigned() ||
        !cells.at(1).is_number_unsigned())
        FailSource("\"cells\" of a grid are two whole numbers");
    const uint32_t nx = cells.at(0).get<uint32_t>();
    const uint32_t nz = cells.at(1).get<uint32_t>();
    // Zero cells would make Grid divide by zero. The upper limit keeps indices in 16 bits: 255 by
    // 255 cells make 256 * 256 = 65536 vertices, the last one numbered 65535. Adding 1ull keeps
    // the largest 32-bit cell count from wrapping to 0.
    if (nx == 0 || nz == 0 || (nx + 1ull) * (nz + 1ull) > 65536)
        FailSource("a grid has 1 to 65536 vertices");
    SCollisionPartSource grid =
        Grid(centre, size[0], size[1], nx, nz, Material(source.value("material", json(0)), names));
    // Regions are painted in source order over the base material, so the later one wins where two
    // overlap.
    for (const json& region : source.value("regions", json::array()))
    {
        float min[2], max[2];
        Floats(NeedMember(region, "min"), min, 2);
        Floats(NeedMember(region, "max"), max, 2);
        PaintGrid(grid, min[0], min[1], max[0], max[1], Material(NeedMember(region, "material"), names));
    }
    return grid;
}

SCollisionPartSource BoxPart(const json& source, const std::vector<std::string>& names)
{
    float centre[3], half[3];
    Floats(NeedMember(source, "centre"), centre, 3);
    Floats(NeedMember(source, "halfExtents"), half, 3);
    return Box(centre, half, Material(source.value("material", json(0)), names));
}

// buildTree keeps its default of true, so a "mopp" object without "moppBytes" gets the kit's tree
// in Mesh. A "mesh" object may give an offset and tree bytes; they are read, but Mesh does not
// write them.
SCollisionObjectSource ObjectFromJson(const json& source, const std::vector<std::string>& names)
{
    SCollisionObjectSource object;
    const std::string type = source.value("type", std::string("mopp"));
    if (type != "mopp" && type != "mesh")
        FailSource("a collision object's type is \"mopp\" or \"mesh\", not \"" + type + "\"");
    object.type = type == "mopp" ? CollisionFormat::kTypeMopp : CollisionFormat::kTypeMesh;
    object.flags = source.value("maximalAabb", false) ? CollisionFormat::kFlagMaximalAabb : 0u;
    if (source.contains("moppOffset"))
        Floats(source.at("moppOffset"), object.moppOffset, 4);
    if (source.contains("moppBytes"))
    {
        const std::string hex = source.at("moppBytes").get<std::string>();
        if (hex.size() % 2)
            FailSource("odd number of hex digits in \"moppBytes\"");
        for (size_t i = 0; i < hex.size(); i += 2)
            object.moppBytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    for (const json& part : NeedMember(source, "parts"))
    {
        if (part.contains("grid"))
            object.parts.push_back(GridPart(part.at("grid"), names));
        else if (part.contains("box"))
            object.parts.push_back(BoxPart(part.at("box"), names));
        else
            object.parts.push_back(ExplicitPart(part, names));
        const SCollisionPartSource& added = object.parts.back();
        // Checks each kind of part before KitTree hands bare pointers to the kit. A part of 4
        // vertices accepts indices 0 to 3.
        for (uint16_t index : added.indices)
            if (index >= added.vertices.size() / 3)
                FailSource("a triangle names vertex " + std::to_string(index) + " of a part of " +
                           std::to_string(added.vertices.size() / 3));
    }
    return object;
}

// Turns a failure inside body into false with its text in error, and leaves error alone on
// success. SSourceError keeps its text in a member, so it is caught apart from std::exception.
template <typename Body>
bool Guarded(std::string& error, Body body)
{
    try
    {
        body();
        return true;
    }
    catch (const SSourceError& failure)
    {
        error = failure.message;
    }
    catch (const std::exception& failure)
    {
        error = failure.what();
    }
    return false;
}

json Parse(const std::string& text)
{
    json source = json::parse(text, nullptr, false);
    if (source.is_discarded())
        FailSource("not valid JSON");
    return source;
}

} // namespace

std::vector<uint8_t> Materials(const std::vector<std::string>& names)
{
    BigEndianWriter out;
    out.U32(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names)
        out.U32(static_cast<uint32_t>(name.size())).Text(name);
    return out.Data();
}

// Only objects of type kTypeMopp carry an offset and a sized tree; in the others the part count
// follows the flags directly. The type is written first so that the two layouts can be told apart.
std::vector<uint8_t> Mesh(const std::vector<SCollisionObjectSource>& objects)
{
    BigEndianWriter out;
    out.U32(CollisionFormat::kHeaderMagic)
        .U32(CollisionFormat::kHeaderTag)
        .U32(CollisionFormat::kHeaderZero)
        .U32(CollisionFormat::kHeaderOne);
    out.U32(static_cast<uint32_t>(objects.size()));
    for (const SCollisionObjectSource& object : objects)
    {
        out.U32(object.type).U32(object.flags);
        if (object.type == CollisionFormat::kTypeMopp)
        {
            for (float word : object.moppOffset)
                out.F32(word);
            // Given bytes win over the kit's tree. With no bytes and buildTree false, the list
            // stays empty and a size of 0 is written.
            const std::vector<uint8_t> tree =
                object.moppBytes.empty() && object.buildTree ? KitTree(object) : object.moppBytes;
            out.U32(static_cast<uint32_t>(tree.size())).Bytes(tree.data(), tree.size());
        }
        out.U32(static_cast<uint32_t>(object.parts.size()));
        for (const SCollisionPartSource& part : object.parts)
            WritePart(out, part);
    }
    return out.Data();
}

// Vertices go row by row, x before z. With centre 0, sizeX 4 and cellsX 2 the x values are -2, 0
// and 2. Both cell counts must be above zero and the vertices at most 65536; GridPart checks this
// for JSON sources, other callers must see to it themselves.
SCollisionPartSource Grid(const float centre[3], float sizeX, float sizeZ, uint32_t cellsX, uint32_t cellsZ,
                          uint8_t material)
{
    SCollisionPartSource grid;
    const float x0 = centre[0] - sizeX * 0.5f;
    const float z0 = centre[2] - sizeZ * 0.5f;
    for (uint32_t j = 0; j <= cellsZ; ++j)
        for (uint32_t i = 0; i <= cellsX; ++i)
            AddVertex(grid, x0 + sizeX * static_cast<float>(i) / static_cast<float>(cellsX), centre[1],
                      z0 + sizeZ * static_cast<float>(j) / static_cast<float>(cellsZ));
    // A row has one vertex more than it has cells. For 2 by 1 cells row is 3, so cell i = 1, j = 0
    // gives the triangles 1, 4, 2 and 2, 4, 5.
    const uint32_t row = cellsX + 1;
    for (uint32_t j = 0; j < cellsZ; ++j)
        for (uint32_t i = 0; i < cellsX; ++i)
        {
            const uint16_t p00 = static_cast<uint16_t>(j * row + i);
            const uint16_t p10 = static_cast<uint16_t>(p00 + 1);
            const uint16_t p01 = static_cast<uint16_t>(p00 + row);
            const uint16_t p11 = static_cast<uint16_t>(p01 + 1);
            // Seen from above (+Y), both triangles wind counter-clockwise.
            grid.indices.insert(grid.indices.end(), {p00, p01, p10, p10, p01, p11});
        }
    grid.materials.assign(grid.indices.size() / 3, material);
    return grid;
}

void PaintGrid(SCollisionPartSource& grid, float minX, float minZ, float maxX, float maxZ, uint8_t material)
{
    for (size_t t = 0; t < grid.materials.size(); ++t)
    {
        float x = 0.0f, z = 0.0f;
        for (int corner = 0; corner < 3; ++corner)
        {
            x += grid.vertices[3 * grid.indices[3 * t + corner]] / 3.0f;
            z += grid.vertices[3 * grid.indices[3 * t + corner] + 2] / 3.0f;
        }
        if (x >= minX && x <= maxX && z >= minZ && z <= maxZ)
            grid.materials[t] = material;
    }
}

// The face table relies on vertices being added in corner order: corner 5, binary 101, is +x, -y,
// +z and has index 5.
SCollisionPartSource Box(const float centre[3], const float halfExtents[3], uint8_t material)
{
    SCollisionPartSource box;
    // Corner c has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    for (int c = 0; c < 8; ++c)
        AddVertex(box, centre[0] + ((c & 1) ? halfExtents[0] : -halfExtents[0]),
                  centre[1] + ((c & 2) ? halfExtents[1] : -halfExtents[1]),
                  centre[2] + ((c & 4) ? halfExtents[2] : -halfExtents[2]));
    // Each face's corners counter-clockwise seen from outside.
    static const uint16_t kFaces[6][4] = {
        {1, 3, 7, 5}, // +x
        {0, 4, 6, 2}, // -x
        {2, 6, 7, 3}, // +y
        {0, 1, 5, 4}, // -y
        {4, 5, 7, 6}, // +z
        {0, 2, 3, 1}, // -z
    };
    // Splits a face into two triangles from its first corner, which keeps the winding: 1, 3, 7, 5
    // becomes 1, 3, 7 and 1, 7, 5.
    for (const auto& f : kFaces)
        box.indices.insert(box.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
    box.materials.assign(box.indices.size() / 3, material);
    return box;
}

bool MaterialsFromJson(const std::string& jsonText, std::vector<uint8_t>& out, std::vector<std::string>& names,
                       std::string& error)
{
    return Guarded(error, [&] {
        const json source = Parse(jsonText);
        // Names are gathered in a local list and the outputs assigned last, so a bad source leaves
        // out and names as they were.
        std::vector<std::string> read;
        for (const json& name : NeedMember(source, "names"))
        {
            read.push_back(name.get<std::string>());
            if (read.back().empty() || read.back().size() >= CollisionFormat::kMaterialNameSize)
                FailSource("collision material name \"" + read.back() + "\" must have 1 to 31 characters");
        }
        // A triangle stores its material in one byte, which can tell 256 names apart.
        if (read.size() > 256)
            FailSource("a level has at most 256 collision materials");
        out = Materials(read);
        names = read;
    });
}

// materialNames must follow the order of the materials record; it may be empty when the source
// gives its materials by index.
bool MeshFromJson(const std::string& jsonText, const std::vector<std::string>& materialNames, std::vector<uint8_t>& out,
                  std::string& error)
{
    return Guarded(error, [&] {
        const json source = Parse(jsonText);
        std::vector<SCollisionObjectSource> objects;
        for (const json& object : NeedMember(source, "objects"))
            objects.push_back(ObjectFromJson(object, materialNames));
        out = Mesh(objects);
    });
}

} // namespace CollisionWriter
} // namespace Tools
} // namespace Qorv
