#!/usr/bin/env python3
"""Writes the demo mech's animations as ANIM asset entries of a level stream source.

    tools/scripts/gorbo_anims.py > /tmp/anims.json

prints one entry per animation ("initial_idle", "idle", "deactivated_idle",
"walk", "run", "jump", then the hatch partials, the summon, EMP and
knock-down animations) in the form of data/disc/Level2.stream.json's "assets"
list, with the ids that its "GorboArch" record names; they are pasted there in
place of the previous output. Bones are the model's transforms
(tools/scripts/gorbo_model.py): 0 root, 1 hips, 2 chest, 3 head, 4 jaw, 5/7
upper arms, 6/8 hands, 9/11 legs, 10/12 feet, 13 hatch, 14 hatch door. The
chest stays upright in every pose: the parked collision's chest sphere hangs
from it.
"""
import json
import math

REST = [(0, 0, 0), (0, 2.4, 0), (0, 1.4, 0), (0, 1.4, 0), (0, -0.3, 0.5), (1.3, 0.6, 0), (0.2, -1.8, 0),
        (-1.3, 0.6, 0), (-0.2, -1.8, 0), (0.6, -0.2, 0), (0, -2.2, 0), (-0.6, -0.2, 0), (0, -2.2, 0),
        (0, 0.2, -1.0), (0, 0, -0.1)]
HIPS, CHEST, HEAD, JAW, ARM_A, HAND_A, ARM_B, HAND_B, LEG_A, FOOT_A, LEG_B, FOOT_B = range(1, 13)
FIRST_ID = 0x4C32000000002B01


def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


def turn_x(degrees):
    h = math.radians(degrees) / 2
    return (math.sin(h), 0.0, 0.0, math.cos(h))


def animation(duration, samples, pose):
    """samples + 1 keys from 0 to duration; pose(phase) gives {bone: (degrees about x, position or None)}."""
    tracks = []
    for bone in range(len(REST)):
        keys = []
        for s in range(samples + 1):
            phase = s / samples
            degrees, position = pose(phase).get(bone, (0.0, None))
            keys.append({"time": num(duration * phase), "position": [num(v) for v in position or REST[bone]],
                         "rotation": [num(v) for v in turn_x(degrees)]})
        if all(k["position"] == keys[0]["position"] and k["rotation"] == keys[0]["rotation"] for k in keys):
            keys = keys[:1]
        tracks.append({"target": bone, "keys": keys})
    return {"type": 1, "duration": duration, "tracks": tracks}


def stand(slump):
    return lambda phase: {HEAD: (slump, None), ARM_A: (slump / 2, None), ARM_B: (slump / 2, None)}


def stride(swing, bob):
    def pose(phase):
        s = math.sin(2 * math.pi * phase)
        return {HIPS: (0.0, (0, REST[HIPS][1] - bob * abs(math.cos(2 * math.pi * phase)), 0)),
                LEG_A: (-swing * s, None), LEG_B: (swing * s, None),
                ARM_A: (swing * s / 2, None), ARM_B: (-swing * s / 2, None)}
    return pose


def jump(phase):
    # Crouched at take-off, stretched at the apex, legs forward for the landing; scrubbed by the mech.
    tuck = math.sin(math.pi * phase)
    return {LEG_A: (-30 * tuck, None), LEG_B: (-30 * tuck, None), ARM_A: (-60 * tuck, None),
            ARM_B: (-60 * tuck, None)}


ANIMS = [("initial_idle", animation(2.0, 1, stand(0.0))), ("idle", animation(2.0, 1, stand(0.0))),
         ("deactivated_idle", animation(1.0, 4, stand(20.0))), ("walk", animation(1.2, 8, stride(20.0, 0.15))),
         ("run", animation(0.8, 8, stride(35.0, 0.3))), ("jump", animation(1.0, 8, jump))]


