// MdiDrawingWindow: one drawing window inside the main window's MDI area. It owns the core
// drawing window (TChildForm: the drawing, caption, modified mark and command state) and
// shows the drawing's view widget; the main window's file commands reach it as a ShellWindow.
#pragma once

#include <QMdiSubWindow>
#include <functional>
#include <memory>

#include "app/DrawingWindowHost.h"
#include "document/ChildForm.h"

namespace orvel {

class MdiDrawingWindow : public QMdiSubWindow, public ShellWindow {
  Q_OBJECT
 public:
  /// form must have been created (FormCreate succeeded). closeQuery decides a close request.
  MdiDrawingWindow(std::unique_ptr<TChildForm> form, std::function<bool(const ShellWindow&)> closeQuery,
                   QWidget* parent = nullptr);
  ~MdiDrawingWindow() override;

  TChildForm& Form() { return *form_; }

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

  /// Closes without asking (a window whose drawing failed to load).
  void Discard();
  /// Whether the window has accepted closing (it is deleted soon after).
  bool Closing() const { return closing_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowCaption();

  std::unique_ptr<TChildForm> form_;
  std::function<bool(const ShellWindow&)> closeQuery_;
  bool pathConfirmed_ = false;
  bool discarding_ = false;
  bool closing_ = false;
};

}  // namespace orvel
