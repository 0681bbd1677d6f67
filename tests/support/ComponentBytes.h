#pragma once
// The components of component data as the store keeps them, for comparing
// whole sets.
#include "components/ComponentData.h"

#include <QByteArray>
#include <QList>
#include <utility>

using TStoredComponent = std::pair<int, QByteArray>;

// Every component's type and record bytes, in order.
inline QList<TStoredComponent> StoredComponents(const TComponentData &data)
{
    QList<TStoredComponent> list;
    for (int n = 1; n <= data.DComponentNo(); ++n)
        list.append({data.GetType(n), data.Directory(n).Record});
    return list;
}
