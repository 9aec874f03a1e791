// The gate between the start-up warm-up of the import caches and the threads that import.
#include "importtext/ImportCaches.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvel {

namespace {

std::atomic<bool> importCachesBusy{false};
std::mutex importCachesMutex;
std::condition_variable importCachesEnded;
thread_local bool onImportWarmUpThread = false;

}  // namespace

void ImportCachesBusy() {
  std::lock_guard lock(importCachesMutex);
  importCachesBusy.store(true, std::memory_order_relaxed);
}

void EnterImportCachesWarmUp() { onImportWarmUpThread = true; }

void ImportCachesReady() {
  onImportWarmUpThread = false;
  {
    std::lock_guard lock(importCachesMutex);
    importCachesBusy.store(false, std::memory_order_release);
  }
  importCachesEnded.notify_all();
}

void AwaitImportCaches() {
  // The usual case is one load: no warm-up, or one long ended (whose writes the acquire makes
  // visible here).
  if (!importCachesBusy.load(std::memory_order_acquire) || onImportWarmUpThread) return;
  std::unique_lock lock(importCachesMutex);
  importCachesEnded.wait(lock, [] { return !importCachesBusy.load(std::memory_order_relaxed); });
}

}  // namespace orvel
