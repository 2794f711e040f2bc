# dropcatch_program(NAME SOURCES ... LIBRARIES ...): a program of the
# project. Its own flow is an object library, which the test builds link
# too; the program links its flow over the real start-up of the sockets
# library.
function(dropcatch_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_library(${name}_flow OBJECT ${arg_SOURCES})
  target_link_libraries(${name}_flow PUBLIC socket_frame ${arg_LIBRARIES} PRIVATE dropcatch_options)
  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${name}_flow sockets_startup dropcatch_options)
endfunction()
