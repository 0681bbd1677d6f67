/*
 * Keeps one process-wide table of registry windows and opens, finds and closes windows through it.
 * Opening registers a type in the table before its form is set up and takes it out again if that
 * fails, so the open-type bits and the window pointers must be read together. The placement,
 * caption, command and scroll bar functions use only their arguments and never touch the table, so
 * they can be called without a window.
 */
#include "registries/window/RegistryWindows.h"

#include "core/Messages.h"
#include "core/InterfaceState.h"
#include "registries/RegistryTypes.h"
#include "registries/window/RegistryForm.h"

#include <QScopeGuard>

#include <cmath>

TRegistryWindowTable &RegistryWindows()
{
    static TRegistryWindowTable table;
    return table;
}

// Resets the bits, pointers, request and cascade count only; the pointers are non-owning, so
// windows still on screen are not closed or deleted.
void ClearRegistryWindows() { RegistryWindows() = TRegistryWindowTable(); }

bool RegistryTypeOpen(int type)
{
    // The range test must come before the shift, since shifting by a negative count is undefined.
    // With one bit per type in 32 bits, RegistryTypeCount may not exceed 32.
    return type >= 0 && type < RegistryTypeCount && (RegistryWindows().OpenTypes & (1u << type)) != 0;
}

void AddOpenRegistryType(int type)
{
    if (type >= 0 && type < RegistryTypeCount)
        RegistryWindows().OpenTypes |= 1u << type;
}

void RemoveOpenRegistryType(int type)
{
    if (type >= 0 && type < RegistryTypeCount)
        RegistryWindows().OpenTypes &= ~(1u << type);
}

TRegistryForm *RegistryWindowOf(int type)
{
    if (type < 0 || type >= RegistryTypeCount)
        return nullptr;
    return RegistryWindows().Windows[size_t(type)].data();
}

void RequestRegistryPosition(int left, int top)
{
    RegistryWindows().RequestedLeft = left;
    RegistryWindows().RequestedTop = top;
}

// ---- Opening and closing ----

