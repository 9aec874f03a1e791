// The one QApplication of the app tests: made on first use and never destroyed, since tearing
// Qt down among the other statics at exit crashes.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontInfo>

namespace orvel::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  // Another test file of the same program may have made it first.
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

/// The family a face named in English resolves to, as fontconfig names it first in the
/// running locale ("IPAゴシック" for "IPAGothic" under ja_JP): what the user's lists show.
inline QString Resolved(const char* family) {
  return QFontInfo(QFont(QString::fromUtf8(family))).family();
}

}  // namespace orvel::testing
