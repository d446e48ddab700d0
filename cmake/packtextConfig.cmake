# The CMake package of libpacktext, installed in LIBDIR/cmake/packtext:
#
#   find_package(packtext 1 REQUIRED)
#   target_link_libraries(my_program PRIVATE packtext::packtext)
#
#   packtext::packtext         the shared library, libpacktext.so.1
#   packtext::packtext_static  the static library, libpacktext.a
#
# Both give the include folder of packtext.h. packtextConfigVersion.cmake takes any 1.x for
# a request of 1 or 1.y with y no newer than x (SameMajorVersion).

include("${CMAKE_CURRENT_LIST_DIR}/packtextTargets.cmake")
