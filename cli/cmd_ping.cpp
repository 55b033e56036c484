// qs480-cli ping: the reachability check the update window runs before an update.
#include "cli/Command.h"
#include "update/Send_Ping.h"

namespace qs480::cli {
namespace {

int runPing(const QStringList& args)
{
    if (args.size() != 1) {
        fail(QStringLiteral("ping: expected one address"));
        return 2;
    }
    const Ping_Outcome outcome = Send_Ping(args[0]);
    out(QStringLiteral("reachable=%1 ping_res=%2 requests=%3\n")
            .arg(outcome.reachable ? 1 : 0)
            .arg(outcome.ping_res)
            .arg(outcome.requests));
    return outcome.reachable ? 0 : 1;
}

const Register reg(QStringLiteral("ping"), {QStringLiteral("ADDRESS"), runPing});

} // namespace
} // namespace qs480::cli
