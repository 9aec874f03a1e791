// The caches every import shares — FreeType and the faces it opened, the code-page converters,
// the glyph outlines of texts, the table of installed fonts — may be set up ahead of the first
// import by a thread of their own (the program's start does so once its window is shown). While
// that thread works, any other thread that reaches one of them waits here for it to end, so
// that no two threads ever use them at once; afterwards the caches are the one thread's that
// imports, as they were before. Each cache asks AwaitImportCaches before it is used.
#pragma once

namespace orvel {

/// Called by the thread that is about to start the warm-up, before it starts it: from now on,
/// any other thread that asks AwaitImportCaches waits until ImportCachesReady.
void ImportCachesBusy();
/// Called first on the warm-up's own thread: it passes AwaitImportCaches.
void EnterImportCachesWarmUp();
/// Called last on the warm-up's own thread, also when it failed: the waiting threads go on and
/// see everything the warm-up wrote.
void ImportCachesReady();
/// Returns once no warm-up is under way on another thread: at once when none was started, when
/// it has ended, or on the warm-up's own thread.
void AwaitImportCaches();

}  // namespace orvel
