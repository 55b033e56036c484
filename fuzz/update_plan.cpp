// "Ethernet_Update.xml" as the updater reads and checks it before it sends
// anything. The files an operation names are looked up from the scratch folder,
// which holds a firmware file, a bank file, an empty file and a folder.
#include <unistd.h>

#include "Fuzz_Support.h"
#include "protocol/Update_Plan.h"

using namespace qs480;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    const QString dir = fuzz::scratchDir();
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("SimQ480.sim")), QByteArray(3000, '\x5A'));
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("bank1.bin")), QByteArray(2048, '\0'));
    fuzz::writeFile(fuzz::scratchPath(QStringLiteral("empty.bin")), QByteArray());
    QDir(dir).mkpath(QStringLiteral("folder.bin"));
    // Relative file names in a plan are found here.
    if (chdir(QFile::encodeName(dir).constData()) != 0)
        fuzz::fail(QStringLiteral("cannot enter %1").arg(dir));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = tools::defaultPlanPath(fuzz::scratchDir());
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    const tools::Plan_Reading reading = tools::readUpdatePlan(path);
    if (reading.plan.has_value() == !reading.problems.isEmpty())
        fuzz::fail(QStringLiteral("a plan with problems, or no plan and no problem"));
    return 0;
}
