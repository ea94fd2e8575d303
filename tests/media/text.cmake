# Bitmap fonts and the mark-up text.
list(APPEND KS_MEDIA_TESTS text_font_test.cpp text_markup_test.cpp)
list(APPEND KS_MEDIA_TEST_LIBS ks_media)
