# Graphics elements, glints, the appear mask, scene objects and the brightness overlay.
list(APPEND KS_SCENE_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/scene_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glint_appear_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_load_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_sounds_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_pool_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brightness_test.cpp)
list(APPEND KS_SCENE_TEST_LIBS ks_media ks_xml)
