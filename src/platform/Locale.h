#pragma once
// Numbers and dates are formatted the US English way with "." as the decimal
// separator, whatever the user's locale. Call once after the application exists.
void ForceUsEnglishFormatting();
