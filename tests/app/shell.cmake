# The application shell's tests: configuration, display modes, frame and state switch, start-up
# and shutdown, input and cursors.
list(APPEND KS_APP_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/shell_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_config_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursors_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_notices_test.cpp)
list(APPEND KS_APP_TEST_LIBS ks_program ks_app ks_states ks_xml ro50)
