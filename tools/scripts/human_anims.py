#!/usr/bin/env python3
"""Writes the demo's AI human animations as ANIM asset entries of a level stream source.

    tools/scripts/human_anims.py > /tmp/anims.json
    tools/scripts/human_anims.py --record > /tmp/record.json

prints one entry per animation in the form of data/disc/Level2.stream.json's
"assets" list, or the properties of its "HumanAnims" record that name them;
they are pasted there in place of the previous output. The human model
(tools/scripts/human_model.py) has the alien's bones, its root at its feet
where the human's position is, so the alien's poses move it unchanged.
"""
import json
import math
import sys

import zeth_anims as z

WAIST, BACK, HEAD, ARM_A, HAND_A, ARM_B, HAND_B, LEG_A, SHIN_A, LEG_B, SHIN_B = range(1, 12)
WALK, RUN, FEAR = 1.0, 0.6, 0.5


def fear_stride(phase):
    # A run with the arms thrown up and the head turned back over the shoulder.
    pose = z.stride(45, 65, 0, 0.07)(phase)
    s = math.sin(2 * math.pi * phase)
    pose[ARM_A] = ((("x", -150 + 15 * s), ("z", 20)), None)
    pose[ARM_B] = ((("x", -150 - 15 * s), ("z", -20)), None)
    pose[HEAD] = ((("y", 40),), None)
    pose[BACK] = ((("x", 15),), None)
    return pose


def surprise(phase):
    # The arms jerk up and the body leans back, then settles.
    t = math.sin(math.pi * phase)
    return {ARM_A: ((("x", -100 * t), ("z", 30 * t)), None), ARM_B: ((("x", -100 * t), ("z", -30 * t)), None),
            BACK: ((("x", -15 * t),), None), HEAD: ((("x", -15 * t),), None)}


def investigate(phase):
    # A wary walk, leaning forward with the head sweeping about.
    pose = z.stride(20, 25, 10, 0.02)(phase)
    pose[BACK] = ((("x", 12),), None)
    pose[HEAD] = ((("y", 30 * math.sin(2 * math.pi * phase)),), None)
    return pose


# (asset id, reference name, duration, samples, pose, events)
ANIMS = [
    (0x1402, "idle", 2.0, 4, lambda p: {BACK: ((("x", 2 * math.sin(2 * math.pi * p)),), None)}, None),
    (0x1403, "walk", WALK, 8, z.stride(25, 30, 20, 0.03), z.footsteps(WALK)),
    (0x1404, "run", RUN, 8, z.stride(40, 60, 35, 0.06), z.footsteps(RUN)),
    (0x1405, "runfear", FEAR, 8, fear_stride, z.footsteps(FEAR)),
    (0x1406, "surprise", 0.8, 4, surprise, None),
    (0x1407, "investigatewalk", 1.2, 8, investigate, z.footsteps(1.2)),
    (0x1408, "backup", WALK, 8, z.stride(20, 25, 15, 0.03, back=True), z.footsteps(WALK)),
    (0x1409, "death", 1.2, 4, lambda p: z.fall(True, p), None),
    (0x140A, "idleambient1", 3.0, 6, lambda p: {HEAD: ((("y", 35 * math.sin(2 * math.pi * p)),), None)}, None),
]
ROLES = [("Idle Anim", "idle"), ("Walk Anim", "walk"), ("Run Anim", "run"), ("Run Fear Anim", "runfear"),
         ("Surprise Anim", "surprise"), ("Investigate Walk", "investigatewalk"), ("Back Up Anim", "backup"),
         ("Death 1 Anim", "death"), ("Idle Ambient 1 Anim", "idleambient1")]


def entry(asset_id, anim, events):
    lines = ['    { "id": "0x4C3200000000%04X", "type": "ANIM",' % asset_id]
    if events:
        text = json.dumps(events, separators=(", ", ": ")).replace("{", "{ ").replace("}", " }")
        lines.append('      "events": [ %s ],' % text[1:-1])
    lines.append('      "animation": %s },' % json.dumps(anim, separators=(", ", ": ")))
    return "\n".join(lines)


def main():
    ids = {name: asset_id for asset_id, name, *_ in ANIMS}
    if sys.argv[1:] == ["--record"]:
        rows = ['{ "name": "%s", "type": "asset", "value": "0x4C3200000000%04X" }' % (label, ids[name])
                for label, name in ROLES]
        print('                   "properties": [ ' + ",\n                                   ".join(rows) + " ] } ] },")
        return
    for asset_id, name, duration, samples, pose, events in ANIMS:
        print(entry(asset_id, z.animation(duration, samples, pose), events))


if __name__ == "__main__":
    main()
