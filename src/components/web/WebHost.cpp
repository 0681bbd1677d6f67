/*
 * Holds the installed window services in one slot that SetWebHost fills and WebHost reads.
 */
#include "components/web/WebHost.h"

#include "core/ServiceSlot.h"

namespace {

constinit TServiceSlot<TWebHostServices> Slot("HTML component host");

} // namespace

TWebHostServices &WebHost()
{
    return Slot.Get();
}

TWebHostServices *SetWebHost(TWebHostServices *host)
{
    return Slot.Install(host);
}
