# Homebrew keeps ICU, OpenSSL and SQLite keg-only (outside its prefix's lib and include folders, so
# that they do not shadow macOS's own), and Qt and the rest under a prefix that is /opt/homebrew on
# Apple silicon and /usr/local on Intel. Their prefixes, as `brew --prefix` names them, go into
# CMAKE_PREFIX_PATH, which find_package and pkg_check_modules both search.
find_program(OMBEL_BREW brew PATHS /opt/homebrew/bin /usr/local/bin)
if(NOT OMBEL_BREW)
  return()
endif()

set(formulae icu4c openssl@3 sqlite libzip pcre2 qt)
execute_process(COMMAND ${OMBEL_BREW} --prefix
  OUTPUT_VARIABLE homebrew OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND ${OMBEL_BREW} --prefix ${formulae}
  OUTPUT_VARIABLE kegs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(REPLACE "\n" ";" kegs "${kegs}")
foreach(prefix IN LISTS kegs homebrew)
  if(IS_DIRECTORY "${prefix}" AND NOT prefix IN_LIST CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_PREFIX_PATH "${prefix}")
  endif()
endforeach()
message(STATUS "Homebrew prefixes: ${CMAKE_PREFIX_PATH}")
