/*
 * Installs the doubles behind the program's service pointers and implements the recording calls
 * too long for the header. A TServiceDoubles swaps its own members in, keeps the pointers it
 * displaced, and puts them back when it ends. In between, code under test reaches the doubles
 * through Services(), and the test reads what they recorded or sets what they answer. The
 * registered pointers are not owned, so each double has to outlive its registration.
 */
#include "support/ServiceDoubles.h"

#include "mainwindow/startup/ProgramServices.h"
#include "platform/ProgramFolder.h"

#include <QDesktopServices>
#include <QTextEdit>
#include <QDir>
#include <QFile>

TUrlRecorder::TUrlRecorder()
{
    // Qt calls the handler by slot name, so Open has to stay a slot with exactly this name.
    // Handlers are per scheme and process-wide.
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

// Unsetting returns the schemes to Qt's default handling; a handler set before this recorder is
// not brought back.
TUrlRecorder::~TUrlRecorder()
{
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

namespace {

// The media helpers of a test that sets nothing: no picture loads, converts
// or compresses; the browser says nothing of itself.
class TNullMedia : public TMediaServices {
public:
    bool LoadImageFile(QLabel *picture, const QString &fileName) override { return false; }
    bool CompressPicture(const QString &source, const QString &target, int &maxKB, int &maxHeight,
                         int &maxWidth) override
    {
        return false;
    }
    bool ConvertImageFormat(const QString &source, const QString &target) override { return false; }
    bool NormalizeYouTubeURL(QString &address) override { return false; }
    void EnsureDefaultStyleSheet() override {}
    TBrowserData BrowserData() const override { return TBrowserData(); }
};

} // namespace

void InstallTestServices()
{
    InstallProgramServices();
    // Static, because the services keep these pointers after the function returns.
    static TNullExchange exchange;
    static TNullMedia media;
    Services().SetExchange(&exchange);
    Services().SetMedia(&media);
}

TServiceDoubles::TServiceDoubles()
{
    // Read before the next line replaces it; the destructor needs the old value.
    FOldProgramFolder = ProgramFolder();
    SetProgramFolder(FProgram.path());
    QDir(FProgram.path()).mkpath(QStringLiteral("bin"));
    FOldMain = Services().SetMainWindow(&MainWindow);
    FOldElement = Services().SetElementWindow(&ElementWindow);
    FOldExchange = Services().SetExchange(&Exchange);
    FOldCollection = Services().SetCollection(&Collection);
    FOldRegistries = Services().SetRegistries(&Registries);
    FOldMedia = Services().SetMedia(&Media);
    // The sink has a separate getter, so it is read first and then cleared: messages have no sink
    // until UseSink gives one.
    FOldSink = MessageSink();
    SetMessageSink(nullptr);
}

// The body runs before the members are destroyed, so nothing points at the doubles or the
// temporary folder once they go. Nested instances must end in reverse order.
TServiceDoubles::~TServiceDoubles()
{
    SetMessageSink(FOldSink);
    Services().SetMainWindow(FOldMain);
    Services().SetElementWindow(FOldElement);
    Services().SetExchange(FOldExchange);
    Services().SetCollection(FOldCollection);
    Services().SetRegistries(FOldRegistries);
    Services().SetMedia(FOldMedia);
    SetProgramFolder(FOldProgramFolder);
}

void TServiceDoubles::OpenCollection()
{
    // Only reports is made on disk; mycoll is just a path.
    QDir(FCollectionDir.path()).mkpath(QStringLiteral("reports"));
    Collection.IsOpen = true;
    Collection.Path = FCollectionDir.path() + QStringLiteral("/mycoll");
    Collection.ReportPath = FCollectionDir.path() + QStringLiteral("/reports");
    Registries.Primary = Collection.Path;
}

namespace {
// The index is the TRegistryType value, so the order must follow that enumeration.
const char *const registryTypeNames[RegistryTypeCount] = {
    "None",     "Text",        "Font",      "Lexicon",   "Image",
    "Sound",    "Video",       "Script",    "Style",     "Binary",
    "Template", "Translation", "Phonetic1", "Phonetic2", "Comment",
    "OLE",      "Concept",     "Link",      "Tasklist",  "Reference",
};
} // namespace

QString TFakeRegistries::RegistryTypeName(TRegistryType type) const
{
    return type < RegistryTypeCount ? QString::fromLatin1(registryTypeNames[type]) : QString();
}

TRegistryType TFakeRegistries::RegistryTypeFromName(const QString &name) const
{
    // Compares whole names: "image" gives 4, while an unknown or empty name falls through to
    // rtNone.
    for (int t = 0; t < RegistryTypeCount; ++t)
        if (name.compare(QLatin1String(registryTypeNames[t]), Qt::CaseInsensitive) == 0)
            return TRegistryType(t);
    return rtNone;
}

void TFakeCollection::PreviewCollectionData(const QString &fileName, QTextEdit *edit, bool &unusable)
{
    Previewed << fileName;
    if (edit)
        edit->setPlainText(PreviewText);
    unusable = PreviewUnusable;
}

bool TRecordingMedia::LoadImageFile(QLabel *, const QString &fileName)
{
    Calls.append({QStringLiteral("LoadImageFile"), fileName, QString()});
    return Result;
}

bool TRecordingMedia::CompressPicture(const QString &source, const QString &target, int &maxKB, int &maxHeight,
                                      int &maxWidth)
{
    // Recorded before the result is decided, so refused calls show too. Limits of 200 kB, height
    // 600 and width 800 for b.jpg give "b.jpg 200 kB 800x600", width first.
    Calls.append({QStringLiteral("CompressPicture"), source,
                  target + QStringLiteral(" %1 kB %2x%3").arg(maxKB).arg(maxWidth).arg(maxHeight)});
    if (Result && WriteTargets)
        QFile::copy(source, target);
    return Result;
}

bool TRecordingMedia::ConvertImageFormat(const QString &source, const QString &target)
{
    Calls.append({QStringLiteral("ConvertImageFormat"), source, target});
    // QFile::copy does not overwrite: an existing target keeps its content.
    if (Result && WriteTargets)
        QFile::copy(source, target);
    return Result;
}

bool TRecordingMedia::NormalizeYouTubeURL(QString &address)
{
    // Keeps the address as passed in, before it is replaced below.
    Calls.append({QStringLiteral("NormalizeYouTubeURL"), address, QString()});
    if (NormalizedAddress.isEmpty())
        return false;
    address = NormalizedAddress;
    return true;
}
