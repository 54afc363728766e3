# Makes the Debian package of what the build in BUILD_DIR installs, with
# dpkg's own tools, as dpkg-buildpackage would: the build's one component is
# installed stripped into a staging folder, where the licence gives way to Debian's
# copyright file and changelog and the programs lose .comment, which holds
# the compilers' names, as dh_strip does; dpkg-shlibdeps works out Depends,
# dpkg-gencontrol writes the control file from the configured
# packaging/control.in and the changelog, counting Installed-Size as Debian
# does, and dpkg-deb builds the package, owned by root. Modes and times are set in the staged tree before
# anything is packed, so the bytes depend neither on the umask nor on the
# filesystem. Earlier packages in BUILD_DIR are removed first, so it holds
# one package.
#
# Run by the build's "deb" target:
#   cmake -DBUILD_DIR=DIR -DSOURCE_DIR=DIR -DRELEASE_EPOCH=SECONDS
#         -DOBJCOPY=PATH [-DHOST_ARCH=ARCH] -P packaging/deb.cmake
# HOST_ARCH is given for a cross build; its Depends then come from the
# target's own C library, installed through multiarch.

foreach(variable BUILD_DIR SOURCE_DIR RELEASE_EPOCH OBJCOPY)
	if(NOT DEFINED ${variable})
		message(FATAL_ERROR "deb.cmake: ${variable} is not set")
	endif()
endforeach()

function(run)
	execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed)
	if(failed)
		list(JOIN ARGN " " command)
		message(FATAL_ERROR "deb.cmake: failed (${failed}): ${command}")
	endif()
endfunction()

# Times come from SOURCE_DATE_EPOCH or, where that is unset, from the newest
# changelog entry, as with dpkg-buildpackage.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
	set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_EPOCH})
endif()

if(HOST_ARCH)
	# Without the target's libc6, dpkg-shlibdeps fails to find libc.so.6,
	# or for i386 takes the x86-64 multilib copy and names libc6-i386.
	execute_process(COMMAND dpkg-query -W -f=\${db:Status-Status} libc6:${HOST_ARCH}
		OUTPUT_VARIABLE status ERROR_QUIET)
	if(NOT status STREQUAL "installed")
		message(FATAL_ERROR "A package for ${HOST_ARCH} needs the C library of ${HOST_ARCH} "
			"to work out its dependencies: dpkg --add-architecture ${HOST_ARCH} && "
			"apt-get update && apt-get install libc6:${HOST_ARCH}")
	endif()
	set(ENV{DEB_HOST_ARCH} ${HOST_ARCH})
endif()

set(work "${BUILD_DIR}/deb")
set(root "${work}/debian/rpn-maze")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian")
file(COPY_FILE "${BUILD_DIR}/packaging/control" "${work}/debian/control")

set(ENV{DESTDIR} "${root}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr --strip --component rpn-maze)
unset(ENV{DESTDIR})
set(doc "${root}/usr/share/doc/rpn-maze")
file(REMOVE "${doc}/LICENSE")
file(COPY_FILE "${SOURCE_DIR}/packaging/copyright" "${doc}/copyright")
file(COPY_FILE "${BUILD_DIR}/packaging/changelog.gz" "${doc}/changelog.gz")
foreach(program rpn-calculator maze-solver)
	run(${OBJCOPY} --remove-section=.comment "${root}/usr/bin/${program}")
endforeach()

file(MAKE_DIRECTORY "${root}/DEBIAN")
run(dpkg-shlibdeps -Tsubstvars debian/rpn-maze/usr/bin/rpn-calculator
	debian/rpn-maze/usr/bin/maze-solver)
run(dpkg-gencontrol -prpn-maze -cdebian/control "-l${SOURCE_DIR}/packaging/changelog"
	-Tsubstvars -Pdebian/rpn-maze -ffiles)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
set(md5sums "")
foreach(file IN LISTS files)
	file(MD5 "${root}/${file}" md5)
	string(APPEND md5sums "${md5}  ${file}\n")
endforeach()
file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")

# Folders and programs 0755, other files 0644, whatever the umask; every
# entry stamped with the one time.
run(chmod -R u=rwX,go=rX debian/rpn-maze)
run(find debian/rpn-maze -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +)

file(GLOB earlier "${BUILD_DIR}/rpn-maze_*.deb")
if(earlier)
	file(REMOVE ${earlier})
endif()
run(dpkg-deb --root-owner-group -Zxz --build debian/rpn-maze "${BUILD_DIR}")
