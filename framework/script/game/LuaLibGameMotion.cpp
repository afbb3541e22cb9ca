// The "game" functions that place, turn and move locatables: teleports,
// rotations, the motion controllers scripts attach, the spline follower's
// switches and position queries. Registered by LuaLibGame::Init in the
// table's order.
//
// Like the media functions, these refuse a call that leaves off an argument
// that is not optional: a script error, not a silent no-op.
#include "framework/script/game/LuaLibGameMotion.h"
#include "engine/core/math/Scalar.h"

#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneAttachController.h"
#include "framework/motion/CForceAddPosController.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/motion/CForceAttachController.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/motion/CForceFaceController.h"
#include "framework/motion/CForceInterpRotationController.h"
#include "framework/motion/CForceRotateController.h"
#include "framework/motion/CMotionControllerArc.h"
#include "framework/motion/CMotionControllerWait.h"
#include "framework/motion/CMoveToPosController.h"
#include "framework/motion/CMoveToPosDampedController.h"
#include "framework/motion/CSplineFollow.h"
#include "framework/motion/CTrackClosestPointOnLineController.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CFloatControl.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CNamedObject.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/script/CAgentLuaCall.h"
#include "framework/script/LuaArguments.h"
#include "framework/visual/CMesh.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/core/math/VectorMath.h"

#include <lua.hpp>

#include <cmath>

namespace {
// A FLOAT used as a flag: true when not 0 after truncation toward zero.
bool truthy(void* arg, float fallback)
{
    // The fallback is used when the argument was left off. Truncation makes 0.5 and -0.9 false,
    // while 1 and -1 are true. The spline switches compare with 0 directly, so 0.5 counts as true
    // there.
    return std::trunc(LuaArgFloat(arg, fallback)) != 0.0f;
}

// The cast from void* checks nothing, so use it just on a slot whose tag is CLocatable's class
// info. Null passes through and is for the caller to test.
CLocatable* locatable(void* arg)
{
    return static_cast<CLocatable*>(arg);
}

// Reads three neighbouring slots as x, y and z, so the pointer must have at least three slots from
// there on. A component that was left off takes the fallback, which lets the attach functions
// treat missing offsets as zero.
Qorv::Vector3 vector(void** args, float fallback = 0.0f)
{
    return Qorv::Vector3(LuaArgFloat(args[0], fallback), LuaArgFloat(args[1], fallback),
                         LuaArgFloat(args[2], fallback));
}

// The object must not be null; callers test it first. The position is the provided one, read at
// the moment of the call, so later movement does not change the copy returned.
Qorv::Vector3 currentPos(const CLocatable* object)
{
    Qorv::Vector3 pos;
    object->GetProvidedPos(pos);
    return pos;
}

// Counterpart of currentPos for the rotation, with the same need for an object that is not null.
Qorv::Quat currentRot(const CLocatable* object)
{
    Qorv::Quat rot;
    object->GetProvidedRot(rot);
    return rot;
}

// Heading turns about y, pitch about x, roll about z; the angles are in radians.
Qorv::Vector3 headingPitchRollToEuler(float heading, float pitch, float roll)
{
    // The order changes here: the first two values swap places. Heading 1, pitch 2, roll 3 becomes
    // the vector (2, 1, 3).
    return Qorv::Vector3(pitch, heading, roll);
}

// Degrees (heading, pitch, roll) to the controllers' rotation angles in radians.
Qorv::Vector3 degreesToEuler(void** args)
{
    // Takes three neighbouring slots in script order. Heading 90 with no pitch or roll gives about
    // (0, 1.571, 0). An angle that was left off counts as 0.
    return headingPitchRollToEuler(LuaArgFloat(args[0]) * Qorv::kRadiansPerDegreeShort,
                                   LuaArgFloat(args[1]) * Qorv::kRadiansPerDegreeShort,
                                   LuaArgFloat(args[2]) * Qorv::kRadiansPerDegreeShort);
}

// The completion agent: the named global function, called with the object's name.
Qorv::Agent* completionAgent(void* function, CLocatable* object)
{
    // An object that is not a CNamedObject has no name to pass on, so the agent is then made with
    // a null name. The object itself must not be null.
    auto* named = static_cast<CNamedObject*>(object->GetAs(&CNamedObject::s_ClassInfo));
    return LuaArgCompletionAgent(function, named ? named->GetName() : nullptr);
}

// Finishes a newly created controller. HandleAttachment is a separate step after the constructor,
// and without it the controller would be built but not attached. Nothing in these functions keeps
// or deletes the controller afterwards.
template <class Controller>
void attach(Controller* controller)
{
    if (controller)
        controller->HandleAttachment();
}

// The overload for motions that can report their end. It is chosen by the second argument even
// when that pointer is null, so an omitted script still goes through completionAgent.
template <class Controller>
void attach(Controller* controller, void* function)
{
    if (!controller)
        return;
    // The agent is set before the attachment is handled, so it is already in place during
    // HandleAttachment. The name it carries comes from the object the controller reports as its
    // own.
    controller->SetCompletionAgent(completionAgent(function, controller->GetControlledOb()));
    controller->HandleAttachment();
}

// The axis-angle rotation of an (turns, x, y, z) argument list; a zero axis turns about z.
Qorv::Quat axisAngle(void** args)
{
    // Slot 0 holds the turns, so the axis starts one slot later.
    Qorv::Vector3 axis = vector(args + 1);
    const float length = Qorv::VectorLength(axis);
    // The axis is scaled to length 1, as the quaternion needs: (0, 2, 0) becomes (0, 1, 0). The
    // length test also keeps a zero axis from being divided by zero.
    axis = length > 0.0f ? Qorv::Vector3(axis.x / length, axis.y / length, axis.z / length)
                         : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    Qorv::Quat rot;
    // One whole turn is 1, so 0.25 turns gives about 1.571 radians, a right angle.
    Qorv::QuatFromAxisAngle(rot, axis, LuaArgFloat(args[0]) * Qorv::kTwoPi);
    return rot;
}

// The object and (turns, x, y, z) of the two axis-angle setters.
CLocatable* axisAngleArguments(lua_State* state, const char* name, Qorv::Quat& rot)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT};
    void* args[5];
    getRequiredArguments(state, name, 5, 5, tags, args);
    // The rotation is worked out even when the object is null; the callers look at the returned
    // pointer before using it.
    rot = axisAngle(args + 1);
    return locatable(args[0]);
}

