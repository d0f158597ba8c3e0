# Compiles files into a target as named resources, found at run time with
# FindResource(name).
function(boardsetup_add_resources target)
  set(generated "")
  while(ARGN)
    list(POP_FRONT ARGN name file)
    get_filename_component(abs "${file}" ABSOLUTE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/resource_${name}.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${abs} -DOUTPUT=${out}
              -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake"
      DEPENDS "${abs}" "${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake"
      COMMENT "Embedding resource ${name}")
    list(APPEND generated "${out}")
  endwhile()
  target_sources(${target} PRIVATE ${generated})
endfunction()
