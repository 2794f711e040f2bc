# The latest entry of packaging/changelog is the release being built: it must
# name the project's version, and its date and maintainer are the release's.
# Sets DROPCATCH_RELEASE_DATE (YYYY-MM-DD) and DROPCATCH_RELEASE_MAINTAINER.
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
string(REGEX MATCH "^dropcatch \\(([^)]+)\\)" _ "${changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's latest entry is for version '${CMAKE_MATCH_1}', "
                      "the project's is ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
# The entry's closing line: " -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000".
string(REGEX MATCH "\n -- ([^\n]*[^ ])  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) "
       _ "${changelog}")
if(NOT CMAKE_MATCH_4)
  message(FATAL_ERROR "packaging/changelog: the latest entry has no closing line with maintainer and date")
endif()
set(DROPCATCH_RELEASE_MAINTAINER "${CMAKE_MATCH_1}")
set(day ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_4})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_3}" month)
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${day}")
set(DROPCATCH_RELEASE_DATE "${year}-${month}-${day}")
