// The one QApplication of the exchange tests' Qt cases (offscreen), made on first use.
#pragma once

#include <QApplication>

namespace orvel::test {

inline QApplication& ExchangeQtApp() {
  static int argc = 1;
  static char name[] = "test_exchange";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace orvel::test
