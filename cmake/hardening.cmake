# Hardening as Debian builds its packages and as the OpenSSF Compiler
# Options Hardening Guide for C and C++ recommends. Each flag is a default:
# where the flags given (CXXFLAGS and LDFLAGS, or the CMake variables they
# set) name any flag of its kind, to turn it off or to choose another form,
# those decide and ours is left out; -fhardened decides for them all. Of the
# rest, each flag that the toolchain takes is added: -fcf-protection is for
# x86 only, -mbranch-protection for arm64 only, -fstrict-flex-arrays for g++
# 13 and clang++ 16 or later. A flag that is refused is left out;
# configuring names it when this processor should have taken it.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# AFL++'s compiler wrapper takes -fcf-protection for a request for clang's
# CFI sanitizer and then writes bitcode where an object file belongs, so the
# fuzz build goes without it.
option(CF_PROTECTION "Build with -fcf-protection where the compiler takes it" ON)

# given_flags and build_type are set by the top-level CMakeLists.txt.
if(given_flags MATCHES "(^| )-fhardened( |$)")
	message(STATUS "Hardening: as -fhardened in the flags given sets it")
	return()
endif()

# Control-flow protection is tried on every processor, since the compiler
# knows its target best, but only one refused on its own processor is news.
set(own_flags -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64|i[3-6]86|x86)$")
	list(APPEND own_flags -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
	list(APPEND own_flags -mbranch-protection=standard)
endif()

# Adds flag unless the flags given match kind, a regular expression for every
# flag of its kind, or the compiler or linker refuses it. Linker flags are
# written LINKER:...; those left to the flags given are listed in chosen.
set(chosen "")
function(harden kind flag)
	if(given_flags MATCHES "${kind}")
		set(chosen ${chosen} ${flag} PARENT_SCOPE)
		return()
	endif()
	string(MAKE_C_IDENTIFIER "toolchain_takes${flag}" takes)
	if(flag MATCHES "^LINKER:")
		check_linker_flag(CXX ${flag} ${takes})
		if(${takes})
			add_link_options(${flag})
		else()
			message(STATUS "Hardening: ${flag} left out, the linker refuses it")
		endif()
		return()
	endif()
	check_cxx_compiler_flag(${flag} ${takes})
	if(${takes})
		add_compile_options(${flag})
	elseif(flag IN_LIST own_flags)
		message(STATUS "Hardening: ${flag} left out, the compiler refuses it")
	endif()
endfunction()

# clang only warns of a flag for another processor, so warnings fail the
# test; -O2 keeps glibc from warning of a _FORTIFY_SOURCE in the flags given.
set(CMAKE_REQUIRED_FLAGS "-O2 -Werror")
set(CMAKE_REQUIRED_QUIET ON)
harden("-f(no-)?stack-protector" -fstack-protector-strong)
harden("-f(no-)?stack-clash-protection" -fstack-clash-protection)
if(CF_PROTECTION)
	harden("-f(no-)?cf-protection" -fcf-protection)
endif()
harden("-mbranch-protection" -mbranch-protection=standard)
harden("-fstrict-flex-arrays" -fstrict-flex-arrays=3)
harden("-z[ ,]*(no)?relro" LINKER:-z,relro)
harden("-z[ ,]*(now|lazy)" LINKER:-z,now)
harden("-z[ ,]*(no)?execstack" LINKER:-z,noexecstack)
# Debian's g++ links with --as-needed by itself, its clang++ does not.
harden("--(no-)?as-needed" LINKER:--as-needed)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)

# libstdc++'s checks of bounds and preconditions, in every build type.
if(given_flags MATCHES "-[DU] ?_GLIBCXX_ASSERTIONS")
	list(APPEND chosen -D_GLIBCXX_ASSERTIONS)
else()
	add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# Fortified libc calls need an optimised build. Level 3 also checks sizes
# that are known only as the program runs, where the compiler can (g++ 12,
# clang++ 9 or later); elsewhere glibc takes it for level 2. A level that
# the flags given or the compiler itself set already is kept as it is:
# defining it again would warn, and could lower it. The compiler's own may
# change with the flags between runs, so that test runs every time.
if(given_flags MATCHES "-[DU] ?_FORTIFY_SOURCE")
	list(APPEND chosen -D_FORTIFY_SOURCE=3)
else()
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
		add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=3>")
	else()
		message(STATUS "Hardening: _FORTIFY_SOURCE is set by the compiler, kept as it is")
	endif()
endif()

if(chosen)
	list(JOIN chosen ", " chosen)
	string(REPLACE "LINKER:-z," "-z " chosen "${chosen}")
	string(REPLACE "LINKER:" "" chosen "${chosen}")
	message(STATUS "Hardening: the flags given choose instead of ${chosen}")
endif()
