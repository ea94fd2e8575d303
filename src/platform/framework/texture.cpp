// TTexture: the texture cache, image decoding and saving (SDL2_image), pixel locks and the
// sprite geometry.
#include "platform/framework/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/framework/backend.h"
#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/freed_memory.h"
#include "platform/framework/renderer.h"

namespace RO50 {
namespace {

constexpr const char* kDynamicSuffix = "?dynamic";
// The most a step of decoding ahead sends to the device: a frame of a fade that uploads a
// whole background (3 MB) would stall on a real GPU's bus.
constexpr uint64_t kUploadBytesPerStep = 512 * 1024;
// A big picture goes up in parts of this size, the time checked before each: on a slow driver
// a step's budget ends within a part instead of after half a megabyte.
constexpr uint64_t kUploadBytesPerPart = 64 * 1024;
// A picture of at most this many bytes may follow other pictures' parts in a step: making its
// device storage costs little beside the step's share.
constexpr uint64_t kSmallPictureBytes = 128 * 1024;
constexpr int kMaxSide = 16384;

std::atomic<uint64_t> gDecoded{0};

std::map<std::string, std::weak_ptr<TTexture>>& Cache() {
  static std::map<std::string, std::weak_ptr<TTexture>> cache;
  return cache;
}

// The decoded pictures by the name Get was asked for: a name asked again while its picture
// lives (a board of hundreds of pieces names the same few) is answered without looking for
// its file.
std::map<std::string, std::weak_ptr<TTexture>>& ByName() {
  static std::map<std::string, std::weak_ptr<TTexture>> names;
  return names;
}

// The files whose pictures keep their colours once decoded (KeepPixelsOf).
std::set<std::string>& KeptFiles() {
  static std::set<std::string> files;
  return files;
}

bool HasExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  const size_t n = strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// The file a texture name stands for, or "" when none exists.
std::string FindImageFile(const std::string& name) {
  std::vector<std::string> candidates;
  if (HasExtension(name)) {
    candidates.push_back(name);
  } else {
    candidates.push_back(name + ".png");
    candidates.push_back(name + ".jpg");
  }
  for (const auto& c : candidates) {
    if (TFile::Exists(c)) return ResolvePath(c);
  }
  return {};
}

// Blank pixels of this many bytes or more are a mapping of their own, as every block of
// kLargeBlockBytes is (NewBlock): its pages come zeroed and stay out of the resident set until
// something is written into them. A render target the display draws into is written only when
// read back (a text's, a room's faded picture, a mini-game's overlay), and the heap would hand
// back a used block and clear it, page by page, for nothing.
constexpr size_t kBlankMappingBytes = 64 * 1024;

// The mappings NewPixels made, by address, for FreePixels (any thread). Never destroyed:
// textures held by other statics are freed during the program's exit.
std::mutex& MappedMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<const void*, size_t>& MappedPixels() {
  static auto* mapped = new std::map<const void*, size_t>;
  return *mapped;
}

// Set on the threads that decode ahead. Each has a heap of its own (an arena of the C
// allocator), whose free top is never given back to the system: a trim shrinks only the main
// heap, and a thread's heap shrinks by itself only when its free top passes the trim threshold
// (kTrimThresholdBytes), which its heap's largest size never reaches. A picture's blocks made
// there would leave the resident set no more once let go, so every one of kBlankMappingBytes
// or more is a mapping of its own; the thread's heap keeps only the decoder's small scratch.
thread_local bool tOnDecodeWorker = false;

// A block of a picture's (its pixels, its alpha plane) of bytes, zeroed when blank; null when
// the memory cannot be had. Freed by FreePixels. A block of kLargeBlockBytes or more is always
// a mapping of its own, whatever the heap holds free: the allocator would carve it out of the
// free memory its heap's top keeps (kTrimThresholdBytes), and a picture let go would then stay
// in the resident set until the next trim instead of leaving it at once.
void* NewBlock(size_t bytes, bool blank) {
  void* p = nullptr;
  if (bytes >= kLargeBlockBytes || ((blank || tOnDecodeWorker) && bytes >= kBlankMappingBytes)) {
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      p = nullptr;
    } else {
      const std::lock_guard<std::mutex> lock(MappedMutex());
      MappedPixels()[p] = bytes;
    }
  }
  if (!p) p = blank ? std::calloc(bytes, 1) : std::malloc(bytes);
  return p;
}

// The pixels of a picture of count pixels, zeroed when blank; null (and a debug line) when
// the memory cannot be had. Freed by FreePixels.
uint32_t* NewPixels(size_t count, bool blank) {
  void* p = NewBlock(count * sizeof(uint32_t), blank);
  if (!p) pfWriteDbg("TTexture: no memory for %zu pixels\n", count);
  return static_cast<uint32_t*>(p);
}

void FreePixels(void* p) {
  if (!p) return;
  size_t mapped = 0;
  {
    const std::lock_guard<std::mutex> lock(MappedMutex());
    if (auto it = MappedPixels().find(p); it != MappedPixels().end()) {
      mapped = it->second;
      MappedPixels().erase(it);
    }
  }
  if (mapped)
    munmap(p, mapped);
  else
    std::free(p);
}

uint32_t BigEndian(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + size_t(i)]);
  return v;
}

}  // namespace

