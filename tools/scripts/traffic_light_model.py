#!/usr/bin/env python3
"""Writes the traffic light's signal model: a pole with a lamp housing on it,
each face with a red lamp over a green one, dark. The lit lamps hang from
transforms of their own, which the light shows and hides as its cycle
stands: tag 1 the red and tag 2 the green of the faces that look along the
crossing's x axis (axis 0), tags 3 and 4 those that look along z (axis 1).

    tools/scripts/traffic_light_model.py -0.85 2.15 > data/disc/models/traffic_light.model.json

X and Z place the pole from the crossing's centre (the model stands where
the crossing's volume is), at its corner, off the road.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from box_faces import add_box, num  # noqa: E402

POLE = (150, 150, 155)
HOUSING = (35, 35, 35)
DARK_RED = (80, 20, 20)
DARK_GREEN = (20, 70, 25)
RED = (255, 40, 30)
GREEN = (40, 255, 90)
HALF = 0.2        # the housing's half width
LAMP = 0.13       # a lamp's half size
RED_Y, GREEN_Y = 3.2, 2.8


def lamp_box(x, z, axis, side, y, proud, half):
    """A lamp on the housing's face along axis (0 x, 1 z) on side (+1/-1), standing proud of it."""
    inner, outer = HALF - 0.01, HALF + proud
    if axis == 0:
        lo, hi = sorted((x + side * inner, x + side * outer))
        return (lo, y - half, z - half), (hi, y + half, z + half)
    lo, hi = sorted((z + side * inner, z + side * outer))
    return (x - half, y - half, lo), (x + half, y + half, hi)


def model(x, z):
    materials = [POLE, HOUSING, DARK_RED, DARK_GREEN, RED, GREEN]
    result = {"transforms": [{"parent": -1}],
              "bounds": [{"transform": 0, "centre": [num(x), 1.8, num(z)], "radius": 2.0}],
              "materials": [{"ambient": list(c) + [255], "diffuse": list(c) + [255]} for c in materials],
              "meshes": []}

    def mesh(name, material, transform, boxes, glowing=False):
        vertices, triangles = [], []
        for low, high in boxes:
            add_box(vertices, triangles, low, high)
        if glowing:
            # A lit lamp shines on whichever side the sun is: every face takes the light from above.
            for v in vertices:
                v[3:6] = [0, 1, 0]
        result["meshes"].append({"name": name, "material": material, "transform": transform,
                                 "bound": transform, "vertices": vertices, "triangles": triangles})

    mesh("Pole", 0, 0, [((x - 0.06, 0, z - 0.06), (x + 0.06, 2.6, z + 0.06))])
    mesh("Housing", 1, 0, [((x - HALF, 2.55, z - HALF), (x + HALF, 3.45, z + HALF))])
    faces = [(axis, side) for axis in (0, 1) for side in (1, -1)]
    mesh("DarkRed", 2, 0, [lamp_box(x, z, a, s, RED_Y, 0.02, LAMP) for a, s in faces])
    mesh("DarkGreen", 3, 0, [lamp_box(x, z, a, s, GREEN_Y, 0.02, LAMP) for a, s in faces])
    lit = [(1, "Axis0Red", 4, 0, RED_Y), (2, "Axis0Green", 5, 0, GREEN_Y),
           (3, "Axis1Red", 4, 1, RED_Y), (4, "Axis1Green", 5, 1, GREEN_Y)]
    for tag, name, material, axis, y in lit:
        index = len(result["transforms"])
        result["transforms"].append({"parent": 0, "translation": [0, 0, 0], "tag": tag})
        result["bounds"].append({"transform": index, "centre": [num(x), y, num(z)], "radius": 0.6})
        mesh(name, material, index, [lamp_box(x, z, axis, s, y, 0.04, LAMP + 0.01) for s in (1, -1)], True)
    return result


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: traffic_light_model.py X Z")
    print(json.dumps(model(float(sys.argv[1]), float(sys.argv[2])), indent=1))


if __name__ == "__main__":
    main()