// The two objects of a two-object function.
void twoLocatables(lua_State* state, const char* name, CLocatable*& a, CLocatable*& b)
{
    // Either pointer may come back null, and both are written whatever the outcome, so the callers
    // can declare them without a value and then test the two together.
    const void* tags[] = {&CLocatable::s_ClassInfo, &CLocatable::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    a = locatable(args[0]);
    b = locatable(args[1]);
}

int teleportToObject(lua_State* state)
{
    CLocatable* object;
    CLocatable* target;
    twoLocatables(state, "teleport_to_object", object, target);
    // Copies the target's position and rotation once. The object does not follow the target
    // afterwards; attach_to_object is the call that sets up a controller for that.
    if (object && target)
        object->ControlTeleport(currentPos(target), currentRot(target), Qorv::Vector3::ZERO);
    return 0;
}

int setObjectRot(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[4];
    getRequiredArguments(state, "set_object_rot", 4, 4, tags, args);
    if (CLocatable* object = locatable(args[0]))
    {
        // Degrees become radians, then Euler angles, then a quaternion. object_set_rotation ends
        // in the same SetControlRot call but starts from an axis and a number of turns.
        Qorv::Quat rot;
        Qorv::QuatFromEuler(rot, degreesToEuler(args + 1));
        object->SetControlRot(rot);
    }
    return 0;
}

int teleportToPos(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[4];
    getRequiredArguments(state, "teleport_to_pos", 4, 4, tags, args);
    // Passes no rotation, unlike teleport_to_object, which hands over the target's as well.
    if (CLocatable* object = locatable(args[0]))
        object->ControlTeleport(vector(args + 1), Qorv::Vector3::ZERO);
    return 0;
}

// Rotation comes before position in the arguments.
int stopObjectMotion(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, "stop_object_motion", 1, 3, tags, args);
    // The slots are swapped on the way: position, slot 2, goes first and rotation, slot 1, second.
    // Both default to 1, so a call with the object alone passes true for both, and a call with the
    // object and 0 passes true for position and false for rotation.
    if (CLocatable* object = locatable(args[0]))
        MotionManager::DestroyMotionController(object, truthy(args[2], 1.0f), truthy(args[1], 1.0f));
    return 0;
}