void TTexture::TFreePixels::operator()(uint32_t* p) const { FreePixels(p); }
void TTexture::TFreePixels::operator()(uint8_t* p) const { FreePixels(p); }

bool ImageSizeFromHeader(std::string_view head, int& width, int& height) {
  uint32_t w = 0, h = 0;
  static const char kPng[] = "\x89PNG\r\n\x1a\n";
  if (head.size() >= 24 && head.substr(0, 8) == std::string_view(kPng, 8) &&
      head.substr(12, 4) == "IHDR") {
    w = BigEndian(head, 16, 4);
    h = BigEndian(head, 20, 4);
  } else if (head.size() >= 4 && static_cast<uint8_t>(head[0]) == 0xFF &&
             static_cast<uint8_t>(head[1]) == 0xD8) {
    // The segments up to the first frame header (SOF0..SOF15 but DHT, JPG and DAC).
    size_t i = 2;
    for (;;) {
      while (i < head.size() && static_cast<uint8_t>(head[i]) == 0xFF) ++i;  // fill bytes
      if (i >= head.size()) return false;
      const uint8_t marker = static_cast<uint8_t>(head[i++]);
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
      if (marker == 0xD9 || marker == 0xDA || i + 2 > head.size()) return false;
      const uint32_t length = BigEndian(head, i, 2);
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
          marker != 0xCC) {
        if (length < 7 || i + 7 > head.size()) return false;
        h = BigEndian(head, i + 3, 2);
        w = BigEndian(head, i + 5, 2);
        break;
      }
      if (length < 2) return false;
      i += length;
    }
  } else {
    return false;
  }
  if (w < 1 || h < 1 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) return false;
  width = int(w);
  height = int(h);
  return true;
}

bool ReadImageFileSize(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string head(64 * 1024, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  return ImageSizeFromHeader(head, width, height);
}

// Decodes image files into textures; a friend of TTexture.
// error: when given, a failure's debug line is put there instead of being written (decoding
// ahead runs off the main thread, and the line belongs to the moment the game asks).
struct TTextureLoader {
  static std::shared_ptr<TTexture> Load(const std::string& name, const std::string& path,
                                        std::string* error = nullptr) {
    std::shared_ptr<TTexture> tex(new TTexture(0, 0, TTexture::kPicture));
    tex->m_name = name;
    ++gDecoded;
    // What the file is now, before its bytes are read: a change while it is read shows as a
    // change at the next decoding, which then takes the file again.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
      tex->m_fileStamp = {uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
                          int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    // Read through the content reader: a folder or an oversized file fails like a bad picture.
    SDL_Surface* loaded = nullptr;
    {
      std::string bytes;
      if (ReadContentFile(path, enFileKind::kImage, bytes)) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        if (rw) loaded = IMG_Load_RW(rw, 1);
      }
    }
    const auto fail = [&](bool tell) {
      if (tell && error)
        *error = "TTexture: cannot decode '" + path + "' (" + SDL_GetError() + ")\n";
      else if (tell)
        pfWriteDbg("TTexture: cannot decode '%s' (%s)\n", path.c_str(), SDL_GetError());
      if (loaded) SDL_FreeSurface(loaded);
      tex->m_pixels.reset();
      tex->m_width = tex->m_height = 0;
      tex->SetLoadState(TTexture::kFailed);
      return tex;
    };
    if (!loaded || loaded->w < 1 || loaded->h < 1 || loaded->w > kMaxSide ||
        loaded->h > kMaxSide)
      return fail(true);
    tex->m_width = loaded->w;
    tex->m_height = loaded->h;
    // No memory for them: NewPixels tells.
    tex->m_pixels.reset(NewPixels(size_t(loaded->w) * size_t(loaded->h), false));
    if (!tex->m_pixels) return fail(false);
    if (!ToArgb(loaded, tex->m_pixels.get())) return fail(true);
    SDL_FreeSurface(loaded);
    // A picture of a file may let its colours go later: its alpha is set aside now, off the
    // main thread when it is decoded ahead.
    if (!EndsWithNoCase(name, kDynamicSuffix)) {
      tex->m_path = path;
      KeepAlpha(*tex);
    }
    tex->SetLoadState(TTexture::kLoaded);
    return tex;
  }

  // The decoded surface's pixels as A8R8G8B8 into out (width x height, rows packed). Straight
  // into the picture's own pixels where the format allows: a converted copy of the surface
  // would be a third copy of the picture in memory at once (a background's is 3 MiB, on each
  // decode worker). A palette or a colour key takes the surface conversion, which gives them
  // their alpha.
  static bool ToArgb(SDL_Surface* loaded, uint32_t* out) {
    const size_t rowBytes = size_t(loaded->w) * 4;
    if (!SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !SDL_HasColorKey(loaded)) {
      SDL_LockSurface(loaded);
      const int rc = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format,
                                       loaded->pixels, loaded->pitch, SDL_PIXELFORMAT_ARGB8888,
                                       out, int(rowBytes));
      SDL_UnlockSurface(loaded);
      if (rc == 0) return true;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y)
      memcpy(out + size_t(y) * size_t(argb->w),
             static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch),
             rowBytes);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
  }

  // The alpha plane of a decoded picture; none when every pixel is opaque.
  static void KeepAlpha(TTexture& tex) {
    const size_t count = size_t(tex.m_width) * size_t(tex.m_height);
    const uint32_t* px = tex.m_pixels.get();
    size_t first = 0;
    while (first < count && (px[first] >> 24) == 0xFF) ++first;
    tex.m_opaque = first == count;
    if (tex.m_opaque) return;
    tex.m_alpha.reset(static_cast<uint8_t*>(NewBlock(count, false)));
    if (!tex.m_alpha) {
      // Without its plane the picture keeps its colours, which answer for its alpha.
      tex.m_keepPixels = true;
      return;
    }
    for (size_t i = 0; i < count; ++i) tex.m_alpha[i] = uint8_t(px[i] >> 24);
  }
};

