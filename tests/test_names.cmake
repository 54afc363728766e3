# Fails when a test of the build tree BUILD has a name too long for ctest's
# line of a passing test to stay within 120 columns. The rest of that line,
# the count, the dots and the result, takes 44 with up to 999 tests.
#   cmake -DCTEST=ctest -DBUILD=DIR -P test_names.cmake
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD}
	OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "ctest -N failed (${status}):\n${listing}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${listing}")
set(too_long "")
foreach(test IN LISTS tests)
	string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${test}")
	string(LENGTH "${name}" length)
	if(length GREATER 76)
		string(APPEND too_long "\n  ${name} (${length})")
	endif()
endforeach()
if(too_long)
	message(FATAL_ERROR "Names longer than 76 characters make ctest's lines wider than "
		"120 columns; shorten the suite or test name, in tests/:${too_long}")
endif()
