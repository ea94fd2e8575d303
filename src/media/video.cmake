# The Theora video stream.
list(APPEND KS_MEDIA_SOURCES video_stream.cpp)
list(APPEND KS_MEDIA_LIBS PkgConfig::THEORA)
