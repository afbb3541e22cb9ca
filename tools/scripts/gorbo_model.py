#!/usr/bin/env python3
"""Writes the demo's mech model: flat orange boxes skinned over fifteen bones,
6 m tall, and the hatch door, a box of its own on the hatch bone.

    tools/scripts/gorbo_model.py > data/disc/models/gorbo.model.json

Bones (index, tag): 0 root (300) at the feet, 1 hips (301), 2 chest (302),
3 head (309), 4 jaw (304), 5/7 upper arms (305, 306), 6/8 hands (310 left,
311 right), 9/11 legs (307, 308), 10/12 feet (320 left, 321 right), 13 the
hatch on the chest's back (330), 14 the hatch door (331) and 15 the head's
frame (303). "GorboParams" names the tags in its "Bone Idx" rows;
tools/scripts/gorbo_anims.py poses the bones before the head's frame. Faces
+z; the side axis is +x.

The head's frame rides on the head unposed and turned as a head rig's is:
its x axis up, its y axis forward and its z axis to the side, so the heat
beam turns it about x to look aside and about z to look up or down, and its
yaw less a quarter turn is the facing the belch box follows.
"""
import json

from box_faces import add_box

ORANGE = [235, 120, 30, 255]
# (parent, translation, tag) of each bone
BONES = [(-1, (0, 0, 0), 300), (0, (0, 2.4, 0), 301), (1, (0, 1.4, 0), 302), (2, (0, 1.4, 0), 309),
         (3, (0, -0.3, 0.5), 304), (2, (1.3, 0.6, 0), 305), (5, (0.2, -1.8, 0), 310), (2, (-1.3, 0.6, 0), 306),
         (7, (-0.2, -1.8, 0), 311), (1, (0.6, -0.2, 0), 307), (9, (0, -2.2, 0), 320), (1, (-0.6, -0.2, 0), 308),
         (11, (0, -2.2, 0), 321), (2, (0, 0.2, -1.0), 330), (13, (0, 0, -0.1), 331), (3, (0, 0, 0), 303)]
HEAD_FRAME = 15
# Its axes' images, row by row: x up, y forward, z to the side.
HEAD_FRAME_TURN = [[0, 1, 0], [0, 0, 1], [1, 0, 0]]
# (bone, min corner, max corner) above the feet, in the model's rest pose
BOXES = [(1, (-1.0, 2.0, -0.7), (1.0, 2.8, 0.7)), (2, (-1.2, 2.8, -0.9), (1.2, 4.6, 0.9)),
         (3, (-0.6, 4.6, -0.6), (0.6, 6.0, 0.7)), (4, (-0.4, 4.7, 0.4), (0.4, 5.0, 0.8)),
         (5, (1.2, 2.6, -0.3), (1.7, 4.4, 0.3)), (6, (1.2, 2.0, -0.35), (1.8, 2.6, 0.35)),
         (7, (-1.7, 2.6, -0.3), (-1.2, 4.4, 0.3)), (8, (-1.8, 2.0, -0.35), (-1.2, 2.6, 0.35)),
         (9, (0.3, 0.3, -0.4), (0.9, 2.2, 0.4)), (10, (0.2, 0.0, -0.5), (1.0, 0.3, 0.8)),
         (11, (-0.9, 0.3, -0.4), (-0.3, 2.2, 0.4)), (12, (-1.0, 0.0, -0.5), (-0.2, 0.3, 0.8))]
# The body is skinned over the bones before the hatch's: hiding what hangs on
# the hatch bone then hides the door alone.
HATCH = 13
# The door in the hatch bone's own frame.
DOOR = ((-0.5, -0.5, -0.1), (0.5, 0.5, 0.0))


def model():
    vertices, triangles = [], []
    for bone, low, high in BOXES:
        add_box(vertices, triangles, low, high, 0.0, (bone, 1))
    door_vertices, door_triangles = [], []
    add_box(door_vertices, door_triangles, DOOR[0], DOOR[1])
    transforms = [{"parent": parent, "translation": list(at), "tag": tag} for parent, at, tag in BONES]
    transforms[HEAD_FRAME]["rotation"] = HEAD_FRAME_TURN
    return {"transforms": transforms,
            "bounds": [{"transform": 0, "centre": [0, 3, 0], "radius": 3.6},
                       {"transform": 13, "centre": [0, 0, 0], "radius": 0.8}],
            "materials": [{"texture": "Sheen", "ambient": ORANGE, "diffuse": ORANGE}],
            "meshes": [{"name": "Gorbo", "material": 0, "transform": 0, "bound": 0, "bones": list(range(HATCH)),
                        "vertices": vertices, "triangles": triangles},
                       {"name": "HatchDoor", "material": 0, "transform": 13, "bound": 1,
                        "vertices": door_vertices, "triangles": door_triangles}]}


def main():
    print(json.dumps(model(), indent=1))


if __name__ == "__main__":
    main()
