#pragma once
// Small scopes that passes over many elements share.
#include "core/Messages.h"

// Sets a value for its lifetime and puts back what it found.
template <class T>
class TValueScope {
public:
    TValueScope(T &value, T replacement) : FValue(value), FOld(value) { FValue = replacement; }
    ~TValueScope() { FValue = FOld; }
    TValueScope(const TValueScope &) = delete;
    TValueScope &operator=(const TValueScope &) = delete;

private:
    T &FValue;
    T FOld;
};

// Sets a flag for its lifetime and puts back what it found.
using TFlagScope = TValueScope<bool>;

// Puts back the message sink that was in place, when the one that replaced
// it has gone.
class TSinkRestore {
public:
    TSinkRestore() : FSaved(MessageSink()) {}
    ~TSinkRestore()
    {
        if (!MessageSink())
            SetMessageSink(FSaved);
    }
    TSinkRestore(const TSinkRestore &) = delete;
    TSinkRestore &operator=(const TSinkRestore &) = delete;

private:
    TMessageSink *FSaved;
};
