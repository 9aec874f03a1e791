// The link dump.
#include "geomkernel/loops/LinkDump.h"

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

// Prints each loop's links in list order, with addresses that let a link be matched to its edge by
// eye. DumpLinks wraps this with a file it opens and closes itself.
void DumpLinksTo(const GeoList* loops, FILE* stream) {
  if (!stream) stream = stdout;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    const GeoLoop* loop = NodeLoop(n);
    std::fprintf(stream, "\nloop %lx:\n\n", reinterpret_cast<unsigned long>(loop));
    for (GeoListNode* k = ListFirst(loop->links); k; k = ListNext(k)) {
      const GeoLink* l = NodeLink(k);
      std::fprintf(stream, "link %lx edge %lx status %d pt %.15lf %.15lf t: %.15lf\n\n",
                   reinterpret_cast<unsigned long>(l), reinterpret_cast<unsigned long>(l->edge),
                   l->flags, l->point.x, l->point.y, l->param.t);
    }
  }
}

void DumpLinks(const GeoList* loops) {
  // Mode "w" discards the previous dump; if the file cannot be opened, nothing is written.
  FILE* f = std::fopen("links.txt", "w");
  if (!f) return;
  DumpLinksTo(loops, f);
  std::fclose(f);
}

}  // namespace orvel
