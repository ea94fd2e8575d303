# The application shell: the application object, its frame and display, input and cursors.
list(APPEND KS_APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_notices.cpp)
list(APPEND KS_APP_LIBS ks_xml)