int objectSetRotation(lua_State* state)
{
    Qorv::Quat rot;
    // The angle here is in turns and comes before the axis, whereas set_object_rot takes three
    // angles in degrees.
    if (CLocatable* object = axisAngleArguments(state, "object_set_rotation", rot))
        object->SetControlRot(rot);
    return 0;
}

int objectGetRotation(lua_State* state)
{
    Qorv::Vector4 axisAngle;
    if (auto* object = getOnlyObjectArgument<CLocatable>(state, "object_get_rotation"))
    {
        Qorv::QuatToAxisAngle(axisAngle, currentRot(object));
        // Radians back to turns, the unit the setters use: about 1.571 becomes 0.25.
        axisAngle.w /= Qorv::kTwoPi;
    }
    // The axis is pushed first and the turns last. object_set_rotation takes the turns first, so a
    // script that saves a rotation and puts it back has to reorder the four values.
    lua_pushnumber(state, axisAngle.x);
    lua_pushnumber(state, axisAngle.y);
    lua_pushnumber(state, axisAngle.z);
    lua_pushnumber(state, axisAngle.w);
    return 4;
}

// The turn is about the object's own axes: current rotation on the left.
int objectRotate(lua_State* state)
{
    Qorv::Quat turn;
    // Quaternion products depend on order; with the factors swapped the turn would be about the
    // world's axes. A quarter turn about y on an object lying on its side thus turns it about its
    // own tilted y axis.
    if (CLocatable* object = axisAngleArguments(state, "object_rotate", turn))
        object->SetControlRot(currentRot(object) * turn);
    return 0;
}

int attachToObject(lua_State* state)
{
    CLocatable* object;
    CLocatable* leader;
    twoLocatables(state, "attach_to_object", object, leader);
    // Both objects must exist before the controller is created, since its constructor is given the
    // two pointers.
    if (object && leader)
        attach(new CForceAttachController(object, leader, true));
    return 0;
}

