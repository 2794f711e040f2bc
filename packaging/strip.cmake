# Run by CPack on the staged package, before it is packed: strips the
# programs as Debian's dh_strip does, symbols and the compiler's comment and
# note sections alike.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_DROPCATCH_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
