# The Python module packtext (python/): the CTest test python_module builds it into the build
# tree, in python_build/ and python_site/, with the C++ compiler of the build, and runs its
# tests there against the programs. Include this file from the top CMakeLists.txt; the test is
# left out, with a message, when PACKTEXT_PYTHON lacks what the build and the tests need
# (Debian: python3-dev python3-setuptools python3-wheel python3-pytest). ctest runs this same
# file as a script (cmake -P) to build and test.

if(CMAKE_SCRIPT_MODE_FILE)
  # The test itself: PYTHON, SOURCE_DIR, BINARY_DIR, CXX, PACK and UNPACK come with -D.
  set(ENV{CC} "${CXX}")
  set(ENV{CXX} "${CXX}")
  execute_process(
    COMMAND "${PYTHON}" setup.py --quiet build --build-base "${BINARY_DIR}/python_build"
            --build-lib "${BINARY_DIR}/python_site"
    WORKING_DIRECTORY "${SOURCE_DIR}/python"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the module packtext did not build (${status})")
  endif()
  set(ENV{PYTHONPATH} "${BINARY_DIR}/python_site")
  set(ENV{PYTHONDONTWRITEBYTECODE} 1)
  set(ENV{PACK_PROGRAM} "${PACK}")
  set(ENV{UNPACK_PROGRAM} "${UNPACK}")
  execute_process(
    COMMAND "${PYTHON}" -m pytest -q -p no:cacheprovider "${SOURCE_DIR}/python/tests"
    WORKING_DIRECTORY "${BINARY_DIR}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the tests of the module packtext failed (${status})")
  endif()
  return()
endif()

# PACKTEXT_PYTHON, the Python of the tests, is python_module.cmake's.
if(CMAKE_CROSSCOMPILING OR WIN32)
  return()
endif()
# The sdist and the wheel, installed as users install them (python/package_test.sh); the
# script skips itself where this Python lacks what it needs.
if(EXISTS "${PACKTEXT_PYTHON}")
  add_test(NAME python_sdist_wheel
    COMMAND ${CMAKE_COMMAND} -E env "CC=${CMAKE_CXX_COMPILER}" "CXX=${CMAKE_CXX_COMPILER}"
      sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh "${PACKTEXT_PYTHON}" "${PROJECT_SOURCE_DIR}"
      "${PROJECT_BINARY_DIR}/python_packages")
  set_tests_properties(python_sdist_wheel PROPERTIES
    TIMEOUT 600 LABELS python SKIP_RETURN_CODE 77)
endif()
set(_packtext_python_ready FALSE)
if(EXISTS "${PACKTEXT_PYTHON}")
  execute_process(
    COMMAND "${PACKTEXT_PYTHON}" -c
      "import os, sysconfig, pytest, setuptools; assert os.path.isfile(os.path.join(sysconfig.get_paths()['include'], 'Python.h'))"
    RESULT_VARIABLE _packtext_python_status
    OUTPUT_QUIET ERROR_QUIET)
  if(_packtext_python_status EQUAL 0)
    set(_packtext_python_ready TRUE)
  endif()
endif()
if(NOT _packtext_python_ready)
  message(STATUS "${PACKTEXT_PYTHON} lacks Python.h, setuptools or pytest (Debian: python3-dev "
    "python3-setuptools python3-pytest): the test python_module is left out")
  return()
endif()

add_test(NAME python_module
  COMMAND ${CMAKE_COMMAND}
    "-DPYTHON=${PACKTEXT_PYTHON}"
    "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DBINARY_DIR=${PROJECT_BINARY_DIR}"
    "-DCXX=${CMAKE_CXX_COMPILER}"
    "-DPACK=$<TARGET_FILE:pack>"
    "-DUNPACK=$<TARGET_FILE:unpack>"
    -P "${CMAKE_CURRENT_LIST_FILE}")
set_tests_properties(python_module PROPERTIES TIMEOUT 600 LABELS python)
