#pragma once
// TTask: a small unit of work the platform runs for the program. The program derives from it
// and overrides what it needs; the platform never owns a task it is handed (the program
// withdraws it before destroying it).
//
// Texture-refresh listeners are tasks: TPlatform::FireTextureRefresh calls
// OnTexturesRefreshed on every adopted listener that is Ready.
namespace RO50 {

class TTask {
 public:
  virtual ~TTask();
  // False holds the task back (it is skipped this time, not dropped).
  virtual bool Ready() { return true; }
  // Called after the device rebuilt its textures; the result tells whether the task handled
  // the refresh (true unless it failed).
  virtual bool OnTexturesRefreshed() { return true; }
  // The task's own work when it is run as a plain task; true when it is finished.
  virtual bool Run() { return true; }
};

}  // namespace RO50
