#pragma once
// The per-file loading lists of the scene records (meshes and their buffers,
// transforms, transform hierarchies, bounding volumes): set up empty before a
// graphics file is read, and after it every listed object loses the list's
// reference, bounding volumes first and meshes last.
namespace Qorv {
namespace SceneLoadingLists {

void Create();
void Destroy();

} // namespace SceneLoadingLists
} // namespace Qorv
