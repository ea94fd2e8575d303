# The particle device over the renderer, particle effects and their mask callbacks.
list(APPEND KS_MEDIA_SOURCES particles_manager.cpp particle_effect.cpp)
list(APPEND KS_MEDIA_LIBS ks_particles_lib)
