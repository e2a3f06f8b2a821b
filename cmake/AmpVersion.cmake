# The one version number of the project (project(... VERSION MAJOR.MINOR.PATCH)) as a generated
# header, AmpVersion.h, that every program includes for its captions and --version:
#   kPackageVersion  "2.30.25"    the Debian package's version
#   kVersionText     "v2.30V025"  the text the programs show: MAJOR.MINOR, then "V" and PATCH
#                                 in three digits
set(_amp_patch "${PROJECT_VERSION_PATCH}")
if(_amp_patch STREQUAL "")
  set(_amp_patch 0)
endif()
string(LENGTH "${_amp_patch}" _amp_patch_len)
while(_amp_patch_len LESS 3)
  string(PREPEND _amp_patch 0)
  math(EXPR _amp_patch_len "${_amp_patch_len} + 1")
endwhile()
set(AMP_VERSION_TEXT "v${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}V${_amp_patch}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/AmpVersion.h.in
               ${PROJECT_BINARY_DIR}/generated/AmpVersion.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
