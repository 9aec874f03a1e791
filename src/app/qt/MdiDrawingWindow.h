// MdiDrawingWindow: one drawing window inside the main window's MDI area. Its widget is the
// drawing window (DrawingWindow: the core window with the drawing, caption, modified mark and
// command state, its view and its input); the main window's file commands reach it as a
// ShellWindow.
#pragma once

#include <QMdiSubWindow>
#include <functional>
#include <optional>
#include <memory>

#include "app/DrawingWindowHost.h"
#include "document/qt/DrawingWindow.h"

namespace orvel {

class MdiDrawingWindow : public QMdiSubWindow, public ShellWindow {
  Q_OBJECT
 public:
  /// Decides a close request: true or false at once, or nullopt with the answer to later,
  /// asked for the window (its Life): a window gone meanwhile gets no answer.
  using CloseQuery = std::function<std::optional<bool>(const ShellWindow&, std::function<void(bool)> later)>;
  /// view must have been created (Create succeeded); the window takes it as its widget.
  /// closeQuery decides a close request.
  MdiDrawingWindow(DrawingWindow* view, CloseQuery closeQuery,
                   QWidget* parent = nullptr);
  ~MdiDrawingWindow() override;

  TChildForm& Form() { return view_->form(); }
  const TChildForm& Form() const { return view_->form(); }
  DrawingWindow& View() { return *view_; }

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  bool Modified() const override;
  void SetModified(bool modified) override;
  bool PathConfirmed() const override { return pathConfirmed_; }
  void SetPathConfirmed(bool confirmed) override { pathConfirmed_ = confirmed; }
  void InitFirstPage() override;
  LoadOutcome Load(const std::string& path, bool setCaption) override;
  bool LoadReplacing(const std::string& path) override;
  bool Save(const std::string& path) override;
  void ZoomExtents() override;
  void Redraw() override;
  AskerWatch Life() const override { return life_; }

  /// Closes without asking (a window whose drawing failed to load).
  void Discard();
  /// Whether the window has accepted closing (it is deleted soon after).
  bool Closing() const { return closing_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ShowCaption();

  DrawingWindow* view_;
  CloseQuery closeQuery_;
  bool pathConfirmed_ = false;
  bool discarding_ = false;
  bool closeAnswered_ = false;  // the close query said yes later: the next close goes through
  bool closing_ = false;
  AskerLife life_;  // ended once closing
  int captionNumber_ = 1;  // shown after the caption from 2 on (WindowCaption.h)
};

}  // namespace orvel
