# A cross build's package is for its target, not for the machine that packs
# it: dpkg-architecture names the Debian architecture of the toolchain's GNU
# triplet, in DEB_HOST_ARCH. A native build leaves it empty, and dpkg's tools
# take this machine's.
set(DEB_HOST_ARCH "")
if(CMAKE_CROSSCOMPILING)
	set(triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
	if(NOT triplet)
		execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
			OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	endif()
	execute_process(COMMAND dpkg-architecture -t ${triplet} -qDEB_HOST_ARCH
		OUTPUT_VARIABLE DEB_HOST_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
		RESULT_VARIABLE failed)
	if(failed OR NOT DEB_HOST_ARCH)
		set(DEB_HOST_ARCH "")
		message(STATUS "Package: no Debian architecture for ${triplet}; "
			"the deb target would pack for this machine's")
	endif()
endif()
