# The path animator and bone animation.
list(APPEND KS_SCENE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bone_animation.cpp)
