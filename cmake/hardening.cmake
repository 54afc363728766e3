# Hardening as Debian builds its packages, with each flag that the toolchain
# takes: -fcf-protection is for x86 only, -mbranch-protection for arm64 only.
# A flag that is refused is left out; configuring names it when this
# processor should have taken it.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Control-flow protection is a flag of x86's (-fcf-protection) or of arm64's
# (-mbranch-protection); each is tried on every processor, since the compiler
# knows its target best, but only one refused on its own processor is news.
# AFL++'s compiler wrapper takes -fcf-protection for a request for clang's CFI
# sanitizer and then writes bitcode where an object file belongs, so the fuzz
# build goes without it.
option(CF_PROTECTION "Build with -fcf-protection where the compiler takes it" ON)
set(hardening -fstack-protector-strong -fstack-clash-protection -mbranch-protection=standard)
set(own_flags -fstack-protector-strong -fstack-clash-protection)
if(CF_PROTECTION)
	list(APPEND hardening -fcf-protection)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64|i[3-6]86|x86)$")
	list(APPEND own_flags -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
	list(APPEND own_flags -mbranch-protection=standard)
endif()
# clang only warns of a flag for another processor, so warnings fail the test.
set(CMAKE_REQUIRED_FLAGS -Werror)
set(CMAKE_REQUIRED_QUIET ON)
foreach(flag IN LISTS hardening)
	string(MAKE_C_IDENTIFIER "compiler_takes${flag}" takes)
	check_cxx_compiler_flag(${flag} ${takes})
	if(${takes})
		add_compile_options(${flag})
	elseif(flag IN_LIST own_flags)
		message(STATUS "Hardening: ${flag} left out, the compiler refuses it")
	endif()
endforeach()
unset(CMAKE_REQUIRED_QUIET)
unset(CMAKE_REQUIRED_FLAGS)

check_linker_flag(CXX LINKER:-z,relro,-z,now linker_takes_relro_now)
if(linker_takes_relro_now)
	add_link_options(LINKER:-z,relro,-z,now)
else()
	message(STATUS "Hardening: -z relro -z now left out, the linker refuses them")
endif()

# Fortified libc calls need an optimised build. A level that the packager's
# flags or the compiler itself set already is kept as it is: defining it again
# would warn, and could lower it. The flags may change between runs, so the
# test runs every time.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(CMAKE_REQUIRED_FLAGS "-O2 ${CMAKE_CXX_FLAGS_${build_type}}")
set(CMAKE_REQUIRED_QUIET ON)
unset(fortify_source_unset CACHE)
check_cxx_source_compiles([[
#ifdef _FORTIFY_SOURCE
#error "_FORTIFY_SOURCE is set"
#endif
int main() {}
]] fortify_source_unset)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
if(fortify_source_unset)
	add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
else()
	message(STATUS "Hardening: _FORTIFY_SOURCE is set by the flags or the compiler, kept as it is")
endif()