namespace {

// Decoding ahead: jobs by file, decoded by worker threads (or at once without workers), taken
// into the cache on the main thread. Only the main thread touches the cache and the job map;
// a worker touches only its job's result, under the lock.
bool IsDynamicName(const std::string& name) {
  const size_t n = strlen(kDynamicSuffix);
  return name.size() >= n && name.compare(name.size() - n, std::string::npos, kDynamicSuffix) == 0;
}

// One picture to decode, or (with scan set) a list of pictures to find first: the scan runs
// on a worker and queues one job per picture it finds (children).
struct stDecodeJob {
  std::string name, path;
  std::shared_ptr<TTexture> texture;  // set when decoded
  std::string error;
  bool done = false;
  std::function<std::vector<std::string>()> scan;
  std::vector<std::shared_ptr<stDecodeJob>> children;
  // A scan's limit: its pictures are decoded only when their bytes (measured from their
  // headers) are within it; refused when not.
  // Set under the decoder's lock; read without it only to decide whether to measure.
  std::atomic<uint64_t> maxBytes{UINT64_MAX};
  uint64_t bytes = 0;
  bool refused = false;
};

class cDecoder {
 public:
  ~cDecoder() { StopWorkers(); }

  // What is on its way is dropped first: a job whose worker went would never be done.
  void SetWorkers(int count) {
    Release();
    StopWorkers();
    m_wanted = count;
  }

  // The names come from scan, run on a worker (at once without workers).
  void PrefetchFrom(std::function<std::vector<std::string>()> scan, uint64_t maxBytes) {
    if (Workers() == 0) {
      stDecodeJob found;
      found.scan = std::move(scan);
      Scan(found);
      if (maxBytes != UINT64_MAX) {
        const uint64_t bytes = MeasureFound(found);
        AddFound(bytes);
        if (bytes > maxBytes) return;
      }
      std::vector<std::string> names;
      for (const std::shared_ptr<stDecodeJob>& child : found.children) names.push_back(child->name);
      Prefetch(names);
      return;
    }
    auto job = std::make_shared<stDecodeJob>();
    job->scan = std::move(scan);
    job->maxBytes = maxBytes;
    m_scans.push_back(job);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.push_back(job);
    }
    m_wake.notify_one();
  }

