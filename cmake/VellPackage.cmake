# Installing the toolkit, and its .deb and .tar.gz (scripts/package.sh):
#   bin/vellpack                     the builder, a host program
#   share/vell/loader.exe            the loader, from a Windows build (VELL_LOADER_EXE)
#   share/vell/languages/*.txt       the shipped languages
#   share/doc/vellpack/              the README and languages.md; engine-protocol.md (doc/);
#                                    copyright and changelog.gz (packaging/)
#   share/man/man1/vellpack.1.gz     the manual page (doc/)
#   share/bash-completion/completions/vellpack   the completion (packaging/)
# vellpack finds share/vell from its own bin/, so the two stay side by side
# whatever the prefix.
if(WIN32)
  return()
endif()

set(VELL_LOADER_EXE "" CACHE FILEPATH "loader.exe of a Windows build, installed beside vellpack")

install(TARGETS vellpack RUNTIME DESTINATION bin)
file(GLOB vell_languages CONFIGURE_DEPENDS ${VELL_LANGUAGES_DIR}/*.txt)
install(FILES ${vell_languages} DESTINATION share/vell/languages)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/vellpack)
install(FILES ${VELL_LANGUAGES_DIR}/README.md DESTINATION share/doc/vellpack
        RENAME languages.md)
if(VELL_LOADER_EXE)
  install(FILES ${VELL_LOADER_EXE} DESTINATION share/vell RENAME loader.exe)
endif()

# Whoever packages the toolkit names themselves here, as "Name <address>";
# the default names the project, which has no address of its own.
set(VELL_PACKAGE_MAINTAINER "Vell Setup developers" CACHE STRING "Maintainer of the .deb")
# The manual page and engine-protocol.md; the completion, the copyright
# file and the changelog.
add_subdirectory(${PROJECT_SOURCE_DIR}/doc ${CMAKE_BINARY_DIR}/doc)
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)

set(CPACK_PACKAGE_NAME vellpack)
set(CPACK_PACKAGE_VENDOR "Vell Setup")
set(CPACK_PACKAGE_CONTACT "${VELL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build self-extracting Windows installers with the Vell Setup loader")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vellpack makes a setup executable from the Vell Setup loader, a small\n"
  "32-bit Windows program that comes with it, a setup engine and the texts\n"
  "of the setup's languages, and inspects a setup the way the loader will.\n"
  "It runs on the build machine; the setups it makes run on Windows.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# Dependencies (liblzma, the C++ run-time) from the program's own links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "osslsigncode, wine")
include(CPack)
