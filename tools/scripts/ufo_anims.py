#!/usr/bin/env python3
"""Writes the demo saucer's and its pilot's animations as ANIM asset entries of a level stream source.

    tools/scripts/ufo_anims.py > /tmp/anims.json

prints one entry per animation in the form of data/disc/Level2.stream.json's
"assets" list, with the ids that its "UFOArch" and "UFOPilotArch" records
name; they are pasted there in place of the previous output. The saucer's
bones are tools/scripts/ufo_model.py's hull: 0 the disc, 1 the turret bone
(tag 99). Each weapon's "in" animation draws the turret up into the disc and
its "out" animation lowers it again; the phase splitter's loop spins it. The
pilot's bones: 0 the seat, 1 the body, which its lean animations roll 25
degrees to either side. The legs' "ufo_landing" unfolds the three struts of
ufo_model.py's legs from flat under the disc to straight down, and
"ufo_takingoff" folds them back ("UFOLegsArch" names them).
"""
import json
import math

from ufo_model import LEG_HINGES, LEG_HINGE_Y

HULL_REST = [(0, 0, 0), (0, 0, 0)]
PILOT_REST = [(0, 0, 0), (0, 0.15, 0)]
TURRET_IN = 0.4  # m the turret rises into the disc
LEGS_SECONDS = 0.5  # each way: the exit and the take-off wait this long for the legs
FIRST_ID = 0x4C32000000003A00


def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


LEGS_REST = [(0, 0, 0)] + [(num(x), LEG_HINGE_Y, num(z)) for x, z in LEG_HINGES]


def turn(axis, degrees):
    h = math.radians(degrees) / 2
    q = [0.0, 0.0, 0.0, math.cos(h)]
    q[axis] = math.sin(h)
    return tuple(q)


def animation(rest, duration, samples, pose):
    """samples + 1 keys from 0 to duration; pose(phase) gives {bone: (rotation, position or None)}."""
    tracks = []
    for bone in range(len(rest)):
        keys = []
        for s in range(samples + 1):
            phase = s / samples
            rotation, position = pose(phase).get(bone, ((0.0, 0.0, 0.0, 1.0), None))
            keys.append({"time": num(duration * phase), "position": [num(v) for v in position or rest[bone]],
                         "rotation": [num(v) for v in rotation]})
        if all(k["position"] == keys[0]["position"] and k["rotation"] == keys[0]["rotation"] for k in keys):
            keys = keys[:1]
        tracks.append({"target": bone, "keys": keys})
    return {"type": 1, "duration": duration, "tracks": tracks}


def turret(start, end):
    def pose(phase):
        depth = start + (end - start) * phase
        return {1: ((0.0, 0.0, 0.0, 1.0), (0, TURRET_IN * depth, 0))}
    return animation(HULL_REST, 0.5, 4, pose)


def legs(start, end):
    """Folds each strut about its hinge: 90 degrees puts it flat under the disc, pointing in."""
    def pose(phase):
        degrees = 90 * (start + (end - start) * phase)
        h = math.radians(degrees) / 2
        out = {}
        for k, (x, z) in enumerate(LEG_HINGES):
            r = math.hypot(x, z)
            axis = (z / r, 0.0, -x / r)  # along the rim, so a positive turn swings the foot inwards
            out[k + 1] = ((axis[0] * math.sin(h), 0.0, axis[2] * math.sin(h), math.cos(h)), None)
        return out
    return animation(LEGS_REST, LEGS_SECONDS, 4, pose)


def spin(phase):
    return {1: (turn(1, 360 * phase), None)}


def lean(degrees):
    return animation(PILOT_REST, 0.5, 1, lambda phase: {1: (turn(2, degrees), None)})


# In the archetype's slot order: idle, then each weapon's in and out, the phase splitter's loop between.
ANIMS = [("ufo_idle", animation(HULL_REST, 2.0, 1, lambda phase: {})),
         ("ufo_deathray_in", turret(0, 1)), ("ufo_deathray_out", turret(1, 0)),
         ("ufo_phase_in", turret(0, 1)), ("ufo_phase_out", turret(1, 0)),
         ("ufo_phase_loop", animation(HULL_REST, 1.0, 4, spin)),
         ("ufo_sonicboom_in", turret(0, 1)), ("ufo_sonicboom_out", turret(1, 0)),
         ("ufo_electrocone_in", turret(0, 1)), ("ufo_electrocone_out", turret(1, 0)),
         ("pilot_idle", animation(PILOT_REST, 2.0, 1, lambda phase: {})),
         ("pilot_lean_left", lean(-25)), ("pilot_lean_right", lean(25)),
         ("ufo_landing", legs(1, 0)), ("ufo_takingoff", legs(0, 1))]


def main():
    for n, (name, anim) in enumerate(ANIMS):
        entry = {"id": "0x%016X" % (FIRST_ID + n), "type": "ANIM", "name": name, "animation": anim}
        print("    " + json.dumps(entry) + ",")


if __name__ == "__main__":
    main()
