// Sound definitions and playlists: the input is read as a definitions file and as a playlist
// (a second part after "\n====\n" is the playlist, else the same bytes).
#include "fuzz_support.h"
#include "media/music_playlist.h"
#include "media/sound_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view first, second;
  FuzzSplit(std::string_view(reinterpret_cast<const char*>(data), size), first, second);
  cSoundManager manager;
  manager.LoadDefinitions(FuzzWriteFile("sounds.xml", first));
  cMusicPlaylist playlist(manager);
  playlist.Load(FuzzWriteFile("playlist.xml", second.empty() ? first : second));
  FuzzEndInput();
  return 0;
}
