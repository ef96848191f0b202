# The core: one static library per layer, korvane_<layer>, each linking the
# layer below it, in the dependency order of the layers (lowest first). A
# layer may include the headers of the layers before it and never one after
# it; korvane_layer_check (cmake/CheckLayers.cmake) fails the build on an
# include that points upward or on a Qt header anywhere in the core. No core
# library links Qt.
set(KORVANE_CORE_LAYERS platform foundation config decode document listing parsers scans state session)

find_package(Threads REQUIRED)
add_compile_definitions(KORVANE_BUILD=${KORVANE_BUILD} KORVANE_VERSION_TEXT="${PROJECT_VERSION}")

# The include check runs before any layer compiles and again whenever a
# source of a layer or a program changes.
set(korvane_checked_sources "")
foreach(folder ${KORVANE_CORE_LAYERS} cli ui app)
  file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  list(APPEND korvane_checked_sources ${folder_sources})
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/layer_check.stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layer_check.stamp
  DEPENDS ${korvane_checked_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking the includes of every layer"
  VERBATIM)
add_custom_target(korvane_layer_check ALL DEPENDS ${PROJECT_BINARY_DIR}/layer_check.stamp)

set(korvane_below "")
foreach(layer ${KORVANE_CORE_LAYERS})
  file(GLOB layer_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.cpp ${PROJECT_SOURCE_DIR}/src/${layer}/*.h)
  add_library(korvane_${layer} STATIC ${layer_sources})
  set_target_properties(korvane_${layer} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(korvane_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/sdk)
  add_dependencies(korvane_${layer} korvane_layer_check)
  if(korvane_below)
    target_link_libraries(korvane_${layer} PRIVATE ${korvane_below})
  else()
    target_link_libraries(korvane_${layer} PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
  endif()
  set(korvane_below korvane_${layer})
endforeach()

# The default key table is a text file of the tree (src/config/keys.txt),
# compiled into the config layer as a string.
file(READ ${PROJECT_SOURCE_DIR}/src/config/keys.txt korvane_default_keys)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/config/key_table_default.h
     CONTENT "// Generated from src/config/keys.txt by cmake/KorvaneCore.cmake.\n#pragma once\nnamespace kv {\ninline constexpr char kDefaultKeyTable[] = R\"keys(@korvane_default_keys@)keys\";\n}\n"
     @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/config/keys.txt)
target_include_directories(korvane_config PRIVATE ${PROJECT_BINARY_DIR}/generated)

# Script parsers run on Lua 5.4 (Debian's liblua5.4-dev), found through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(korvane_parsers PRIVATE PkgConfig::LUA54)
# Saved file states are SQLite databases (Debian's libsqlite3-dev).
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(korvane_state PUBLIC PkgConfig::SQLITE3)

# The KvnFile* functions (the twenty and the extensions) live in the static
# parsers library, where nothing in the program calls them: every program that
# links it must pull them in (-u) and export them from its executable, so that
# parser libraries resolve them when they are loaded.
set(korvane_kvn_exports
    KvnFileAddCodeSegment KvnFileAddDataSegment KvnFileSegmentName KvnFileCommentline
    KvnFileRunCommentline KvnFileRunCommentOnline KvnFileLog KvnFileMakeCollapse
    KvnFileSetRunAddress KvnFileMakeCode KvnFileMakeCodes KvnFileMakeDump KvnFileRunDump
    KvnFileMakeWords KvnFileRunWords KvnFileRunWord KvnFileMakeStruct KvnFileMakeHex
    KvnFileMakeDec KvnFileMakePerline
    # Extensions of the interface.
    KvnFileAddName KvnFileMakeData)
foreach(symbol ${korvane_kvn_exports})
  target_link_options(korvane_parsers INTERFACE
                      "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--undefined=${symbol}>"
                      "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--export-dynamic-symbol=${symbol}>")
endforeach()
