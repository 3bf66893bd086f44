# brix_embed_files(<output variable> <name> NAMESPACE <ns> HEADER <header> FILES <files...>):
# a rule that writes <name>.cpp in the build folder, holding the files as a table of
# platform::client::EmbeddedFile (see EmbedFiles.cmake); the variable gets its path.
function(brix_embed_files out name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAMESPACE;HEADER" "FILES")
  set(output ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  string(REPLACE ";" "|" files_arg "${arg_FILES}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DFILES=${files_arg}" -DNAMESPACE=${arg_NAMESPACE}
            -DHEADER=${arg_HEADER} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${arg_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding ${name}"
    VERBATIM)
  set(${out} ${output} PARENT_SCOPE)
endfunction()
