#!/usr/bin/env python3
"""Writes the demo boss mech's animations as ANIM asset entries of a level stream source.

    tools/scripts/boss_mech_anims.py > /tmp/anims.json

prints, in the form of data/disc/Level2.stream.json's "assets" list and with
the ids its "BossMechAnims" and "BossShieldLook" records name, the body's
"idle" and "Melee", its 32 own animations in slot order (stomp to sprint),
and the shield's "idle". The body stands still in each (its bones are those
of tools/scripts/boss_mech_model.py); the animations carry the notifications
that time the boss's attacks: "MELEEHIT", "STOMP", "KICKHIT", "EMP_START" and
"EMP_TRIGGER", "THROW_DIG", "THROW_RELEASE", "SUMMON_STOMP", "JUMP_LAND",
"STOMP_BIG", and the sprint's "LEFT_FOOTSTEP" and "RIGHT_FOOTSTEP".
"""
import json

from boss_mech_model import BODY_BONES, SHIELD_BONES, local_translation

FIRST_ID = 0x4C32000000005110
NOTE = 2  # the animation event that reaches the boss as a notification

# (reference name, duration, notifications (time, name))
BODY_ANIMS = [
    ("idle", 2.0, []), ("Melee", 1.0, [(0.5, "MELEEHIT")]),
    ("stomp", 1.0, [(0.4, "STOMP")]), ("prestomp", 0.6, []), ("stomploop", 1.0, []),
    ("kick", 1.0, [(0.5, "KICKHIT")]), ("ramcharge", 1.0, []), ("ram", 1.0, []), ("ramstop", 0.8, []),
    ("ramsmash", 1.0, []), ("knockdown_front", 1.0, []), ("knockdown_front_loop", 1.0, []),
    ("knockdown_front_getup", 1.2, []), ("knockdown_rear", 1.0, []), ("knockdown_rear_loop", 1.0, []),
    ("knockdown_rear_getup", 1.2, []), ("emp_slam_charge", 1.0, [(0.1, "EMP_START")]), ("emp_slam_loop", 1.0, []),
    ("emp_slam", 1.0, [(0.4, "EMP_TRIGGER")]), ("rock_dig", 1.2, [(0.6, "THROW_DIG")]), ("rock_hold", 1.0, []),
    ("rock_throw", 1.0, [(0.5, "THROW_RELEASE")]), ("rock_summon_stomp", 1.0, [(0.4, "SUMMON_STOMP")]),
    ("rock_healing_suck", 1.5, []), ("jump_begin", 0.6, []), ("jump_idle", 1.0, []),
    ("jump_end", 0.8, [(0.2, "JUMP_LAND")]), ("landingpad_stomp", 1.0, [(0.4, "STOMP_BIG")]),
    ("taunt_idle", 2.0, []), ("taunt3", 2.0, []), ("eyebeam_enter_turret", 0.8, []), ("eyebeam_turret", 1.0, []),
    ("eyebeam_fire", 0.5, []), ("sprint", 0.8, [(0.2, "LEFT_FOOTSTEP"), (0.6, "RIGHT_FOOTSTEP")]),
]


def num(value):
    value = round(value, 5)
    return int(value) if value == int(value) else value


def still(bones, duration):
    tracks = [{"target": i, "keys": [{"time": 0, "position": [num(v) for v in local_translation(bones, i)],
                                      "rotation": [0, 0, 0, 1]}]} for i in range(len(bones))]
    return {"type": 1, "duration": duration, "tracks": tracks}


def entries():
    out = []
    for i, (name, duration, notes) in enumerate(BODY_ANIMS):
        entry = {"id": "0x%016X" % (FIRST_ID + i), "type": "ANIM", "name": name}
        if notes:
            entry["events"] = [{"time": time, "type": NOTE, "name": note} for time, note in notes]
        entry["animation"] = still(BODY_BONES, duration)
        out.append(entry)
    out.append({"id": "0x%016X" % (FIRST_ID + len(BODY_ANIMS)), "type": "ANIM", "name": "shield_idle",
                "animation": still(SHIELD_BONES, 2.0)})
    return out


if __name__ == "__main__":
    print(json.dumps(entries()))
