# Cross-builds for arm64 with Debian's aarch64-linux-gnu toolchain and runs
# the tests under qemu-user. The programs run on the cross toolchain's own
# C and C++ libraries, the ones they were linked against: without the
# library path, the loader would take a multiarch libc6:arm64 of another
# version from the machine's cache, and a forked child can then hang.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR
	qemu-aarch64 -L /usr/aarch64-linux-gnu -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
