// The start-up's part in the first import: what every import needs set up once per program —
// FreeType and the default text face, the system code page's converters, the table of
// installed fonts, and the reader's own code and tables, met by reading a small drawing held
// here — is set up on a thread of its own once the main window is shown, while the user looks
// for a file. An import (or any other use of those caches) that comes before the caches are
// done waits for them (importtext/ImportCaches.h), so the first import does the same as
// before, only without the set-up the warm-up has done.
#pragma once

#include <thread>

namespace orvel {

/// Starts the warm-up on a thread of its own where at least two cores are usable (on one core
/// it would only compete with the window and the first import, which set up what they need
/// themselves); the destructor waits for its end.
class ImportWarmUp {
 public:
  ImportWarmUp();
  ~ImportWarmUp();
  ImportWarmUp(const ImportWarmUp&) = delete;
  ImportWarmUp& operator=(const ImportWarmUp&) = delete;

  /// Whether a warm-up thread was started.
  bool Started() const { return thread_.joinable(); }
  /// Waits for the warm-up's end.
  void Wait();

 private:
  std::thread thread_;
};

/// What the warm-up's thread does, on the calling thread: reads the small drawing held here as
/// an import reads a file (and hands its entities on as the import does), and opens the system
/// code page's converters in both directions. Nothing it makes is kept but the caches; a
/// failure leaves the set-up to the first import.
void WarmUpImports();

}  // namespace orvel
