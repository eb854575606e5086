/*
 * Loads animations over HTTP through PlayerControl from a local TestHttpServer. Each path acts out
 * one kind of answer: a good file, silence, an oversized declared or streamed body, an endless
 * body, an HTML page, a cut file, or a 404. SetUp sets the control's limits to 400 and 100000,
 * which reappear in the expected error texts as milliseconds and bytes. After each SetFileName the
 * tests check width, height, state and lastError, including while a host timer fires during the
 * wait.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "ZyrFixtures.h"
#include "zyr/control/PlayerControl.h"

namespace {

// A small HTTP server on 127.0.0.1 in the test's own thread. The control's
// download runs a local event loop, so the server answers meanwhile.
class TestHttpServer : public QTcpServer {
 public:
  explicit TestHttpServer(QByteArray animation) : m_animation(std::move(animation)) {
    // Each accepted socket is parented to the server so it is freed with it, and every readyRead
    // goes to answer.
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
      }
    });
    listen(QHostAddress::LocalHost);
  }
  QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

 private:
  void answer(QTcpSocket* socket) {
    // Request bytes build up per socket across readyRead calls until the blank line ending the
    // headers arrives. The path is the second space-separated field, so "GET /anim.zyr HTTP/1.1"
    // gives "/anim.zyr".
    QByteArray& request = m_requests[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    const QByteArray path = request.split(' ').value(1);
    if (path == "/anim.zyr") {
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_animation.size()) +
                    "\r\nConnection: close\r\n\r\n" + m_animation);
    } else if (path == "/stall.zyr") {
      return;  // keeps the connection open and says nothing
    } else if (path == "/declared-huge.zyr") {
      // It declares a billion bytes, sends only 1000 and keeps the connection open. Only the
      // Content-Length header can trigger the size error.
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n" + QByteArray(1000, 'x'));
      return;
    } else if (path == "/streamed-huge.zyr") {
      // With no Content-Length, the 300,000 bytes pass the 100000 limit only as they arrive.
      socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(300000, 'x'));
    } else if (path == "/endless.zyr" || path == "/drip.zyr") {
      // A body without end, as fast as the client takes it or a byte at a time.
      socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      // endless refills 64 KiB on every bytesWritten; drip sends one byte every 20 ms from a timer
      // owned by the socket.
      const qsizetype piece = path == "/endless.zyr" ? 65536 : 1;
      auto more = [socket, piece] {
        // The state check stops writes after the client has closed the connection.
        if (socket->state() == QAbstractSocket::ConnectedState) socket->write(QByteArray(piece, 'x'));
      };
      if (piece > 1) {
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
      } else {
        auto* drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, more);
        drip->start(20);
      }
      more();
      return;
    } else if (path == "/page.zyr") {
      const QByteArray page = "<html><body>Not here</body></html>";
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                    QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    } else if (path == "/cut.zyr") {
      // Content-Length matches the half that is sent, so the HTTP transfer completes and only the
      // file reader sees the cut.
      const QByteArray half = m_animation.left(m_animation.size() / 2);
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(half.size()) +
                    "\r\nConnection: close\r\n\r\n" + half);
    } else {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    // Only answers that end their response reach this line; stall, declared-huge, endless and drip
    // returned earlier with the connection still open.
    socket->disconnectFromHost();
  }

  QByteArray m_animation;
  QHash<QTcpSocket*, QByteArray> m_requests;
};

QByteArray animationBytes() {
  const fixtures::Bytes bytes = fixtures::encode(fixtures::movingSquare(24, 18, 4));
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class HttpLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.isListening());
    // These limits give the texts "no answer within 400 ms" and "larger than 100000 bytes"
    // expected below.
    control.setHttpLimits(400, 100000);
  }
  // The server is a member declared before control, so it is built first and already listening
  // when SetUp runs.
  TestHttpServer server{animationBytes()};
  zyr::PlayerControl control;
};

}  // namespace

TEST_F(HttpLoadTest, FoundFileIsLoadedAtOnce) {
  control.SetFileName(server.url("/anim.zyr"));
  EXPECT_EQ(control.GetWidth(), 24);
  EXPECT_EQ(control.GetHeight(), 18);
  EXPECT_EQ(control.GetState(), 2);
  control.Play();
  EXPECT_EQ(control.GetState(), 1);
}

TEST_F(HttpLoadTest, FailuresLeaveNothingLoaded) {
  const struct {
    const char* path;
    const char* error;
  } cases[] = {
      {"/missing.zyr", "HTTP status 404"},
      {"/stall.zyr", "no answer within 400 ms"},
      {"/declared-huge.zyr", "larger than 100000 bytes"},
      {"/streamed-huge.zyr", "larger than 100000 bytes"},
      {"/endless.zyr", "larger than 100000 bytes"},
      {"/drip.zyr", "no answer within 400 ms"},
      {"/page.zyr", "not a ZYR file"},
      {"/cut.zyr", "truncated file (end record missing)"},
  };
  for (const auto& c : cases) {
    // Loading the good file before each case shows that a failure also clears a file that was
    // already loaded.
    control.SetFileName(server.url("/anim.zyr"));
    ASSERT_EQ(control.GetWidth(), 24);
    control.SetFileName(server.url(c.path));
    EXPECT_EQ(control.GetWidth(), 0) << c.path;
    EXPECT_EQ(control.GetHeight(), 0) << c.path;
    EXPECT_EQ(control.GetState(), 0) << c.path;
    EXPECT_EQ(control.lastError(), QString::fromLatin1(c.error)) << c.path;
  }
  // Nothing is expected to listen on port 1, and only a non-empty error is required because the
  // text depends on the platform.
  control.SetFileName(QStringLiteral("http://127.0.0.1:1/closed.zyr"));
  EXPECT_EQ(control.GetState(), 0);
  EXPECT_FALSE(control.lastError().isEmpty());
}

TEST_F(HttpLoadTest, CallsDuringTheWaitCannotBreakTheLoad) {
  // The host's timers keep running while the control waits; one of them
  // asks for the state and tries to load something else.
  short stateDuringWait = -1;
  // The timer fires at 50 ms, inside the 400 ms stall, and calls SetFileName again from within the
  // first load.
  QTimer::singleShot(50, &control, [&] {
    stateDuringWait = control.GetState();
    control.SetFileName(server.url("/anim.zyr"));
  });
  control.SetFileName(server.url("/stall.zyr"));
  // The nested call saw nothing loaded, and the stalled load still ended with its own timeout, not
  // with the nested file.
  EXPECT_EQ(stateDuringWait, 0);
  EXPECT_EQ(control.GetState(), 0);
  EXPECT_EQ(control.lastError(), QStringLiteral("no answer within 400 ms"));
  // After the nested call, a plain load must still work.
  control.SetFileName(server.url("/anim.zyr"));
  EXPECT_EQ(control.GetWidth(), 24);
}
