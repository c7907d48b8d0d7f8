# The CMake package lib/cmake/VellPack/: VellPackConfig.cmake finds the
# program from its own place, so the installation can be moved whole.
include(CMakePackageConfigHelpers)
set(VELLPACK_PROGRAM_NAME vellpack${CMAKE_EXECUTABLE_SUFFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/VellPackConfig.cmake.in
               ${CMAKE_BINARY_DIR}/VellPack/VellPackConfig.cmake @ONLY)
# vellpack is a host program: the project that uses it may build for
# another architecture (as a setup engine is built for 32-bit Windows).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VellPack/VellPackConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/VellPack/VellPackConfig.cmake
              ${CMAKE_BINARY_DIR}/VellPack/VellPackConfigVersion.cmake
        DESTINATION lib/cmake/VellPack)
