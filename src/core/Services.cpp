#include "core/Services.h"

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
