# What `make package` ships. On Linux a plain archive (CPack TGZ) of the command line and the stand-in
# host; on macOS scripts/package-mac.sh makes the signed DMG from the build tree and the install
# rules below serve `cmake --install` (the Homebrew formula installs the CommandLine component).
install(TARGETS ombel-export RUNTIME DESTINATION bin COMPONENT CommandLine)
install(TARGETS ombel-stand-in-host RUNTIME DESTINATION bin COMPONENT StandIn)

set(CPACK_PACKAGE_NAME "ombel-notes-exporter")
set(CPACK_PACKAGE_VENDOR "Ombel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Exports the notes of Apple Notes to a bundle that the Ombel app imports")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ)
set(CPACK_COMPONENTS_ALL CommandLine StandIn)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
