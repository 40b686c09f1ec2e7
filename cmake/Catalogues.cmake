# clavora_compile_catalogues(<target> <po-dir> <out-dir>)
# Every <po-dir>/<code>.po becomes <out-dir>/<code>/LC_MESSAGES/clavora.mo.
function(clavora_compile_catalogues target po_dir out_dir)
  file(GLOB po_files CONFIGURE_DEPENDS ${po_dir}/*.po)
  set(outputs)
  foreach(po ${po_files})
    get_filename_component(code ${po} NAME_WE)
    set(mo ${out_dir}/${code}/LC_MESSAGES/clavora.mo)
    add_custom_command(
      OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/${code}/LC_MESSAGES
      COMMAND ${MSGFMT_EXECUTABLE} --check-format -o ${mo} ${po}
      DEPENDS ${po}
      COMMENT "Compiling catalogue ${code}"
      VERBATIM)
    list(APPEND outputs ${mo})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
