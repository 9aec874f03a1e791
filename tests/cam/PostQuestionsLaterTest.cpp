// The post editors and their tables ask inside the main window and act when the answer comes:
// an answer given after other work still does what the question asked (the tool or process the
// delete question named, the file the save dialog chose), and an answer that comes after its
// editor is gone does nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CamFixture.h"
#include "RecordingUi.h"
#include "cam/CutPostEditor.h"
#include "cam/MillPostEditor.h"
#include "cam/ProcessTableRules.h"
#include "cam/ToolTableRules.h"

namespace orvel {
namespace post_questions_later_test {

using camtest::Bytes;
using camtest::ReadBytes;
using camtest::WriteBytes;

// Fixture whose recorded UI keeps each question in pending until the test answers it, so a button
// press returns with its question still open.
class PostQuestionsLater : public camtest::PostTest {
 protected:
  // The recorder is made after the base set-up and destroyed before the base tear-down, so it
  // lives strictly inside the base fixture's environment.
  void SetUp() override {
    PostTest::SetUp();
    later.emplace();
    later->answerLater = true;
  }
  void TearDown() override {
    later.reset();
    PostTest::TearDown();
  }
  // Optional so that SetUp and TearDown, not the fixture's constructor and destructor, bound its
  // lifetime.
  std::optional<test::RecordingUi> later;
};

struct Answer {
  MsgResult result;
  // Empty when the question is not about a file; AnswerAll then passes an empty string instead of
  // expanding it with PostPath.
  std::string path;  // a file question's answer, as a name in the POST folder
};

/// One button whose question is answered later: press makes the editor (owned by the returned
/// pointer) and presses the button, setting ran when its continuation runs; between is the work
/// done before the answers; check tells what the answers did.
struct LaterCase {
  const char* button;
  // In the order asked. A later entry answers a question that appears only once the one before it
  // has been answered.
  std::vector<Answer> answers;
  // The shared_ptr<void> keeps the deleter of the real editor type, so one signature serves every
  // editor. The continuation holds ran by reference, so ran must outlive the pending question.
  std::function<std::shared_ptr<void>(bool& ran)> press;
  // May be null, when no other work is wanted. The pointer must be cast to the same type that
  // press created, as in check.
  std::function<void(void* editor)> between;
  std::function<void(void* editor)> check;
};

ToolRecord RegisteredTool(double diameter) {
  ToolRecord t;
  t.ToolType = 1;
  t.diameter = diameter;
  return t;
}

class PostQuestionsLaterCases : public PostQuestionsLater {
 protected:
  // Built anew on each call. Several lambdas capture this, so the list must not outlive the
  // fixture.
  std::vector<LaterCase> Cases() {
    return {
        {"CUT 別名保存 over an existing file",
         {{MsgResult::Ok, "B.CUT"}, {MsgResult::Yes, ""}},
         [this](bool& ran) {
           // The file must exist before the save so that a second, overwrite question follows the
           // file choice. Its two bytes also let the other test see whether the file was touched.
           WriteBytes(postDir / "B.CUT", Bytes{9, 9});
           auto editor = std::make_shared<CutPostEditor>();
           editor->ClearPost(PostPath("A.CUT"));
           // Typed into the form before the question; after TrackBarChange(3) has run, the name
           // must still end up in slot 0.
           editor->form.name = "SS400";
           editor->SaveAsClick([&ran] { ran = true; });
           return editor;
         },
         [](void* e) { static_cast<CutPostEditor*>(e)->TrackBarChange(3); },
         [this](void* e) {
           auto* editor = static_cast<CutPostEditor*>(e);
           EXPECT_EQ(editor->caption, PostPath("B.CUT"));
           EXPECT_EQ(SlotText(TheCutPost().conditionNames[0]), "SS400");
           EXPECT_EQ(ReadBytes(postDir / "B.CUT"), EncodeCutPost(TheCutPost()));
         }},
        {"CUT カットポスト編集 of a new name",
         {{MsgResult::Ok, "NEW.CUT"}, {MsgResult::Yes, ""}},
         [](bool& ran) {
           auto editor = std::make_shared<CutPostEditor>();
           editor->CutPostEditBtnClick([&ran] { ran = true; });
           return editor;
         },
         nullptr,
         [this](void* e) {
           EXPECT_EQ(static_cast<CutPostEditor*>(e)->caption, PostPath("NEW.CUT"));
         }},
        {"MILL 別名保存 to a new file",
         {{MsgResult::Ok, "C.MIL"}},
         [this](bool& ran) {
           auto editor = std::make_shared<MillPostEditor>();
           editor->SetDefaultPost(PostPath("A.MIL"));
           editor->form.materials[0] = "STEEL";
           editor->SaveAsClick([&ran] { ran = true; });
           return editor;
         },
         nullptr,
         [this](void* e) {
           EXPECT_EQ(static_cast<MillPostEditor*>(e)->caption, PostPath("C.MIL"));
           EXPECT_EQ(SlotText(TheMillPost().header.materials[0]), "STEEL");
           EXPECT_EQ(ReadBytes(postDir / "C.MIL"), EncodeMillPost(TheMillPost()));
         }},
        {"MILL ミルポスト編集 of a new name answered No",
         {{MsgResult::Ok, "NEW.MIL"}, {MsgResult::No, ""}},
         [this](bool& ran) {
           auto editor = std::make_shared<MillPostEditor>();
           // Gives the caption a known value, which the No answer must leave in place. The
           // continuation is still expected to run after that refusal.
           editor->SetDefaultPost(PostPath("OLD.MIL"));
           editor->MillPostEditBtnClick([&ran] { ran = true; });
           return editor;
         },
         nullptr,
         [this](void* e) {
           EXPECT_EQ(static_cast<MillPostEditor*>(e)->caption, PostPath("OLD.MIL"));
         }},
        {"工具 削除 of the tool shown when asked",
         {{MsgResult::Ok, ""}},
         [](bool& ran) {
           // Grid rows count from one and records from zero: row 5 is tools[4] and row 2 is
           // tools[1]. The differing diameters, 4 and 6, let the form check tell the two apart.
           TheMillPost().tools[1] = RegisteredTool(4);
           TheMillPost().tools[4] = RegisteredTool(6);
           auto editor = std::make_shared<ToolTableEditor>(TheMillPost());
           editor->FormShow();
           EXPECT_TRUE(editor->StringGridSelectCell(5));
           // ran turns true only if the continuation reports index 4, the tool selected at the
           // press, although row 2 is selected by the time the answer comes.
           editor->DelBtnClick([&ran](int index) { ran = index == 4; });
           return editor;
         },
         [](void* e) { EXPECT_TRUE(static_cast<ToolTableEditor*>(e)->StringGridSelectCell(2)); },
         [](void* e) {
           auto* editor = static_cast<ToolTableEditor*>(e);
           EXPECT_FALSE(TheMillPost().tools[4].Registered());
           EXPECT_TRUE(TheMillPost().tools[1].Registered());
           EXPECT_EQ(editor->currentTool, 1);
           EXPECT_EQ(editor->form, ToolFormOf(TheMillPost().tools[1]));
         }},
        {"行程削除 of the process shown when asked",
         {{MsgResult::Ok, ""}},
         [](bool& ran) {
           SetSlotText(TheMillPost().processes[1].name, "B");
           SetSlotText(TheMillPost().processes[4].name, "E");
           auto editor = std::make_shared<ProcessTableEditor>(TheMillPost());
           editor->FormShow();
           EXPECT_TRUE(editor->StringGridSelectCell(5));
           editor->DelBtnClick([&ran](int index) { ran = index == 4; });
           return editor;
         },
         [](void* e) { EXPECT_TRUE(static_cast<ProcessTableEditor*>(e)->StringGridSelectCell(2)); },
         [](void* e) {
           auto* editor = static_cast<ProcessTableEditor*>(e);
           // GridName takes row numbers too, so row 5 shows the deleted processes[4] and row 2 the
           // surviving processes[1].
           EXPECT_EQ(editor->GridName(5), "");
           EXPECT_EQ(editor->GridName(2), "B");
           EXPECT_EQ(editor->form.name, "B");
         }},
    };
  }