  void Prefetch(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (IsDynamicName(name)) continue;
      const std::string path = FindImageFile(name);
      if (path.empty() || m_jobs.count(path)) continue;
      auto it = Cache().find(path);
      if (it != Cache().end())
        if (auto tex = it->second.lock()) {
          m_held.push_back(tex);  // cached already: held so that it stays until the switch
          m_toUpload.push_back(tex);
          continue;
        }
      auto job = std::make_shared<stDecodeJob>();
      job->name = name;
      job->path = path;
      m_jobs[path] = job;
      if (Workers() == 0) {
        Decode(*job);
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(job);
      }
      m_wake.notify_one();
    }
  }

  // The decoded picture of the file, waiting for its worker when it is not done; null when
  // no job names the file. Its debug line, if any, is written now.
  std::shared_ptr<TTexture> Take(const std::string& path) {
    auto it = m_jobs.find(path);
    if (it == m_jobs.end()) return nullptr;
    std::shared_ptr<stDecodeJob> job = it->second;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (!job->done) {
        // Not started yet: decode it here rather than wait behind the others.
        auto queued = std::find(m_queue.begin(), m_queue.end(), job);
        if (queued != m_queue.end() || m_threads.empty()) {
          if (queued != m_queue.end()) m_queue.erase(queued);
          lock.unlock();
          Decode(*job);
        } else {
          m_doneSignal.wait(lock, [&] { return job->done; });
        }
      }
    }
    m_jobs.erase(it);
    if (!job->error.empty()) pfWriteDbg("%s", job->error.c_str());
    Cache()[path] = job->texture;
    m_held.push_back(job->texture);
    return job->texture;
  }

  // Takes finished jobs into the cache; true when nothing is left to decode or send. What is
  // left to send goes at the end of the frame (SendAtFrameEnd), for up to budgetMs and within
  // what the frame's own pictures (made when first drawn: a place's texts, a board's pieces)
  // left of its share; so the step that sends the last part is not ready yet: what waits for
  // it (a switch into the place) comes a frame later, and the frame that first draws the
  // place has the whole share for what it makes itself.
  bool Step(double budgetMs) {
    // A caller that steps without drawing (no frame's end took the last step's wish) has it
    // sent now.
    if (budgetMs > 0 && m_sendBudgetMs > 0) SendAtFrameEnd(0);
    std::vector<std::string> finished;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // A finished scan's pictures become jobs by file; one the cache or another job has
      // already is dropped (taken off the queue when it has not started).
      for (size_t i = 0; i < m_scans.size();) {
        if (!m_scans[i]->done) {
          ++i;
          continue;
        }
        if (m_scans[i]->maxBytes != UINT64_MAX) AddFound(m_scans[i]->bytes);
        if (m_scans[i]->refused) m_scans[i]->children.clear();
        for (const std::shared_ptr<stDecodeJob>& child : m_scans[i]->children) {
          auto cached = Cache().find(child->path);
          const bool have = m_jobs.count(child->path) ||
                            (cached != Cache().end() && !cached->second.expired());
          if (!have) {
            m_jobs[child->path] = child;
            continue;
          }
          auto queued = std::find(m_queue.begin(), m_queue.end(), child);
          if (queued != m_queue.end()) m_queue.erase(queued);
          if (cached != Cache().end())
            if (auto tex = cached->second.lock()) {
              m_held.push_back(tex);
              m_toUpload.push_back(tex);
            }
        }
        m_scans.erase(m_scans.begin() + std::ptrdiff_t(i));
      }
      for (const auto& [path, job] : m_jobs)
        if (job->done) finished.push_back(path);
    }
    for (const std::string& path : finished) {
      auto job = m_jobs[path];
      m_jobs.erase(path);
      // A failed picture keeps its line for the moment the game asks for it.
      if (!job->error.empty()) {
        m_errors[path] = job->error;
      } else {
        m_toUpload.push_back(job->texture);
      }
      Cache()[path] = job->texture;
      m_held.push_back(job->texture);
    }
    // Only a back-end with its own copies needs the uploads (and so a budget).
    if (!GfxBackend().IsReal()) {
      // Nothing to send: what such a back-end draws from the colours it brings back itself.
      for (const std::shared_ptr<TTexture>& tex : m_toUpload) tex->KeepAlphaOnly();
      m_toUpload.clear();
      m_uploadAhead.clear();
    }
    // Nothing to send: no pixels, or up already (a cached picture).
    for (auto* list : {&m_uploadAhead, &m_toUpload})
      while (!list->empty() && !NeedsSending(*list->back())) list->pop_back();
    const bool ready = m_scans.empty() && m_jobs.empty() && m_toUpload.empty() &&
                       m_uploadAhead.empty();
    if (!m_toUpload.empty() || !m_uploadAhead.empty())
      m_sendBudgetMs = std::max(m_sendBudgetMs, budgetMs);
    return ready;
  }

  // Sends what the frame's steps left, for up to their budget and within the frame's share
  // less the bytes the frame sent already.
  void SendAtFrameEnd(uint64_t sentThisFrame) {
    const double budgetMs = m_sendBudgetMs;
    m_sendBudgetMs = 0;
    m_lastSendCpuMs = 0;
    if (budgetMs <= 0) return;
    const double cpuStart = pfThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    uint64_t bytesLeft = kUploadBytesPerStep - std::min(sentThisFrame, kUploadBytesPerStep);
    bool sent = false;
    // The longest part sent in this step: a part is begun only when one as long still fits.
    double longestPartMs = 0;
    for (auto* list : {&m_uploadAhead, &m_toUpload}) {
      while (!list->empty() && bytesLeft > 0) {
        const std::shared_ptr<TTexture>& tex = list->back();
        if (!NeedsSending(*tex)) {
          list->pop_back();
          continue;
        }
        const double spent = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        if (spent + longestPartMs >= budgetMs) break;
        // A big picture goes up in parts, the rest in the steps after.
        const uint64_t size = uint64_t(tex->GetWidth()) * uint64_t(tex->GetHeight()) * 4;
        // A picture's device storage is made whole by its first part, a cost no time check
        // can split (clearing it, its pages): a big one begins a step, never follows others.
        // A small one (a room's piece) goes up whole, after others when it fits in what is
        // left of the step: a piece a step, a room's dozen pieces took as many frames.
        const bool small = !tex->m_gpu && size <= kSmallPictureBytes && size <= bytesLeft;
        if (sent && !tex->m_gpu && !small) {
          bytesLeft = 0;
          break;
        }
        const uint64_t part = small ? size : std::min({size, bytesLeft, kUploadBytesPerPart});
        // A part goes up in whole rows: less than a row left waits for the next frame.
        if (part < std::min(size, uint64_t(tex->GetWidth()) * 4)) break;
        const auto partStart = std::chrono::steady_clock::now();
        const bool ready = GfxBackend().Prepare(*tex, part);
        longestPartMs = std::max(longestPartMs, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - partStart)
                                                    .count());
        bytesLeft -= part;
        sent = true;
        if (ready) list->pop_back();
      }
    }
    m_lastSendCpuMs = pfThreadCpuMs() - cpuStart;
  }

  double LastSendCpuMs() const { return m_lastSendCpuMs; }

  void UploadAhead(std::shared_ptr<TTexture> texture) {
    if (texture && texture->Pixels() && GfxBackend().IsReal())
      m_uploadAhead.insert(m_uploadAhead.begin(), std::move(texture));
  }

  std::optional<uint64_t> FoundBytes() const { return m_foundBytes; }

  // The scans' limits go: what a scan found is decoded whatever it takes, and one refused
  // but not yet taken in by a step queues its pictures now.
  void LiftLimit() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (const std::shared_ptr<stDecodeJob>& scan : m_scans) {
        scan->maxBytes = UINT64_MAX;
        if (!scan->done || !scan->refused) continue;
        scan->refused = false;
        for (const std::shared_ptr<stDecodeJob>& child : scan->children) m_queue.push_back(child);
      }
    }
    m_wake.notify_all();
  }

  // The debug line a failed picture decoded ahead still owes, once.
  void WriteOwedLine(const std::string& path) {
    auto it = m_errors.find(path);
    if (it == m_errors.end()) return;
    pfWriteDbg("%s", it->second.c_str());
    m_errors.erase(it);
  }

  bool Pending(const std::string& path) const { return m_jobs.count(path) != 0; }

  std::vector<std::shared_ptr<TTexture>> TakeHeld() {
    std::vector<std::shared_ptr<TTexture>> held = std::move(m_held);
    Release();
    return held;
  }

  void Release() {
    m_held.clear();
    m_toUpload.clear();
    m_errors.clear();
    m_foundBytes.reset();
    // Jobs not started are dropped; a running one finishes on its worker, which holds the
    // job, and its picture dies with it.
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_queue.clear();
    }
    m_scans.clear();
    m_jobs.clear();
  }

  int WantedWorkers() const {
    return m_wanted >= 0 ? m_wanted : GfxBackend().IsReal() ? 2 : 0;
  }

 private:
  static void Decode(stDecodeJob& job) {
    job.texture = TTextureLoader::Load(job.name, job.path, &job.error);
    job.done = true;
  }

  int Workers() {
    const int n = WantedWorkers();
    if (n > 0 && m_threads.empty()) {
      m_stop = false;
      for (int i = 0; i < n; ++i) m_threads.emplace_back([this] { Run(); });
    }
    return n;
  }

  void Run() {
    tOnDecodeWorker = true;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      std::shared_ptr<stDecodeJob> job = m_queue.front();
      m_queue.pop_front();
      lock.unlock();
      if (job->scan) {
        Scan(*job);
        const uint64_t bytes = job->maxBytes.load() != UINT64_MAX ? MeasureFound(*job) : 0;
        lock.lock();
        // Read again under the lock: the limit may have been lifted while measuring.
        job->bytes = bytes;
        job->refused = bytes > job->maxBytes;
        if (!job->refused)
          for (const std::shared_ptr<stDecodeJob>& child : job->children) m_queue.push_back(child);
        job->done = true;
        m_wake.notify_all();
        continue;
      }
      std::string error;
      std::shared_ptr<TTexture> tex = TTextureLoader::Load(job->name, job->path, &error);
      lock.lock();
      job->texture = std::move(tex);
      job->error = std::move(error);
      job->done = true;
      m_doneSignal.notify_all();
    }
  }

  // On a worker: the scan's names, each file once, as jobs (not queued yet).
  // The pixels' bytes of the pictures a scan found (each file once), by their headers. A file
  // whose size is not found in its first bytes may still decode to any size (a JPEG whose
  // frame header comes after a large metadata segment): the scan counts as more than any
  // limit (UINT64_MAX), so that it is left to its switch rather than let through unmeasured.
  static uint64_t MeasureFound(const stDecodeJob& scan) {
    uint64_t bytes = 0;
    for (const std::shared_ptr<stDecodeJob>& child : scan.children) {
      int w = 0, h = 0;
      if (!ReadImageFileSize(child->path, w, h)) return UINT64_MAX;
      bytes += uint64_t(w) * uint64_t(h) * 4;
    }
    return bytes;
  }

  static void Scan(stDecodeJob& job) {
    std::vector<std::string> paths;
    for (const std::string& name : job.scan()) {
      if (IsDynamicName(name)) continue;
      std::string path = FindImageFile(name);
      if (path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
      paths.push_back(path);
      auto child = std::make_shared<stDecodeJob>();
      child->name = name;
      child->path = std::move(path);
      job.children.push_back(std::move(child));
    }
  }

  void StopWorkers() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
      m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    m_stop = false;
  }

  void AddFound(uint64_t bytes) {
    const uint64_t before = m_foundBytes.value_or(0);
    m_foundBytes = bytes > UINT64_MAX - before ? UINT64_MAX : before + bytes;
  }

  static bool NeedsSending(const TTexture& tex) {
    return tex.Pixels() && !(tex.m_gpu && !tex.m_cpuDirty);
  }

  int m_wanted = -1;
  // The largest budget of the steps since the last frame's end: what they left is sent then.
  double m_sendBudgetMs = 0;
  double m_lastSendCpuMs = 0;
  std::optional<uint64_t> m_foundBytes;
  // Textures made elsewhere, to send to the device in the steps (kept across a release).
  std::vector<std::shared_ptr<TTexture>> m_uploadAhead;
  std::map<std::string, std::shared_ptr<stDecodeJob>> m_jobs;  // by file, main thread only
  std::vector<std::shared_ptr<stDecodeJob>> m_scans;            // main thread only
  std::vector<std::shared_ptr<TTexture>> m_held;
  std::vector<std::shared_ptr<TTexture>> m_toUpload;
  std::map<std::string, std::string> m_errors;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_doneSignal;
  std::deque<std::shared_ptr<stDecodeJob>> m_queue;
  std::vector<std::thread> m_threads;
  bool m_stop = false;
};

