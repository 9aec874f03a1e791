// The gate of the import caches: while a warm-up is under way on its own thread, another
// thread that reaches a cache waits for its end, and the warm-up's own thread passes; once it
// has ended (or when none was started) every thread passes at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "importtext/CodePages.h"
#include "importtext/FontFaces.h"
#include "importtext/ImportCaches.h"
#include "importtext/TextGlyphs.h"

namespace orvel {
namespace import_caches_test {

// Each cache, reached as an import reaches it.
void TouchGlyphs() { ContainerOfTextGlyphs().GetCount(); }
void TouchFaces() { ImportFontConfig(); }
void TouchConverters() { MultiByteToWide(0, "\x82\xa0"); }

TEST(ImportCaches, AThreadReachingACacheWaitsForTheWarmUpsEnd) {
  for (void (*touch)() : {&TouchGlyphs, &TouchFaces, &TouchConverters}) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false, warmUpPassed = false;
    ImportCachesBusy();
    std::thread warmUp([&] {
      EnterImportCachesWarmUp();
      touch();  // its own thread is not held
      std::unique_lock lock(m);
      warmUpPassed = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      lock.unlock();
      ImportCachesReady();
    });
    std::atomic<bool> importPassed{false};
    std::thread import([&] {
      touch();
      importPassed = true;
    });
    {
      std::unique_lock lock(m);
      ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return warmUpPassed; }));
    }
    // However long it is given, the import does not pass while the warm-up is under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(importPassed);
    {
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
    warmUp.join();
    import.join();
    EXPECT_TRUE(importPassed);
  }
  // Ended: this thread passes at once.
  TouchGlyphs();
}

}  // namespace import_caches_test
}  // namespace orvel
