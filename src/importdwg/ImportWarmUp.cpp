// The warm-up of the import caches and the small drawing it reads.
#include "importdwg/ImportWarmUp.h"

#include <string>
#include <system_error>
#include <utility>

#include "importdwg/DxfImage.h"
#include "importmodel/DxfConverter.h"
#include "importtext/CodePages.h"
#include "importtext/ImportCaches.h"
#include "platform/SystemFacts.h"

namespace orvel {

namespace {

// A drawing of each common kind of entity, in the system code page, with a text style that
// names a TrueType file (which builds the table of installed fonts), texts in the default face
// holding every printable ASCII character and a few Japanese ones, and numbers of each form
// (short and long decimals, digits past what a double holds, an exponent).
#define WARM_UP_ASCII                                                                           \
  " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz" \
  "|~"
constexpr std::pair<int, const char*> kWarmUpGroups[] = {
    {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
    {9, "$DWGCODEPAGE"}, {3, "ANSI_932"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "TABLES"},
    {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, "__ __"},
    {72, "65"}, {73, "2"}, {40, "1.0"}, {49, "0.5"}, {49, "-0.5"}, {0, "ENDTAB"},
    {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"},
    {6, "CONTINUOUS"}, {0, "LAYER"}, {2, "A"}, {70, "0"}, {62, "1"}, {6, "DASHED"},
    {0, "ENDTAB"},
    {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "STANDARD"}, {70, "0"}, {40, "0"},
    {41, "1"}, {3, "txt"}, {0, "STYLE"}, {2, "T"}, {70, "0"}, {40, "0"}, {41, "1"},
    {3, "arial.ttf"}, {0, "ENDTAB"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"},
    {20, "0"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
    {0, "CIRCLE"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "0.5"}, {0, "ENDBLK"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "10"}, {21, "5"}, {31, "0"},
    {0, "LINE"}, {8, "A"}, {62, "3"}, {10, "0"}, {20, "1"}, {11, "10"}, {21, "6"},
    {0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {40, "2.5"},
    {0, "ARC"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "3"}, {50, "10"}, {51, "250"},
    {0, "ELLIPSE"}, {8, "0"}, {10, "5"}, {20, "5"}, {11, "4"}, {21, "0"}, {40, "0.5"},
    {41, "0"}, {42, "6.283185307179586"},
    {0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "0.5"},
    {10, "4"}, {20, "0"}, {10, "4"}, {20, "4"}, {42, "-0.25"}, {10, "0"}, {20, "4"},
    {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"}, {8, "0"}, {10, "0"},
    {20, "0"}, {42, "0.3"}, {0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "1"}, {0, "SEQEND"},
    {0, "POINT"}, {8, "0"}, {10, "1.000000000000000000001"}, {20, "1.5E-01"},
    {30, "0.333333333333"},
    {0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"},
    {13, "1"}, {23, "1"},
    {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2.5"},
    {1, " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
        "abcdefghijklmnopqrstuvwxyz{|}~"},
    {0, "TEXT"}, {8, "0"}, {7, "T"}, {10, "0"}, {20, "5"}, {40, "2.5"}, {50, "30"},
    {72, "1"}, {11, "3"}, {21, "5"}, {1, "\x93\xfa\x96\x7b\x8c\xea Abc"},
    {0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "10"}, {40, "2.5"}, {41, "20"}, {71, "1"},
    {1, "{\\fArial|b0|i0;Abc} def\\P\x93\xfa\x96\x7b"},
    // The default face in its other styles, which MTEXT asks for, with the printable ASCII
    // characters but the three MTEXT codes use.
    {0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "20"}, {40, "2.5"}, {41, "0"}, {71, "1"},
    {1, "{\\fArial|b1|i0;" WARM_UP_ASCII "}\\P{\\fArial|b0|i1;" WARM_UP_ASCII
        "}\\P{\\fArial|b1|i1;" WARM_UP_ASCII "}"},
    {0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "2"}, {20, "2"}, {41, "2"}, {42, "2"}, {50, "45"},
    {0, "ENDSEC"}, {0, "EOF"},
};
#undef WARM_UP_ASCII

void IgnoreEntity(void*, TzkDXFEntity*) {}

}  // namespace

void WarmUpImports() {
  try {
    std::string text;
    for (const auto& [code, value] : kWarmUpGroups)
      text.append(std::to_string(code)).append(1, '\n').append(value).append(1, '\n');
    TzkDXFImage image;
    image.LoadFromBytes(text);
    // As the import hands the entities on.
    TzkDXFConverter* c = image.GetConverter();
    c->ImportMode = imImport;
    c->ExpandInserts = true;
    TzkCADIterate iterate;
    iterate.Matrix = TFMatrix{};
    c->Iterate(IgnoreEntity, nullptr, iterate);
    // An import's texts go back to the system code page.
    WideToAnsi(u"\u65e5\u672c\u8a9e");
  } catch (...) {
    // The first import sets up what is missing and meets the fault itself.
  }
}

ImportWarmUp::ImportWarmUp() {
  if (UsableCores() < 2) return;
  ImportCachesBusy();
  try {
    thread_ = std::thread([] {
      EnterImportCachesWarmUp();
      WarmUpImports();
      ImportCachesReady();
    });
  } catch (const std::system_error&) {
    ImportCachesReady();  // no thread: the first import sets up what it needs
  }
}

ImportWarmUp::~ImportWarmUp() { Wait(); }

void ImportWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvel
