# The Windows build's resources for the vintaro executable: the icon, the application manifest
# (common controls 6, run as the invoking user) and the version resource. The resource script
# and the manifest are configured into the build tree next to a copy of the icon, so the script
# names its files without paths. Included from Install.cmake on Windows only.
enable_language(RC)

# FILEVERSION wants four numbers; a version given with fewer is padded with zeros.
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    set(VINTARO_VERSION_${part} 0)
  else()
    set(VINTARO_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()

set(VINTARO_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/vintaro.ico
  ${VINTARO_WINDOWS_DIR}/vintaro.ico COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/vintaro.manifest.in
  ${VINTARO_WINDOWS_DIR}/vintaro.manifest @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/vintaro.rc.in
  ${VINTARO_WINDOWS_DIR}/vintaro.rc @ONLY)

# A window program, without a console of its own (-mwindows). MinGW's start-up code calls
# app/main.cpp's main() there too, so no WinMain is needed.
set_target_properties(vintaro PROPERTIES WIN32_EXECUTABLE TRUE)
target_sources(vintaro PRIVATE ${VINTARO_WINDOWS_DIR}/vintaro.rc)
# The resource compiler reads the icon and the manifest while the build runs.
set_source_files_properties(${VINTARO_WINDOWS_DIR}/vintaro.rc PROPERTIES
  OBJECT_DEPENDS "${VINTARO_WINDOWS_DIR}/vintaro.ico;${VINTARO_WINDOWS_DIR}/vintaro.manifest")
if(MSVC)
  # The manifest comes from the resource script; a second one from the linker would collide
  # with it as a duplicate resource.
  target_link_options(vintaro PRIVATE /MANIFEST:NO)
endif()
