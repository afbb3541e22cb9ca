"""Adds the second level's pond water and road surfaces to its render world
(data/disc/models/level2.world.json), replacing the sectors of the same names:
the water a flat rectangle over the "Pond" pool at its surface height, the road
a strip along the ring of "RoadNav" waypoints and one along the police spur,
raised a little off the ground so that they never fight it for depth."""
import json
import math
import os

WORLD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "disc", "models",
                     "level2.world.json")

# The "Pond" pool: centre (-12, 0.25, 12), 8 m along x, 6 m along z.
POND = (-12.0, 0.25, 12.0, 4.0, 3.0)
# RoadWP1..RoadWP8, a closed ring, and the spur the police car leaves by.
RING = [(-10, 0), (-11, 5.5), (-14.5, 7.5), (-19, 8.5), (-22.5, 6), (-22.5, 2), (-18.5, -0.5), (-13.5, -0.5)]
SPUR = [(-26, 9.5), (-26, 34)]
ROAD_Y = 0.03
ROAD_HALF_WIDTH = 1.3


def num(value):
    value = round(value, 4)
    return int(value) if value == int(value) else value


def vertex(x, y, z, u, v):
    return [num(x), num(y), num(z), 0, 1, 0, num(u), num(v)]


def double_sided(triangles):
    return triangles + [[a, c, b] for a, b, c in triangles]


def water_sector():
    cx, y, cz, hx, hz = POND
    vertices = [vertex(cx - hx, y, cz - hz, 0, 0), vertex(cx + hx, y, cz - hz, hx, 0),
                vertex(cx + hx, y, cz + hz, hx, hz), vertex(cx - hx, y, cz + hz, 0, hz)]
    return {"name": "Pond_Water", "materials": [{"texture": "Water"}],
            "meshes": [{"material": 0, "vertices": vertices, "triangles": double_sided([[0, 1, 2], [0, 2, 3]])}]}


def strip(points, closed):
    """A ribbon of the road's width along the points, mitred at the joins; v runs along it by metres / width."""
    n = len(points)
    vertices = []
    along = 0.0
    count = n + 1 if closed else n
    for i in range(count):
        p = points[i % n]
        if i > 0:
            q = points[i - 1]
            along += math.hypot(p[0] - q[0], p[1] - q[1])
        directions = []
        if closed or i > 0:
            q = points[(i - 1) % n]
            directions.append((p[0] - q[0], p[1] - q[1]))
        if closed or i < n - 1:
            r = points[(i + 1) % n]
            directions.append((r[0] - p[0], r[1] - p[1]))
        normals = []
        for dx, dz in directions:
            length = math.hypot(dx, dz)
            normals.append((-dz / length, dx / length))
        mx = sum(m[0] for m in normals) / len(normals)
        mz = sum(m[1] for m in normals) / len(normals)
        mlength = math.hypot(mx, mz)
        mx, mz = mx / mlength, mz / mlength
        scale = ROAD_HALF_WIDTH / (mx * normals[0][0] + mz * normals[0][1])
        v = along / (2 * ROAD_HALF_WIDTH)
        vertices.append(vertex(p[0] + mx * scale, ROAD_Y, p[1] + mz * scale, 0, v))
        vertices.append(vertex(p[0] - mx * scale, ROAD_Y, p[1] - mz * scale, 1, v))
    triangles = []
    for i in range(count - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        triangles += [[a, b, d], [a, d, c]]
    return {"material": 0, "vertices": vertices, "triangles": double_sided(triangles)}


def road_sector():
    return {"name": "Road_Ring", "materials": [{"texture": "Road"}], "meshes": [strip(RING, True), strip(SPUR, False)]}


def main():
    with open(WORLD) as f:
        world = json.load(f)
    added = [water_sector(), road_sector()]
    names = {s["name"] for s in added}
    world["sectors"] = [s for s in world["sectors"] if s["name"] not in names] + added
    with open(WORLD, "w") as f:
        f.write(json.dumps(world, indent=1) + "\n")


if __name__ == "__main__":
    main()
