# The Theora video stream, on the clips made by tools/make_test_videos.sh.
list(APPEND KS_MEDIA_TESTS video_stream_test.cpp)
list(APPEND KS_MEDIA_TEST_LIBS ks_media ro50)
