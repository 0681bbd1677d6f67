#pragma once
// Collection settings that stay in force between collections: a key that a
// collection's settings file lacks takes the value in force (the previous
// collection's, or the start value).
struct TSettingsInForce {
    // Automatic sorting and postponing of outstanding elements.
    bool AutoSort = true;
    bool AutoPostpone = true;
};
inline TSettingsInForce SettingsInForce;
