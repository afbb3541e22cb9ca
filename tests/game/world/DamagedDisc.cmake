# One damaged copy of the demo disc, played: the readable sources of its
# second level get one edit (OLD becomes NEW in FILE, relative to the disc's
# sources; OLD must be there), the level is built again into a copy of the
# built disc, and the program plays one of the level's scenes (SCENE, "jetpack"
# when not given) headless for FRAMES frames, its debug lines included (a
# script's own prints are debug lines). The run must end cleanly, its log
# hold EXPECT and, when ABSENT is given, not hold ABSENT.
#
# cmake -DSOURCE=data/disc -DDISC=<built disc> -DDISCBUILD=<qorv_discbuild>
#       -DPROGRAM=<qorv> -DWORK=<scratch dir> -DFILE=... -DOLD=... -DNEW=...
#       -DEXPECT=... [-DABSENT=...] [-DSCENE=name] -DFRAMES=N -P DamagedDisc.cmake
foreach(var SOURCE DISC DISCBUILD PROGRAM WORK FILE OLD NEW EXPECT FRAMES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
set(src ${WORK}/src)
file(MAKE_DIRECTORY ${src}/AUDIO)
# What the level's stream is built from, and nothing else.
file(COPY ${SOURCE}/Level2.stream.json ${SOURCE}/World.include.json DESTINATION ${src})
file(COPY ${SOURCE}/scripts ${SOURCE}/models ${SOURCE}/textures DESTINATION ${src})
file(COPY ${SOURCE}/AUDIO/VBK DESTINATION ${src}/AUDIO)

file(READ ${src}/${FILE} text)
string(FIND "${text}" "${OLD}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${FILE} does not hold \"${OLD}\": the row no longer damages anything")
endif()
string(REPLACE "${OLD}" "${NEW}" text "${text}")
file(WRITE ${src}/${FILE} "${text}")

execute_process(COMMAND ${DISCBUILD} ${src} ${WORK}/built RESULT_VARIABLE built OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the damaged level did not build:\n${out}")
endif()
file(COPY ${DISC}/ DESTINATION ${WORK}/disc)
file(COPY ${WORK}/built/Level2.stream DESTINATION ${WORK}/disc)

if(NOT DEFINED SCENE OR SCENE STREQUAL "")
  set(SCENE jetpack)
endif()
execute_process(COMMAND ${PROGRAM} --disc ${WORK}/disc --scene ${SCENE} --frames ${FRAMES} --headless
                        --save-dir ${WORK}/saves --log-level debug
                RESULT_VARIABLE ran OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the run ended with ${ran}:\n${log}")
endif()
string(FIND "${log}" "${EXPECT}" said)
if(said EQUAL -1)
  message(FATAL_ERROR "the run did not say \"${EXPECT}\":\n${log}")
endif()
if(DEFINED ABSENT AND NOT ABSENT STREQUAL "")
  string(FIND "${log}" "${ABSENT}" said)
  if(NOT said EQUAL -1)
    message(FATAL_ERROR "the run said \"${ABSENT}\":\n${log}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
