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
  set_property(GLOBAL PROPERTY ORV_FLOOR_${target}_USES ${FLOOR_USES})
  set_property(GLOBAL PROPERTY ORV_FLOOR_${target}_ROOM ${FLOOR_ROOM})
endfunction()

# A program on the top floor, for the picture: it stands on the floors it links.
function(orv_picture_program target)
  set_property(GLOBAL APPEND PROPERTY ORV_FLOORS ${target})
  set_property(GLOBAL PROPERTY ORV_FLOOR_${target}_USES ${ARGN})
  set_property(GLOBAL PROPERTY ORV_FLOOR_${target}_ROOM "apps/${target}")
endfunction()

# The picture of the floors as the build has them: a Graphviz graph of every floor, named by its
# room, with an arrow to each floor it stands on. Written when the build is configured, so it is
# the build's own graph; docs/design/floors.dot is its copy, which a test holds against it.
function(orv_write_floor_picture file)
  get_property(floors GLOBAL PROPERTY ORV_FLOORS)
  set(dot "// The floors of the build and what each stands on: written by cmake/floors.cmake.\n")
  string(APPEND dot "digraph floors {\n  node [shape=box, fontname=\"DejaVu Sans\"];\n")
  foreach(floor ${floors})
    get_property(room GLOBAL PROPERTY ORV_FLOOR_${floor}_ROOM)
    string(APPEND dot "  ${floor} [label=\"${room}\\n${floor}\"];\n")
  endforeach()
  foreach(floor ${floors})
    get_property(uses GLOBAL PROPERTY ORV_FLOOR_${floor}_USES)
    foreach(used ${uses})
      string(APPEND dot "  ${floor} -> ${used};\n")
    endforeach()
  endforeach()
  string(APPEND dot "}\n")
  file(WRITE ${file} "${dot}")
endfunction()

# Writes the picture's graph into the build tree, and, where Graphviz is installed, draws it there
# as floors.svg with every build; the target update_floor_picture copies both into docs/design/.
function(orv_floor_picture)
  set(dot_file ${CMAKE_BINARY_DIR}/floors.dot)
  orv_write_floor_picture(${dot_file})
  find_program(DOT_PROGRAM dot)
  if(DOT_PROGRAM)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/floors.svg
                       COMMAND ${DOT_PROGRAM} -Tsvg ${dot_file} -o ${CMAKE_BINARY_DIR}/floors.svg
                       DEPENDS ${dot_file} COMMENT "Drawing the floors of the build")
    add_custom_target(floor_picture ALL DEPENDS ${CMAKE_BINARY_DIR}/floors.svg)
    add_custom_target(update_floor_picture
                      COMMAND ${CMAKE_COMMAND} -E copy ${dot_file} ${CMAKE_BINARY_DIR}/floors.svg
                              ${CMAKE_SOURCE_DIR}/docs/design/
                      DEPENDS floor_picture)
  endif()
endfunction()
