# Run by CPack before it packs the staged files and again after it has
# written the package. Both times it sets modes that would otherwise follow
# the umask of whoever packages, so that every builder gets the same bytes.

if(NOT DEFINED CPACK_PACKAGE_FILES)
	# The staged folders are made with 0777 less the umask, even where
	# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS asks for 0755.
	file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
	foreach(path IN LISTS staged)
		if(IS_DIRECTORY "${path}")
			file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
				GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
		endif()
	endforeach()
	return()
endif()

# A .deb is an ar archive, and CPack copies into each member's header the
# mode that the umask gave the member's file. The header is 60 bytes of
# text after the 8-byte "!<arch>\n": the mode takes 8 bytes at 40, the size
# 10 bytes at 48, and the data that follows is padded to an even length.
set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${mode_file}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
	if(NOT package MATCHES "\\.deb$")
		continue()
	endif()
	file(SIZE "${package}" end)
	set(header 8)
	while(header LESS end)
		math(EXPR mode_at "${header} + 40")
		math(EXPR size_at "${header} + 48")
		file(READ "${package}" size OFFSET ${size_at} LIMIT 10)
		string(STRIP "${size}" size)
		if(NOT size MATCHES "^[0-9]+$")
			message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
		endif()
		execute_process(
			COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
			INPUT_FILE "${mode_file}"
			RESULT_VARIABLE failed)
		if(failed)
			message(FATAL_ERROR "${package}: could not set a member's mode: ${failed}")
		endif()
		math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
	endwhile()
endforeach()