int attachToBone(lua_State* state)
{
    // Slot 2 is the bone number, slots 3 to 5 and 6 to 8 are two vectors, and slots 9 to 11 are
    // heading, pitch and roll in degrees. Just the object and the mesh are required.
    const void* tags[] = {&CLocatable::s_ClassInfo, &CMesh::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT,    LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT,    LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[12];
    getRequiredArguments(state, "attach_to_bone", 2, 12, tags, args);
    CLocatable* object = locatable(args[0]);
    auto* mesh = static_cast<CMesh*>(args[1]);
    // A bone number left off becomes -1; one that is given is cut toward zero, so 3.9 selects 3.
    // Missing vectors and angles come out as zeros.
    if (object && mesh)
        attach(new CForceAttachBoneController(object, mesh, static_cast<int>(LuaArgFloat(args[2], -1.0f)),
                                              vector(args + 3), vector(args + 6), degreesToEuler(args + 9)));
    return 0;
}

int attachToObjectOffset(lua_State* state)
{
    // Slots 2 to 4 are a vector, slot 5 is a flag, slots 6 to 8 are a second vector and slots 9 to
    // 11 are angles in degrees. The flag sits between the vectors in the script's order but
    // follows them in the constructor's.
    const void* tags[] = {&CLocatable::s_ClassInfo, &CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[12];
    getRequiredArguments(state, "attach_to_object_offset", 2, 12, tags, args);
    CLocatable* object = locatable(args[0]);
    CLocatable* leader = locatable(args[1]);
    // The flag is true for values above 0, so 0.5 counts as true and -1 as false. This differs
    // from truthy, which would give the opposite answer for both.
    if (object && leader)
        attach(new CForceAttachOffsetController(object, leader, vector(args + 2), vector(args + 6),
                                                LuaArgFloat(args[5]) > 0.0f, degreesToEuler(args + 9)));
    return 0;
}

// The follower and the number of a spline follower switch.
CSplineFollow* splineArguments(lua_State* state, const char* name, float& value)
{
    const void* tags[] = {&CSplineFollow::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, name, 2, 2, tags, args);
    // Written even when the follower is null, so the three callers can leave their variable unset
    // and test just the returned pointer.
    value = LuaArgFloat(args[1]);
    return static_cast<CSplineFollow*>(args[0]);
}

int splineFollowSetPathTime(lua_State* state)
{
    float time;
    // The number is passed on unchanged, with no clamping to a range here.
    if (CSplineFollow* follower = splineArguments(state, "spline_follow_set_path_time", time))
        follower->SetPathTime(time);
    return 0;
}

int splineFollowSetReverse(lua_State* state)
{
    float value;
    // Compares with 0 without truncating, so 0.5 or -1 switches reverse on and just 0 switches it
    // off.
    if (CSplineFollow* follower = splineArguments(state, "spline_follow_set_reverse", value))
        follower->SetReverse(value != 0.0f);
    return 0;
}

int splineFollowSetProvidingRotation(lua_State* state)
{
    float value;
    // Uses the same test as the reverse switch: a value other than 0 means true.
    if (CSplineFollow* follower = splineArguments(state, "spline_follow_set_providing_rotation", value))
        follower->SetProvidingRotation(value != 0.0f);
    return 0;
}

int attachToObjectsAddpos(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, &CLocatable::s_ClassInfo, &CLocatable::s_ClassInfo,
                          LuaArgType_FLOAT};
    void* args[4];
    getRequiredArguments(state, "attach_to_objects_addpos", 3, 4, tags, args);
    CLocatable* object = locatable(args[0]);
    // The three objects must be present or nothing is attached. The fourth argument is a flag that
    // is false when left off.
    if (object && args[1] && args[2])
        attach(new CForceAddPosController(object, locatable(args[1]), locatable(args[2]), truthy(args[3], 0.0f)));
    return 0;
}

int trackClosestPointOnLine(lua_State* state)
{
    // After the two objects come two vectors, in slots 2 to 4 and 5 to 7, and the eight arguments
    // are all required.
    const void* tags[] = {&CLocatable::s_ClassInfo, &CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[8];
    getRequiredArguments(state, "track_closest_point_on_line", 8, 8, tags, args);
    CLocatable* object = locatable(args[0]);
    CLocatable* leader = locatable(args[1]);
    if (object && leader)
        attach(new CTrackClosestPointOnLineController(object, leader, vector(args + 2), vector(args + 5)));
    return 0;
}

// The object, destination and one number of the move functions, with an optional completion script.
CLocatable* moveArguments(lua_State* state, const char* name, Qorv::Vector3& destination, float& value, void*& function)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[6];
    getRequiredArguments(state, name, 5, 6, tags, args);
    // The number in slot 4 is a speed for move_to_pos and a time for move_to_pos_in_time. The
    // script's slot is handed on as it is; attach later makes the agent from it, because that
    // needs the controller's object.
    destination = vector(args + 1);
    value = LuaArgFloat(args[4]);
    function = args[5];
    return locatable(args[0]);
}

int moveToPos(lua_State* state)
{
    Qorv::Vector3 destination;
    float speed;
    void* function;
    // The null last argument means that no float control is involved, so the given number is the
    // speed.
    if (CLocatable* object = moveArguments(state, "move_to_pos", destination, speed, function))
        attach(new CMoveToPosController(object, destination, speed, nullptr), function);
    return 0;
}

int moveToPosInTime(lua_State* state)
{
    Qorv::Vector3 destination;
    float time;
    void* function;
    // The object is tested right after the arguments are read, because the speed below needs its
    // current position.
    CLocatable* object = moveArguments(state, "move_to_pos_in_time", destination, time, function);
    if (!object)
        return 0;
    // The time is turned into a constant speed from the distance at this moment: 10 units in a
    // time of 2 gives 5. Times below 0.01, zero and negative ones included, take a fixed high
    // speed instead, which avoids dividing by zero and a negative speed. An object already at its
    // destination gets speed 0.
    const float speed = time < 0.01f ? 10000.0f : Qorv::VectorLength(destination - currentPos(object)) / time;
    attach(new CMoveToPosController(object, destination, speed, nullptr), function);
    return 0;
}

int moveToPosDamped(lua_State* state)
{
    // Slots 1 to 3 are the destination, slots 4 to 8 are five numbers passed to the controller in
    // the same order, and slot 9 is the optional completion script.
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_STRING};
    void* args[10];
    getRequiredArguments(state, "move_to_pos_damped", 9, 10, tags, args);
    if (CLocatable* object = locatable(args[0]))
        attach(new CMoveToPosDampedController(object, vector(args + 1), LuaArgFloat(args[4]), LuaArgFloat(args[5]),
                                              LuaArgFloat(args[6]), LuaArgFloat(args[7]), LuaArgFloat(args[8])),
               args[9]);
    return 0;
}

