/*
 * Exercises `Send_Ping`'s stopping rule with an injected pump and an echo client that replays a
 * script of reply sizes, then with real ICMP echo on loopback. A last test runs the command-line
 * tool inside a network namespace whose loopback ignores echoes. The results seen are `ping_res` 1
 * when reachable, 2 when the replies stopped short, and 0 when the address cannot be used.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <deque>
#include <gtest/gtest.h>

#include "update/Send_Ping.h"

namespace qs480 {
namespace {

// Answers from a script; an empty script answers nothing. Each request takes no time.
class Scripted_Echo : public Echo_Client {
public:
    explicit Scripted_Echo(std::deque<int> replies) : m_replies(std::move(replies)) {}
    int request(std::span<const std::uint8_t> payload, std::chrono::milliseconds) override
    {
        // Every request must carry the same 24-byte payload; the scripted reply size 24 equals its
        // length.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data()), payload.size()), "abcdefghijklmnopqrstuvwa");
        // Once the script is used up, each further request counts as unanswered.
        if (m_replies.empty())
            return 0;
        const int n = m_replies.front();
        m_replies.pop_front();
        return n;
    }

private:
    std::deque<int> m_replies;
};

Ping_Outcome pingWith(std::deque<int> replies, int* pumps = nullptr)
{
    // The factory copies the whole script into every client it makes, so a second client would
    // replay it from the start.
    return Send_Ping(QStringLiteral("10.0.0.1"), [pumps] { if (pumps) ++*pumps; },
                     [replies](const QString&) { return std::make_unique<Scripted_Echo>(replies); });
}

TEST(SendPing, TwoRepliesEndTheCheck)
{
    int pumps = 0;
    // Two replies suffice: the third scripted reply is never asked for, so requests stay at 2.
    const Ping_Outcome o = pingWith({24, 24, 24}, &pumps);
    EXPECT_TRUE(o.reachable);
    EXPECT_EQ(o.ping_res, 1);
    EXPECT_EQ(o.requests, 2);
    EXPECT_GE(pumps, 2);  // at least one 10 ms step per request
}

TEST(SendPing, TheResultFollowsTheLastRequestOnly)
{
    // Answered once, then silence until the limit: false, ping_res 2.
    Ping_Outcome o = pingWith({24});
    EXPECT_FALSE(o.reachable);
    EXPECT_EQ(o.ping_res, 2);
    EXPECT_GT(o.requests, 10);
    // A late second answer counts.
    o = pingWith({0, 0, 24, 0, 24});
    EXPECT_TRUE(o.reachable);
    EXPECT_EQ(o.requests, 5);
}

TEST(SendPing, AnAddressThatCannotBeUsedGivesFalseWithNoRequest)
{
    // An octet above 255, letters, and an empty string; these calls use the default pump and
    // client.
    for (const char* host : {"192.168.2.300", "a.b.c.d", ""}) {
        const Ping_Outcome o = Send_Ping(QString::fromLatin1(host));
        EXPECT_FALSE(o.reachable) << host;
        EXPECT_EQ(o.ping_res, 0) << host;
    }
}

TEST(SendPing, LoopbackAnswers)
{
    QElapsedTimer t;
    t.start();
    const Ping_Outcome o = Send_Ping(QStringLiteral("127.0.0.1"));
    // `ping_res` 0 here means the process may not send echo requests, so the test is skipped
    // rather than failed.
    if (o.ping_res == 0)
        GTEST_SKIP() << "this system allows no ICMP echo to this process";
    EXPECT_TRUE(o.reachable);
    EXPECT_EQ(o.requests, 2);
}

// 127.0.0.1 inside a network namespace that ignores echo requests: nobody answers.
TEST(SendPing, AnAddressThatDoesNotAnswerGivesNotAnsweredAfterTheLimit)
{
    // The process id in the name keeps parallel runs from sharing a namespace.
    const QString ns = QStringLiteral("qs480-ping-%1").arg(QCoreApplication::applicationPid());
    // True only when `ip` exits with status 0.
    const auto ip = [&](const QStringList& args) { return QProcess::execute(QStringLiteral("ip"), args) == 0; };
    if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}))
        GTEST_SKIP() << "no network namespace can be created here";
    // Loopback is down in a new namespace; raising it and then ignoring all echoes gives an
    // address that is reachable but never answers.
    const bool ready =
        ip({QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("ip"), QStringLiteral("link"),
            QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")})
        && ip({QStringLiteral("netns"), QStringLiteral("exec"), ns, QStringLiteral("sysctl"), QStringLiteral("-qw"),
               QStringLiteral("net.ipv4.icmp_echo_ignore_all=1")});
    QProcess cli;
    QElapsedTimer t;
    t.start();
    if (ready) {
        cli.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns,
                                         QStringLiteral(QS480_BIN_DIR "/qs480-cli"), QStringLiteral("ping"),
                                         QStringLiteral("127.0.0.1")});
        // The tool runs inside the namespace and gets up to 20 s, well above the 5 s the check
        // must take.
        cli.waitForFinished(20000);
    }
    // Time is taken before the namespace is deleted, and the deletion comes before any `ASSERT`,
    // so a failed assertion's early return cannot leave the namespace behind.
    const qint64 elapsed = t.elapsed();
    ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
    ASSERT_TRUE(ready) << "the namespace could not be prepared";
    // The tool prints the outcome and exits with 1 when the gateway does not answer.
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("reachable=0 ping_res=2"));
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_GE(elapsed, 5000);
}

} // namespace
} // namespace qs480
