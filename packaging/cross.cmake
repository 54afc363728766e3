# Read by cpack for a cross build's package. The package's Depends come from
# dpkg-shlibdeps, which must look at the target's own libraries, those of
# its libc6 installed through multiarch. Without that package it would fail
# to find libc.so.6, or take the cross toolchain's copy or an x86 multilib
# one and name a package that the target does not have.
set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status} libc6:${arch}
	OUTPUT_VARIABLE status ERROR_QUIET)
if(NOT status STREQUAL "installed")
	message(FATAL_ERROR "A package for ${arch} needs the C library of ${arch} to work out its "
		"dependencies: dpkg --add-architecture ${arch} && apt-get update && "
		"apt-get install libc6:${arch}")
endif()
set(ENV{DEB_HOST_ARCH} ${arch})
