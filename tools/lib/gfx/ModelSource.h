#pragma once
// Compiles a readable model into a render-object file: a transform hierarchy,
// bounding spheres, materials naming textures of a loaded dictionary, and
// meshes given as vertices (position, normal, texture coordinates) and
// triangles. Each mesh gets its own vertex buffer and Lambert material
// instance; materials are shared by index.
//
// {"transforms": [{"parent": -1, "translation": [x, y, z], "tag": id}, ...],   (default: one root)
//  "bounds": [{"transform": 0, "centre": [x, y, z], "radius": r, "parent": -1}, ...],
//  "materials": [{"texture": "Coin", "diffuse": [r, g, b, a]}, ...],
//  "meshes": [{"name": "Face", "material": 0, "transform": 0, "bound": -1,
//              "vertices": [[x, y, z, nx, ny, nz, u, v], ...], "triangles": [[a, b, c], ...]}]}
//
// A skinned mesh lists its bones as transforms, "bones": [t0, t1, ...], and
// each of its vertices ends in one to four pairs of bone (an index into the
// mesh's bones) and weight: [x, y, z, nx, ny, nz, u, v, bone, weight, ...].
// Weights are stored as given (a lone pair weighs 1). Bones are bound where
// the transforms' own translations put them. A transform's optional "tag" is
// the id that code finds the bone by (the hierarchy's tag lookup); tags are
// unique within a model.
//
// Indexes in the source are 0-based, -1 for none.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Qorv {
namespace Tools {

struct SRenderWorldSource;

// The file's bytes; error receives a message and the result is empty when
// the source is malformed.
std::vector<uint8_t> CompileModel(const nlohmann::json& source, std::string& error);

// Compiles level geometry into a render-world file: sectors in world space,
// each with its own materials and meshes as a model has them, drawn with the
// world's single transform (no "transforms" or "bounds"):
//
// {"sectors": [{"name": "Ground", "materials": [...], "meshes": [...]}, ...]}
std::vector<uint8_t> CompileLevelGeometry(const nlohmann::json& source, std::string& error);
// The same as a world source, for callers that add to it (streamers).
bool CompileLevelGeometry(const nlohmann::json& source, SRenderWorldSource& world, std::string& error);

} // namespace Tools
} // namespace Qorv
