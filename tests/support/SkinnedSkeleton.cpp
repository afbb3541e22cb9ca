/*
 * Turns joint positions into a render object source: first the transforms, then one point mesh per
 * bone list, and last the optional rigid mesh. Meshes refer to vertex buffers, and instances to
 * meshes, by a number counted from 1, read as the vector's size just after the append. Each append
 * must therefore come before the number is taken.
 */
#include "tests/support/SkinnedSkeleton.h"

namespace QorvTest {

using namespace Qorv::Tools;

namespace {

// Positions as three floats (data type 0).
SVertexBufferSource Points(const std::vector<std::array<float, 3>>& points)
{
    SVertexBufferSource source;
    source.maAttributes = {{0, 3, true}};
    for (const std::array<float, 3>& p : points)
        source.maVertices.push_back({double(p[0]), double(p[1]), double(p[2])});
    return source;
}

std::vector<uint8_t> PointList(uint16_t count)
{
    SDisplayListDraw draw;
    draw.muPrimitive = 7;
    // Indexes the buffer in order, 0 to count - 1, so each point is drawn once.
    for (uint16_t i = 0; i < count; ++i)
        draw.maVertices.push_back({i});
    return EncodeDisplayList({draw}, {2});
}

} // namespace

SRenderObjectSource SkinnedSkeletonModel(const SSkinnedSkeleton& skeleton)
{
    SRenderObjectSource model;
    const std::vector<std::array<float, 3>>& bind = skeleton.maBindPositions;
    for (size_t t = 0; t < bind.size(); ++t)
    {
        const int parent = skeleton.maParents[t];
        std::array<float, 3> local = bind[t];
        // Without rotations a plain subtraction gives the local offset: a joint at (0, 5, 0) under
        // a parent at (0, 3, 0) gets (0, 2, 0). The root keeps its model-space position.
        if (parent >= 0)
            for (int c = 0; c < 3; ++c)
                local[c] -= bind[size_t(parent)][c];
        // Parents are stored plus one, so the root's -1 becomes 0 and transform 0 becomes 1.
        model.maTransforms.push_back({TranslationMatrix(local[0], local[1], local[2]), uint32_t(parent + 1)});
    }
    for (const std::vector<uint32_t>& bones : skeleton.maMeshBones)
    {
        std::vector<std::array<float, 3>> points;
        std::vector<SSkinVertex> skin(bones.size());
        SMeshSource mesh;
        mesh.muFlags = 1; // skinned
        for (size_t j = 0; j < bones.size(); ++j)
        {
            const std::array<float, 3>& p = bind[bones[j]];
            points.push_back(p);
            for (int c = 0; c < 3; ++c)
                skin[j].mafPosition[c] = p[c];
            // The vertex names its bone by place in this mesh, not by transform; maBoneTransforms
            // makes that link. With bones {4, 2}, vertex 1 uses bone 1, which follows transform 2.
            skin[j].mauBones[0] = uint16_t(j);
            // The inverse of a pure translation is its negation, so the joint's own vertex lands
            // on the bone's origin.
            mesh.maBoneMatrices.push_back(TranslationMatrix(-p[0], -p[1], -p[2]));
            mesh.maBoneTransforms.push_back(bones[j]);
        }
        model.maVertexBuffers.push_back(Points(points));
        mesh.muVertexBuffer = uint32_t(model.maVertexBuffers.size());
        mesh.mSkin = BuildSkinSource(skin, 1, false);
        mesh.maDisplayList = PointList(uint16_t(bones.size()));
        model.maMeshes.push_back(mesh);
        model.maInstances.push_back({uint32_t(model.maMeshes.size()), 0, 0, 0, "Skin"});
    }
    if (skeleton.mbRigidMesh)
    {
        // Numbering continues after the skinned meshes: with two of those, this is buffer 3 and
        // mesh 3.
        model.maVertexBuffers.push_back(Points({{0, 0, 0}}));
        SMeshSource mesh;
        mesh.muVertexBuffer = uint32_t(model.maVertexBuffers.size());
        mesh.maDisplayList = PointList(1);
        model.maMeshes.push_back(mesh);
        model.maInstances.push_back({uint32_t(model.maMeshes.size()), 0, 0, 0, "Rigid"});
    }
    return model;
}

} // namespace QorvTest
