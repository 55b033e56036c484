// One device update from its plan: for each operation in order, bring the gateway
// to its boot loader (application port first, then the boot ports), open a session
// with the protection code, erase when asked, write the file, store it, read it back
// and compare when asked, write the code start signature and the internal data when
// their flags say so, and start the application when the operation asks for it.
#pragma once

#include <atomic>
#include <cstdint>

#include <QString>

#include "protocol/Transfer_Client.h"
#include "protocol/Update_Plan.h"

namespace qs480::tools {

class Update_Observer {
public:
    virtual ~Update_Observer() = default;
    virtual void log(const QString& line) = 0;
    // `operation` counts from 0; `done` of `total` bytes of its write and read-back.
    virtual void progress(std::size_t operation, std::uint64_t done, std::uint64_t total) = 0;
};

// The waits before a session exists; inside it the requests time out adaptively
// (Transfer_Client::pipeline).
struct Update_Timing {
    Attempts probe{15, 100};    // the application port, before and after the update
    Attempts connect{3, 100};   // each boot port in turn ...
    int bootWaitMs = 3000;      // ... until the boot loader answers or this time has passed
    std::size_t window = 32;    // write and read requests in flight
};

struct Update_Outcome {
    bool ok = false;
    int failedOperation = 0;  // 1, 2, ... ; 0 when the failure is not one operation's
    QString message;          // what went wrong, for the engineer
    Transfer_Stats stats;
};

Update_Outcome runUpdate(const Update_Plan& plan, Update_Observer& observer, const std::atomic<bool>* cancel = nullptr,
                         const Update_Timing& timing = {});

} // namespace qs480::tools
