#pragma once
// One process-wide access point to the services of a neighbouring subsystem:
// the installed implementation, or a default instance that does the least.
#include <utility>

template <class T>
class TServiceSlot {
public:
    constexpr TServiceSlot() = default;
    T &Get() const
    {
        static T fallback;
        return FInstalled ? *FInstalled : fallback;
    }
    // Installs services (nullptr: the default again); returns what was there.
    T *Install(T *services) { return std::exchange(FInstalled, services); }

private:
    T *FInstalled = nullptr;
};
