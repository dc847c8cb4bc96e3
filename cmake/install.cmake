# Installation and packages. On Linux `cmake --install` lays out a prefix
# and CPack makes a Debian package of it; from the mingw-w64 build CPack
# makes a zip of the library for a Windows host.
#
# The installed engine finds its data from the folder of its own program or
# library (platform::installedsharefolder): <prefix>/bin/vorn and
# <prefix>/lib/libvorn_new.so both read <prefix>/share/vorn/book.bin. These
# three folders stay fixed relative to each other, so that any prefix, also
# a moved one, works; GNUInstallDirs' multiarch library folder would break
# that, so it is not used.

set(VORN_INSTALL_BINDIR bin)
set(VORN_INSTALL_LIBDIR lib)
set(VORN_INSTALL_INCLUDEDIR include)
set(VORN_INSTALL_DATADIR share/vorn)
set(VORN_INSTALL_MANDIR share/man/man1)
set(VORN_INSTALL_DOCDIR share/doc/vorn)

set(VORN_PACKAGE_CONTACT "Quellwright <vorn@quellwright.invalid>" CACHE STRING
    "The maintainer the Debian package names")

set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR Quellwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "engine for English checkers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vorn chooses moves in English checkers (8x8 draughts).\n"
    "This package holds the vorn command (play, analyse, generate the endgame\n"
    "databases, a board in the browser), the library libvorn_new.so that a host\n"
    "checkers program loads, with its header vorn.h, and the opening book.")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

# The book and the openings shipped with the engine.
set(VORN_BOOK ${CMAKE_SOURCE_DIR}/data/book.bin)
set(VORN_OPENINGS ${CMAKE_SOURCE_DIR}/data/openings.txt)
# The learned evaluation's weights, found where the book is.
set(VORN_LEARNED ${CMAKE_SOURCE_DIR}/data/learned.bin)

# The man page, made from the program's own help at build time with
# Debian's help2man when it is there (what the help writes to standard
# error is read too): the top-level help and every subcommand's
# (cmake/manpage.cmake).
function(vorn_manpage)
  # A sanitized program is for the tests, not to be installed.
  if(VORN_SANITIZE OR VORN_TSAN)
    return()
  endif()
  find_program(VORN_HELP2MAN help2man)
  if(NOT VORN_HELP2MAN)
    message(STATUS "help2man not found: no man page is built or installed")
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/vorn.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DVORN=$<TARGET_FILE:vorn> -DHELP2MAN=${VORN_HELP2MAN} -DOUTPUT=${page}
            -DVERSION=${PROJECT_VERSION} -DSUMMARY=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
            -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
    DEPENDS vorn ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
    COMMENT "Writing the man page vorn.1 from the help of vorn and of each of its commands"
    VERBATIM)
  # Installed compressed, as Debian has its man pages (gzip -9n).
  find_program(VORN_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${VORN_GZIP} -9nf -k ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(vorn_manpage ALL DEPENDS ${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${VORN_INSTALL_MANDIR})
endfunction()

# What Debian expects of every package in /usr/share/doc/vorn: the copyright
# and the changelog, compressed (gzip -9n, so that the same text gives the
# same bytes).
function(vorn_install_docs)
  set(VORN_VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/changelog @ONLY)
  find_program(VORN_GZIP gzip REQUIRED)
  set(compressed ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${VORN_GZIP} -9nf -k ${CMAKE_BINARY_DIR}/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(vorn_changelog ALL DEPENDS ${compressed})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${compressed} DESTINATION ${VORN_INSTALL_DOCDIR})
endfunction()

# The prefix: the program, the library with its header, the data and the
# man page. Run at the end of the top-level file, where the program exists.
function(vorn_install_prefix)
  install(TARGETS vorn RUNTIME DESTINATION ${VORN_INSTALL_BINDIR})
  install(TARGETS vorn_new LIBRARY DESTINATION ${VORN_INSTALL_LIBDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/interface/vorn.h DESTINATION ${VORN_INSTALL_INCLUDEDIR})
  if(EXISTS ${VORN_BOOK})
    install(FILES ${VORN_BOOK} DESTINATION ${VORN_INSTALL_DATADIR})
  endif()
  install(FILES ${VORN_OPENINGS} DESTINATION ${VORN_INSTALL_DATADIR})
  if(EXISTS ${VORN_LEARNED})
    install(FILES ${VORN_LEARNED} DESTINATION ${VORN_INSTALL_DATADIR})
  endif()
  vorn_manpage()
  vorn_install_docs()
endfunction()

# The zip of a Windows host: the DLL with its book below it in engines\, as
# the engine looks for it beside the library, the header and how to use it.
function(vorn_install_windows)
  install(FILES $<TARGET_FILE:vorn_new> DESTINATION .)
  if(EXISTS ${VORN_BOOK})
    install(FILES ${VORN_BOOK} DESTINATION engines)
  endif()
  if(EXISTS ${VORN_LEARNED})
    install(FILES ${VORN_LEARNED} DESTINATION engines)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/interface/vorn.h DESTINATION .)
  set(VORN_VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
endfunction()

if(WIN32)
  vorn_install_windows()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vorn_${PROJECT_VERSION}_win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  cmake_language(DEFER CALL vorn_install_prefix)
  set(CPACK_GENERATOR DEB)
  # vorn_VERSION_ARCH.deb, its library dependencies found by dpkg-shlibdeps.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
