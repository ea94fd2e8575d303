# Render targets, the texture atlas and the texture reloader.
list(APPEND KS_MEDIA_SOURCES render_targets.cpp texture_atlas.cpp image_reloader.cpp)
list(APPEND KS_MEDIA_LIBS ks_xml)
