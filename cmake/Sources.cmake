# Each library takes every source file below its folder, so adding a file needs no CMake edit.
function(guide_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
