# Bitmap fonts and the mark-up text drawn with them.
list(APPEND KS_MEDIA_SOURCES text_font.cpp text_graphic.cpp)
list(APPEND KS_MEDIA_LIBS ks_xml)
