# Render targets, the texture atlas and the texture reloader.
list(APPEND KS_MEDIA_TESTS render_targets_test.cpp texture_atlas_test.cpp image_reloader_test.cpp)
list(APPEND KS_MEDIA_TEST_LIBS ks_media ks_xml ro50)