cDecoder& Decoder() {
  static cDecoder decoder;
  return decoder;
}

}  // namespace

void TTexture::Prefetch(const std::vector<std::string>& names) { Decoder().Prefetch(names); }
void TTexture::PrefetchFrom(std::function<std::vector<std::string>()> scan, uint64_t maxBytes) {
  Decoder().PrefetchFrom(std::move(scan), maxBytes);
}
std::optional<uint64_t> TTexture::PrefetchFoundBytes() { return Decoder().FoundBytes(); }
void TTexture::LiftPrefetchLimit() { Decoder().LiftLimit(); }
void TTexture::UploadAhead(std::shared_ptr<TTexture> texture) {
  Decoder().UploadAhead(std::move(texture));
}
bool TTexture::PrefetchStep(double budgetMs) { return Decoder().Step(budgetMs); }
void TTexture::SendPrefetchedAtFrameEnd(uint64_t sentThisFrame) {
  Decoder().SendAtFrameEnd(sentThisFrame);
}
double TTexture::LastFrameEndSendCpuMs() { return Decoder().LastSendCpuMs(); }
void TTexture::ReleasePrefetched() { Decoder().Release(); }
std::vector<std::shared_ptr<TTexture>> TTexture::TakePrefetched() { return Decoder().TakeHeld(); }
void TTexture::SetDecodeWorkers(int count) { Decoder().SetWorkers(count); }
int TTexture::DecodeWorkers() { return Decoder().WantedWorkers(); }
uint64_t TTexture::DecodedCount() { return gDecoded; }

