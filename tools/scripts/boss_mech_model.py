#!/usr/bin/env python3
"""Writes the demo boss mech's models.

    tools/scripts/boss_mech_model.py body   > data/disc/models/boss_mech.model.json
    tools/scripts/boss_mech_model.py shield > data/disc/models/boss_shield.model.json
    tools/scripts/boss_mech_model.py cup    > data/disc/models/boss_cup.model.json

The body is a steel grey figure of boxes 8 m tall, its origin between its
feet, facing +z. Its bones carry the tags the boss mech reads: 3 the chest,
2 and 1 the hands (A right, at +x; B left), 8 and 7 the feet (A, B) and 9 the
eye; the root is tag 10. Each box hangs rigidly on its bone.

The shield rides on the body: its root (tag 200) at the body's origin and
four sandstone stones before the chest, each a box on a bone of its own
(tags 201 to 204: upper left, upper right, lower left, lower right), so that
hiding what hangs on one bone hides one stone; their faces are lit as if
they faced the sky. The cup is a bronze block hanging over the head, lit
the same way.
"""
import json
import sys

from box_faces import add_box

STEEL = [90, 90, 110, 255]
SANDSTONE = [200, 170, 110, 255]
BRONZE = [120, 80, 40, 255]

# (parent, position in the model, tag); a box's corners are given in the model
# and stored in its bone's frame.
BODY_BONES = [(-1, (0, 0, 0), 10), (0, (0, 4.8, 0), 3), (1, (1.9, 3.2, 0.2), 2), (1, (-1.9, 3.2, 0.2), 1),
              (0, (0.9, 0, 0), 8), (0, (-0.9, 0, 0), 7), (1, (0, 7.2, 0.8), 9)]
ROOT, CHEST, HAND_A, HAND_B, FOOT_A, FOOT_B, EYE = range(7)
BODY_BOXES = [("Torso", CHEST, (-1.6, 3.2, -1.0), (1.6, 6.4, 1.0)),
              ("Head", CHEST, (-0.8, 6.4, -0.7), (0.8, 8.0, 0.9)),
              ("ArmA", HAND_A, (1.6, 2.6, -0.4), (2.4, 6.0, 0.5)),
              ("ArmB", HAND_B, (-2.4, 2.6, -0.4), (-1.6, 6.0, 0.5)),
              ("LegA", FOOT_A, (0.4, 0.0, -0.5), (1.4, 3.2, 0.6)),
              ("LegB", FOOT_B, (-1.4, 0.0, -0.5), (-0.4, 3.2, 0.6))]

SHIELD_BONES = [(-1, (0, 0, 0), 200), (0, (-0.8, 5.6, 1.5), 201), (0, (0.8, 5.6, 1.5), 202),
                (0, (-0.8, 4.0, 1.5), 203), (0, (0.8, 4.0, 1.5), 204)]
STONE = ((-0.6, -0.6, -0.4), (0.6, 0.6, 0.4))


def local_translation(bones, index):
    parent, at, _ = bones[index]
    if parent < 0:
        return list(at)
    return [a - b for a, b in zip(at, bones[parent][1])]


def transforms(bones):
    return [{"parent": parent, "translation": local_translation(bones, i), "tag": tag}
            for i, (parent, _, tag) in enumerate(bones)]


def box_mesh(name, bone, low, high, origin, bound=0):
    vertices, triangles = [], []
    add_box(vertices, triangles, [l - o for l, o in zip(low, origin)], [h - o for h, o in zip(high, origin)])
    return {"name": name, "material": 0, "transform": bone, "bound": bound, "vertices": vertices,
            "triangles": triangles}


def body():
    meshes = [box_mesh(name, bone, low, high, BODY_BONES[bone][1]) for name, bone, low, high in BODY_BOXES]
    return {"transforms": transforms(BODY_BONES),
            "bounds": [{"transform": 0, "centre": [0, 4, 0], "radius": 5.0}],
            "materials": [{"texture": "Sheen", "ambient": STEEL, "diffuse": STEEL}],
            "meshes": meshes}


def shield():
    meshes = [box_mesh("Stone%d" % bone, bone, STONE[0], STONE[1], (0, 0, 0)) for bone in range(1, 5)]
    # Every face takes the sky's light, so that the stones read as sandstone
    # from any side, the sun's too.
    for mesh in meshes:
        for vertex in mesh["vertices"]:
            vertex[3:6] = [0, 1, 0]
    return {"transforms": transforms(SHIELD_BONES),
            "bounds": [{"transform": 0, "centre": [0, 4.8, 1.5], "radius": 2.5}],
            "materials": [{"texture": "Sheen", "ambient": SANDSTONE, "diffuse": SANDSTONE}],
            "meshes": meshes}


def cup():
    mesh = box_mesh("Cup", 0, (-1.2, 8.5, -1.2), (1.2, 9.4, 1.2), (0, 0, 0))
    for vertex in mesh["vertices"]:
        vertex[3:6] = [0, 1, 0]
    return {"transforms": [{"parent": -1, "tag": 100}],
            "bounds": [{"transform": 0, "centre": [0, 8.95, 0], "radius": 1.9}],
            "materials": [{"texture": "Sheen", "ambient": BRONZE, "diffuse": BRONZE}],
            "meshes": [mesh]}


MODELS = {"body": body, "shield": shield, "cup": cup}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in MODELS:
        sys.exit("usage: boss_mech_model.py " + "|".join(MODELS))
    print(json.dumps(MODELS[sys.argv[1]](), indent=1))


if __name__ == "__main__":
    main()
