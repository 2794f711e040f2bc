# Read by CPack before it packs: every file of the package carries the time
# of packaging/changelog's latest entry, the release's, as Debian stamps its
# own packages (SOURCE_DATE_EPOCH), so that two builds of the same sources
# give the same bytes whenever they run. A time the caller set stands.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_DROPCATCH_CHANGELOG}" -STimestamp
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
