# Sound assets, sounds and the sound manager, music players, random ambient sets.
list(APPEND KS_MEDIA_TESTS sound_asset_test.cpp sound_manager_test.cpp
     music_player_test.cpp random_sound_set_test.cpp)
list(APPEND KS_MEDIA_TEST_LIBS ks_media)
