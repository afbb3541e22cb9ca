// The closest points of a query sphere against static triangle meshes, which
// the kit answers by testing the triangles the mesh's tree finds one by one,
// against the library's general pair test on the same bodies: the demo's
// collision meshes and a mesh of 50,000 triangles with degenerate ones among
// them, over spheres placed at triangles' faces, edges and corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/core/io/MemSerialData.h"
#include "platform/physics/Body.h"
#include "platform/physics/NearbyQuery.h"
#include "platform/physics/Shape.h"
#include "platform/physics/World.h"
#include "tests/support/SourcePath.h"
#include "tools/lib/collision/CollisionWriter.h"

namespace Kit = Qorv::PhysicsKit;

namespace {

constexpr float kSameWithin = 1e-5f;
constexpr int kRoom = 256;

Kit::Vec3 Add(const Kit::Vec3& a, const Kit::Vec3& b)
{
    return Kit::Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Kit::Vec3 Scale(const Kit::Vec3& a, float s)
{
    return Kit::Vec3{a.x * s, a.y * s, a.z * s};
}

// v turned by the unit quaternion q.
Kit::Vec3 Turn(const Kit::Rotation& q, const Kit::Vec3& v)
{
    const Kit::Vec3 u{q.x, q.y, q.z};
    auto cross = [](const Kit::Vec3& a, const Kit::Vec3& b) {
        return Kit::Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Kit::Vec3 t = Scale(cross(u, v), 2.0f);
    return Add(Add(v, Scale(t, q.w)), cross(u, t));
}

Kit::Rotation AxisAngle(float x, float y, float z, float angle)
{
    const float n = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle / 2.0f) / n;
    return Kit::Rotation{x * s, y * s, z * s, std::cos(angle / 2.0f)};
}

struct Exact
{
    double x = 0.0, y = 0.0, z = 0.0;
    Exact operator-(const Exact& o) const { return Exact{x - o.x, y - o.y, z - o.z}; }
    Exact operator+(const Exact& o) const { return Exact{x + o.x, y + o.y, z + o.z}; }
    Exact operator*(double s) const { return Exact{x * s, y * s, z * s}; }
    double Dot(const Exact& o) const { return x * o.x + y * o.y + z * o.z; }
    Exact Cross(const Exact& o) const { return Exact{y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

Exact ToExact(const Kit::Vec3& v)
{
    return Exact{v.x, v.y, v.z};
}

// The point of a placed triangle nearest to p, in double precision: p
// projected onto the plane when that lies inside, else the nearest point of
// the three edges.
Exact ExactClosest(const Kit::Body* body, uint32_t key, const Kit::Vec3& centre)
{
    Kit::Vec3 local[3];
    EXPECT_TRUE(body->GetShape()->GetMeshTriangle(key, local));
    const Kit::Rotation r = body->GetRotation();
    const Exact q{r.x, r.y, r.z};
    Exact v[3];
    for (int k = 0; k < 3; ++k)
    {
        const Exact t = q.Cross(ToExact(local[k])) * 2.0;
        v[k] = ToExact(local[k]) + t * r.w + q.Cross(t) + ToExact(body->GetPosition());
    }
    const Exact p = ToExact(centre);
    const Exact e1 = v[1] - v[0], e2 = v[2] - v[0], n = e1.Cross(e2);
    const Exact onPlane = p - n * ((p - v[0]).Dot(n) / n.Dot(n));
    const double d00 = e1.Dot(e1), d01 = e1.Dot(e2), d11 = e2.Dot(e2);
    const Exact f = onPlane - v[0];
    const double d20 = f.Dot(e1), d21 = f.Dot(e2), den = d00 * d11 - d01 * d01;
    const double bv = (d11 * d20 - d01 * d21) / den, bw = (d00 * d21 - d01 * d20) / den;
    if (bv >= 0.0 && bw >= 0.0 && bv + bw <= 1.0)
        return onPlane;
    Exact best;
    double bestSquared = 1e300;
    for (int e = 0; e < 3; ++e)
    {
        const Exact ab = v[(e + 1) % 3] - v[e];
        const double t = std::min(1.0, std::max(0.0, (p - v[e]).Dot(ab) / ab.Dot(ab)));
        const Exact onEdge = v[e] + ab * t;
        const double squared = (p - onEdge).Dot(p - onEdge);
        if (squared < bestSquared)
        {
            bestSquared = squared;
            best = onEdge;
        }
    }
    return best;
}

double Apart(const Exact& a, const Kit::Vec3& b)
{
    const Exact d = a - ToExact(b);
    return std::sqrt(d.Dot(d));
}

struct PlacedMesh
{
    Kit::Body* body = nullptr;
    Kit::Vec3 position;
    Kit::Rotation rotation;
    std::vector<uint32_t> keys; // every triangle's shape key
};

class SphereMeshClosestPointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kit::WorldDesc desc;
        desc.gravity = Kit::Vec3{0, 0, 0};
        mpWorld = Kit::World::Create(desc);
        mpWorld->SetKeyframedBodiesCollide(true);
    }
    void TearDown() override
    {
        Kit::SetMeshClosestPointsThroughLibrary(false);
        Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
        for (PlacedMesh& mesh : mMeshes)
            mesh.body->Destroy();
        if (mpPhantom)
            mpPhantom->Destroy();
        mpWorld->Destroy();
        mLists.clear();
    }

    void Place(Kit::Shape* shape, const Kit::Vec3& position, const Kit::Rotation& rotation)
    {
        Kit::BodyDesc desc;
        desc.shape = shape;
        desc.position = position;
        desc.rotation = rotation;
        PlacedMesh mesh;
        mesh.body = Kit::Body::Create(desc);
        ASSERT_NE(nullptr, mesh.body);
        mpWorld->AddBody(mesh.body);
        mesh.position = position;
        mesh.rotation = rotation;
        Kit::Vec3 corners[3];
        for (uint32_t part = 0; shape->GetMeshTriangle(part << 20, corners); ++part)
            for (uint32_t t = 0; shape->GetMeshTriangle(part << 20 | t, corners); ++t)
                mesh.keys.push_back(part << 20 | t);
        mMeshes.push_back(mesh);
    }

    // Every collision mesh of the demo's second level, from its sources, each
    // placed somewhere of its own, turned.
    void PlaceDemoMeshes()
    {
        std::vector<std::string> names;
        for (const char* file : {"data/disc/World.include.json", "data/disc/Level2.stream.json"})
        {
            std::ifstream in(QorvTest::SourcePath(file));
            ASSERT_TRUE(in) << file;
            const nlohmann::json stream = nlohmann::json::parse(in);
            for (const nlohmann::json& asset : stream["assets"])
            {
                const std::string type = asset.value("type", "");
                if (type == "COLLISIONMATERIALS")
                    names = asset["names"].get<std::vector<std::string>>();
                if (type != "COLLISIONMESH")
                    continue;
                std::vector<uint8_t> record;
                std::string error;
                ASSERT_TRUE(Qorv::Tools::CollisionWriter::MeshFromJson(asset.dump(), names, record, error)) << error;
                mRecords.push_back(record);
            }
        }
        ASSERT_GE(mRecords.size(), 7u);
        // Material records only need to exist for the meshes to load.
        static const uint32_t sMaterials[4][4] = {};
        Qorv::CollisionMesh::SetMaterialTable(sMaterials, 4, sizeof(sMaterials[0]));
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            std::vector<uint8_t>& record = mRecords[i];
            Qorv::MemSerialData data;
            data.Open(record.data(), static_cast<unsigned int>(record.size()), nullptr);
            mLists.push_back(std::make_unique<Qorv::CollisionObjectList>());
            Qorv::CollisionObjectList& list = *mLists.back();
            const bool built = list.Read(data, static_cast<unsigned int>(record.size())) && list.CreateHavokShapes();
            ASSERT_TRUE(built) << "mesh " << i;
            const float at = static_cast<float>(i);
            Place(list.GetObject(0)->GetHavokShape(), Kit::Vec3{6.0f * at - 20.0f, 0.5f * at, 3.0f - at},
                  AxisAngle(0.3f, 1.0f, 0.1f * at, 0.4f * at));
        }
    }

    // A bumpy patch of 50,000 triangles in two parts, with triangles of no
    // area among them: corners repeated, corners in a line.
    void PlaceLargeMesh(const Kit::Vec3& position)
    {
        constexpr int kQuads = 125; // 2 parts x 125 x 100 quads x 2 triangles
        constexpr int kRows = 100;
        for (int part = 0; part < 2; ++part)
        {
            std::vector<float>& vertices = mVertices[part];
            std::vector<uint16_t>& indices = mIndices[part];
            for (int z = 0; z <= kRows; ++z)
                for (int x = 0; x <= kQuads; ++x)
                {
                    const float fx = 0.16f * static_cast<float>(x);
                    const float fz = 0.16f * static_cast<float>(z + part * kRows);
                    vertices.insert(
                        vertices.end(),
                        {fx, 0.5f * std::sin(fx * 1.3f) * std::cos(fz * 0.7f) + 0.2f * std::sin(fz * 3.1f), fz});
                }
            auto at = [](int x, int z) { return static_cast<uint16_t>(z * (kQuads + 1) + x); };
            for (int z = 0; z < kRows; ++z)
                for (int x = 0; x < kQuads; ++x)
                {
                    const uint16_t a = at(x, z), b = at(x + 1, z), c = at(x + 1, z + 1), d = at(x, z + 1);
                    if ((x * 7 + z * 3) % 97 == 0)
                        indices.insert(indices.end(), {a, a, c, a, c, c}); // corners repeated
                    else if ((x * 5 + z * 11) % 89 == 0)
                        indices.insert(indices.end(), {a, b, at(std::min(x + 2, kQuads), z), a, c, b}); // in a line
                    else
                        indices.insert(indices.end(), {a, c, b, a, d, c});
                }
        }
        Kit::Shape::MeshPart parts[2];
        for (int part = 0; part < 2; ++part)
        {
            parts[part].vertices = mVertices[part].data();
            parts[part].vertexCount = static_cast<int>(mVertices[part].size() / 3);
            parts[part].indices = mIndices[part].data();
            parts[part].triangleCount = static_cast<int>(mIndices[part].size() / 3);
        }
        Kit::Shape* shape = Kit::Shape::CreateTriangleMesh(parts, 2);
        ASSERT_NE(nullptr, shape);
        Place(shape, position, AxisAngle(0.0f, 1.0f, 0.2f, 0.3f));
        shape->RemoveReference();
        ASSERT_EQ(50000u, mMeshes.back().keys.size());
    }

    // One phantom sphere whose reach lists every mesh.
    void ListEverything(const Kit::Vec3& centre, float reach)
    {
        Kit::Shape* sphere = Kit::Shape::CreatePhantomSphere(reach);
        Kit::BodyDesc desc;
        desc.shape = sphere;
        desc.position = centre;
        desc.motion = Kit::MotionKind::Keyframed;
        mpPhantom = Kit::Body::Create(desc);
        sphere->RemoveReference();
        mpWorld->AddBody(mpPhantom);
        mpWorld->Step(1.0f / 30.0f);
        ASSERT_EQ(static_cast<int>(mMeshes.size()), mpPhantom->GetNearbyCount());
    }

    // A sphere's centre near a random triangle of a random mesh: off one of
    // its corners, edges or its face (in the mesh's frame, then placed), by
    // the radius plus an offset from well inside to just beyond the reach.
    Kit::Vec3 CentreNearATriangle(float radius, int feature)
    {
        const PlacedMesh& mesh = mMeshes[Pick(mMeshes.size())];
        const uint32_t key = mesh.keys[Pick(mesh.keys.size())];
        Kit::Vec3 v[3];
        EXPECT_TRUE(mesh.body->GetShape()->GetMeshTriangle(key, v));
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        float a = 1.0f, b = 0.0f;
        if (feature == 1) // an edge
        {
            a = unit(mRandom);
            b = 1.0f - a;
        }
        else if (feature == 2) // the face
        {
            a = unit(mRandom);
            b = unit(mRandom) * (1.0f - a);
        }
        const int first = static_cast<int>(Pick(3));
        const Kit::Vec3 p =
            Add(Add(Scale(v[first], a), Scale(v[(first + 1) % 3], b)), Scale(v[(first + 2) % 3], 1.0f - a - b));
        std::normal_distribution<float> gauss;
        Kit::Vec3 dir{gauss(mRandom), gauss(mRandom), gauss(mRandom)};
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        const float offset = radius + std::uniform_real_distribution<float>(-radius, 0.3f)(mRandom);
        const Kit::Vec3 local = Add(p, Scale(dir, offset / std::max(length, 1e-6f)));
        return Add(mesh.position, Turn(mesh.rotation, local));
    }

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(mRandom); }

    int Query(bool throughLibrary, const Kit::Vec3& centre, float radius, Kit::ClosestPoint* points, int capacity)
    {
        Kit::SetMeshClosestPointsThroughLibrary(throughLibrary);
        const int count = Kit::NearbyClosestPoints(mpPhantom, centre, radius, points, capacity);
        Kit::SetMeshClosestPointsThroughLibrary(false);
        return count;
    }

    // Both ways give the same points: as many, at the same distances in
    // order, on the same parts (parts at equal distances may trade places).
    // The direct test's points lie within 1e-5 of the exact nearest points
    // and so do the library's, but where its own lie further off.
    void ExpectSamePoints(const Kit::Vec3& centre, float radius, int capacity)
    {
        Kit::ClosestPoint reference[kRoom], direct[kRoom];
        const int expected = Query(true, centre, radius, reference, capacity);
        const int count = Query(false, centre, radius, direct, capacity);
        SCOPED_TRACE(testing::Message() << "centre (" << centre.x << ", " << centre.y << ", " << centre.z << ") radius "
                                        << radius << " room " << capacity);
        ASSERT_EQ(expected, count);
        ++mQueries;
        mPoints += count;
        for (int i = 0; i < count; ++i)
        {
            ASSERT_NEAR(reference[i].distance, direct[i].distance, kSameWithin) << "point " << i;
            const Exact exact = ExactClosest(direct[i].body, direct[i].shapeKey, centre);
            EXPECT_GT(kSameWithin, Apart(exact, direct[i].position)) << "point " << i;
            // Near the surface the normal, from the point to the centre, is
            // only as exact as the point over their distance.
            const double apart = Apart(exact, centre);
            if (apart > 1e-3)
                EXPECT_GT(kSameWithin / std::min(apart, 1.0),
                          Apart((ToExact(centre) - exact) * (1.0 / apart), direct[i].normal))
                    << "point " << i;
            const Kit::ClosestPoint* same = nullptr;
            for (int j = 0; j < count && !same; ++j)
                if (reference[j].body == direct[i].body && reference[j].shapeKey == direct[i].shapeKey)
                    same = &reference[j];
            if (!same) // a tie at the last place kept
            {
                EXPECT_NEAR(direct[count - 1].distance, direct[i].distance, kSameWithin) << "point " << i;
                continue;
            }
            if (Apart(exact, same->position) < kSameWithin)
                EXPECT_GT(kSameWithin, Apart(ToExact(same->position), direct[i].position)) << "point " << i;
            else
                ++mLibraryOff;
        }
    }

    void CompareNearTriangles(const std::vector<float>& radii, int spheres)
    {
        for (float radius : radii)
            for (int i = 0; i < spheres; ++i)
            {
                ExpectSamePoints(CentreNearATriangle(radius, i % 3), radius, kRoom);
                if (HasFatalFailure())
                    return;
            }
    }

    Kit::World* mpWorld = nullptr;
    Kit::Body* mpPhantom = nullptr;
    std::vector<PlacedMesh> mMeshes;
    std::vector<std::vector<uint8_t>> mRecords;
    std::vector<std::unique_ptr<Qorv::CollisionObjectList>> mLists;
    std::vector<float> mVertices[2];
    std::vector<uint16_t> mIndices[2];
    std::mt19937 mRandom{169u};
    int mQueries = 0;
    int mPoints = 0;
    int mLibraryOff = 0; // points of the library's more than 1e-5 from the exact ones
};

TEST_F(SphereMeshClosestPointsTest, OnTheDemoMeshesTheDirectTestGivesTheLibrarysPoints)
{
    ASSERT_NO_FATAL_FAILURE(PlaceDemoMeshes());
    ASSERT_NO_FATAL_FAILURE(ListEverything(Kit::Vec3{0, 0, 0}, 90.0f));
    CompareNearTriangles({0.05f, 0.35f, 1.0f, 2.5f, 10.0f}, 150);
    EXPECT_GT(mPoints, mQueries); // the spheres met triangles, often several
    RecordProperty("library_points_off", mLibraryOff);
}

TEST_F(SphereMeshClosestPointsTest, OnFiftyThousandTrianglesTheDirectTestGivesTheLibrarysPoints)
{
    ASSERT_NO_FATAL_FAILURE(PlaceLargeMesh(Kit::Vec3{-10, -1, -16}));
    ASSERT_NO_FATAL_FAILURE(ListEverything(Kit::Vec3{0, 0, 0}, 40.0f));
    CompareNearTriangles({0.02f, 0.3f, 1.0f, 4.0f}, 120);
    // The saucer's reach over thousands of triangles, keeping the nearest 32 of them.
    for (int i = 0; i < 6 && !HasFatalFailure(); ++i)
        ExpectSamePoints(CentreNearATriangle(10.0f, i % 3), 10.0f, 32);
    EXPECT_GT(mPoints, mQueries);
    RecordProperty("library_points_off", mLibraryOff);
}

TEST_F(SphereMeshClosestPointsTest, ACentreOnATriangleIsPushedAlongItsFaceAndATriangleOfNoAreaIsNeverMet)
{
    // One triangle facing -y (wound clockwise seen from above) and one with no area, at y = 1.
    const float vertices[] = {0, 0, 0, 0, 0, 4, 4, 0, 0, 10, 0, 0, 12, 0, 0, 14, 0, 0};
    const uint16_t indices[] = {0, 2, 1, 3, 4, 5};
    Kit::Shape::MeshPart part;
    part.vertices = vertices;
    part.vertexCount = 6;
    part.indices = indices;
    part.triangleCount = 2;
    Kit::Shape* shape = Kit::Shape::CreateTriangleMesh(&part, 1);
    Place(shape, Kit::Vec3{0, 1, 0}, Kit::Rotation{});
    shape->RemoveReference();
    ASSERT_NO_FATAL_FAILURE(ListEverything(Kit::Vec3{0, 0, 0}, 30.0f));

    struct Case
    {
        Kit::Vec3 centre;
        float normalY;
        float distance;
    };
    const Case cases[] = {
        {{1, 1, 1}, -1, -0.5f},        // on the face: along the face normal
        {{1, 1.0001f, 1}, 1, -0.5f},   // just above it: the face normal turned toward the centre
        {{1, 0.9999f, 1}, -1, -0.5f},  // just below
        {{1, 1.3f, 1}, 1, -0.2f},      // clear of it: from the face to the centre
        {{2, 1, -0.0001f}, -1, -0.5f}, // beside an edge, within the epsilon: still the face's normal
    };
    for (const Case& c : cases)
    {
        Kit::ClosestPoint points[4];
        SCOPED_TRACE(testing::Message() << c.centre.x << ", " << c.centre.y << ", " << c.centre.z);
        ASSERT_EQ(1, Kit::NearbyClosestPoints(mpPhantom, c.centre, 0.5f, points, 4));
        EXPECT_EQ(0u, points[0].shapeKey);
        EXPECT_NEAR(c.normalY, points[0].normal.y, 1e-5f);
        EXPECT_NEAR(c.distance, points[0].distance, 1e-4f);
        ExpectSamePoints(c.centre, 0.5f, 4);
    }
    // The triangle of no area is never met, not even by a centre on it.
    Kit::ClosestPoint points[4];
    for (const Kit::Vec3& centre : {Kit::Vec3{14.3f, 1.3f, 0}, Kit::Vec3{13, 1.2f, 0.1f}, Kit::Vec3{12, 1, 0}})
    {
        EXPECT_EQ(0, Kit::NearbyClosestPoints(mpPhantom, centre, 0.5f, points, 4));
        ExpectSamePoints(centre, 0.5f, 4);
    }
}

} // namespace
