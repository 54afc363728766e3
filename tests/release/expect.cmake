# Runs the release check on CHANGELOG and VERSION, and fails unless its
# output says EXPECTED, a text whose spaces may be any line breaks, and its
# status is right: 0 when EXPECTED gives the release's date, else a failure.
#   cmake -DSCRIPT=release.cmake -DCHANGELOG=FILE -DVERSION=V -DEXPECTED=TEXT -P expect.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CHANGELOG} -DVERSION=${VERSION} -P ${SCRIPT}
	RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REPLACE " " "[ \n]+" pattern "${EXPECTED}")
if(NOT output MATCHES "${pattern}")
	message(FATAL_ERROR "The release check does not say \"${EXPECTED}\":\n${output}")
endif()
if(EXPECTED MATCHES "^RELEASE_DATE=" AND NOT status EQUAL 0)
	message(FATAL_ERROR "The release check failed (${status}) on a right changelog:\n${output}")
elseif(NOT EXPECTED MATCHES "^RELEASE_DATE=" AND status EQUAL 0)
	message(FATAL_ERROR "The release check reported a fault, but exited 0:\n${output}")
endif()
