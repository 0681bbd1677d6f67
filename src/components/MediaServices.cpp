#include "components/MediaServices.h"

#include "components/web/Web.h"

TBrowserData TComponentMediaServices::BrowserData() const
{
    return ::BrowserData;
}
