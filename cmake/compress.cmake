# Compresses a file at build time as Debian installs documentation and
# manual pages: gzip -9, without the name and time stamp that would make
# two builds differ. The shell gets both paths as arguments of their own, so
# that no space or quote in them is ever read as shell syntax.
function(dropcatch_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" gzip ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()
