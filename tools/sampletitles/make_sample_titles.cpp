// Writes the sample title frames into a folder: make_sample_titles OUT (run by hand into
// data/TITLE when the frames change; the document tests check the shipped files are what this
// writes).
#include <cstdio>
#include <string>
#include <string_view>

#include "SampleTitleFrames.h"
#include "platform/AtomicSave.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_titles OUT\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  for (const orvel::SampleTitleFrame& f : orvel::SampleTitleFrames()) {
    const orvel::AtomicSaveResult saved = orvel::WriteFileAtomically(
        out + f.fileName, std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()));
    if (!saved) {
      std::fprintf(stderr, "%s\n", saved.error.c_str());
      return 1;
    }
  }
  return 0;
}
