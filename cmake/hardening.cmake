# Hardening of the native optimised builds, the flags Debian's dpkg-buildflags gives with
# hardening=+all: stack protector, fortified libc calls, format checks, full RELRO, immediate binding
# and a position-independent executable. Debug and sanitizer builds are left alone: fortification
# needs optimisation and gets in the way of the sanitizers.
# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment but not CPPFLAGS; it is taken here,
# so that `eval "$(dpkg-buildflags --export=sh)"` before the first configure gives a packager's build.
set(PELLUCOR_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags (CPPFLAGS at the first configure)")
separate_arguments(cppflags UNIX_COMMAND "${PELLUCOR_CPPFLAGS}")
add_compile_options(${cppflags})

option(PELLUCOR_HARDEN "Harden the native optimised builds" ON)
if(NOT PELLUCOR_HARDEN OR CMAKE_CROSSCOMPILING OR PELLUCOR_SANITIZE OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(optimised "$<NOT:$<CONFIG:Debug>>")
add_compile_options("$<${optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
# A value given by the packager's flags wins; defining it twice would only warn.
if(NOT "${PELLUCOR_CPPFLAGS} ${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions("$<${optimised}:_FORTIFY_SOURCE=2>")
endif()
add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
