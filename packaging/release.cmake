# The newest entry of packaging/changelog is this release: it must be of the
# project's version, and its date, as YYYY-MM-DD in RELEASE_DATE, is the date
# of the manual pages. A release then takes one edit of VERSION and a new
# entry at the top of the changelog.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog entry_line LIMIT_COUNT 1)
if(NOT entry_line MATCHES "^${PROJECT_NAME} \\(([^)]*)\\) ")
	message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${PROJECT_NAME}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
	message(FATAL_ERROR "packaging/changelog: the newest entry is of version ${CMAKE_MATCH_1}, "
		"not ${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION} at the top")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog entry_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT entry_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
	message(FATAL_ERROR "packaging/changelog: the newest entry has no date in Debian's form")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
	message(FATAL_ERROR "packaging/changelog: the newest entry's month is not one of Debian's")
endif()
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
set(RELEASE_DATE ${year}-${month}-${day})
