#include "core/Services.h"

#include "core/ProcessValues.h"
#include "core/ServiceSlot.h"
#include "core/AbsentServices.h"

#include <QtGlobal>
#include <cstdlib>

void ServicesNotInstalled(const char *name)
{
    // qFatal ends the program, which keeps the promise of not returning.
    qFatal("The %s are used before they were installed", name);
}

int PlainToday()
{
    // The cast drops the time of day: 45000.75 becomes 45000.
    return int(Date());
}

namespace {

TNoElementWindow NoElementWindow;
TNoMainWindow NoMainWindow;
TNoCollection NoCollection;
TNoRegistries NoRegistries;

// constinit sets the slots up before any constructor runs, so an early Install is not overwritten
// by later initialisation.
constinit TServiceSlot<TElementWindowServices> ElementWindowSlot("element window services", &NoElementWindow);
constinit TServiceSlot<TMainWindowServices> MainWindowSlot("main window services", &NoMainWindow);
constinit TServiceSlot<TExchangeServices> ExchangeSlot("import and export services");
constinit TServiceSlot<TCollectionContext> CollectionSlot("collection services", &NoCollection);
constinit TServiceSlot<TRegistryServices> RegistriesSlot("registry services", &NoRegistries);
constinit TServiceSlot<TMediaServices> MediaSlot("media services");

} // namespace

// The slot is looked up on every call, so a reference kept across a later Install may point to the
// replaced implementation.
TElementWindowServices &TServices::ElementWindow() const { return ElementWindowSlot.Get(); }
TMainWindowServices &TServices::MainWindow() const { return MainWindowSlot.Get(); }
TExchangeServices &TServices::Exchange() const { return ExchangeSlot.Get(); }
TCollectionContext &TServices::Collection() const { return CollectionSlot.Get(); }
TRegistryServices &TServices::Registries() const { return RegistriesSlot.Get(); }
TMediaServices &TServices::Media() const { return MediaSlot.Get(); }

TElementWindowServices *TServices::SetElementWindow(TElementWindowServices *s) { return ElementWindowSlot.Install(s); }
TMainWindowServices *TServices::SetMainWindow(TMainWindowServices *s) { return MainWindowSlot.Install(s); }
TExchangeServices *TServices::SetExchange(TExchangeServices *s) { return ExchangeSlot.Install(s); }
TCollectionContext *TServices::SetCollection(TCollectionContext *c) { return CollectionSlot.Install(c); }
TRegistryServices *TServices::SetRegistries(TRegistryServices *s) { return RegistriesSlot.Install(s); }
TMediaServices *TServices::SetMedia(TMediaServices *s) { return MediaSlot.Install(s); }

TServices &Services()
{
    static TServices services;
    return services;
}

// ---- The import and export code's own work ----

bool TExchangeServices::ImportRunning() const
{
    // Not virtual: every implementation answers from the same global flag.
    return ImportingText;
}
