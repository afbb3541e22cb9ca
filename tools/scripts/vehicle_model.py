#!/usr/bin/env python3
"""Writes the demo's vehicle models: one coloured box per part.

    tools/scripts/vehicle_model.py cab > data/disc/models/vehicle_cab.model.json
    (likewise van, tank, launcher, laser, boat, sedan, ravek, scooter, torpedo, chicken, police, siren)

A car stands on its position: the boxes rise from 0. Faces +z. A kind with
wheels gives each wheel a transform of its own, tagged 1, 2, ... (front left,
front right, then the rear), with a dark box about it that the car turns. The
tank's turret, barrel and machine gun are transforms of their own, tagged 101,
102 (on the turret) and 103, which the tank turns; the boss tank ("ravek")
has the same, its rider sitting on the turret.
"""
import json
import sys

from box_faces import add_box, num

# kind: (colour, [(min corner, max corner)])
VEHICLES = {
    "cab": ((240, 200, 0), [((-0.9, 0.3, -2.1), (0.9, 1.0, 2.1)), ((-0.8, 1.0, -1.0), (0.8, 1.5, 0.9))]),
    "van": ((225, 225, 230), [((-1.0, 0.3, -2.5), (1.0, 2.3, 2.5))]),
    "tank": ((90, 105, 60), [((-1.5, 0.0, -2.6), (1.5, 1.2, 2.6))]),
    "launcher": ((110, 110, 120), [((-1.1, 0.0, -1.6), (1.1, 1.0, 1.6)), ((-0.6, 1.0, -0.8), (0.6, 1.8, 1.0))]),
    "laser": ((60, 60, 75), [((-1.0, 0.0, -1.5), (1.0, 1.0, 1.5)), ((-0.2, 1.0, -0.2), (0.2, 2.2, 0.2))]),
    "boat": ((240, 110, 20), [((-0.5, 0.0, -1.1), (0.5, 0.5, 1.1)), ((-0.35, 0.5, -0.4), (0.35, 0.9, 0.3))]),
    "sedan": ((210, 210, 40), [((-0.9, 0.35, -2.2), (0.9, 1.1, 2.2)), ((-0.8, 1.1, -1.1), (0.8, 1.55, 0.8))]),
    "ravek": ((215, 210, 225), [((-1.6, 0.0, -2.8), (1.6, 1.2, 2.8))]),
    "scooter": ((40, 170, 200), [((-0.25, 0.2, -0.8), (0.25, 0.6, 0.8)), ((-0.1, 0.6, 0.5), (0.1, 1.2, 0.65))]),
    "torpedo": ((120, 125, 130), [((-0.2, 0.0, -1.0), (0.2, 0.35, 1.0))]),
    "chicken": ((245, 245, 240), [((-0.2, 0.0, -0.25), (0.2, 0.4, 0.25)), ((-0.1, 0.4, 0.1), (0.1, 0.6, 0.3))]),
    "police": ((25, 30, 60), [((-0.9, 0.35, -2.3), (0.9, 1.1, 2.3)), ((-0.8, 1.1, -1.0), (0.8, 1.5, 0.9))]),
    # A siren lamp that the police car carries on its roof, one at each end of its bar.
    "siren": ((40, 80, 255), [((-0.2, 0.0, -0.15), (0.2, 0.25, 0.15))]),
}

# kind: (wheel diameter, wheel width, [wheel centres])
WHEELS = {
    "sedan": (0.7, 0.25, [(-0.85, 0.35, 1.4), (0.85, 0.35, 1.4), (-0.85, 0.35, -1.4), (0.85, 0.35, -1.4)]),
}
WHEEL_COLOUR = (30, 30, 30)

# kind: [(tag, parent tag (0: the hull), translation, box about the transform)], in the hull's colour
TANK_PARTS = [(101, 0, (0.0, 1.2, 0.0), ((-0.9, 0.0, -1.0), (0.9, 0.7, 1.0))),
              (102, 101, (0.0, 0.35, 1.0), ((-0.15, -0.15, 0.0), (0.15, 0.15, 2.2))),
              (103, 0, (0.9, 1.2, -1.8), ((-0.1, 0.0, -0.1), (0.1, 0.2, 0.9)))]
PARTS = {"tank": TANK_PARTS, "ravek": TANK_PARTS}
# Kinds whose side faces lean their normals half up, so that a unit a player
# sees against the sun still shows its shape rather than a dark block.
LEAN_UP = {"ravek"}


def lean_up(vertices):
    for v in vertices:
        nx, ny, nz = v[3:6]
        if ny < 0:
            continue  # the underside faces the ground whatever it does
        ny += 1.0
        length = (nx * nx + ny * ny + nz * nz) ** 0.5
        v[3:6] = [num(nx / length), num(ny / length), num(nz / length)]


def model(kind):
    colour, boxes = VEHICLES[kind]
    vertices, triangles = [], []
    for low, high in boxes:
        add_box(vertices, triangles, low, high)
    corners = [c for box in boxes for c in box]
    top = max(c[1] for c in corners)
    reach = max(max(abs(c[0]), abs(c[2])) for c in corners)
    rgba = list(colour) + [255]
    result = {"transforms": [{"parent": -1}],
              "bounds": [{"transform": 0, "centre": [0, num(top / 2), 0], "radius": num(reach + top / 2 + 0.5)}],
              "materials": [{"texture": "Sheen", "ambient": rgba, "diffuse": rgba}],
              "meshes": [{"name": kind.capitalize(), "material": 0, "transform": 0, "bound": 0,
                          "vertices": vertices, "triangles": triangles}]}
    if kind in WHEELS:
        diameter, width, centres = WHEELS[kind]
        dark = list(WHEEL_COLOUR) + [255]
        result["materials"].append({"texture": "Sheen", "ambient": dark, "diffuse": dark})
        r, w = diameter / 2, width / 2
        for i, (x, y, z) in enumerate(centres):
            result["transforms"].append({"parent": 0, "translation": [x, y, z], "tag": i + 1})
            result["bounds"].append({"transform": i + 1, "centre": [0, 0, 0], "radius": num(r + w)})
            wheel_vertices, wheel_triangles = [], []
            add_box(wheel_vertices, wheel_triangles, (-w, -r, -r), (w, r, r))
            result["meshes"].append({"name": "Wheel%d" % (i + 1), "material": 1, "transform": i + 1,
                                     "bound": i + 1, "vertices": wheel_vertices, "triangles": wheel_triangles})
    for tag, parent, translation, (low, high) in PARTS.get(kind, []):
        index = len(result["transforms"])
        parent_index = next((i for i, t in enumerate(result["transforms"]) if t.get("tag") == parent), 0)
        result["transforms"].append({"parent": parent_index, "translation": list(translation), "tag": tag})
        result["bounds"].append({"transform": index, "centre": [0, 0, 0],
                                 "radius": num(max(max(abs(c) for c in low), max(abs(c) for c in high)) + 0.5)})
        part_vertices, part_triangles = [], []
        add_box(part_vertices, part_triangles, low, high)
        result["meshes"].append({"name": "Part%d" % tag, "material": 0, "transform": index, "bound": index,
                                 "vertices": part_vertices, "triangles": part_triangles})
    if kind in LEAN_UP:
        for mesh in result["meshes"]:
            lean_up(mesh["vertices"])
    return result


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in VEHICLES:
        sys.exit("usage: vehicle_model.py " + "|".join(VEHICLES))
    print(json.dumps(model(sys.argv[1]), indent=1))


if __name__ == "__main__":
    main()
