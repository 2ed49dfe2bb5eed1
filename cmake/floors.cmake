# Each room of src/ is built as a library of its own, a floor of the house, and a floor sees only
# the rooms it is built on: an include that runs up a floor does not compile.
#
# A floor's headers are reached through a folder of its own in the build tree that holds one link,
# named as the room, to the room's sources. The floor and whatever links it get that folder as an
# include path, and nothing else of src/ is on any include path, so "engine/engine.h" is found
# from the engine and the rooms above it and from no room below.
#
#   orv_floor(<target> ROOM <room under src/> [SOURCES <files>...] [USES <floors>...]
#             [LIBRARIES <other libraries>...])
#
# Without SOURCES the floor is every .cc file of the room; a floor of headers alone is an
# interface library.
function(orv_floor target)
  cmake_parse_arguments(FLOOR "" "ROOM" "SOURCES;USES;LIBRARIES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/floors/${target})
  get_filename_component(parent ${root}/${FLOOR_ROOM} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${FLOOR_ROOM} ${root}/${FLOOR_ROOM} SYMBOLIC)
  if(NOT FLOOR_SOURCES)
    file(GLOB FLOOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${FLOOR_ROOM}/*.cc)
  endif()
  if(FLOOR_SOURCES)
    add_library(${target} ${FLOOR_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${FLOOR_USES} ${FLOOR_LIBRARIES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${FLOOR_USES} ${FLOOR_LIBRARIES})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORV_FLOORS ${target})
endfunction()
