#!/usr/bin/env python3
"""Writes the demo's AI human model: boxes skinned over twelve bones.

    tools/scripts/human_model.py civilian > data/disc/models/human_civilian.model.json
    tools/scripts/human_model.py soldier > data/disc/models/human_soldier.model.json
    tools/scripts/human_model.py rockstar > data/disc/models/human_rockstar.model.json
    tools/scripts/human_model.py ravek > data/disc/models/human_ravek.model.json

Bones are laid out as the demo alien's (tools/scripts/zeth_anims.py), so the
humans' animations are made by the same poses: 0 root, 1 waist, 2 back, 3 head
(tag 203), 4/6 upper arms, 5/7 hands (tags 210, 211), 8/10 upper legs, 9/11
lower legs (tags 220, 221, the hover points). A human's position is at its feet (its
torso is the prop's torso height above it), so the root stands at the
model's origin, as the alien's does. Faces +z.
"""
import json
import sys

from box_faces import add_box, num

COLOURS = {"civilian": (230, 200, 60), "soldier": (70, 95, 35), "rockstar": (60, 70, 190), "ravek": (150, 40, 170)}
# The boss tank's rider is a small figure: the same bones and boxes, scaled.
SCALES = {"civilian": 1.0, "soldier": 1.0, "rockstar": 1.0, "ravek": 0.55}
# (parent, translation, tag) of each bone
BONES = [(-1, (0, 0, 0), 200), (0, (0, 0.95, 0), 201), (1, (0, 0.33, 0), 202), (2, (0, 0.22, 0), 203),
         (2, (0.24, 0.08, 0), 204), (4, (0.02, -0.54, 0), 210), (2, (-0.24, 0.08, 0), 205),
         (6, (-0.02, -0.54, 0), 211), (0, (0.1, 0.92, 0), 206), (8, (0.0, -0.84, 0), 220),
         (0, (-0.1, 0.92, 0), 207), (10, (0.0, -0.84, 0), 221)]
# (bone, min corner, max corner) above the feet
BOXES = [(1, (-0.17, 0.86, -0.11), (0.17, 1.08, 0.11)), (2, (-0.2, 1.08, -0.12), (0.2, 1.48, 0.12)),
         (3, (-0.12, 1.5, -0.12), (0.12, 1.76, 0.14)), (4, (0.2, 0.9, -0.05), (0.3, 1.4, 0.05)),
         (5, (0.21, 0.74, -0.05), (0.31, 0.9, 0.06)), (6, (-0.3, 0.9, -0.05), (-0.2, 1.4, 0.05)),
         (7, (-0.31, 0.74, -0.05), (-0.21, 0.9, 0.06)), (8, (0.04, 0.1, -0.07), (0.17, 0.9, 0.07)),
         (9, (0.03, 0.0, -0.07), (0.17, 0.1, 0.17)), (10, (-0.17, 0.1, -0.07), (-0.04, 0.9, 0.07)),
         (11, (-0.17, 0.0, -0.07), (-0.03, 0.1, 0.17))]


def scaled(point, scale):
    return tuple(num(c * scale) for c in point) if scale != 1.0 else point


def model(kind):
    scale = SCALES[kind]
    vertices, triangles = [], []
    for bone, low, high in BOXES:
        add_box(vertices, triangles, scaled(low, scale), scaled(high, scale), 0.0, (bone, 1))
    colour = list(COLOURS[kind]) + [255]
    transforms = [{"parent": parent, "translation": list(scaled(at, scale)), "tag": tag}
                  for parent, at, tag in BONES]
    return {"transforms": transforms,
            "bounds": [{"transform": 0, "centre": [0, num(0.9 * scale), 0], "radius": num(1.8 * scale)}],
            "materials": [{"texture": "Sheen", "ambient": colour, "diffuse": colour}],
            "meshes": [{"name": "Human", "material": 0, "transform": 0, "bound": 0, "bones": list(range(12)),
                        "vertices": vertices, "triangles": triangles}]}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in COLOURS:
        sys.exit("usage: human_model.py " + "|".join(COLOURS))
    print(json.dumps(model(sys.argv[1]), indent=1))


if __name__ == "__main__":
    main()
