# The display side of the framework: renderer, textures, text, windows, events, the frame loop
# and the two back-ends (null for tests, SDL2 + OpenGL for the game).
list(APPEND RO50_GFX_SOURCES
  renderer.cpp texture.cpp platform_display.cpp framework_main.cpp
  backend_null.cpp backend_gl.cpp sdl_events.cpp text_graphic.cpp
  window_manager.cpp soft_raster.cpp display_loss.cpp backend_message_box.cpp)
