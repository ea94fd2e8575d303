// What a save of the player file costs the thread that calls it: with the write waited for
// (file, fsync, rename, fsync of the folder) and with the file handed to the writer's thread.
// The file lies in the working folder, so run it from a folder on the disk the game saves to.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/framework/prefs_db.h"

namespace {

void BM_SavePrefs(benchmark::State& state) {
  const bool background = state.range(0) != 0;
  const std::string path =
      (std::filesystem::current_path() / "prefs_db_bench.dat").string();
  {
    RO50::TPrefsDB db(path, false);
    db.SetSizeKey("prefsdb_size");
    db.SetWriteInBackground(background);
    db.SetCurrentUser(0);
    // About the size of a play-through's sections in the demo game.
    const std::string sections(256 * 1024, 's');
    db.SetBinary("game_0", sections.data(), int(sections.size()), RO50::TPrefsDB::kCurrent,
                 false);
    int n = 0;
    for (auto _ : state) {
      db.SetInt("n", ++n, RO50::TPrefsDB::kGlobal, false);
      db.SavePrefs();
      state.PauseTiming();
      db.WaitForWrites();
      state.ResumeTiming();
    }
  }
  for (const char* suffix : {"", ".bak"}) std::filesystem::remove(path + suffix);
}
BENCHMARK(BM_SavePrefs)->ArgName("background")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
