# The display side of the framework. platform_gfx runs on the null back-end (no window);
# platform_gl draws through OpenGL on SDL's offscreen video driver (no X server needed).
ks_test(NAME platform_gfx
  SOURCES gfx_null_test.cpp sdl_events_test.cpp text_graphic_test.cpp framework_main_test.cpp
          window_manager_test.cpp display_loss_test.cpp
  LIBS ro50)
ks_test(NAME platform_gl SOURCES gl_test.cpp LIBS ro50 LABELS gl)
set_tests_properties(platform_gl PROPERTIES ENVIRONMENT
  "SDL_VIDEODRIVER=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testhome/platform_gl")
# Its heap test counts on the software driver drawing each frame before the next ends: beside
# a full parallel run (scenarios and their X servers) the driver's threads starve and a frame's
# bins wait in the heap. It runs alone, before everything else (it takes under a second).
set_tests_properties(platform_gl PROPERTIES RUN_SERIAL TRUE COST 20000)
