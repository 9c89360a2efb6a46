# Installing and packaging. Two audiences, two kinds of package:
#
# - authors get scenario_tool as system software: `cmake --install` and the
#   Debian package put it into bin/ with its manual pages, its shell
#   completions and the format reference (component `tool`);
# - players get genera_scenario as a portable program, in a folder of its
#   own inside the .tar.gz and the .zip (component `portable`). It writes its
#   files beside its own executable, so it is never installed into a system
#   folder: its rule is left out of a plain `cmake --install` and of the
#   Debian package.
#
# The release is the project's VERSION, the one number --version shows.
include(GNUInstallDirs)

set(package_name scenario-tool)
set(package_maintainer "Scenario compiler team <scenario-team@example.org>")
if(WIN32)
  # One flat folder, as a Windows user unpacks it.
  set(tool_bin_dir .)
  set(tool_doc_dir .)
else()
  set(tool_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(tool_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})
endif()

install(TARGETS genera_scenario RUNTIME DESTINATION genera_scenario
        COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES packaging/README.txt DESTINATION genera_scenario
        COMPONENT portable EXCLUDE_FROM_ALL)

if(TARGET scenario_tool)
  install(TARGETS scenario_tool RUNTIME DESTINATION ${tool_bin_dir}
          COMPONENT tool)
endif()
install(FILES docs/format.md DESTINATION ${tool_doc_dir} COMPONENT tool)
if(WIN32)
  install(FILES packaging/README.txt DESTINATION ${tool_doc_dir}
          COMPONENT tool)
else()
  install(FILES README.md DESTINATION ${tool_doc_dir} COMPONENT tool)
endif()

# The manual pages and the completion scripts are written at build time by
# the tool just built, from its own definitions; a cross build cannot run
# it and leaves them out.
if(TARGET scenario_tool AND NOT CMAKE_CROSSCOMPILING)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/installed)
  find_program(GZIP_PROGRAM gzip)
  set(gzip_arg "")
  set(man_suffix "")
  if(GZIP_PROGRAM)
    set(gzip_arg -DGZIP=${GZIP_PROGRAM})
    set(man_suffix .gz)
  endif()
  set(generated_files "")
  # generate(FILE COMPRESS ARGS...): FILE under `generated`, written by
  # `scenario_tool ARGS...`.
  function(generate file compress)
    set(extra "")
    if(compress)
      set(extra ${gzip_arg})
    endif()
    string(REPLACE ";" "," args "${ARGN}")
    add_custom_command(
      OUTPUT ${generated}/${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:scenario_tool>
              -DARGS=${args} -DOUTPUT=${generated}/${file} ${extra}
              -P ${PROJECT_SOURCE_DIR}/cmake/run_to_file.cmake
      DEPENDS scenario_tool ${PROJECT_SOURCE_DIR}/cmake/run_to_file.cmake
      COMMENT "Writing ${file} with scenario_tool"
      VERBATIM)
    set(generated_files ${generated_files} ${generated}/${file} PARENT_SCOPE)
  endfunction()
  generate(scenario_tool.1${man_suffix} TRUE manual)
  generate(scenario_tool-format.5${man_suffix} TRUE manual --section 5)
  generate(scenario_tool.bash FALSE completion bash)
  generate(_scenario_tool FALSE completion zsh)
  generate(scenario_tool.fish FALSE completion fish)
  add_custom_target(tool_documents ALL DEPENDS ${generated_files})

  install(FILES ${generated}/scenario_tool.1${man_suffix}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES ${generated}/scenario_tool-format.5${man_suffix}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT tool)
  install(FILES ${generated}/scenario_tool.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
          RENAME scenario_tool COMPONENT tool)
  install(FILES ${generated}/_scenario_tool
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions
          COMPONENT tool)
  install(FILES ${generated}/scenario_tool.fish
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d
          COMPONENT tool)
endif()

# Debian wants a copyright file and a compressed changelog in the package's
# documentation folder.
if(NOT WIN32)
  install(FILES packaging/copyright DESTINATION ${tool_doc_dir}
          COMPONENT tool)
  if(GZIP_PROGRAM)
    string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(changelog ${CMAKE_CURRENT_BINARY_DIR}/installed/changelog)
    file(WRITE ${changelog}
         "${package_name} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}.\n\n"
         " -- ${package_maintainer}  ${changelog_date}\n")
    execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${changelog})
    install(FILES ${changelog}.gz DESTINATION ${tool_doc_dir}
            COMPONENT tool)
  endif()
endif()

set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the scenario compiler team")
set(CPACK_PACKAGE_CONTACT ${package_maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "command line for writing train-driving simulator scenarios")
set(CPACK_PACKAGE_DESCRIPTION
    "scenario_tool compiles the line and train sources of a scenario for a\n"
    "train-driving simulator into the binary files the simulator loads, and\n"
    "checks them, reporting errors and warnings the way compilers do. It\n"
    "also lays sources out, shows the binary files as text or as a picture,\n"
    "serves a live view of a scenario to the browser and speaks the language\n"
    "server protocol to editors.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME
    ${package_name}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL tool portable)
set(CPACK_DEBIAN_PACKAGE_NAME ${package_name})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
# The Debian package carries the authors' tool alone (packaging/
# cpack_options.cmake, read by cpack for each generator).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_options.cmake)
include(CPack)
