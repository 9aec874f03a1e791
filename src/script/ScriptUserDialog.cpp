// The user dialog's model.
#include "script/ScriptUserDialog.h"

namespace orvel {

UserDialog::UserDialog() {
  for (UserDialogControl& e : edits) e.text.assign(1, '0');  // the edit boxes' first text
}

void UserDialog::HideAll() {
  for (UserDialogControl& l : labels) {
    l.visible = false;
    l.text.clear();
  }
  for (UserDialogControl& e : edits) e.visible = false;
  for (UserDialogControl& c : checkBoxes) c.visible = false;
  for (UserDialogControl& i : images) i.visible = false;
}

void UserDialog::Layout(int width, int height) {
  clientWidth = width;
  clientHeight = height;
}

int UserDialog::FocusedEdit() const {
  for (int i = 0; i < kEdits; ++i)
    if (edits[static_cast<std::size_t>(i)].visible) return i;
  return -1;
}

}  // namespace orvel
