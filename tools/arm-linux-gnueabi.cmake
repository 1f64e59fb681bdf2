# Cross build for 32-bit ARM Linux, where char is unsigned and long and
# pointers are 32 bits. By default: Debian's arm-linux-gnueabi compiler (the
# armel port, the nearest to the console's ARMv4T) over the sysroot that
# tools/make-arm-sysroot makes in build/arm-sysroot, tests run under
# qemu-arm-static.
#
# For the console's own toolchain, point the two settings at it:
#   -DGAMESIFTER_ARM_PREFIX=/path/to/bin/arm-linux-      (compilers are PREFIXgcc, PREFIXg++)
#   -DGAMESIFTER_ARM_SYSROOT=/path/to/its/sysroot        (with SDL 1.2, SDL_image and SDL_gfx)
#   cmake -S . -B build/console -DCMAKE_TOOLCHAIN_FILE=tools/arm-linux-gnueabi.cmake -DGAMESIFTER_PLATFORM=device ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(GAMESIFTER_ARM_PREFIX "arm-linux-gnueabi-" CACHE STRING "Prefix of the ARM compilers (a path may stand before it)")
set(GAMESIFTER_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/arm-sysroot" CACHE PATH "Root of the ARM libraries and headers")
get_filename_component(GAMESIFTER_ARM_SYSROOT "${GAMESIFTER_ARM_SYSROOT}" ABSOLUTE)
# try_compile projects read this file again and need the same two settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GAMESIFTER_ARM_PREFIX GAMESIFTER_ARM_SYSROOT)

set(CMAKE_C_COMPILER "${GAMESIFTER_ARM_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${GAMESIFTER_ARM_PREFIX}g++")
# The console's processor is an ARM920T (ARMv4T); Debian's libraries are
# built for ARMv5TE, which qemu runs as well.
set(CMAKE_C_FLAGS_INIT "-mcpu=arm920t")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=arm920t")
set(CMAKE_SYSROOT "${GAMESIFTER_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${GAMESIFTER_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The PC's pkg-config, reading the sysroot's .pc files only.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GAMESIFTER_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${GAMESIFTER_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${GAMESIFTER_ARM_SYSROOT}/usr/lib/pkgconfig:${GAMESIFTER_ARM_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The linker finds the libraries that the SDL libraries need in turn.
foreach(dir lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio)
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${GAMESIFTER_ARM_SYSROOT}/${dir}")
endforeach()

# Test programs run under user-mode emulation with the sysroot's loader and
# libraries. The ARM programs that tests start themselves go through the same
# emulator (the harness and tools/make-fonts honour GAMESIFTER_EMULATOR; qemu
# reads QEMU_LD_PREFIX), so every test command carries that environment.
find_program(GAMESIFTER_ARM_EMULATOR qemu-arm-static)
if(GAMESIFTER_ARM_EMULATOR)
    set(GAMESIFTER_EMULATOR_ENVIRONMENT
        "GAMESIFTER_EMULATOR=${GAMESIFTER_ARM_EMULATOR}" "QEMU_LD_PREFIX=${GAMESIFTER_ARM_SYSROOT}")
    set(CMAKE_CROSSCOMPILING_EMULATOR env ${GAMESIFTER_EMULATOR_ENVIRONMENT} "${GAMESIFTER_ARM_EMULATOR}")
endif()
