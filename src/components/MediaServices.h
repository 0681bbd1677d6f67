#pragma once
// What the core asks of the element components' media helpers. For now the
// browser's description of itself (read at start-up by ReadBrowserData); the
// picture and player helpers keep their defaults until they are built.
#include "core/Services.h"

class TComponentMediaServices : public TMediaServices {
public:
    TBrowserData BrowserData() const override;
};
