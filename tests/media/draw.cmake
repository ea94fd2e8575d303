# Sprite parameters, the rectangle filler and the 2D matrix helpers.
list(APPEND KS_MEDIA_TESTS draw_helpers_test.cpp)
list(APPEND KS_MEDIA_TEST_LIBS ks_media)
