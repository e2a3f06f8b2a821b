# ampctl upgrade runs the updater's link shell and section writers (Qt Core and Network).
# Without the Qt programs the command is left out.
if(TARGET amp_updater_link)
  target_link_libraries(ampctl PRIVATE amp_updater_link)
else()
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CmdUpgrade.cpp PROPERTIES HEADER_FILE_ONLY
                                                                                  ON)
endif()
