# What the Win32 port needs before any target is made; the top-level CMakeLists.txt includes it.
# Its resources are Win32 resources, compiled by windres (Resources.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