bool OpenRegistryWindow(int type, int subsetNo, QWidget *owner)
{
    // A requested place is for this opening only: a window open already
    // keeps its own, and the next window opened elsewhere takes its own.
    const auto endRequest = qScopeGuard([] { RequestRegistryPosition(0, 0); });
    try {
        // Thrown inside the try so that a bad type ends in the same message and false result as a
        // failed set-up.
        if (type <= rtNone || type >= RegistryTypeCount)
            throw std::runtime_error("No registry of type " + std::to_string(type));
        // Both tests are needed: after a failed set-up the pointer stays until the deferred
        // deletion runs, but the bit is already gone, so a retry creates a new form instead of
        // reusing the broken one.
        if (TRegistryForm *form = RegistryWindowOf(type); form && RegistryTypeOpen(type)) {
            form->ShowRegistry();
            form->SetNewSubset(subsetNo);
            return true;
        }
        bool changed = false;
        SuppressHints(true, changed);
        // The destructor restores the hint state on success and on an exception alike.
        struct TRestore {
            bool Changed;
            ~TRestore() { RestoreHints(Changed); }
        } restore{changed};
        // Bit and pointer are set before SetUp, so code running during set-up already finds this
        // type open.
        AddOpenRegistryType(type);
        auto *form = new TRegistryForm(owner);
        RegistryWindows().Windows[size_t(type)] = form;
        try {
            form->SetUp(TRegistryType(type), subsetNo);
            form->show();
            form->raise();
            form->activateWindow();
        } catch (...) {
            RemoveOpenRegistryType(type);
            // Deletion waits for the event loop; the QPointer in the table then becomes null by
            // itself.
            form->deleteLater();
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot open registry"), &e);
        return false;
    }
}

bool OpenRegistryWindowAt(int type, int position, QWidget *owner)
{
    if (!OpenRegistryWindow(type, 0, owner))
        return false;
    // Looked up again because the table, not the opening call, hands out the form.
    if (TRegistryForm *form = RegistryWindowOf(type))
        form->UpdateListBoxPosition(position, position, true);
    return true;
}

void CloseRegistryWindows()
{
    TRegistryWindowTable &table = RegistryWindows();
    for (int type = 0; type < RegistryTypeCount; ++type) {
        TRegistryForm *form = table.Windows[size_t(type)].data();
        if (!form)
            continue;
        try {
            form->close();
            table.Windows[size_t(type)] = nullptr;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error closing registry windows"), &e);
            // The failing window and all later types keep their entries, and Active stays as it
            // was.
            return;
        }
    }
    table.Active = nullptr;
}

// ---- Placement ----

TRegistryPlacement PlaceRegistryWindow(const TRegistryPlacementInput &in)
{
    TRegistryPlacement out;
    out.Maximized = in.Layout.Maximized;
    const int w = in.Layout.W != 0 ? in.Layout.W : in.ElementWindow.width();
    const int h = in.Layout.H != 0 ? in.Layout.H : in.ElementWindow.height();
    // One nonzero coordinate is enough for a request, so (0, 300) counts and (0, 0) means none.
    if (in.RequestedLeft != 0 || in.RequestedTop != 0) {
        // On a 1920 x 1080 screen the limits are 1152 and 648, so a request at (1500, 200) opens
        // at (1152, 200).
        const int maxLeft = int(std::nearbyint(in.Screen.width() * 0.6));
        const int maxTop = int(std::nearbyint(in.Screen.height() * 0.6));
        out.Bounds = QRect(std::min(in.RequestedLeft, maxLeft), std::min(in.RequestedTop, maxTop), w, h);
        out.UsedRequest = true;
    } else {
        // A stored position of (100, 50) with two windows cascaded gives (160, 170).
        out.Bounds = QRect(in.Layout.X + 30 * in.CascadeCount, in.Layout.Y + 60 * in.CascadeCount, w, h);
    }
    return out;
}

// ---- Captions and commands ----

QString RegistryCaption(TRegistryType type, int subset, int count, bool simplified, int translationCount,
                        int textCount, const QString &phonetics)
{
    QString caption;
    if (type == rtTranslation) {
        // An empty text registry gives 0 rather than a division by zero.
        const double percent = textCount > 0 ? double(translationCount) / textCount * 100 : 0;
        QString number = QString::number(percent, 'f', 2);
        // "50.00" shrinks to "50". Requiring a point ends the loop once it is cut off, so "100.00"
        // stops at "100" and keeps its own zeros.
        while (number.contains(QLatin1Char('.')) && (number.endsWith(QLatin1Char('0')) || number.endsWith(QLatin1Char('.'))))
            number.chop(1);
        caption = QStringLiteral("Translation registry (") + number + QStringLiteral("%)");
    } else if (type == rtPhonetic1 || type == rtPhonetic2) {
        caption = QStringLiteral("Phonetic Transcription for ") + phonetics;
    } else {
        QStringList words = RegistryTypeName(type).split(QLatin1Char(' '));
        for (QString &word : words)
            if (!word.isEmpty())
                word[0] = word[0].toUpper();
        caption = words.join(QLatin1Char(' ')) + QStringLiteral(" Registry");
    }
    if (subset != 0)
        caption += QStringLiteral(" Subset ") + QString::number(subset);
    caption += QStringLiteral(" (") + QString::number(count);
    if (!simplified)
        caption += QStringLiteral(" members");
    return caption + QLatin1Char(')');
}

TRegistryCommands RegistryCommandsFor(TRegistryType type, bool simplified, int interfaceLevel,
                                      bool hasTranslationRegistry, bool linkPending)
{
    auto in = [type](std::initializer_list<TRegistryType> types) {
        for (TRegistryType t : types)
            if (t == type)
                return true;
        return false;
    };
    // Every default is overwritten below. A type added later gets the commands whose test is
    // negated (Add, Browse, BrowseBtn, ViewButton) unless it is listed there.
    TRegistryCommands c;
    c.MIInternalize = in({rtText, rtImage, rtSound, rtVideo, rtScript, rtBinary});
    c.Accept = linkPending;
    c.MISelectUntranslated = type == rtText && hasTranslationRegistry;
    c.ModeBtn = type == rtImage;
    c.Add = !in({rtTranslation, rtLink, rtReference});
    c.ImportBtn = in({rtImage, rtSound, rtVideo, rtScript, rtBinary});
    c.MenuBtn = !simplified;
    c.SaveBtn = in({rtText, rtImage, rtSound, rtVideo, rtScript, rtBinary});
    c.MIImportFile = in({rtImage, rtSound, rtVideo, rtBinary});
    c.MIAddPredefined = type == rtTemplate;
    c.Browse = !in({rtPhonetic1, rtPhonetic2});
    c.BrowseBtn = !in({rtLexicon, rtPhonetic1, rtPhonetic2});
    c.SwitchRegistry = in({rtText, rtLexicon, rtImage, rtTranslation, rtPhonetic1, rtPhonetic2, rtReference});
    c.MediaPlayer = in({rtSound, rtVideo});
    c.ViewButton = !in({rtTemplate, rtPhonetic1, rtPhonetic2, rtConcept, rtTasklist});
    c.FontButton = type == rtFont;
    c.Panels = interfaceLevel > 1;
    c.AutoPopup = !simplified;
    return c;
}

// ---- The scroll bar ----

TRegistryScrollBar RegistryScrollBar(int subsetSize, int topIndex, int rows)
{
    TRegistryScrollBar bar;
    // An empty subset still gets a range of 1, so the maximum never falls below the minimum.
    int value = std::max(subsetSize, 1);
    // 100000 members halve to 50000 and then 25000, leaving Step at 4.
    while (value > 30000) {
        bar.Step *= 2;
        value /= 2;
    }
    bar.Maximum = value;
    // Whole-number division: with Step 4, top index 50001 gives position 12500, and indexes 0 to 3
    // all give 0.
    bar.Position = topIndex / bar.Step;
    bar.LargeChange = 0;
    // The page step stays 0 while the position is 0 or no rows fit; otherwise it is the row count,
    // or 1 when that would reach the maximum.
    if (bar.Position != 0 && rows != 0)
        bar.LargeChange = rows < bar.Maximum ? rows : 1;
    return bar;
}
