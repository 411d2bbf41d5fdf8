# Build helpers shared by every folder.
include(GoogleTest)

option(TESNAV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(TESNAV_WARNINGS -Wall -Wextra)
# g++ 12 at -O3 reports overlaps and out-of-bounds copies inside the standard
# library's own string and vector copies, where none can happen; the other
# builds (make check among them) keep both warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  list(APPEND TESNAV_WARNINGS $<$<CONFIG:Release>:-Wno-restrict> $<$<CONFIG:Release>:-Wno-array-bounds>)
endif()
if(TESNAV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Static library of the project's own code (foundation, core, ...).
# Sources: every .cpp under src/ of the calling folder, or the given list.
function(tesnav_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  if(NOT ARG_INCLUDES)
    set(ARG_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(NOT ARG_SOURCES)
    # Header-only until its first source arrives.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TESNAV_WARNINGS})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# The product version of the driver: the DriverProductVersion of the printer
# data the install data gives (data/install/tesnavui.ixj). Every module carries
# it in its version record (tesnav/VersionRecord.h).
set(TESNAV_INSTALL_PRINTER_DATA ${CMAKE_SOURCE_DIR}/data/install/tesnavui.ixj)
file(READ ${TESNAV_INSTALL_PRINTER_DATA} tesnav_printer_data)
string(JSON TESNAV_PRODUCT_VERSION GET "${tesnav_printer_data}" common common_scope DriverProductVersion 1)
unset(tesnav_printer_data)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESNAV_INSTALL_PRINTER_DATA})

# A deliverable module: ELF shared object with its Windows file name and its
# version record, placed in the driver folder (or in SUBDIR of it, e.g.
# Plugin). NO_VERSION: no version record (the fakes of outside DLLs).
function(tesnav_module name)
  cmake_parse_arguments(ARG "NO_VERSION" "SUBDIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_NO_VERSION)
    set(TESNAV_MODULE_NAME ${name})
    set(TESNAV_MODULE_FILE ${name}.dll)
    set(record ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.cpp)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/ModuleVersion.cpp.in ${record} @ONLY)
    list(APPEND ARG_SOURCES ${record})
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  set(outdir ${TESNAV_DRIVER_DIR})
  if(ARG_SUBDIR)
    set(outdir ${TESNAV_DRIVER_DIR}/${ARG_SUBDIR})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${outdir})
  target_compile_options(${name} PRIVATE ${TESNAV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tesnav_platform)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# An outside DLL that the project fakes (same file-name rule as a module).
function(tesnav_fake name)
  tesnav_module(${name} NO_VERSION ${ARGN})
endfunction()

# One GoogleTest binary per folder from every .cpp in tests/ (or SOURCES);
# each test case runs as its own process with a fresh stand-in root.
function(tesnav_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TESNAV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tesnav_testmain)
  # The fakes and test libraries the tests load (fakes/).
  add_dependencies(${name} tesnav_fakes)
  target_compile_definitions(${name} PRIVATE
    TESNAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TESNAV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TESNAV_DRIVER_DIR="${TESNAV_DRIVER_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TESNAV_FRESH_ROOT=1")
endfunction()

# The file name that a key of the configuration ini (data/ini/tesnavcl.ini)
# gives, or the default when the ini gives none.
function(tesnav_ini_file_name out key default)
  set(name ${default})
  set(ini ${CMAKE_SOURCE_DIR}/data/ini/tesnavcl.ini)
  if(EXISTS ${ini})
    file(STRINGS ${ini} line REGEX "^[ \t]*${key}[ \t]*=")
    if(line)
      list(GET line 0 line)
      string(REGEX REPLACE "^[ \t]*${key}[ \t]*=[ \t]*" "" value "${line}")
      string(STRIP "${value}" value)
      if(value)
        set(name ${value})
      endif()
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Packs the calling data folder (without its CMakeLists.txt) into one ZIP
# archive, built by the target.
function(tesnav_pack_data_folder target archive comment)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(FILTER files EXCLUDE REGEX "/CMakeLists\\.txt$")
  add_custom_command(
    OUTPUT ${archive}
    COMMAND tesnav-archive-packer ${CMAKE_CURRENT_SOURCE_DIR} ${archive} --exclude CMakeLists.txt
    DEPENDS tesnav-archive-packer ${files}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${archive})
endfunction()
