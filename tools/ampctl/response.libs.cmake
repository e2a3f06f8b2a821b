# ampctl response draws the editor's graph, so it needs the Qt part of the editors. Without
# the Qt programs the command is left out.
if(TARGET amp_editors)
  target_link_libraries(ampctl PRIVATE amp_editors amp_editors_core amp_common Qt6::Gui)
else()
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CmdResponse.cpp PROPERTIES HEADER_FILE_ONLY
                                                                                   ON)
endif()
