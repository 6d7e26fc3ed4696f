# Warning flags for every target the project defines, and only for compilers that take them.
# Applied per target (not through add_compile_options) after all folders are read, so that a
# target added anywhere later gets them without an edit here, and imported or third-party
# targets never do.
set(VELMORA_WARNING_FLAGS
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-Wall;-Wextra>)

function(velmora_apply_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${VELMORA_WARNING_FLAGS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    velmora_apply_warnings(${subdir})
  endforeach()
endfunction()
