# CPack labels a package with the architecture of the machine that packs it.
# A cross build's package is for its target instead: dpkg-architecture names
# the Debian architecture of the toolchain's GNU triplet.
if(CMAKE_CROSSCOMPILING AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
	set(triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
	if(NOT triplet)
		execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
			OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	endif()
	execute_process(COMMAND dpkg-architecture -t ${triplet} -qDEB_HOST_ARCH
		OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
		RESULT_VARIABLE failed)
	if(failed OR NOT deb_arch)
		message(STATUS "Package: no Debian architecture for ${triplet}; "
			"set CPACK_DEBIAN_PACKAGE_ARCHITECTURE to pack for the target")
	else()
		set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
		set(CPACK_CROSS_PACKAGE ON)
	endif()
endif()
