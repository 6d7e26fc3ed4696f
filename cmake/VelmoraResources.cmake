# The files the windows read at run time, each under its path in a resource folder
# (src/ui/resource_path.h). One list serves the copy beside the program in the build tree and
# the installed share/velmora/, so the two cannot drift apart.
#
# assets/ goes as it is, but for the logo: that sits at the top of the folder and in
# web_portal/, the two places the windows name for it.
function(velmora_runtime_resources out)
  file(GLOB assets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
  set(pairs)
  foreach(asset ${assets})
    get_filename_component(name ${asset} NAME)
    if(name STREQUAL "velmora_logo_final.png")
      continue()
    endif()
    list(APPEND pairs "${asset}|assets/${name}")
  endforeach()
  set(logo ${PROJECT_SOURCE_DIR}/assets/velmora_logo_final.png)
  list(APPEND pairs "${logo}|velmora_logo_final.png" "${logo}|web_portal/velmora_logo_final.png")
  set(${out} ${pairs} PARENT_SCOPE)
endfunction()

# Copies the resources into <dir> (the program's folder in the build tree).
function(velmora_stage_resources dir)
  velmora_runtime_resources(pairs)
  foreach(pair ${pairs})
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 source)
    list(GET parts 1 relative)
    configure_file(${source} ${dir}/${relative} COPYONLY)
  endforeach()
endfunction()

# Installs the resources into <destination> (relative to the install prefix).
function(velmora_install_resources destination component)
  velmora_runtime_resources(pairs)
  foreach(pair ${pairs})
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 source)
    list(GET parts 1 relative)
    get_filename_component(subdir ${relative} DIRECTORY)
    get_filename_component(name ${relative} NAME)
    install(FILES ${source} DESTINATION ${destination}/${subdir} RENAME ${name}
      COMPONENT ${component})
  endforeach()
endfunction()
