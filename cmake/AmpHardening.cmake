# Hardening of the programs built with Qt (the ones the package installs): every symbol
# resolved at start and read-only relocations, as Debian links its own packages. The core-only
# presets (sanitizers, fuzzers) keep their own flags.
if(NOT AMP_BUILD_GUI)
  return()
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