TTexture::TTexture(int width, int height, int type)
    : m_width(width), m_height(height), m_type(type) {
  if (width > 0 && height > 0) {
    m_pixels.reset(NewPixels(size_t(width) * size_t(height), true));
    m_cpuBlank = true;
    SetLoadState(m_pixels ? kLoaded : kFailed);
  }
}

// A picture let go (a place's, a held exit's) frees its colours on the memory thread: a
// background's are megabytes, unmapped at once, which would cost the frame that lets it go.
TTexture::~TTexture() {
  const size_t count = size_t(m_width) * size_t(m_height);
  pfFreeOffThread(m_pixels.release(), FreePixels, count * 4);
  pfFreeOffThread(m_alpha.release(), FreePixels, count);
}

std::shared_ptr<TTexture> TTexture::Get(const std::string& name) {
  std::string base = name;
  const bool dynamic = base.size() >= strlen(kDynamicSuffix) &&
                       base.compare(base.size() - strlen(kDynamicSuffix), std::string::npos,
                                    kDynamicSuffix) == 0;
  if (dynamic) base.resize(base.size() - strlen(kDynamicSuffix));
  if (!dynamic) {
    auto known = ByName().find(name);
    if (known != ByName().end())
      if (auto tex = known->second.lock()) return tex;
  }
  // The cache is keyed by the file, so "x", "x.png" and "assets/x.png" share one texture.
  const std::string path = FindImageFile(base);
  if (path.empty()) {
    pfWriteDbg("TTexture: image '%s' not found\n", name.c_str());
    return nullptr;
  }
  if (dynamic) return TTextureLoader::Load(name, path);
  std::shared_ptr<TTexture> tex;
  if (Decoder().Pending(path)) {
    tex = Decoder().Take(path);
  } else if (auto it = Cache().find(path); it != Cache().end() && (tex = it->second.lock())) {
    Decoder().WriteOwedLine(path);
  } else {
    tex = TTextureLoader::Load(name, path);
    Cache()[path] = tex;
  }
  if (tex && tex->Pixels()) ByName()[name] = tex;
  return tex;
}

