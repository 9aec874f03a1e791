// Multi-line texts and attributes. A multi-line text is a block reference whose private block
// holds one single-line text part per run of uniformly formatted text; Loaded parses the
// formatting codes, creates the parts, lays them out in lines and positions the whole by the
// attachment point, so every consumer sees plain texts. ATTDEF and ATTRIB are texts with a tag
// and attribute flags.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "importmodel/DxfBlock.h"
#include "importmodel/DxfText.h"

namespace orvel {

class TzkDXFStyle;

/// The attachment of a multi-line text as a file gives it: 1-9 as given; any other value (a
/// text that gives none, a damaged one) is the format's default, 1 (top left).
inline std::uint8_t MTextAttachmentOf(std::int32_t Value) {
  return Value >= 1 && Value <= 9 ? std::uint8_t(Value) : 1;
}

class TzkDXFMText : public TzkDXFInsert {
 public:
  TzkDXFMText();
  ~TzkDXFMText() override;

  std::uint8_t Attachment = 1;  // 1-9 top-left … bottom-right; 10 made from a TEXT
  double Height = 0;
  TFPoint Direction{kUnsetCoordinate, kUnsetCoordinate, kUnsetCoordinate};
  float LineSpacingFactor = 1;
  float RefWidth = 0;  // 0: no wrapping
  TzkDXFStyle* Style = nullptr;
  int SpacingStyle = 1;
  std::string Text;
  float LineWeight = 0;

  const char* ClassName() const override { return "TzkDXFMText"; }
  void Loaded(TzkDXFConverter* Converter) override;
  void AssignEntity(TzkDXFEntity* E) override;
  std::string EntName() override;
  void SetLWeight(double W) override {
    if (LineWeight == 0) LineWeight = float(W / 100);
  }
  double GetThickness() const override { return LineWeight; }
  /// Moves lines right by the room left in the reference width (half for centred ones).
  void AdjustChildren();
  /// The parts, in order.
  std::vector<TzkDXFText*> Parts() const;

 private:
  std::unique_ptr<TzkDXFBlock> ownBlock_;
  void Layout(TzkDXFConverter* C);
  /// How many of a part's words, from the first, fit the reference width after LineWidth
  /// (at least one); the part holds some head of them afterwards.
  std::size_t HeadWordsThatFit(TzkDXFConverter* C, TzkDXFText* P,
                               const std::vector<std::string>& Words, double LineWidth);
};

class TzkDXFAttdef : public TzkDXFText {
 public:
  ~TzkDXFAttdef() override;
  bool Skip = false;
  std::unique_ptr<TzkDXFText> TagText;
  std::string Tag;
  std::uint8_t AttFlags = 0;  // 1 invisible, 2 constant

  const char* ClassName() const override { return "TzkDXFAttdef"; }
  void Loaded(TzkDXFConverter* Converter) override;
  void Invoke(TzkDXFConverter* Converter, TzkCADEntityProc Proc, void* Data) override;
  void AssignEntity(TzkDXFEntity* E) override;
  std::string EntName() override;
  /// Builds the text that shows the tag (nullptr frees it).
  void ReloadOther(TzkDXFAttdef* Definition);
};

class TzkDXFAttrib : public TzkDXFAttdef {
 public:
  const char* ClassName() const override { return "TzkDXFAttrib"; }
};

}  // namespace orvel
