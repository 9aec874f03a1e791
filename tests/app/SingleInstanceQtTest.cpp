// The single instance's hand-over under the offscreen Qt platform: a client that sends its
// message a byte at a time does not hold up the event loop, one that stops half-way is dropped
// at the deadline, an oversized message and a peer of another user are refused; a second start
// never removes a socket while the instance lock is held and takes over only a socket a crashed
// program left.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "FakeShell.h"
#include "QtTestApp.h"
#include "app/qt/SingleInstance.h"

namespace orvel {
namespace single_instance_qt_test {

using testing::App;
using testing::TempFolder;

QByteArray Message(quint32 identifier, const QByteArray& path, quint32 length) {
  QByteArray m(8, '\0');
  qToLittleEndian<quint32>(identifier, m.data());
  qToLittleEndian<quint32>(length, m.data() + 4);
  return m + path;
}

/// Runs the event loop until done() holds or a generous guard time has passed.
bool RunUntil(const std::function<bool()>& done, int guardMs = 10000) {
  QDeadlineTimer guard(guardMs);
  while (!done() && !guard.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

class SingleInstanceQt : public ::testing::Test {
 protected:
  SingleInstanceQt() { App(); }
  std::string Socket() const { return folder.Path() + "/ORVEL-test"; }

  TempFolder folder;
  std::vector<QByteArray> received;
  int activations = 0;

  void Watch(InstanceServer& server) {
    QObject::connect(&server, &InstanceServer::pathReceived,
                     [this](const QByteArray& p) { received.push_back(p); });
    QObject::connect(&server, &InstanceServer::activationRequested, [this] { ++activations; });
  }
};

// The client lives in the same event loop as the server and sends its next byte only when the
// loop runs: a server that waited for the message inside its handler would never see it whole.
TEST_F(SingleInstanceQt, ASlowClientDoesNotHoldUpTheEventLoop) {
  InstanceServer server;
  Watch(server);
  ASSERT_TRUE(server.Listen(QString::fromStdString(Socket())));
  const QByteArray path = "/home/user/遅い.DG4";
  const QByteArray message = Message(kHandOverPath, path, static_cast<quint32>(path.size()));
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(Socket()));
  ASSERT_TRUE(client.waitForConnected(1000));
  int sent = 0;
  QTimer drip;
  QObject::connect(&drip, &QTimer::timeout, [&] {
    if (sent < message.size()) client.write(message.constData() + sent++, 1);
  });
  drip.start(2);
  ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<QByteArray>{path});
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(RunUntil([&] { return client.bytesAvailable() > 0; }));  // the receipt
}

TEST_F(SingleInstanceQt, AStalledOversizedOrForeignHandOverIsDropped) {
  struct Case {
    const char* name;
    QByteArray bytes;
    uid_t allowedPeer;
  };
  const uid_t me = ::getuid();
  const Case cases[] = {
      {"stalled half-way", Message(kHandOverPath, "/a", 10), me},
      {"stalled in the header", QByteArray("\x01\x00", 2), me},
      {"longer than the limit", Message(kHandOverPath, "/a", kMaxHandOverBytes + 1), me},
      {"from another user", Message(kHandOverPath, "/a.DG4", 6), me + 1},
  };
  for (const Case& c : cases) {
    received.clear();
    activations = 0;
    InstanceServer server(nullptr, 200, c.allowedPeer);
    Watch(server);
    ASSERT_TRUE(server.Listen(QString::fromStdString(Socket())));
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(Socket()));
    ASSERT_TRUE(client.waitForConnected(1000)) << c.name;
    client.write(c.bytes);
    EXPECT_TRUE(RunUntil([&] { return client.state() == QLocalSocket::UnconnectedState; })) << c.name;
    EXPECT_TRUE(received.empty()) << c.name;
    EXPECT_EQ(activations, 0) << c.name;
    EXPECT_EQ(client.bytesAvailable(), 0) << c.name;  // no receipt
  }
}

// A socket that is bound and listened on, but whose program never answers (busy): nobody may
// remove it, the second start gives up after its patience.
TEST_F(SingleInstanceQt, ALiveSocketIsNeverTakenOverAndACrashedOneIs) {
  const InstancePlace place = InstancePlaceIn(folder.Path() + "/private", "/opt/orvel/", ::getuid());
  ASSERT_TRUE(place.ok) << place.error;
  auto bindSocket = [&](bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", place.socket.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
      EXPECT_EQ(listen(fd, 4), 0);
    }
    return fd;
  };
  auto connectable = [&] {
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(place.socket));
    return probe.waitForConnected(500);
  };

  {  // the running program holds the lock and listens but does not answer
    InstanceLock running;
    ASSERT_TRUE(running.TryAcquire(place.lock));
    const int fd = bindSocket(true);
    InstanceLock lock;
    InstanceServer server;
    const StartOutcome outcome = SettleStart(place, QByteArray("/x.DG4"), lock, server, 300);
    EXPECT_EQ(outcome.role, StartRole::NoAnswer);
    EXPECT_FALSE(outcome.message.empty());
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(connectable());  // still the running program's socket
    close(fd);
    std::filesystem::remove(place.socket);
  }
  {  // the running program holds the lock and is not listening yet (or any more)
    InstanceLock running;
    ASSERT_TRUE(running.TryAcquire(place.lock));
    close(bindSocket(false));
    InstanceLock lock;
    InstanceServer server;
    EXPECT_EQ(SettleStart(place, std::nullopt, lock, server, 300).role, StartRole::NoAnswer);
    EXPECT_TRUE(std::filesystem::exists(place.socket));
    std::filesystem::remove(place.socket);
  }
  {  // a crashed program left its socket and nobody holds the lock
    close(bindSocket(false));
    InstanceLock lock;
    InstanceServer server;
    EXPECT_EQ(SettleStart(place, std::nullopt, lock, server, 300).role, StartRole::First);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(connectable());
    // The next start hands over to it; its blocking wait runs in a thread of its own while
    // this thread's event loop serves the running side.
    Watch(server);
    HandOverResult handed = HandOverResult::NotListening;
    std::atomic<bool> ended = false;
    std::thread secondStart([&] {
      handed = HandOverToRunningInstance(QString::fromStdString(place.socket), QByteArray("/y.DG4"), 5000);
      ended = true;
    });
    EXPECT_TRUE(RunUntil([&] { return ended.load(); }));
    secondStart.join();
    EXPECT_EQ(handed, HandOverResult::Handed);
    EXPECT_EQ(received, std::vector<QByteArray>{"/y.DG4"});
  }
}

TEST_F(SingleInstanceQt, ARefusedPrivateFolderMeansRunningAlone) {
  std::filesystem::create_directory(folder.Path() + "/shared");
  std::filesystem::permissions(folder.Path() + "/shared", std::filesystem::perms::all);
  const InstancePlace place = InstancePlaceIn(folder.Path() + "/shared", "/opt/orvel/", ::getuid());
  InstanceLock lock;
  InstanceServer server;
  const StartOutcome outcome = SettleStart(place, QByteArray("/x.DG4"), lock, server, 300);
  EXPECT_EQ(outcome.role, StartRole::Alone);
  EXPECT_NE(outcome.message.find("shared"), std::string::npos) << outcome.message;
  EXPECT_FALSE(lock.Held());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() + "/shared"));  // nothing was sent there
}

}  // namespace single_instance_qt_test
}  // namespace orvel