  // Expects exactly one open question before each answer and none after the last. A failed ASSERT
  // here leaves only this helper, so the caller still goes on to its own checks.
  void AnswerAll(const LaterCase& c) {
    for (const Answer& a : c.answers) {
      ASSERT_EQ(later->pending.size(), 1u) << c.button;
      later->AnswerPending(a.result, a.path.empty() ? std::string() : PostPath(a.path));
    }
    EXPECT_TRUE(later->pending.empty()) << c.button;
  }
};

TEST_F(PostQuestionsLaterCases, AnAnswerGivenAfterOtherWorkDoesWhatTheQuestionAsked) {
  for (const LaterCase& c : Cases()) {
    SCOPED_TRACE(c.button);
    // The cases share the global cut and mill posts, so each one starts from reset records.
    ResetProgramRecords();
    bool ran = false;
    std::shared_ptr<void> editor = c.press(ran);
    ASSERT_FALSE(later->pending.empty());
    if (c.between) c.between(editor.get());
    EXPECT_FALSE(ran) << "nothing is done before the answer";
    AnswerAll(c);
    EXPECT_TRUE(ran);
    c.check(editor.get());
  }
}

TEST_F(PostQuestionsLaterCases, AnAnswerAfterTheEditorIsGoneDoesNothing) {
  for (const LaterCase& c : Cases()) {
    SCOPED_TRACE(c.button);
    ResetProgramRecords();
    bool ran = false;
    std::shared_ptr<void> editor = c.press(ran);
    ASSERT_EQ(later->pending.size(), 1u);
    // Taken after the press, because press itself fills in records; any later difference then
    // comes from the answers.
    const Bytes cut = EncodeCutPost(TheCutPost());
    const Bytes mill = EncodeMillPost(TheMillPost());
    const std::filesystem::path chosen = postDir / c.answers[0].path;
    // The delete cases have no path, which would make chosen the folder itself, so an empty path
    // counts as not existing.
    const bool existed = !c.answers[0].path.empty() && std::filesystem::exists(chosen);
    const Bytes before = existed ? ReadBytes(chosen) : Bytes{};
    // Drops the only owning reference, destroying the editor while its question is still open.
    editor.reset();
    for (const Answer& a : c.answers) {
      // With the editor gone, the first answer need not raise the follow-up question, so the
      // remaining answers may have nothing to answer.
      if (later->pending.empty()) break;
      later->AnswerPending(a.result, a.path.empty() ? std::string() : PostPath(a.path));
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(later->pending.empty());
    EXPECT_EQ(EncodeCutPost(TheCutPost()), cut);
    EXPECT_EQ(EncodeMillPost(TheMillPost()), mill);
    // An existing file such as B.CUT must keep its bytes, 9 and 9; a new name such as C.MIL must
    // not appear on disk.
    if (existed) {
      EXPECT_EQ(ReadBytes(chosen), before);
    } else if (!c.answers[0].path.empty()) {
      EXPECT_FALSE(std::filesystem::exists(chosen));
    }
  }
}

}  // namespace post_questions_later_test
}  // namespace orvel
