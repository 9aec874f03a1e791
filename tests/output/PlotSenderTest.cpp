// The serial plot sender on a pseudo-terminal pair standing for the plotter's port: the bytes
// that arrive are the plot file's as a text-mode read gives them, a stop request ends the send
// at the next line, a line the plotter holds up cannot keep the sender from stopping, and a
// port or file that cannot be opened ends in the system's warning with the state idle.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "OutputTestSupport.h"
#include "output/PlotSender.h"

namespace orvel::test {
namespace plot_sender_test {

class Pty {
 public:
  Pty() {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) device_ = name;
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  const std::string& device() const { return device_; }
  /// Reads what has arrived, waiting up to ms for more.
  std::string Read(int ms) {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string device_;
};

/// What the sender reported, in order.
struct Reports {
  std::mutex m;
  std::vector<int> images;
  std::vector<std::string> warnings;
  int lines = 0;
  PlotSenderEvents Events(std::function<void(int)> onLine = {}) {
    PlotSenderEvents e;
    e.setImage = [this](int i) { std::lock_guard l(m); images.push_back(i); };
    e.warn = [this](const std::string& t) { std::lock_guard l(m); warnings.push_back(t); };
    e.progress = [this, onLine](std::uint64_t, std::uint64_t) {
      int n;
      {
        std::lock_guard l(m);
        n = ++lines;
      }
      if (onLine) onLine(n);
    };
    return e;
  }
};

class PlotSenderTest : public OutputTest {
 protected:
  SerialSettings PortOf(const Pty& pty) {
    SerialSettings s;
    s.device = pty.device();
    s.baudRate = 38400;
    return s;
  }
  std::atomic<std::int32_t> state{0};
  Reports reports;
};

const std::string kPlotText = "ES0.00;\r\nIN;\r\nSP1;\r\nPU400,400;PD800,400;\r\nlast line without end";
const std::string kSentText = "ES0.00;\nIN;\nSP1;\nPU400,400;PD800,400;\nlast line without end";

TEST_F(PlotSenderTest, BytesReceivedAreThePlotFileReadAsText) {
  Pty pty;
  ASSERT_FALSE(pty.device().empty()) << "no pseudo-terminal";
  WriteAll(dir / "PLOT.OUT", kPlotText);
  std::string got;
  {
    PlotDrv drv((dir / "PLOT.OUT").string(), PortOf(pty), reports.Events(), state);
    while (!drv.Finished()) got += pty.Read(20);
    drv.Join();
  }
  got += pty.Read(0);
  EXPECT_EQ(got, kSentText);
  EXPECT_EQ(reports.images, (std::vector<int>{kPlotSendingImage, kPlotIdleImage}));
  EXPECT_TRUE(reports.warnings.empty());
  EXPECT_EQ(state.load(), 0);
}

TEST_F(PlotSenderTest, StopRequestEndsTheSendAtTheNextLine) {
  Pty pty;
  ASSERT_FALSE(pty.device().empty()) << "no pseudo-terminal";
  WriteAll(dir / "PLOT.OUT", kPlotText);
  std::string got;
  {
    // The plot button's request arrives while the first line is being sent.
    PlotDrv drv((dir / "PLOT.OUT").string(), PortOf(pty),
                reports.Events([this](int line) { if (line == 1) state.store(2); }), state);
    while (!drv.Finished()) got += pty.Read(20);
  }
  got += pty.Read(0);
  EXPECT_EQ(got, "ES0.00;\n");
  EXPECT_EQ(state.load(), 0);
  EXPECT_EQ(reports.images.back(), kPlotIdleImage);
}

TEST_F(PlotSenderTest, ByteThePeerNeverTakesEndsOnTheStopRequest) {
  Pty pty;
  ASSERT_FALSE(pty.device().empty()) << "no pseudo-terminal";
  std::string why;
  auto port = SerialPort::Open(PortOf(pty), &why);
  ASSERT_TRUE(port) << why;
  // Nobody reads: fill the line until a byte is refused at once. The pseudo-terminal moves bytes
  // on to its other end in the background, so fill again after a pause until nothing more fits.
  int written = 0;
  for (int round = 0; round < 200; ++round) {
    int took = 0;
    while (port->WriteByte('x', 0, {}) == SerialPort::WriteResult::Written) ++took;
    written += took;
    if (took == 0 && round > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(written, 0);
  EXPECT_EQ(port->WriteByte('x', 0, {}), SerialPort::WriteResult::TimedOut);
  // A refused byte waits for the peer until the stop request, not for the whole time-out.
  int asked = 0;
  EXPECT_EQ(port->WriteByte('x', kPlotWriteTimeoutMs, [&] { return ++asked == 3; }),
            SerialPort::WriteResult::Stopped);
  EXPECT_EQ(asked, 3);
}

TEST_F(PlotSenderTest, PortOrFileThatCannotOpenEndsInTheWarning) {
  Pty pty;
  ASSERT_FALSE(pty.device().empty()) << "no pseudo-terminal";
  WriteAll(dir / "PLOT.OUT", kPlotText);
  struct Case {
    std::string device, file, warning;
  } cases[] = {
      {(dir / "no-such-port").string(), (dir / "PLOT.OUT").string(), kPortInitFailedText},
      {(dir / "PLOT.OUT").string(), (dir / "PLOT.OUT").string(), kPortInitFailedText},  // not a tty
      {pty.device(), (dir / "MISSING.OUT").string(), kPlotFileNotOpenedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device + " " + c.file);
    Reports r;
    SerialSettings s = PortOf(pty);
    s.device = c.device;
    { PlotDrv drv(c.file, s, r.Events(), state); }
    EXPECT_EQ(r.warnings, std::vector<std::string>{c.warning});
    EXPECT_EQ(r.images, std::vector<int>{kPlotIdleImage});
    EXPECT_EQ(state.load(), 0);
  }
}

TEST(SerialDevice, ComPortsAreTtySUnlessTheSettingsNameADevice) {
  EXPECT_EQ(SerialDeviceFor(1, ""), "/dev/ttyS0");
  EXPECT_EQ(SerialDeviceFor(3, ""), "/dev/ttyS2");
  EXPECT_EQ(SerialDeviceFor(2, "/dev/ttyUSB0"), "/dev/ttyUSB0");
}

}  // namespace plot_sender_test
}  // namespace orvel::test
