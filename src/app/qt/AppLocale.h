// What the program sets up for the whole application before its first window: Qt's own texts
// in Japanese (standard buttons and dialogs beside the program's Japanese texts), the fonts
// that stand for the Windows faces the program names, and the program's icon.
#pragma once

#include <QIcon>

class QCoreApplication;

namespace orvel {

/// Loads Qt's Japanese translation from Qt's translations folder into app (kept for the
/// application's life), with the few texts of Qt's dialogs it lacks; false when it is not
/// installed (qt6-translations-l10n).
bool LoadJapaneseQtTranslation(QCoreApplication& app);

/// Lets the Windows faces the program names stand for the installed IPA fonts of the same
/// pitch: "ＭＳ ゴシック" fixed (IPAGothic), "ＭＳ Ｐゴシック" proportional (IPAPGothic), and the
/// Mincho pair likewise.
void SubstituteWindowsFaces();

/// The program's icon (windows, task bar).
QIcon ProgramIcon();

}  // namespace orvel
