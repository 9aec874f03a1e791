// Window titles that show whole. The desktop cuts a title that is wider than its window
// ("オルベル … メッセージ"); a dialog whose contents are narrower than its title is widened to
// what its title bar needs: the title in the title bar's bold face, the window's icon and its
// buttons.
#pragma once

class QString;
class QWidget;

namespace orvel {

/// The width in pixels a title bar needs to show title whole.
int TitleBarWidth(const QString& title);
/// Makes the top-level window at least TitleBarWidth(its title) wide, never narrower than its
/// contents need; call again after the title changed.
void FitWidthToTitle(QWidget& window);

}  // namespace orvel
