#include "components/web/WebHost.h"

namespace {

TWebHostServices *Installed = nullptr;

} // namespace

TWebHostServices &WebHost()
{
    static TWebHostServices fallback; // the defaults that do the least
    return Installed ? *Installed : fallback;
}

TWebHostServices *SetWebHost(TWebHostServices *host)
{
    TWebHostServices *previous = Installed;
    Installed = host;
    return previous;
}
