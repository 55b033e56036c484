/*
 * Tests the update check: Conv_Version reading version strings, Is_Newer_Version judging a service
 * answer, and Version_Check talking to a real local HTTP server. Version_Server listens on a free
 * localhost port and records every byte it receives. check() runs one Version_Check inside a
 * QEventLoop until its finished signal or a safety timer fires, and returns an empty optional when
 * no signal came. The network tests call app() first because Qt sockets and event loops need a
 * QCoreApplication.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "shell/Version_Check.h"
#include "support/Printers.h"

namespace qs480 {
namespace {

TEST(ConvVersion, OneDigitDotThreeDigits)
{
    // The expected values accept exactly one digit, a dot and three digits. A "VER. " prefix and
    // surrounding blanks are allowed, so "VER.  2.345 " gives 2345. "10.01", "1.0", letters and
    // the empty string all give -1.
    const struct { const char* text; int value; } cases[] = {
        {"1.001", 1001}, {"VER. 1.002", 1002}, {"VER. 10.01", -1}, {"VER. 1.0", -1},
        {"VER. a.bcd", -1}, {"", -1}, {"VER.  2.345 ", 2345},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conv_Version(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(VersionAnswer, OnlyANewerVersionCounts)
{
    // An answer counts as newer only above 1.001, whatever its letter case or surrounding
    // whitespace. "VER. 1.001" itself is not newer, while "VER. 1.010" and "  ver. 2.000\r\n" are.
    // Malformed text such as "<html>" or "VER. 10.01" is never newer.
    const struct { const char* answer; bool newer; } cases[] = {
        {"VER. 0.000", false}, {"ver. 0.000", false}, {"", false}, {"VER. 1.001", false},
        {"VER. 1.010", true}, {"VER. 10.01", false}, {"  ver. 2.000\r\n", true}, {"<html>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Is_Newer_Version(QString::fromLatin1(c.answer)), c.newer) << c.answer;
}

QCoreApplication& app()
{
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life, so they must outlive it.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);  // lives for the whole test run
    return *QCoreApplication::instance();
}

// A one-shot HTTP server on 127.0.0.1: answers every request with `body`, or never
// answers when `silent`. Records the request lines it saw.
class Version_Server : public QTcpServer {
public:
    Version_Server(QByteArray body, bool silent) : m_body(std::move(body)), m_silent(silent)
    {
        // With no port given the system picks a free one; url() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                requests += s->readAll();
                // Bytes are accumulated until the blank line that ends the HTTP headers arrives,
                // so a request split over several reads is answered only once. A silent server
                // keeps reading but never replies.
                if (m_silent || !requests.contains("\r\n\r\n"))
                    return;
                // Content-Length is taken from the body, so the 70000-byte body is announced as
                // 70000 before it is sent.
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                         + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                s->disconnectFromHost();
            });
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/home/download/GetversionSW.asp?nomesw=QS480").arg(serverPort()));
    }
    // Holds every byte from all connections, so tests can inspect the request line and headers the
    // checker sent.
    QByteArray requests;

private:
    QByteArray m_body;
    bool m_silent;
};

std::optional<bool> check(const QUrl& url, int timeoutMs)
{
    app();
    Version_Check checker;
    std::optional<bool> result;
    QEventLoop loop;
    QObject::connect(&checker, &Version_Check::finished, &loop, [&](bool newer) {
        result = newer;
        loop.quit();
    });
    // The safety timer runs 5 s past the checker's own timeout, so a checker that never emits
    // finished ends the loop with result still empty instead of hanging the run.
    QTimer::singleShot(timeoutMs + 5000, &loop, &QEventLoop::quit);
    checker.start(url, timeoutMs);
    loop.exec();
    return result;
}

TEST(VersionCheck, AsksTheServiceAndJudgesItsAnswer)
{
    app();
    // The four cases are a newer version, the current version, an empty body and a 70000-byte body
    // that is not a version. Only the first must report true.
    for (const auto& [body, newer] : {std::pair{QByteArray("VER. 1.010"), true}, std::pair{QByteArray("VER. 1.001"), false},
                                      std::pair{QByteArray(""), false}, std::pair{QByteArray(70000, 'x'), false}}) {
        Version_Server server(body, false);
        EXPECT_EQ(check(server.url(), 10000), std::optional<bool>(newer)) << body.left(20).toStdString();
        EXPECT_TRUE(server.requests.startsWith("GET /home/download/GetversionSW.asp?nomesw=QS480 HTTP/1."));
        // Lower-casing the recorded bytes makes the check catch a Cookie header in any spelling.
        EXPECT_FALSE(server.requests.toLower().contains("cookie:"));
    }
}

TEST(VersionCheck, AServerThatNeverAnswersGivesFalseAfterTheTimeOut)
{
    app();
    Version_Server server("VER. 9.999", true);
    // The checker is given 300 ms; a silent server must still produce finished(false), not an
    // empty optional from the 5300 ms safety timer.
    EXPECT_EQ(check(server.url(), 300), std::optional<bool>(false));
}

TEST(VersionCheck, NoServerGivesFalse)
{
    app();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    // Closing the probe frees the port it was given, so the request goes to a port where nothing
    // listens.
    probe.close();
    EXPECT_EQ(check(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 2000), std::optional<bool>(false));
}

} // namespace
} // namespace qs480
