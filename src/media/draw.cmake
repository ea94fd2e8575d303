# Sprite parameters, the rectangle filler and the 2D matrix helpers.
list(APPEND KS_MEDIA_SOURCES draw_helpers.cpp)
