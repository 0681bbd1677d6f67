#include "core/Services.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Shell.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

template <class T>
T &installedOr(T *installed)
{
    static T fallback; // the default that does the least
    return installed ? *installed : fallback;
}

template <class T>
T *swapIn(T *&slot, T *services)
{
    T *previous = slot;
    slot = services;
    return previous;
}

} // namespace

TElementWindowServices &TServices::ElementWindow() const { return installedOr(FElementWindow); }
TMainWindowServices &TServices::MainWindow() const { return installedOr(FMainWindow); }
TExchangeServices &TServices::Exchange() const { return installedOr(FExchange); }
TCollectionContext &TServices::Collection() const { return installedOr(FCollection); }
TRegistryServices &TServices::Registries() const { return installedOr(FRegistries); }
TMediaServices &TServices::Media() const { return installedOr(FMedia); }

TElementWindowServices *TServices::SetElementWindow(TElementWindowServices *s) { return swapIn(FElementWindow, s); }
TMainWindowServices *TServices::SetMainWindow(TMainWindowServices *s) { return swapIn(FMainWindow, s); }
TExchangeServices *TServices::SetExchange(TExchangeServices *s) { return swapIn(FExchange, s); }
TCollectionContext *TServices::SetCollection(TCollectionContext *c) { return swapIn(FCollection, c); }
TRegistryServices *TServices::SetRegistries(TRegistryServices *s) { return swapIn(FRegistries, s); }
TMediaServices *TServices::SetMedia(TMediaServices *s) { return swapIn(FMedia, s); }

TServices &Services()
{
    static TServices services;
    return services;
}

// ---- Defaults that do their work in the core ----

bool TExchangeServices::ImportRunning() const
{
    return ImportingText;
}

void TExchangeServices::SendMailSimple(const QString &address, const QString &subject, const QString &text,
                                       const QString &name)
{
    // The name has no place in a mailto: address; the mail program shows the
    // address itself.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address.trimmed());
    QUrlQuery query;
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), subject);
    if (!text.isEmpty())
        query.addQueryItem(QStringLiteral("body"), text);
    url.setQuery(query);
    if (!ShellLauncher().OpenUrl(url))
        ErrorMsg(QStringLiteral("Cannot open the mail program for ") + address);
}
