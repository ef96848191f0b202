# Include check of the layers: cmake -DROOT=<tree> -P CheckLayers.cmake
#
# Every file in ROOT/src/<folder> may include the headers of its own folder
# and of the folders before it in the order below; a folder of the same rank
# (cli beside ui) is as far out of reach as one above. The core folders (rank
# 9 and below) include no Qt header. Each offending line is printed as
# "path:line: ..." and the script fails, which fails the build.
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: pass -DROOT=<source tree>")
endif()

set(ranks platform 0 foundation 1 config 2 decode 3 document 4 listing 5 parsers 6 scans 7 state 8
          session 9 cli 10 ui 10 app 11)
set(core_top 9)
set(folders "")
list(LENGTH ranks length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET ranks ${i} name)
  list(GET ranks ${j} rank)
  set(rank_${name} ${rank})
  list(APPEND folders ${name})
endforeach()

set(faults 0)
foreach(folder ${folders})
  file(GLOB sources ${ROOT}/src/${folder}/*.h ${ROOT}/src/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include")
        continue()
      endif()
      file(RELATIVE_PATH shown ${ROOT} ${source})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/([^\"]+)\"")
        set(target ${CMAKE_MATCH_1})
        set(header ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
        if(DEFINED rank_${target} AND NOT target STREQUAL folder
           AND rank_${target} GREATER_EQUAL rank_${folder})
          message("${shown}:${number}: ${folder} includes ${header}, a layer it may not use")
          math(EXPR faults "${faults} + 1")
        endif()
      elseif(rank_${folder} LESS_EQUAL core_top AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*|qt[a-z]*)[/>.]")
        message("${shown}:${number}: ${folder} includes the Qt header ${CMAKE_MATCH_1}; the core never does")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the order of the layers")
endif()
