#pragma once

#include <cstdint>

// Formats of the text registry's members, as TRegistry::GetFormat gives them.
enum : uint8_t { fmtPlain = 0, fmtRTF = 1, fmtHTM = 2, fmtTXT = 3, fmtEML = 4 };
