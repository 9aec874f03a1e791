// Single instance: the first start of the program listens on a per-user local socket; a
// second start connects to it, hands over its drawing path (or only asks the running program
// to come to the front) and ends. A socket left behind by a crashed program accepts no
// connection; the next start removes it and listens in its place.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <optional>

namespace orvel {

/// The socket name for this user: "ORVEL" in $XDG_RUNTIME_DIR (a folder only the user can
/// enter) when that is set, else "ORVEL-<uid>" in the temporary folder, open to the user only.
QString InstanceServerName();

/// Identifiers of a hand-over message: 0 only asks to come to the front, 1 carries a path.
inline constexpr quint32 kHandOverActivate = 0;
inline constexpr quint32 kHandOverPath = 1;
/// Longest path a hand-over carries; a longer message is dropped whole.
inline constexpr quint32 kMaxHandOverBytes = 4096;

enum class HandOverResult { Handed, NoInstance };

/// Second start: sends path (already made absolute; nullopt = no argument) to the program
/// listening on serverName and waits for its receipt. NoInstance when none answers.
HandOverResult HandOverToRunningInstance(const QString& serverName,
                                         const std::optional<QByteArray>& path,
                                         int timeoutMs = 3000);

/// First start: listens on serverName and reports what second starts hand over.
class InstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit InstanceServer(QObject* parent = nullptr);

  /// Starts listening, removing a stale socket of that name; false when that fails.
  bool Listen(const QString& serverName);

 signals:
  /// A second start handed over a drawing path (the bytes of its command-line argument).
  void pathReceived(const QByteArray& path);
  /// A second start asks the program to come to the front (sent after pathReceived too).
  void activationRequested();

 private:
  void OnNewConnection();

  QLocalServer server_;
};

}  // namespace orvel
