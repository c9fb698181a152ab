# Installs documentation files compressed with gzip -9n (best compression, no
# name or time stamp inside, so two builds give the same bytes), the way
# Debian wants manual pages and changelogs.
#
#   tessera_install_man_page(<page> [DEPENDS <file-or-target>...])
#     Installs <page> as share/man/man<N>/<page>.gz, N being the page's file
#     extension (tessera-map.1 -> man1).
#
#   tessera_install_gzipped(<file> <destination> [RENAME <name>]
#                           [DEPENDS <file-or-target>...])
#     Installs <file> as <destination>/<name>.gz (<name> defaults to the
#     file's own name).
#
# A relative <page> or <file> is taken from the current source folder. A page
# made at build time is named by its absolute path in the build folder, with
# the custom command or target that makes it under DEPENDS; call the function
# in the folder whose CMakeLists.txt adds that command, since a file made by a
# custom command is only known there. For a page written by help2man:
#
#   add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tessera-map.1
#     COMMAND help2man --no-info --output=${CMAKE_CURRENT_BINARY_DIR}/tessera-map.1
#             $<TARGET_FILE:tessera-map>
#     DEPENDS tessera-map VERBATIM)
#   tessera_install_man_page(${CMAKE_CURRENT_BINARY_DIR}/tessera-map.1)

if(CMAKE_SCRIPT_MODE_FILE)
  # Build-time step: cmake -DIN=<file> -DOUT=<file.gz> -P <this file>
  execute_process(COMMAND gzip -9n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "gzip failed on ${IN}")
  endif()
  return()
endif()

include_guard(GLOBAL)
include(GNUInstallDirs)
find_program(TESSERA_GZIP gzip REQUIRED)
set(TESSERA_GZIP_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(tessera_install_gzipped file destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "RENAME" "DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tessera_install_gzipped: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(src "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(arg_RENAME)
    set(name "${arg_RENAME}")
  else()
    get_filename_component(name "${src}" NAME)
  endif()
  # One folder per destination keeps a changelog and a page of the same name apart.
  string(MAKE_C_IDENTIFIER "${destination}/${name}" id)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/gzipped/${id}/${name}.gz")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/gzipped/${id}"
    COMMAND ${CMAKE_COMMAND} -DIN=${src} -DOUT=${out} -P ${TESSERA_GZIP_SCRIPT}
    DEPENDS "${src}" ${TESSERA_GZIP_SCRIPT} ${arg_DEPENDS}
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(gz_${id} ALL DEPENDS "${out}")
  install(FILES "${out}" DESTINATION "${destination}")
endfunction()

function(tessera_install_man_page page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tessera_install_man_page: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(ext "${page}" LAST_EXT)
  string(REGEX MATCH "^\\.([1-9])" section "${ext}")
  if(NOT section)
    message(FATAL_ERROR "tessera_install_man_page: ${page} has no section extension (.1 to .9)")
  endif()
  tessera_install_gzipped("${page}" "${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1}" DEPENDS ${arg_DEPENDS})
endfunction()
