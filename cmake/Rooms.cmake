# The rooms of the source tree, each a library of its own, and the check that keeps their
# includes one way. A room is a folder of sources; it may include its own headers and those
# of the rooms it links to (directly, or through their public links), and a library's
# headers only where it links that library itself. The check runs with every build, so an
# include that runs back up the house, or Beast included outside the HTTP room, stops it.

# brix_room(<target> <folder> <sources...>): a static library of the folder's sources.
function(brix_room target folder)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES BRIX_ROOM_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY BRIX_ROOMS ${target})
endfunction()

# The third-party libraries whose headers a room may include only when it links them: the
# imported target, then the include prefixes it brings.
set(BRIX_THIRD_PARTY
  "Boost::boost=boost/"
  "OpenSSL::SSL=openssl/"
  "nlohmann_json::nlohmann_json=nlohmann/")

# The rooms whose headers target may include: itself, the rooms it links, and the rooms
# those link publicly (a private link of another room is that room's own business).
function(_brix_reachable target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    else()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link})
        get_target_property(folder ${link} BRIX_ROOM_FOLDER)
        if(folder)
          list(APPEND queue ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Adds the target check_rooms, built with everything: one line per room for the checker,
# "folder|allowed folders|allowed library prefixes|sources".
function(brix_check_rooms)
  get_property(rooms GLOBAL PROPERTY BRIX_ROOMS)
  set(table "")
  set(all_sources "")
  foreach(room IN LISTS rooms)
    get_target_property(folder ${room} BRIX_ROOM_FOLDER)
    _brix_reachable(${room} reachable)
    set(allowed "")
    foreach(other IN LISTS reachable)
      get_target_property(other_folder ${other} BRIX_ROOM_FOLDER)
      list(APPEND allowed ${other_folder})
    endforeach()
    get_target_property(direct ${room} LINK_LIBRARIES)
    set(prefixes "")
    foreach(entry IN LISTS BRIX_THIRD_PARTY)
      string(REPLACE "=" ";" pair "${entry}")
      list(GET pair 0 library)
      list(GET pair 1 prefix)
      if(library IN_LIST direct)
        list(APPEND prefixes ${prefix})
      endif()
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.def)
    list(APPEND all_sources ${sources})
    string(REPLACE ";" "," allowed "${allowed}")
    string(REPLACE ";" "," prefixes "${prefixes}")
    string(REPLACE ";" "," sources "${sources}")
    string(APPEND table "${folder}|${allowed}|${prefixes}|${sources}\n")
  endforeach()
  set(table_file ${CMAKE_BINARY_DIR}/rooms.txt)
  file(WRITE ${table_file} "${table}")
  set(stamp ${CMAKE_BINARY_DIR}/rooms.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${table_file} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckRooms.cmake
    DEPENDS ${all_sources} ${table_file} ${CMAKE_SOURCE_DIR}/cmake/CheckRooms.cmake
    COMMENT "Checking that each room includes only what it links"
    VERBATIM)
  add_custom_target(check_rooms ALL DEPENDS ${stamp})
endfunction()
