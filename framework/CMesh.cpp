/*
 * Answers bone queries for a boneless mesh; the output matrix stays as the caller left it.
 */
#include "framework/CMesh.h"

CMesh::~CMesh() = default;

int CMesh::GetBoneIndex(int) const
{
    return -1;
}

void CMesh::GetBoneMatrix(int, Qorv::Matrix4&) const
{
}
