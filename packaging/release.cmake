# The newest entry of packaging/changelog is this release. Configuring stops
# unless that entry, from its first line to its closing " -- " line, is of
# the project's version and dated in Debian's form, on a day and at a time
# that exist, with the right weekday, in a zone of whole minutes, not
# before 1970, for a distribution other than UNRELEASED, and signed with an
# address whose host has a dot, as lintian demands of a release;
# its date, as YYYY-MM-DD in RELEASE_DATE, dates the manual pages, and its
# time, as seconds since 1970 in RELEASE_EPOCH, stamps the package unless
# SOURCE_DATE_EPOCH is set, as dpkg-buildpackage does. A release then takes
# one edit of VERSION and a new entry at the top of the changelog.
#
# Run as a script, it checks the file CHANGELOG against VERSION and prints
# RELEASE_DATE=YYYY-MM-DD and RELEASE_EPOCH=SECONDS:
#   cmake -DCHANGELOG=FILE -DVERSION=1.2.3 -P packaging/release.cmake

# Day of the week, 0 for Sunday, of a date in the Gregorian calendar
# (Sakamoto's method).
function(weekday year month day result)
	set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
	math(EXPR index "${month} - 1")
	list(GET offsets ${index} offset)
	if(month LESS 3)
		math(EXPR year "${year} - 1")
	endif()
	math(EXPR w "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
	set(${result} ${w} PARENT_SCOPE)
endfunction()

function(days_in_month year month result)
	set(days 31 28 31 30 31 30 31 31 30 31 30 31)
	math(EXPR index "${month} - 1")
	list(GET days ${index} n)
	math(EXPR by4 "${year} % 4")
	math(EXPR by100 "${year} % 100")
	math(EXPR by400 "${year} % 400")
	if(month EQUAL 2 AND by4 EQUAL 0 AND (NOT by100 EQUAL 0 OR by400 EQUAL 0))
		set(n 29)
	endif()
	set(${result} ${n} PARENT_SCOPE)
endfunction()

# Seconds since 1970-01-01 00:00:00 UTC of a date in the Gregorian calendar
# after 1970, its time as HH:MM:SS and its zone as +HHMM or -HHMM.
function(epoch year month day time zone result)
	math(EXPR days "${day} - 1")
	foreach(y RANGE 1970 ${year})
		if(y LESS year)
			# 337 days and those of its February
			days_in_month(${y} 2 february)
			math(EXPR days "${days} + 337 + ${february}")
		endif()
	endforeach()
	foreach(m RANGE 1 ${month})
		if(m LESS month)
			days_in_month(${year} ${m} n)
			math(EXPR days "${days} + ${n}")
		endif()
	endforeach()
	string(REGEX MATCH "^(..):(..):(..)$" _ "${time}")
	set(clock "${CMAKE_MATCH_1} * 3600 + ${CMAKE_MATCH_2} * 60 + ${CMAKE_MATCH_3}")
	string(REGEX MATCH "^([+-])(..)(..)$" _ "${zone}")
	set(offset "${CMAKE_MATCH_1}(${CMAKE_MATCH_2} * 3600 + ${CMAKE_MATCH_3} * 60)")
	math(EXPR seconds "${days} * 86400 + ${clock} - ${offset}")
	set(${result} ${seconds} PARENT_SCOPE)
endfunction()

# Sets date to the newest entry's date as YYYY-MM-DD and seconds to its time
# in seconds since 1970, or stops with a message that names the file as name
# and says what is wrong.
function(read_release file name package version date seconds)
	# The text is cut into lines by hand: taken as a CMake list, a line's
	# ";" would split it, and its "[" and "]" would group what they enclose.
	file(READ ${file} text)
	set(header "")
	set(trailer "")
	while(NOT text STREQUAL "")
		string(FIND "${text}" "\n" end)
		if(end EQUAL -1)
			set(line "${text}")
			set(text "")
		else()
			string(SUBSTRING "${text}" 0 ${end} line)
			math(EXPR end "${end} + 1")
			string(SUBSTRING "${text}" ${end} -1 text)
		endif()
		if(header STREQUAL "")
			set(header "${line}")
		elseif(line MATCHES "^ -- ")
			set(trailer "${line}")
			break()
		elseif(line MATCHES "^[^ ]")
			break() # the next entry's first line
		endif()
	endwhile()

	if(NOT header MATCHES "^${package} \\(([^)]*)\\) ([^;]+); urgency=[a-z]+")
		message(FATAL_ERROR "${name}: the newest entry does not begin with "
			"\"${package} (VERSION) DISTRIBUTION; urgency=URGENCY\"")
	endif()
	if(NOT CMAKE_MATCH_1 STREQUAL version)
		message(FATAL_ERROR "${name}: the newest entry is of version ${CMAKE_MATCH_1}, "
			"not ${version}; add an entry for ${version} at the top")
	endif()
	if(CMAKE_MATCH_2 STREQUAL "UNRELEASED")
		message(FATAL_ERROR "${name}: the newest entry, ${version}, names the distribution "
			"UNRELEASED, which is no release; name one, such as unstable")
	endif()
	if(trailer STREQUAL "")
		message(FATAL_ERROR "${name}: the newest entry, ${version}, has no closing line "
			"\" -- NAME <EMAIL>  DATE\" before the next entry or the end")
	endif()
	set(days Sun Mon Tue Wed Thu Fri Sat)
	set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
	list(JOIN days "|" day_names)
	list(JOIN months "|" month_names)
	if(NOT trailer MATCHES "^ -- [^<]+ <[^>]+>  (${day_names}), ([0-9][0-9]?) (${month_names}) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-][0-9][0-9])([0-9][0-9])$")
		message(FATAL_ERROR "${name}: the closing line of ${version} has no date in Debian's "
			"form, as in \" -- NAME <EMAIL>  Thu, 24 Dec 2026 12:00:00 +0000\": "
			"\"${trailer}\"")
	endif()
	set(day_name ${CMAKE_MATCH_1})
	set(day ${CMAKE_MATCH_2})
	list(FIND months ${CMAKE_MATCH_3} month)
	math(EXPR month "${month} + 1")
	set(year ${CMAKE_MATCH_4})
	set(hour ${CMAKE_MATCH_5})
	set(minute ${CMAKE_MATCH_6})
	set(second ${CMAKE_MATCH_7})
	set(zone_hours ${CMAKE_MATCH_8})
	set(zone_minutes ${CMAKE_MATCH_9})
	string(REGEX MATCH "<[^>@]*@([^>]*)>" _ "${trailer}")
	set(host "${CMAKE_MATCH_1}")
	if(NOT host MATCHES "[.]")
		message(FATAL_ERROR "${name}: the closing line of ${version} gives an address whose "
			"host, \"${host}\", has no dot, which no mail reaches: \"${trailer}\"")
	endif()

	# A second of 60 is a leap second.
	if(hour GREATER 23 OR minute GREATER 59 OR second GREATER 60)
		message(FATAL_ERROR "${name}: the closing line of ${version} is dated at a time "
			"that no day has: \"${trailer}\"")
	endif()
	if(zone_minutes GREATER 59)
		message(FATAL_ERROR "${name}: the closing line of ${version} names a zone whose "
			"minutes are over 59: \"${trailer}\"")
	endif()
	if(year LESS 1970)
		message(FATAL_ERROR "${name}: the closing line of ${version} is dated before 1970: "
			"\"${trailer}\"")
	endif()
	days_in_month(${year} ${month} last_day)
	if(day LESS 1 OR day GREATER last_day)
		message(FATAL_ERROR "${name}: the closing line of ${version} is dated on a day that "
			"its month does not have: \"${trailer}\"")
	endif()
	weekday(${year} ${month} ${day} w)
	list(GET days ${w} right_day_name)
	if(NOT day_name STREQUAL right_day_name)
		message(FATAL_ERROR "${name}: the closing line of ${version} says ${day_name}, but that "
			"date is a ${right_day_name}: \"${trailer}\"")
	endif()

	epoch(${year} ${month} ${day} ${hour}:${minute}:${second} ${zone_hours}${zone_minutes}
		epoch_seconds)
	if(epoch_seconds LESS 0)
		message(FATAL_ERROR "${name}: the closing line of ${version} is dated before 1970 in "
			"UTC: \"${trailer}\"")
	endif()
	set(${seconds} ${epoch_seconds} PARENT_SCOPE)
	string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
	string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
	set(${date} ${year}-${month}-${day} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
	cmake_policy(VERSION 3.25)
	read_release(${CHANGELOG} ${CHANGELOG} rpn-maze ${VERSION} RELEASE_DATE RELEASE_EPOCH)
	message("RELEASE_DATE=${RELEASE_DATE}\nRELEASE_EPOCH=${RELEASE_EPOCH}")
else()
	read_release(${PROJECT_SOURCE_DIR}/packaging/changelog packaging/changelog
		${PROJECT_NAME} ${PROJECT_VERSION} RELEASE_DATE RELEASE_EPOCH)
endif()