std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool /*alpha*/, int type) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    pfWriteDbg("TTexture: cannot create a texture of %d x %d\n", width, height);
    return nullptr;
  }
  if (type < kPicture || type > kVideo) type = kPicture;
  return std::shared_ptr<TTexture>(new TTexture(width, height, type));
}

void TTexture::PurgeCache() {
  for (auto* map : {&Cache(), &ByName()})
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.expired())
        it = map->erase(it);
      else
        ++it;
    }
}

bool TTexture::HasFile(const std::string& name) { return !FindImageFile(name).empty(); }

void TTexture::KeepPixelsOf(const std::string& name) {
  if (EndsWithNoCase(name, kDynamicSuffix)) return;
  const std::string path = FindImageFile(name);
  if (path.empty()) return;
  KeptFiles().insert(path);
  if (auto it = Cache().find(path); it != Cache().end())
    if (auto tex = it->second.lock()) tex->m_keepPixels = true;
}

void TTexture::KeepAlphaOnly() {
  if (!m_pixels || m_path.empty() || m_keepPixels || m_type != kPicture || m_lockMode >= 0 ||
      m_deferredReaders > 0 || m_gpuNewer || m_deferred)
    return;
  if (KeptFiles().count(m_path)) {
    m_keepPixels = true;
    return;
  }
  // The frame that sent them to the display does not pay for their unmapping.
  pfFreeOffThread(m_pixels.release(), FreePixels, size_t(m_width) * size_t(m_height) * 4);
  m_alphaOnly = true;
}

bool TTexture::RestorePixels(bool keep) {
  if (keep) m_keepPixels = true;
  if (m_pixels || !m_alphaOnly) return m_pixels != nullptr;
  std::string error;
  std::shared_ptr<TTexture> again = TTextureLoader::Load(m_name, m_path, &error);
  m_alphaOnly = false;
  if (!again->m_pixels) {
    // The file went, or is no picture any more: nothing can bring the colours back.
    pfWriteDbg("TTexture: cannot bring back the pixels of '%s' from '%s'\n", m_name.c_str(),
               m_path.c_str());
    if (!error.empty()) pfWriteDbg("%s", error.c_str());
    m_pixels.reset(NewPixels(size_t(m_width) * size_t(m_height), true));
    m_path.clear();
    m_alpha.reset();
    m_opaque = false;
    m_cpuDirty = true;
    return true;
  }
  m_pixels = std::move(again->m_pixels);
  if (again->m_fileStamp == m_fileStamp && again->m_width == m_width &&
      again->m_height == m_height)
    return true;
  // The file changed since it was decoded (a picture the game rewrites, content replaced
  // while the game runs): the picture is the file as it is now, its size and its alpha with
  // it, and the display's copy, of the file as it was, is replaced.
  m_width = again->m_width;
  m_height = again->m_height;
  m_alpha = std::move(again->m_alpha);
  m_opaque = again->m_opaque;
  m_keepPixels = m_keepPixels || again->m_keepPixels;
  m_fileStamp = again->m_fileStamp;
  m_cpuDirty = true;
  if (m_gpu) GfxBackend().PixelsChanged(*this);
  return true;
}

