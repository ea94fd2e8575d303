# The application shell: the application object, its frame and display, input and cursors,
# the game-state base and the state registry.
list(APPEND KS_APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_notices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_registry.cpp)
# The application picks the sound back-end the game plays through.
list(APPEND KS_APP_LIBS ks_xml ks_sound_lib)
