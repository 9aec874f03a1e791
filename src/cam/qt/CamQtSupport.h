// Small pieces the CAM dialogs share on Qt: Shift-JIS texts to and from the widgets, the code
// editors as lists of lines, radio groups of items, the colours of greyed and warning edits,
// and the grid of 256 tools or processes with its drag and drop inside itself.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLayout;
class QLabel;
class QPushButton;

namespace orvel {

/// CP932 bytes → QString, and back.
QString FromSjis(const std::string& cp932);
std::string ToSjis(const QString& text);
/// UTF-8 → QString.
QString U(const char* utf8);

/// An editor's lines (CP932), one per line of its text; a final line break adds no line.
std::vector<std::string> EditorLines(const QPlainTextEdit* editor);
void SetEditorLines(QPlainTextEdit* editor, const std::vector<std::string>& lines);

/// A titled group of radio buttons in columns; the buttons' ids are their item indexes.
QButtonGroup* AddRadioGroup(QGroupBox* box, const std::vector<const char*>& items, int columns);
/// The checked item, -1 for none; checking -1 unchecks all.
int CheckedItem(const QButtonGroup* group);
void CheckItem(QButtonGroup* group, int item);

/// An edit's look: greyed (disabled, button face), yellow (a value beyond the tool), or plain.
enum class EditLook { Plain, Yellow, Greyed };
void SetEditLook(QLineEdit* edit, EditLook look);
/// A line edit named name (the control's name) with a fixed width.
QLineEdit* NamedEdit(QWidget* parent, const char* name, int width = 70);
/// A push button named name with the caption text (UTF-8) that Enter does not press.
QPushButton* NamedButton(QWidget* parent, const char* name, const char* text);
/// A label named name for a value the dialog fills in.
QLabel* NamedLabel(QWidget* parent, const char* name);
/// The row of "OK" (named okName, the default button, running onOk) and "キャンセル" (which
/// rejects the dialog), at the right.
QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, std::function<void()> onOk);

/// Lays contents on a page that scrolls, filling the dialog, with buttons (may be nullptr)
/// under it: a dialog larger than the main window it opens in is shrunk to the window
/// (OpenInMainWindow) and its fields scroll while its buttons stay in sight.
void LayScrolled(QDialog* dialog, QLayout* contents, QLayout* buttons);

/// Opens dialog inside the main window it was made for (its parent), centred, and returns at
/// once; whenDone runs with the dialog's result when it closes. A dialog larger than the window
/// is shrunk into it. False, with nothing done, when it is open already or has no main window.
bool OpenInMainWindow(QDialog& dialog, std::function<void(int result)> whenDone = {});

/// The grid of a post table: 256 rows, the number in column 0 and a name in column 1, and its
/// own drag and drop: pressing the left button starts a drag from the row under the mouse,
/// releasing it over another row drops there (Ctrl held: a copy).
class PostGrid : public QTableWidget {
  Q_OBJECT
 public:
  PostGrid(QWidget* parent, const char* title);

  /// Sets every row's name from name(row) for rows 1-256.
  void FillNames(const std::function<std::string(int)>& name);
  void SetName(int row, const std::string& cp932);
  /// Makes row (1-256) current without the rowChosen signal.
  void SelectRowQuietly(int row);
  /// The current row, 1-256.
  int CurrentRow() const { return currentRow() + 1; }

 signals:
  /// The user chose another row (1-256); previous is the row that was current.
  void rowChosen(int row, int previous);
  /// A drag from startRow ended over dropRow (both 1-256).
  void dropped(int startRow, int dropRow, bool ctrl);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int dragRow_ = -1;
  bool quiet_ = false;
};

}  // namespace orvel
