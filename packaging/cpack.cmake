# Read by cpack as it packs.

# The package's time stamps come from SOURCE_DATE_EPOCH or, where that is
# unset, from the newest changelog entry, as dpkg-buildpackage does: a
# checkout and a release tarball of one release then give the same bytes.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
	set(ENV{SOURCE_DATE_EPOCH} ${CPACK_RELEASE_EPOCH})
endif()

# A cross build's Depends come from dpkg-shlibdeps, which must look at the
# target's own libraries, those of its libc6 installed through multiarch.
# Without that package it fails to find libc.so.6, or for i386 takes the
# x86-64 multilib copy and names libc6-i386, which is no package of the
# target's.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_CROSS_PACKAGE)
	return()
endif()
set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status} libc6:${arch}
	OUTPUT_VARIABLE status ERROR_QUIET)
if(NOT status STREQUAL "installed")
	message(FATAL_ERROR "A package for ${arch} needs the C library of ${arch} to work out its "
		"dependencies: dpkg --add-architecture ${arch} && apt-get update && "
		"apt-get install libc6:${arch}")
endif()
set(ENV{DEB_HOST_ARCH} ${arch})