std::optional<uint8_t> TTexture::GetAlpha(int x, int y) {
  if (!HasImage() || m_lockMode >= 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
    return std::nullopt;
  const size_t at = size_t(y) * size_t(m_width) + size_t(x);
  // Drawn into since: what the GPU made is read back over the colours the file gives.
  if (m_alphaOnly && NeedsReadBack()) RestorePixels(true);
  if (m_alphaOnly) return m_opaque ? uint8_t(0xFF) : m_alpha[at];
  if (NeedsReadBack()) GfxBackend().ReadBack(*this);
  return uint8_t(m_pixels[at] >> 24);
}

uint64_t TTexture::CpuBytes() const {
  const uint64_t count = uint64_t(m_width) * uint64_t(m_height);
  return (m_pixels ? count * 4 : 0) + (m_alpha ? count : 0);
}

uint32_t* TTexture::Lock(int mode, int& pitch) {
  pitch = 0;
  if (m_lockMode >= 0 || !RestorePixels(true)) return nullptr;
  if (mode < kLockReadWrite || mode > kLockWrite) mode = kLockReadWrite;
  // Even a write lock keeps what it does not overwrite, so GPU drawing is read back first.
  if (NeedsReadBack()) GfxBackend().ReadBack(*this);
  m_lockMode = mode;
  pitch = m_width;
  return m_pixels.get();
}

void TTexture::Unlock() {
  if (m_lockMode < 0) return;
  const bool wrote = m_lockMode != kLockRead;
  m_lockMode = -1;
  if (wrote) {
    m_cpuDirty = true;
    m_cpuBlank = false;
    // No longer what its file holds.
    m_path.clear();
    m_alpha.reset();
    m_opaque = false;
    GfxBackend().PixelsChanged(*this);
  }
}

bool TTexture::Save(const std::string& path, float quality) {
  if (!RestorePixels(true)) return false;
  if (NeedsReadBack()) GfxBackend().ReadBack(*this);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(m_pixels.get(), m_width, m_height, 32,
                                                      m_width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  const std::string file = ResolvePath(path);
  int rc;
  if (EndsWithNoCase(file, ".jpg") || EndsWithNoCase(file, ".jpeg")) {
    const int q = std::clamp(int(quality * 100.f + 0.5f), 1, 100);
    rc = IMG_SaveJPG(s, file.c_str(), q);
  } else {
    rc = IMG_SavePNG(s, file.c_str());
  }
  SDL_FreeSurface(s);
  if (rc != 0) pfWriteDbg("TTexture: cannot save '%s' (%s)\n", file.c_str(), SDL_GetError());
  return rc == 0;
}

void TTexture::Draw(const TSpriteParams& params) {
  TRenderer::GetInstance()->DrawSprite(*this, params, false);
}

void TTexture::DrawCentered(const TSpriteParams& params) {
  TRenderer::GetInstance()->DrawSprite(*this, params, true);
}

TRect TTexture::GetSourceRect(const TSpriteParams& params) const {
  if (params.flags & TSpriteParams::kUseSourceRect) return params.srcRect;
  return {0, 0, m_width, m_height};
}

void TTexture::GetSpriteCorners(const TSpriteParams& params, TVec2 corners[4],
                                TVec2 uv[2]) const {
  const TRect r = GetSourceRect(params);
  const float w = float(r.Width()), h = float(r.Height());
  const TVec2 local[4] = {{-params.centre.x, -params.centre.y},
                          {w - params.centre.x, -params.centre.y},
                          {w - params.centre.x, h - params.centre.y},
                          {-params.centre.x, h - params.centre.y}};
  for (int i = 0; i < 4; ++i) corners[i] = params.matrix.Transform(local[i]);
  GetUVCorners(r, uv[0], uv[1]);
}

void TTexture::GetUVCorners(const TRect& rect, TVec2& uv0, TVec2& uv1) const {
  const float w = m_width > 0 ? float(m_width) : 1.f;
  const float h = m_height > 0 ? float(m_height) : 1.f;
  uv0 = {rect.left / w, rect.top / h};
  uv1 = {rect.right / w, rect.bottom / h};
}

}  // namespace RO50
