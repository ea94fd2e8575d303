# Graphics elements, scene objects with their loading, tree and saved state, the object
# factory, events, glints, the appear mask and the brightness overlay.
list(APPEND KS_SCENE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/appear_mask_effect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/brightness.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glint_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hint_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_file_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_cache.cpp)
list(APPEND KS_SCENE_LIBS ks_media)
