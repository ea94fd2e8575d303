# The particle device over the renderer, particle effects and their mask callbacks.
list(APPEND KS_MEDIA_TESTS particles_manager_test.cpp particle_effect_test.cpp)
list(APPEND KS_MEDIA_TEST_LIBS ks_media ks_particles_lib ro50)
