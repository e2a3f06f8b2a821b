# What an installed system gets, and `make package` (CPack, one DEB): the four programs in
# bin, the desktop entries of ampdesk and ampflash with their icons (SVG, and PNG sizes
# rendered from it at build time), a manual page per program (help2man, from the program's own
# --help and --version plus a few hand-written sections), the copyright and changelog, and
# ampflash's firmware folder. Needs the Qt programs; the core-only presets skip it.
if(NOT AMP_BUILD_GUI)
  return()
endif()

include(GNUInstallDirs)
set(_pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(_pkg_bin ${PROJECT_BINARY_DIR}/packaging)
set(AMP_PROGRAMS ampdesk ampflash ampctl ampsim)
set(AMP_DESKTOP_PROGRAMS ampdesk ampflash)
set(AMP_ICON_SIZES
    16
    22
    24
    32
    48
    64
    128
    256)

foreach(tool rsvg-convert help2man gzip)
  string(MAKE_C_IDENTIFIER "AMP_${tool}" var)
  string(TOUPPER ${var} var)
  find_program(${var} ${tool})
  if(NOT ${var})
    message(FATAL_ERROR "${tool} is missing: run scripts/deps.sh")
  endif()
endforeach()

install(TARGETS ${AMP_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_pkg_outputs)
foreach(app IN LISTS AMP_DESKTOP_PROGRAMS)
  install(FILES ${_pkg_src}/${app}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_pkg_src}/icons/${app}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS AMP_ICON_SIZES)
    set(png ${_pkg_bin}/icons/${size}x${size}/${app}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_bin}/icons/${size}x${size}
      COMMAND ${AMP_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
              ${_pkg_src}/icons/${app}.svg
      DEPENDS ${_pkg_src}/icons/${app}.svg
      COMMENT "Rendering ${app}.png at ${size}x${size}"
      VERBATIM)
    list(APPEND _pkg_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endforeach()

# The manual pages are generated from each program's --help and --version, so their option
# lists cannot drift from the programs; packaging/man/NAME.h2m adds the name line, description,
# files and cross references; help-for-man.sh puts the usage lines in the form help2man reads
# as the synopsis. SOURCE_DATE_EPOCH keeps the page's date fixed.
foreach(prog IN LISTS AMP_PROGRAMS)
  set(page ${_pkg_bin}/man/${prog}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_pkg_bin}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen SOURCE_DATE_EPOCH=1797076800
            ${AMP_HELP2MAN} --no-info --section 1 --source "Vornu ${AMP_VERSION_TEXT}" --manual
            "Vornu amplifier tools" --include ${_pkg_src}/man/${prog}.h2m --output ${page}
            "${_pkg_src}/man/help-for-man.sh $<TARGET_FILE:${prog}>"
    COMMAND ${AMP_GZIP} -9nf ${page}
    DEPENDS ${prog} ${_pkg_src}/man/${prog}.h2m ${_pkg_src}/man/help-for-man.sh
    COMMENT "Manual page ${prog}(1)"
    VERBATIM)
  list(APPEND _pkg_outputs ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${_pkg_src}/changelog.in ${_pkg_bin}/changelog @ONLY)
add_custom_command(
  OUTPUT ${_pkg_bin}/changelog.gz
  COMMAND ${AMP_GZIP} -9nkf ${_pkg_bin}/changelog
  DEPENDS ${_pkg_bin}/changelog
  VERBATIM)
list(APPEND _pkg_outputs ${_pkg_bin}/changelog.gz)
install(FILES ${_pkg_src}/copyright ${_pkg_bin}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_pkg_src}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ampdesk)

add_custom_target(amp_install_files ALL DEPENDS ${_pkg_outputs})

# ampflash's installed firmware folder (see chooseFirmwareFolder): its README, and the firmware
# files of a release build (-DAMP_FIRMWARE_DIR=FOLDER holding mcu240.hex, dsp240.bin, init.lbr).
set(AMP_FIRMWARE_DIR "" CACHE PATH "Folder of the firmware files the package installs")
set(_fw_dest ${CMAKE_INSTALL_DATADIR}/ampflash/firmware)
install(FILES ${_pkg_src}/firmware-README DESTINATION ${_fw_dest} RENAME README)
if(AMP_FIRMWARE_DIR)
  foreach(f mcu240.hex dsp240.bin init.lbr)
    if(NOT EXISTS ${AMP_FIRMWARE_DIR}/${f})
      message(FATAL_ERROR "AMP_FIRMWARE_DIR has no ${f}")
    endif()
    install(FILES ${AMP_FIRMWARE_DIR}/${f} DESTINATION ${_fw_dest})
  endforeach()
  set(_fw_description "")
else()
  # Without the files, the installed updater fails every firmware section unless started in a
  # folder that holds them: said here and in the package's description.
  message(NOTICE "No firmware folder given (-DAMP_FIRMWARE_DIR=FOLDER): a package built now "
          "holds no firmware files, and its ampflash and ampctl upgrade need "
          "mcu240.hex, dsp240.bin and init.lbr in the folder they start in (or --dir).")
  set(_fw_description
      "\n.\n\
This build holds no firmware files: ampflash and ampctl upgrade read\n\
mcu240.hex, dsp240.bin and init.lbr from the folder they start in.")
endif()

# One package, ampdesk, holding all four programs. Its library dependencies are computed by
# dpkg-shlibdeps from the installed programs (the Qt platform plugins come with libqt6gui6).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ampdesk)
set(CPACK_PACKAGE_VENDOR Vornu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vornu support <support@vornu.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control and updater programs for Vornu DSP power amplifiers")
# The long description, wrapped as dpkg shows it.
set(CPACK_PACKAGE_DESCRIPTION
    "ampdesk finds up to 32 networked DSP power amplifiers on the local network\n\
and lets a live-sound installer edit, store, lock and watch them: equalisers,\n\
crossovers, limiters, delays, levels and routing of every channel, the 64\n\
memories of each amplifier, scene, memory, preset and library files.\n\
.\n\
ampflash, the updater, writes memories, factory data and firmware into one\n\
amplifier.\n\
.\n\
The package also holds ampctl, their command-line companion, and ampsim, a\n\
simulator of the amplifiers on loopback addresses for trying the programs out.${_fw_description}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build/;/build-.*/")
include(CPack)

# The package's own test: built with cpack into a scratch folder, unpacked with dpkg -x, its
# files where the desktop looks for them, each installed program's --version, lintian. Not in
# the sanitizer build, whose programs are not the ones a package ships.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()
add_test(NAME package_deb COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package.sh
                                  ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${AMP_VERSION_TEXT})
set_tests_properties(package_deb PROPERTIES TIMEOUT 300 RUN_SERIAL ON LABELS package)
