# The start-up floor: a plain program (no benchmark library) that bench_startup spawns and times.
if(NOT WIN32 AND TARGET mivo_platform_linux)
  add_executable(bench_startup_floor ${CMAKE_CURRENT_SOURCE_DIR}/startup_floor.cpp)
  target_link_libraries(bench_startup_floor PRIVATE mivo_platform_linux)
endif()
