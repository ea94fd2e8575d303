# Sounds: the sound assets on our sound library, sounds and the sound manager, the music and
# ambient players with their playlists, and the random ambient sets of the locations.
list(APPEND KS_MEDIA_SOURCES sound_asset.cpp sound.cpp sound_manager.cpp
     music_playlist.cpp music_player.cpp random_sound_set.cpp)
list(APPEND KS_MEDIA_LIBS ks_sound_lib ks_xml ks_app)
