#!/usr/bin/env python3
"""Writes the demo's vehicle models: one coloured box per part.

    tools/scripts/vehicle_model.py cab > data/disc/models/vehicle_cab.model.json
    (likewise van, tank, launcher, laser, boat)

A car stands on its position: the boxes rise from 0. Faces +z.
"""
import json
import sys

from box_faces import add_box, num

# kind: (colour, [(min corner, max corner)])
VEHICLES = {
    "cab": ((240, 200, 0), [((-0.9, 0.3, -2.1), (0.9, 1.0, 2.1)), ((-0.8, 1.0, -1.0), (0.8, 1.5, 0.9))]),
    "van": ((225, 225, 230), [((-1.0, 0.3, -2.5), (1.0, 2.3, 2.5))]),
    "tank": ((90, 105, 60), [((-1.5, 0.0, -2.6), (1.5, 1.2, 2.6)), ((-0.9, 1.2, -1.0), (0.9, 1.9, 1.0)),
                             ((-0.15, 1.4, 1.0), (0.15, 1.7, 3.2))]),
    "launcher": ((110, 110, 120), [((-1.1, 0.0, -1.6), (1.1, 1.0, 1.6)), ((-0.6, 1.0, -0.8), (0.6, 1.8, 1.0))]),
    "laser": ((60, 60, 75), [((-1.0, 0.0, -1.5), (1.0, 1.0, 1.5)), ((-0.2, 1.0, -0.2), (0.2, 2.2, 0.2))]),
    "boat": ((240, 110, 20), [((-0.5, 0.0, -1.1), (0.5, 0.5, 1.1)), ((-0.35, 0.5, -0.4), (0.35, 0.9, 0.3))]),
}


def model(kind):
    colour, boxes = VEHICLES[kind]
    vertices, triangles = [], []
    for low, high in boxes:
        add_box(vertices, triangles, low, high)
    corners = [c for box in boxes for c in box]
    top = max(c[1] for c in corners)
    reach = max(max(abs(c[0]), abs(c[2])) for c in corners)
    rgba = list(colour) + [255]
    return {"transforms": [{"parent": -1}],
            "bounds": [{"transform": 0, "centre": [0, num(top / 2), 0], "radius": num(reach + top / 2 + 0.5)}],
            "materials": [{"texture": "Sheen", "ambient": rgba, "diffuse": rgba}],
            "meshes": [{"name": kind.capitalize(), "material": 0, "transform": 0, "bound": 0, "vertices": vertices,
                        "triangles": triangles}]}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in VEHICLES:
        sys.exit("usage: vehicle_model.py " + "|".join(VEHICLES))
    print(json.dumps(model(sys.argv[1]), indent=1))


if __name__ == "__main__":
    main()