// The float control's value is the speed.
int moveToPosSpeedControl(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo,    LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          &CFloatControl::s_ClassInfo, LuaArgType_STRING};
    void* args[6];
    getRequiredArguments(state, "move_to_pos_speed_control", 5, 6, tags, args);
    CLocatable* object = locatable(args[0]);
    auto* control = static_cast<CFloatControl*>(args[4]);
    // The number that move_to_pos fills with a speed is 0 here, and the control is passed in its
    // place. Without a control nothing is attached, so the object is not left with a motion of
    // speed 0.
    if (object && control)
        attach(new CMoveToPosController(object, vector(args + 1), 0.0f, control), args[5]);
    return 0;
}

int moveToRotation(lua_State* state)
{
    // The completion script is in slot 5, in the middle of the list, with four optional numbers
    // after it. The order matters to scripts that pass those numbers, since they must also account
    // for slot 5.
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT,  LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_STRING, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT};
    void* args[10];
    getRequiredArguments(state, "move_to_rotation", 5, 10, tags, args);
    // The target angles are converted from degrees, but the numbers in slot 4 and slots 6 to 9 are
    // passed on without conversion. Those of slots 6 to 9 that are left off become 0.
    if (CLocatable* object = locatable(args[0]))
        attach(new CForceInterpRotationController(object, degreesToEuler(args + 1), LuaArgFloat(args[4]),
                                                  LuaArgFloat(args[6]), LuaArgFloat(args[7]), LuaArgFloat(args[8]),
                                                  LuaArgFloat(args[9])),
               args[5]);
    return 0;
}

int arcToPos(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[7];
    getRequiredArguments(state, "arc_to_pos", 6, 7, tags, args);
    // The arc starts from where the object is at the time of the call. The last two numbers trade
    // places: slot 5 becomes the y component of a vector, and slot 4 follows it as the
    // constructor's last argument.
    if (CLocatable* object = locatable(args[0]))
        attach(new CMotionControllerArc(object, currentPos(object), vector(args + 1),
                                        Qorv::Vector3(0.0f, LuaArgFloat(args[5]), 0.0f), LuaArgFloat(args[4])),
               args[6]);
    return 0;
}

int waitInPlace(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_STRING};
    void* args[3];
    getRequiredArguments(state, "wait", 2, 3, tags, args);
    // The position is captured now and given to the controller as the place to wait. With a
    // completion script this can serve as a pause between two moves.
    if (CLocatable* object = locatable(args[0]))
        attach(new CMotionControllerWait(object, currentPos(object), LuaArgFloat(args[1])), args[2]);
    return 0;
}

int forceFaceToObject(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, &CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT,         LuaArgType_FLOAT,         LuaArgType_FLOAT};
    void* args[7];
    getRequiredArguments(state, "force_face_to_object", 2, 7, tags, args);
    CLocatable* object = locatable(args[0]);
    CLocatable* leader = locatable(args[1]);
    if (!object || !leader)
        return 0;
    // The up vector defaults to (0, 1, 0), because y alone has a fallback of 1. Its components
    // default one by one: giving just x as 1 results in (1, 1, 0).
    const Qorv::Vector3 up(LuaArgFloat(args[2]), LuaArgFloat(args[3], 1.0f), LuaArgFloat(args[4]));
    // The rate is given in degrees and passed in radians, so 180 becomes about 3.142. Left off, it
    // is 0.
    const float rate = LuaArgFloat(args[6]) * Qorv::kRadiansPerDegreeShort;
    attach(new CForceFaceController(object, leader, up, truthy(args[5], 0.0f), rate));
    return 0;
}

