#pragma once
// One process-wide access point to the services of a subsystem above their
// callers. Get() gives the installed implementation. Without one it gives the
// slot's stand-in for an absent window or object (the element window, the main
// window and the collection object come and go) when the slot has one, and
// otherwise stops the program: services installed at start-up must be there
// before their first use.
#include <utility>

// Stops the program with the name of the services used before they were
// installed.
[[noreturn]] void ServicesNotInstalled(const char *name);

template <class T>
class TServiceSlot {
public:
    constexpr explicit TServiceSlot(const char *name, T *absent = nullptr) : FName(name), FAbsent(absent) {}
    T &Get() const
    {
        if (FInstalled)
            return *FInstalled;
        if (FAbsent)
            return *FAbsent;
        ServicesNotInstalled(FName);
    }
    // Installs services (nullptr: none); returns what was installed before.
    T *Install(T *services) { return std::exchange(FInstalled, services); }
    bool Installed() const { return FInstalled != nullptr; }

private:
    const char *FName;
    T *FAbsent;
    T *FInstalled = nullptr;
};
