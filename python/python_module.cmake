# The Python module packtext as the Debian package python3-packtext holds it: the extension
# packtext._packtext built by CMake, as the library is, with its flags, hardening and
# warnings (the sdist and wheel build it with setup.py instead), and the package's pure Python
# part from python/packtext. Include this file from the top CMakeLists.txt; it sets
# PACKTEXT_PYTHON_MODULE to TRUE when PACKTEXT_PYTHON has what the build needs (its headers,
# Debian: python3-dev), and leaves the module out with a message otherwise.

set(PACKTEXT_PYTHON /usr/bin/python3 CACHE FILEPATH
  "The Python that the module packtext is built and tested for")
set(PACKTEXT_PYTHON_MODULE FALSE)
if(CMAKE_CROSSCOMPILING OR WIN32 OR NOT EXISTS "${PACKTEXT_PYTHON}")
  return()
endif()

# The module's version is the project's: a release raises both.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/pyproject.toml pack_python_version REGEX "^version = ")
if(NOT pack_python_version STREQUAL "version = \"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "python/pyproject.toml has '${pack_python_version}': the module's "
    "version must be the project's, ${PROJECT_VERSION}")
endif()

set(Python3_EXECUTABLE ${PACKTEXT_PYTHON})
find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
if(NOT Python3_Development.Module_FOUND)
  message(STATUS "${PACKTEXT_PYTHON} lacks its headers (Debian: python3-dev): the module "
    "packtext and the package python3-packtext are left out")
  return()
endif()

# The module's C is C; its compiler is the C++ compiler's own C driver, unless one is named.
if(NOT CMAKE_C_COMPILER AND NOT DEFINED ENV{CC})
  string(REGEX REPLACE "(clang)\\+\\+([^/]*)$" "\\1\\2" pack_c_compiler "${CMAKE_CXX_COMPILER}")
  string(REGEX REPLACE "g\\+\\+([^/]*)$" "gcc\\1" pack_c_compiler "${pack_c_compiler}")
  if(NOT pack_c_compiler STREQUAL CMAKE_CXX_COMPILER)
    find_program(pack_c_compiler_path ${pack_c_compiler})
    if(pack_c_compiler_path)
      set(CMAKE_C_COMPILER ${pack_c_compiler_path})
    endif()
  endif()
endif()
enable_language(C)

Python3_add_library(python_packtext MODULE WITH_SOABI ${CMAKE_CURRENT_LIST_DIR}/src/_packtext.c)
target_link_libraries(python_packtext PRIVATE packtext_static)
target_include_directories(python_packtext PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(python_packtext PROPERTIES
  OUTPUT_NAME _packtext
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/python_module/packtext
  C_STANDARD 11
  C_STANDARD_REQUIRED ON
  C_EXTENSIONS OFF
  C_VISIBILITY_PRESET hidden
  LINKER_LANGUAGE CXX)
set(PACKTEXT_PYTHON_MODULE TRUE)

# The dist-info that pip and importlib.metadata know an installed distribution by: its name,
# version and summary, from pyproject.toml, and no RECORD, so that pip leaves the files of
# the Debian package alone.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/pyproject.toml pack_python_summary REGEX "^description = ")
string(REGEX REPLACE "^description = \"(.*)\"$" "\\1" pack_python_summary "${pack_python_summary}")
set(pack_python_dist_info ${PROJECT_BINARY_DIR}/python_module/packtext-${PROJECT_VERSION}.dist-info)
file(WRITE ${pack_python_dist_info}/METADATA "Metadata-Version: 2.1
Name: packtext
Version: ${PROJECT_VERSION}
Summary: ${pack_python_summary}
License: MIT
Requires-Python: >=3.9
")
file(WRITE ${pack_python_dist_info}/INSTALLER "debian\n")
