# The core library: every layer below the programs. It links no Qt, so a core
# file that includes a Qt header fails to build.
add_library(korvane_core STATIC)
set_target_properties(korvane_core PROPERTIES LINKER_LANGUAGE CXX)
target_include_directories(korvane_core PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/sdk)
target_compile_definitions(korvane_core PUBLIC KORVANE_BUILD=${KORVANE_BUILD}
                           KORVANE_VERSION_TEXT="${PROJECT_VERSION}")
find_package(Threads REQUIRED)
target_link_libraries(korvane_core PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

# Each layer lists its own sources in src/<layer>/CMakeLists.txt (target_sources).
foreach(layer platform foundation config decode document listing parsers scans session)
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/${layer}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/${layer} ${PROJECT_BINARY_DIR}/src/${layer})
  endif()
endforeach()
