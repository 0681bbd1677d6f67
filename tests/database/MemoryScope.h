#pragma once
// Installs a memory-model double for a test's scope and puts back what was
// installed before.
#include "memory/MemoryServices.h"

class TMemoryScope {
public:
    explicit TMemoryScope(TMemoryServices *services) : FOld(SetMemoryServices(services)) {}
    ~TMemoryScope() { SetMemoryServices(FOld); }
    TMemoryScope(const TMemoryScope &) = delete;
    TMemoryScope &operator=(const TMemoryScope &) = delete;

private:
    TMemoryServices *FOld;
};