// An axis of no length attaches nothing: the object's controllers stay as they were.
int controlRotation(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT, LuaArgType_FLOAT,
                          LuaArgType_FLOAT};
    void* args[5];
    getRequiredArguments(state, "control_rotation", 5, 5, tags, args);
    CLocatable* object = locatable(args[0]);
    const Qorv::Vector3 axis = vector(args + 1);
    const float length = Qorv::VectorLength(axis);
    // The axis is scaled to length 1, so (0, 0, 4) acts as (0, 0, 1) and its length has no effect
    // on the rotation. The number in slot 4 is passed on without conversion. axisAngle treats a
    // zero axis differently: it falls back to z.
    if (object && length > 0.0f)
        attach(new CForceRotateController(object, Qorv::Vector3(axis.x / length, axis.y / length, axis.z / length),
                                          LuaArgFloat(args[4])));
    return 0;
}

int getObjectPos(lua_State* state)
{
    auto* object = getOnlyObjectArgument<CLocatable>(state, "get_object_pos");
    // A null object gives the origin, so the script receives three numbers in either case and
    // cannot tell this from an object that stands at the origin.
    const Qorv::Vector3 pos = object ? currentPos(object) : Qorv::Vector3::ZERO;
    lua_pushnumber(state, pos.x);
    lua_pushnumber(state, pos.y);
    lua_pushnumber(state, pos.z);
    return 3;
}

// Heading, pitch and roll in degrees, pushed in the order pitch, heading, roll.
int getObjectRot(lua_State* state)
{
    Qorv::Vector3 euler;
    if (auto* object = getOnlyObjectArgument<CLocatable>(state, "get_object_rot"))
        Qorv::QuatToEuler(euler, currentRot(object));
    // The Euler vector holds pitch in x and heading in y, as headingPitchRollToEuler lays it out;
    // this puts heading first again.
    const Qorv::Vector3 headingPitchRoll(euler.y, euler.x, euler.z);
    // Pitch leaves first and heading second, while set_object_rot takes heading first. A script
    // that copies a rotation from one object to another must swap the first two results.
    lua_pushnumber(state, headingPitchRoll.y * Qorv::kDegreesPerRadian);
    lua_pushnumber(state, headingPitchRoll.x * Qorv::kDegreesPerRadian);
    lua_pushnumber(state, headingPitchRoll.z * Qorv::kDegreesPerRadian);
    return 3;
}

int distBetweenObjects(lua_State* state)
{
    CLocatable* a;
    CLocatable* b;
    twoLocatables(state, "dist_between_objects", a, b);
    // A missing object gives 0, the same answer as two objects at one point, so a script that
    // tests for nearness sees a missing object as near.
    lua_pushnumber(state, a && b ? Qorv::VectorLength(currentPos(a) - currentPos(b)) : 0.0f);
    return 1;
}

int distBetweenObjectsXz(lua_State* state)
{
    CLocatable* a;
    CLocatable* b;
    twoLocatables(state, "dist_between_objects_xz", a, b);
    float distance = 0.0f;
    if (a && b)
    {
        Qorv::Vector3 delta = currentPos(a) - currentPos(b);
        // Dropping y before the length is taken leaves the distance on the ground plane: a
        // difference of (3, 7, 4) becomes (3, 0, 4) and gives 5.
        delta.y = 0.0f;
        distance = Qorv::VectorLength(delta);
    }
    lua_pushnumber(state, distance);
    return 1;
}

int triggerZoneCountObjects(lua_State* state)
{
    auto* zone = getOnlyObjectArgument<CTriggerZone>(state, "trigger_zone_count_objects");
    // A null zone counts as empty.
    lua_pushnumber(state, zone ? zone->GetOccupantCount() : 0);
    return 1;
}

