# Copies the built demo disc FROM to TO, whose demo.ini also turns on the
# waypoints' debug drawing.
file(REMOVE_RECURSE ${TO})
file(COPY ${FROM}/ DESTINATION ${TO})
file(APPEND ${TO}/demo.ini "\n# The navigation meshes' waypoints drawn: red spheres, green connections.\ndebugdrawnavmeshes = true\n")