# The vehicle's own animations: hatch, summon, EMP and knock-down. Their ids
# follow from FIRST_VEHICLE_ID, apart from the walking set's.
FIRST_VEHICLE_ID = 0x4C32000000002B40
HATCH_DOOR = 14


def partial(duration, samples, pose, bones):
    """An animation of the listed bones only, blended over the full-body one."""
    anim = animation(duration, samples, pose)
    anim["tracks"] = [track for track in anim["tracks"] if track["target"] in bones]
    return anim


def hatch(opening):
    # The door swings 100 degrees open about its side axis.
    return lambda phase: {HATCH_DOOR: (-100.0 * (phase if opening else 1.0 - phase), None)}


def summon_fall(phase):
    # Arms raised and legs hanging while it drops onto the pad.
    return {ARM_A: (-150.0, None), ARM_B: (-150.0, None), LEG_A: (15.0, None), LEG_B: (-15.0, None),
            HEAD: (-15.0, None)}


def summon_land(phase):
    # Crouched on impact, standing again at the end.
    dip = math.sin(math.pi * min(1.0, phase * 1.5))
    return {HIPS: (0.0, (0, REST[HIPS][1] - 0.8 * dip, 0)), LEG_A: (-40 * dip, None), LEG_B: (-40 * dip, None),
            ARM_A: (-150.0 * (1.0 - phase), None), ARM_B: (-150.0 * (1.0 - phase), None)}


def emp_shudder(phase):
    # Slumped, twitching head and arms while the charge runs through it.
    twitch = 8.0 * math.sin(6 * math.pi * phase)
    return {HEAD: (25.0 + twitch, None), ARM_A: (20.0 - twitch, None), ARM_B: (20.0 + twitch, None),
            HIPS: (0.0, (0, REST[HIPS][1] - 0.2, 0))}


def knocked(forward, start, end):
    """The body pitched about the hips from start to end (0 standing, 1 on the ground), face down when forward."""
    sign = 1.0 if forward else -1.0

    def pose(phase):
        lying = start + (end - start) * phase
        return {HIPS: (sign * 80.0 * lying, (0, REST[HIPS][1] - 1.6 * lying, 0)),
                LEG_A: (-sign * 70.0 * lying, None), LEG_B: (-sign * 70.0 * lying, None),
                ARM_A: (-sign * 60.0 * lying, None), ARM_B: (-sign * 60.0 * lying, None)}
    return pose


VEHICLE_ANIMS = [("extendhatch_partial", partial(0.6, 6, hatch(True), {HATCH_DOOR})),
                 ("retracthatch_partial", partial(0.6, 6, hatch(False), {HATCH_DOOR})),
                 ("summon_falling", animation(1.0, 1, summon_fall)),
                 ("summon_land", animation(1.0, 8, summon_land)),
                 ("emp_hit_reaction", animation(1.0, 12, emp_shudder)),
                 ("knockdown_front", animation(0.6, 6, knocked(True, 0.0, 1.0))),
                 ("knockdown_front_loop", animation(1.0, 1, knocked(True, 1.0, 1.0))),
                 ("knockdown_front_getup", animation(1.2, 8, knocked(True, 1.0, 0.0))),
                 ("knockdown_rear", animation(0.6, 6, knocked(False, 0.0, 1.0))),
                 ("knockdown_rear_loop", animation(1.0, 1, knocked(False, 1.0, 1.0))),
                 ("knockdown_rear_getup", animation(1.2, 8, knocked(False, 1.0, 0.0)))]


def print_entries(first_id, anims):
    for n, (name, anim) in enumerate(anims):
        entry = {"id": "0x%016X" % (first_id + n), "type": "ANIM", "name": name, "animation": anim}
        print("    " + json.dumps(entry) + ",")


def main():
    print_entries(FIRST_ID, ANIMS)
    print_entries(FIRST_VEHICLE_ID, VEHICLE_ANIMS)


if __name__ == "__main__":
    main()
