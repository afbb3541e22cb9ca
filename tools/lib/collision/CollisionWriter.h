#pragma once
// Writers of the collision records (engine/collision/CollisionObjectFormat.h):
// "COLLISIONMATERIALS" from names, "COLLISIONMESH" from objects whose parts
// are given triangle by triangle or generated (flat grids, boxes).
//
// JSON source of a "COLLISIONMATERIALS" asset: { "names": ["Dirt", "Metal"] }.
// JSON source of a "COLLISIONMESH" asset:
//   { "objects": [ { "type": "mopp" | "mesh",         (default "mopp": only its triangles carry materials)
//                    "maximalAabb": false,           (flag bit 0)
//                    "moppOffset": [0, 0, 0, 0], "moppBytes": "hex", (default: the kit's tree, below)
//                    "parts": [ part, ... ] } ] }
// where a part is one of
//   { "vertices": [[x, y, z], ...], "triangles": [[a, b, c], ...], "materials": [m, ...] | "material": m }
//   { "grid": { "centre": [x, y, z], "size": [sx, sz], "cells": [nx, nz], "material": m,
//               "regions": [ { "min": [x, z], "max": [x, z], "material": m } ] } }
//   { "box": { "centre": [x, y, z], "halfExtents": [x, y, z], "material": m } }
// A material m is an index or a name of the stream's "COLLISIONMATERIALS" asset.
// Triangles wind counter-clockwise seen from the side their normal faces: grids face +Y, boxes outward.
// A "mopp" object given no tree bytes gets the physics kit's tree over its
// parts (platform/physics/MeshTree.h), which the loader uses in place of
// building one; meshes the kit gives no such tree (no triangles, more than
// 1,024 parts) are written with none and build theirs at load.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SCollisionPartSource
{
    std::vector<float> vertices;    // xyz per vertex
    std::vector<uint16_t> indices;  // three per triangle
    std::vector<uint8_t> materials; // one per triangle
};

struct SCollisionObjectSource
{
    uint32_t type = 1; // 0 plain mesh, 1 with tree bytes
    uint32_t flags = 0;
    float moppOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<uint8_t> moppBytes; // type 1: written as given; when empty, the kit's tree
    bool buildTree = true;          // false: type 1 with empty moppBytes is written without tree bytes
    std::vector<SCollisionPartSource> parts;
};

namespace CollisionWriter {

std::vector<uint8_t> Materials(const std::vector<std::string>& names);
std::vector<uint8_t> Mesh(const std::vector<SCollisionObjectSource>& objects);

// A flat grid at the centre's height, size x by z, nx by nz cells of two triangles each.
SCollisionPartSource Grid(const float centre[3], float sizeX, float sizeZ, uint32_t cellsX, uint32_t cellsZ,
                          uint8_t material);
// Sets the material of every triangle of a grid whose cell centre lies in [min, max] (x, z).
void PaintGrid(SCollisionPartSource& grid, float minX, float minZ, float maxX, float maxZ, uint8_t material);
SCollisionPartSource Box(const float centre[3], const float halfExtents[3], uint8_t material);

// From the JSON sources above; false with a message on a bad source. names
// receives the materials' names; materialNames resolves names in meshes.
bool MaterialsFromJson(const std::string& jsonText, std::vector<uint8_t>& out, std::vector<std::string>& names,
                       std::string& error);
bool MeshFromJson(const std::string& jsonText, const std::vector<std::string>& materialNames, std::vector<uint8_t>& out,
                  std::string& error);

} // namespace CollisionWriter
} // namespace Tools
} // namespace Qorv
