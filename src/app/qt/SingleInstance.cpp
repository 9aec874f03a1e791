// Hand-over between a second start and the running program over a local socket. A message is
// a 4-byte identifier and a 4-byte length (little-endian) followed by that many path bytes;
// the receiver answers with one byte once it has taken the message.
#include "app/qt/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QtEndian>

namespace orvel {
namespace {

constexpr int kHeaderBytes = 8;
constexpr char kReceipt = 'K';
constexpr int kReadTimeoutMs = 2000;

QByteArray EncodeMessage(quint32 identifier, const QByteArray& path) {
  QByteArray message(kHeaderBytes, '\0');
  qToLittleEndian<quint32>(identifier, message.data());
  qToLittleEndian<quint32>(static_cast<quint32>(path.size()), message.data() + 4);
  return message + path;
}

}  // namespace

QString InstanceServerName() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return QDir(runtime).filePath("ORVEL");
  return QStringLiteral("ORVEL-%1").arg(static_cast<qulonglong>(getuid()));
}

HandOverResult HandOverToRunningInstance(const QString& serverName,
                                         const std::optional<QByteArray>& path, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(timeoutMs)) return HandOverResult::NoInstance;
  const QByteArray message = path ? EncodeMessage(kHandOverPath, *path)
                                  : EncodeMessage(kHandOverActivate, {});
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return HandOverResult::NoInstance;
  // The receipt tells that the running program took the path; without it this start would
  // end while the path is still unread.
  if (!socket.waitForReadyRead(timeoutMs)) return HandOverResult::NoInstance;
  socket.disconnectFromServer();
  return HandOverResult::Handed;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::OnNewConnection);
}

bool InstanceServer::Listen(const QString& serverName) {
  if (server_.listen(serverName)) return true;
  if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
  // The name is taken but nobody answered the caller's hand-over: a crashed program's socket.
  QLocalServer::removeServer(serverName);
  return server_.listen(serverName);
}

void InstanceServer::OnNewConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Read the whole message here: a second start sends it at once after connecting.
    QByteArray data;
    quint32 identifier = 0, length = 0;
    bool complete = false;
    while (socket->state() == QLocalSocket::ConnectedState || socket->bytesAvailable() > 0) {
      data += socket->readAll();
      if (data.size() >= kHeaderBytes) {
        identifier = qFromLittleEndian<quint32>(data.constData());
        length = qFromLittleEndian<quint32>(data.constData() + 4);
        if (length > kMaxHandOverBytes) break;
        if (data.size() >= kHeaderBytes + static_cast<qsizetype>(length)) {
          complete = true;
          break;
        }
      }
      if (!socket->waitForReadyRead(kReadTimeoutMs)) break;
    }
    if (!complete) {
      socket->abort();
      continue;
    }
    socket->write(&kReceipt, 1);
    socket->flush();
    if (identifier == kHandOverPath && length > 0)
      emit pathReceived(data.mid(kHeaderBytes, static_cast<qsizetype>(length)));
    emit activationRequested();
  }
}

}  // namespace orvel
