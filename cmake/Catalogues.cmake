# clavora_compile_catalogues(<target> <po-dir> <out-dir> [INSTALL_DESTINATION <dir>] [CHECK <msgfmt flag>])
# Every <po-dir>/<code>.po becomes <out-dir>/<code>/LC_MESSAGES/clavora.mo, installed as
# <dir>/<code>/LC_MESSAGES/clavora.mo when a destination is given. CHECK defaults to --check-format
# (test fixtures have minimal headers); shipped catalogues use --check.
function(clavora_compile_catalogues target po_dir out_dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "INSTALL_DESTINATION;CHECK" "")
  if(NOT arg_CHECK)
    set(arg_CHECK --check-format)
  endif()
  file(GLOB po_files CONFIGURE_DEPENDS ${po_dir}/*.po)
  set(outputs)
  foreach(po ${po_files})
    get_filename_component(code ${po} NAME_WE)
    set(mo ${out_dir}/${code}/LC_MESSAGES/clavora.mo)
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/${code}/LC_MESSAGES
      COMMAND ${MSGFMT_EXECUTABLE} ${arg_CHECK} -o ${mo} ${po}
      DEPENDS ${po}
      COMMENT "Compiling catalogue ${code}"
      VERBATIM)
    list(APPEND outputs ${mo})
    if(arg_INSTALL_DESTINATION)
      install(FILES ${mo} DESTINATION ${arg_INSTALL_DESTINATION}/${code}/LC_MESSAGES)
    endif()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