// Only while a cutscene plays; the bone is an index into its transforms.
int cutsceneAttachToTransform(lua_State* state)
{
    // The second tag is INT, not FLOAT as for the other numbers in these functions, so its slot
    // points to an int and is read through int* below instead of LuaArgFloat.
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_INT};
    void* args[2];
    getRequiredArguments(state, "cutscene_attach_to_transform", 2, 2, tags, args);
    CLocatable* object = locatable(args[0]);
    CCutscene* cutscene = CCutscene::GetActiveCutscene();
    // An active cutscene may already have ended, so both conditions are tested. The index is read
    // inside this branch, after the object and the cutscene are known to exist, and is not checked
    // against the number of transforms here.
    if (object && cutscene && !cutscene->CutsceneHasEnded())
        attach(new CCutsceneAttachController(object, cutscene, static_cast<unsigned int>(*static_cast<int*>(args[1]))));
    return 0;
}

} // namespace

namespace LuaLibGameMotion {

// Each row ties a script name to its function and section. The same name is written again in the
// function or in its call to an argument helper, so a rename must change both places. Rows can
// differ from the C++ name: "wait" runs waitInPlace.
const LuaLibGame::SFunction kFunctions[] = {
    {"teleport_to_object", teleportToObject, LuaLibGame::kSectionPlacement},
    {"set_object_rot", setObjectRot, LuaLibGame::kSectionPlacement},
    {"teleport_to_pos", teleportToPos, LuaLibGame::kSectionPlacement},
    {"stop_object_motion", stopObjectMotion, LuaLibGame::kSectionPlacement},
    {"object_set_rotation", objectSetRotation, LuaLibGame::kSectionMotion},
    {"object_get_rotation", objectGetRotation, LuaLibGame::kSectionMotion},
    {"object_rotate", objectRotate, LuaLibGame::kSectionMotion},
    {"attach_to_object", attachToObject, LuaLibGame::kSectionMotion},
    {"attach_to_bone", attachToBone, LuaLibGame::kSectionMotion},
    {"attach_to_object_offset", attachToObjectOffset, LuaLibGame::kSectionMotion},
    {"spline_follow_set_path_time", splineFollowSetPathTime, LuaLibGame::kSectionMotion},
    {"spline_follow_set_reverse", splineFollowSetReverse, LuaLibGame::kSectionMotion},
    {"spline_follow_set_providing_rotation", splineFollowSetProvidingRotation, LuaLibGame::kSectionMotion},
    {"attach_to_objects_addpos", attachToObjectsAddpos, LuaLibGame::kSectionMotion},
    {"track_closest_point_on_line", trackClosestPointOnLine, LuaLibGame::kSectionMotion},
    {"move_to_pos", moveToPos, LuaLibGame::kSectionMotion},
    {"move_to_pos_in_time", moveToPosInTime, LuaLibGame::kSectionMotion},
    {"move_to_pos_damped", moveToPosDamped, LuaLibGame::kSectionMotion},
    {"move_to_pos_speed_control", moveToPosSpeedControl, LuaLibGame::kSectionMotion},
    {"move_to_rotation", moveToRotation, LuaLibGame::kSectionMotion},
    {"arc_to_pos", arcToPos, LuaLibGame::kSectionMotion},
    {"wait", waitInPlace, LuaLibGame::kSectionMotion},
    {"force_face_to_object", forceFaceToObject, LuaLibGame::kSectionMotion},
    {"control_rotation", controlRotation, LuaLibGame::kSectionMotion},
    {"get_object_pos", getObjectPos, LuaLibGame::kSectionQueries},
    {"get_object_rot", getObjectRot, LuaLibGame::kSectionQueries},
    {"dist_between_objects", distBetweenObjects, LuaLibGame::kSectionQueries},
    {"dist_between_objects_xz", distBetweenObjectsXz, LuaLibGame::kSectionQueries},
    {"trigger_zone_count_objects", triggerZoneCountObjects, LuaLibGame::kSectionQueries},
    {"cutscene_attach_to_transform", cutsceneAttachToTransform, LuaLibGame::kSectionCutsceneAttach},
};

// Follows the array's size, so a new row is counted without another edit. Code that includes just
// the header cannot compute this itself, because the array is declared there without a size.
const unsigned int kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

} // namespace LuaLibGameMotion
