#!/usr/bin/env python3
"""Writes the mech's charging antenna: a grey mast on a small base, hung on
the mech's hatch bone, with the two animations that raise and fold it.

    tools/scripts/gorbo_antenna.py > data/disc/models/gorbo_antenna.model.json
    tools/scripts/gorbo_antenna.py --anims

The second form prints the "extend_antenna" and "retract_antenna" entries in
the form of data/disc/Level2.stream.json's "assets" list, with the ids that
its "GorboAntennaLook" record names. Bone 0 is the base, bone 1 the mast,
upright when raised; folded, it lies back from the hatch along -z, end-on to
a camera behind the mech.
"""
import json
import sys

from box_faces import add_box

GREY = [120, 122, 128, 255]
MAST = 2.2
EXTEND_ID = "0x4C32000000002D41"
RETRACT_ID = "0x4C32000000002D42"
# The mast turned a quarter about x, its tip behind the base (x, y, z, w).
FOLDED = [-0.70711, 0, 0, 0.70711]
UPRIGHT = [0, 0, 0, 1]


def model():
    base_vertices, base_triangles = [], []
    add_box(base_vertices, base_triangles, (-0.15, -0.05, -0.15), (0.15, 0.1, 0.15))
    mast_vertices, mast_triangles = [], []
    add_box(mast_vertices, mast_triangles, (-0.05, 0.0, -0.05), (0.05, MAST, 0.05))
    return {"transforms": [{"parent": -1}, {"parent": 0, "translation": [0, 0.1, 0]}],
            "bounds": [{"transform": 0, "centre": [0, 1.1, 0], "radius": 1.3}],
            "materials": [{"texture": "Sheen", "ambient": GREY, "diffuse": GREY}],
            "meshes": [{"name": "AntennaBase", "material": 0, "transform": 0, "bound": 0,
                        "vertices": base_vertices, "triangles": base_triangles},
                       {"name": "AntennaMast", "material": 0, "transform": 1, "bound": 0,
                        "vertices": mast_vertices, "triangles": mast_triangles}]}


def turn(asset_id, name, start, end):
    return {"id": asset_id, "type": "ANIM", "name": name,
            "animation": {"type": 1, "duration": 0.6, "tracks": [
                {"target": 0, "keys": [{"time": 0, "position": [0, 0, 0], "rotation": UPRIGHT}]},
                {"target": 1, "keys": [{"time": 0, "position": [0, 0.1, 0], "rotation": start},
                                       {"time": 0.6, "position": [0, 0.1, 0], "rotation": end}]}]}}


def anims():
    return [turn(EXTEND_ID, "extend_antenna", FOLDED, UPRIGHT), turn(RETRACT_ID, "retract_antenna", UPRIGHT, FOLDED)]


if __name__ == "__main__":
    if sys.argv[1:] == ["--anims"]:
        for entry in anims():
            print("    " + json.dumps(entry) + ",")
    else:
        print(json.dumps(model(), indent=1))
