#!/usr/bin/env python3
"""Writes the rock star's own animations as ANIM asset entries of a level stream source.

    tools/scripts/rockstar_anims.py > /tmp/anims.json
    tools/scripts/rockstar_anims.py --record > /tmp/record.json

prints one entry per animation in the form of data/disc/Rockstar.stream.json's
"assets" list, or the properties of its "RockyAnims" record that name them;
they are pasted there in place of the previous output. The rock star is the
demo's human figure (tools/scripts/human_model.py rockstar), its guitar in
hand A; its walking and idling are the humans' animations. Both bashes strike
("BASHHIT") half-way; "rockback_partial" leans the back alone.
"""
import json
import math
import sys

import zeth_anims as z

WAIST, BACK, HEAD, ARM_A, HAND_A, ARM_B, HAND_B, LEG_A, SHIN_A, LEG_B, SHIN_B = range(1, 12)


def reach(phase):
    # The guitar swung from the back round to the front, or back again.
    return {ARM_A: ((("x", -60 * phase), ("z", 20 * phase)), None), BACK: ((("y", 20 * math.sin(math.pi * phase)),), None)}


def strum(phase):
    # The guitar held across the body, strummed.
    s = math.sin(4 * math.pi * phase)
    return {ARM_A: ((("x", -60), ("z", 20)), None), ARM_B: ((("x", -50 + 15 * s), ("z", -35)), None)}


def smash(side):
    def pose(phase):
        # Raised over the head, then down on the half-way blow.
        up = math.sin(math.pi * min(phase * 2, 1)) if phase < 0.5 else 1 - (phase - 0.5) * 2
        return {ARM_A: ((("x", -170 * up), ("z", side * 15)), None),
                ARM_B: ((("x", -170 * up), ("z", -side * 15)), None), BACK: ((("x", -20 * up),), None)}
    return pose


def glow(phase):
    # Arms spread, head thrown back: the regeneration.
    s = math.sin(2 * math.pi * phase)
    return {ARM_A: ((("z", 70 + 10 * s),), None), ARM_B: ((("z", -70 - 10 * s),), None), HEAD: ((("x", -25),), None)}


def stare(phase):
    return {HEAD: ((("x", 5 * math.sin(2 * math.pi * phase)),), None), ARM_A: ((("x", -10),), None)}


def rockback(phase):
    return {BACK: ((("x", -30),), None)}


def strike(duration):
    return [{"time": z.num(duration * 0.5), "type": 2, "name": "BASHHIT"}]


# (asset id, reference name, duration, samples, pose, bones, events)
ANIMS = [
    (0x10, "guitartakeout", 0.6, 4, reach, range(12), None),
    (0x11, "guitarputaway", 0.6, 4, lambda p: reach(1 - p), range(12), None),
    (0x12, "bash", 0.8, 8, smash(1), range(12), strike(0.8)),
    (0x13, "bash2", 0.8, 8, smash(-1), range(12), strike(0.8)),
    (0x14, "gaze", 2.0, 4, stare, range(12), None),
    (0x15, "regen", 1.0, 4, glow, range(12), None),
    (0x16, "regen2", 0.8, 4, lambda p: glow(0.25 * (1 - p)), range(12), None),
    (0x17, "guitarattack", 1.0, 8, strum, range(12), None),
    (0x18, "guitarattack2", 0.8, 4, lambda p: smash(1)(0.25 + 0.5 * p), range(12), None),
    (0x19, "rockback_partial", 1.0, 1, rockback, range(BACK, BACK + 1), None),
]
ROLES = [("Guitar Take Out Anim", "guitartakeout"), ("Guitar Put Away Anim", "guitarputaway"), ("Bash Anim", "bash"),
         ("Bash 2 Anim", "bash2"), ("Gaze Looping Anim", "gaze"), ("Regen Looping Anim", "regen"),
         ("Regen Ending Anim", "regen2"), ("Guitar Attack Anim", "guitarattack"),
         ("Final Guitar Attack Anim", "guitarattack2"), ("Rockback Partial", "rockback_partial")]


def entry(asset_id, anim, events):
    out = {"id": "0x52530000000000%02X" % asset_id, "type": "ANIM"}
    if events:
        out["events"] = events
    out["animation"] = anim
    return "    " + json.dumps(out, separators=(", ", ": ")) + ","


def main():
    ids = {name: asset_id for asset_id, name, *_ in ANIMS}
    if sys.argv[1:] == ["--record"]:
        rows = ['{ "name": "%s", "type": "asset", "value": "0x52530000000000%02X" }' % (label, ids[name])
                for label, name in ROLES]
        print(",\n".join(rows))
        return
    for asset_id, name, duration, samples, pose, bones, events in ANIMS:
        print(entry(asset_id, z.animation(duration, samples, pose, bones), events))


if __name__ == "__main__":
    main()
