# ampctl backup, verify and restore read and write the amplifiers through ampdesk's link.
if(TARGET amp_rig)
  target_link_libraries(ampctl PRIVATE amp_rig)
else()
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CmdRig.cpp PROPERTIES HEADER_FILE_ONLY ON)
endif()
