#pragma once
// The counts of the collection that the running program shows: the status
// bar's memorized label and the statistics window's rows.
#include "mainwindow/StatusBar.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/widgets/StringGrid.h"
#include "statistics/Stats.h"

#include <QLabel>
#include <QRegularExpression>
#include <ostream>

namespace {

// The counts of the collection as the status bar's memorized label and the
// statistics window's rows show them.
struct TShownCounts {
    int MemorizedItems = -1, MemorizedTopics = -1; // the status bar
    int Total = -1, Items = -1, Topics = -1, RowItems = -1, RowTopics = -1; // the statistics
    bool operator==(const TShownCounts &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const TShownCounts &c)
{
    return out << c.MemorizedItems << " it+" << c.MemorizedTopics << " top; Total " << c.Total << ", Items "
               << c.Items << ", Topics " << c.Topics << ", Memorized items " << c.RowItems << ", Memorized topics "
               << c.RowTopics;
}

inline TShownCounts ShownCounts(TStatBar &bar)
{
    TShownCounts c;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"((\d+) it\+(\d+) top)")).match(bar.MemorizedLabel->text());
    if (m.hasMatch()) {
        c.MemorizedItems = m.captured(1).toInt();
        c.MemorizedTopics = m.captured(2).toInt();
    }
    auto *stats = dynamic_cast<TStats *>(StartupWindows().Stats.data());
    if (!stats)
        return c;
    // The leading number of the row's value (thousands separators dropped).
    const auto row = [stats](const QString &name) {
        TStringGrid *grid = stats->StringGrid1;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (grid->Cell(0, r) == name) {
                const QString value = grid->Cell(1, r).section(u' ', 0, 0).remove(u',');
                bool ok = false;
                const int n = value.toInt(&ok);
                return ok ? n : -1;
            }
        return -1;
    };
    c.Total = row(QStringLiteral("Total"));
    c.Items = row(QStringLiteral("Items"));
    c.Topics = row(QStringLiteral("Topics"));
    c.RowItems = row(QStringLiteral("Memorized items"));
    c.RowTopics = row(QStringLiteral("Memorized topics"));
    return c;
}

} // namespace
