# The path animator and bone animation.
list(APPEND KS_SCENE_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/animator_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bone_animation_test.cpp)
