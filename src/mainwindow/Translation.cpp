/*
 * Holds the table of interface texts, moves it to and from ".tra" files in INI form and puts the
 * texts and fonts on the menus, buttons and labels. A change of language runs from NewTranslation,
 * which sets the name in ProgramSettings, through ReadTranslationTable, which fills the one shared
 * table, to UpdateTranslatedInterface, which applies it. An entry's index ties all of this
 * together: the English list, the file keys and the lists of controls and menu items rely on the
 * same order. The import command at the end works on the collection's translation registry instead
 * and does not touch this table.
 */
#include "mainwindow/Translation.h"

#include "contents/Contents.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "database/Database.h"
#include "mainwindow/dialogs/LocalizationDlg.h"
#include "mainwindow/QVMain.h"
#include "platform/widgets/ModalPresenter.h"
#include "mainwindow/menu/MainMenu.h"
#include "mainwindow/menu/MenuRules.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/IniFile.h"
#include "registries/Registry.h"
#include "platform/ProgramFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QToolBar>

namespace {

const QString TranslationSection = QStringLiteral("Translation");
const QString FontSection = QStringLiteral("Font");
const QString FontPrefix = QStringLiteral("Interface Font");

// The position of a text is its index in TranslatedControls and in the menu captions, so inserting
// one in the middle shifts every later caption. The text without "&" is also the key in the
// translation files: rewording an entry means that files saved earlier no longer supply it.
const char *const EnglishTexts[TranslationEntries] = {
    "&File", "&New", "&Open", "E&xit", "&Level", "Beginner", "Basic", "Middle", "Professional", "Contents",
    "Search", "&Back", "Next", "History", "Navigate", "Compose", "Edit", "Path", "Title", "Learn",
    "Add new", "Rev&iew", "Remember", "Forget", "Dismiss", "Show answer", "Cancel", "Next repetition", "Great",
    "Good", "Pass", "Fail", "Bad", "Null", "View", "Add", "Sibling", "Insert", "Delete",
    "Do you want to learn new material?", "Final drill?", "Nothing more to learn", "Stop", "Cancel grade", "Error",
    "Invalid path", "Overwrite?", "Not enough disk space", "Language"};

TFont mainWindowFont()
{
    QFont font;
    // The font of the settings serves when the main window gives none, and otherwise is the base
    // for converting the window's font.
    TFont result = ProgramSettings.Font;
    if (Services().MainWindow().MainFont(font))
        result = FontFromQFont(font, result);
    return result;
}

// The file name without folder and extension.
QString baseName(const QString &fileName)
{
    return QFileInfo(fileName).completeBaseName();
}

} // namespace

TTranslationTable &TranslationTable()
{
    // Built at the first use, with each translation equal to its English text. The font is not
    // filled in here; resetting or reading a translation does that.
    static TTranslationTable table = [] {
        TTranslationTable t;
        for (int i = 0; i < TranslationEntries; ++i)
            t.Translation[size_t(i)] = t.English[size_t(i)] = QString::fromLatin1(EnglishTexts[i]);
        return t;
    }();
    return table;
}

QString TranslationKey(int index)
{
    // Entry 3, "E&xit", has the key "Exit". The index is not checked here, so the caller must keep
    // it between 0 and TranslationEntries - 1.
    return QString(TranslationTable().English[size_t(index)]).remove(u'&');
}

QString TranslatedText(int index)
{
    if (index < 0 || index >= TranslationEntries)
        return QString();
    const TTranslationTable &t = TranslationTable();
    // An entry left empty in a translation shows its English text; an index out of range has given
    // an empty string above.
    return t.Translation[size_t(index)].isEmpty() ? t.English[size_t(index)] : t.Translation[size_t(index)];
}

void ResetTranslationToEnglish()
{
    TTranslationTable &t = TranslationTable();
    t.Translation = t.English;
    // These two captions differ from the English list on purpose of the menu only: their keys stay
    // "New" and "Open", because TranslationKey reads the English column.
    t.Translation[1] = QStringLiteral("&New collection");
    t.Translation[2] = QStringLiteral("&Open collection") + QString(11, u' ');
    t.InterfaceFont = mainWindowFont();
}

QString GetTranslationDirectory()
{
    return ProgramPath(QStringLiteral("translat"));
}

QString GetTranslationFile(const QString &language)
{
    return ResolvePathCase(GetTranslationDirectory() + u'/' + language + QStringLiteral(".tra"));
}

namespace {

// The translation to read: the user's own, else the one shipped with the
// program, else the user's (absent) file.
QString translationToRead(const QString &language)
{
    const QString own = GetTranslationFile(language);
    if (QFileInfo(own).isFile())
        return own;
    const QString shipped = ResolvePathCase(ShippedPath(QStringLiteral("translat/") + language + QStringLiteral(".tra")));
    // With neither file present the user's path comes back, so ReadTranslationTable creates the
    // file there or names that path in its message.
    return QFileInfo(shipped).isFile() ? shipped : own;
}

} // namespace

bool IsPlainFileName(const QString &name)
{
    return name != QLatin1String(".") && IsRegistryFileToken(name);
}

QByteArray Utf8Cut(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // The byte at this position is the first one dropped. For "aé" (61 C3 A9) and a limit of 2 it
    // is A9, a continuation byte, so the cut moves back to 1 and "a" remains instead of half a
    // character. The index is valid because the text is longer than the limit here.
    int end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

int SmallInterfaceFontSize(int interfaceFontSize)
{
    // A size of 12 gives 8. Sizes of 11 and below give 7, so the labels do not shrink further with
    // a small interface font.
    return std::max(std::max(interfaceFontSize, 9) - 4, 7);
}

void NewTranslation(const QString &name, bool reload, bool create)
{
    // Accepts a path as well as a bare name: "translat/POLISH.tra" gives "POLISH". Only the last
    // extension goes, so "A.B.tra" gives "A.B".
    const QString language = baseName(name);
    ProgramSettings.LocalizationName = language.isEmpty() ? QStringLiteral("None") : language;
    // Without reload only the name in the settings changes and the table keeps its texts;
    // SaveTranslationTable depends on this when it renames.
    if (reload) {
        ReadTranslationTable(ProgramSettings.LocalizationName, create);
        // ReadTranslationTable refreshes the interface itself only where it gives up and returns
        // to English, so a table that was read needs this call.
        UpdateTranslatedInterface();
    }
}

void ReadTranslationTable(const QString &fileName, bool create)
{
    // The setting decides, not the argument: while no localization is chosen, the file name is
    // ignored and English applies.
    if (!IsLocalizedName(ProgramSettings.LocalizationName)) {
        ResetTranslationToEnglish();
        UpdateTranslatedInterface();
        return;
    }
    // The name is put in upper case, so "polish.tra" looks for "POLISH.tra". A name without a base
    // falls back to the one in the settings.
    QString language = baseName(fileName).toUpper();
    if (language.isEmpty())
        language = ProgramSettings.LocalizationName;
    // The name becomes part of a path next, so it is checked before any file is looked for.
    if (!IsPlainFileName(language)) {
        ErrorMsg(QStringLiteral("Invalid file name: ") + language);
        return;
    }
    const QString file = translationToRead(language);
    try {
        if (!QFileInfo(file).isFile()) {
            if (create) {
                InfoMsg(QStringLiteral("Creating new localization file:\r\nLanguage: ") + language
                        + QStringLiteral("\r\nFile: ") + file + QStringLiteral("\r\n(English will be used for empty entries)"));
                // The new file starts out with the English texts and is then read below like an
                // existing one.
                ResetTranslationToEnglish();
                if (!SaveTranslationTable(file))
                    return;
            } else {
                ErrorMsg(QStringLiteral("File not found\r\n") + file + QStringLiteral("\r\nEnglish interface will be used"));
                // The setting follows what is really shown; otherwise the next reading would look
                // for the absent file again.
                ProgramSettings.LocalizationName = QStringLiteral("None");
                ResetTranslationToEnglish();
                UpdateTranslatedInterface();
                return;
            }
        }
        const TIniFile ini(file);
        TTranslationTable &t = TranslationTable();
        for (int i = 0; i < TranslationEntries; ++i) {
            const QString key = TranslationKey(i);
            // Such an entry could not be looked up in the file; it keeps the text it has, and the
            // others are still read.
            if (key.isEmpty()) {
                ErrorMsg(QStringLiteral("Empty translation at #") + QString::number(i));
                continue;
            }
            // A missing key yields an empty translation, not the previous language's text, and
            // TranslatedText then falls back to English. The limit is 255 bytes of UTF-8, not 255
            // characters, the same as in saving.
            t.Translation[size_t(i)] =
                QString::fromUtf8(Utf8Cut(ini.ReadString(TranslationSection, key, QString()), 255));
        }
        ReadFontFromIni(ini, t.InterfaceFont, FontSection, mainWindowFont(), FontPrefix);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot read the translation table from:\r\n") + file, &e);
    }
}

bool SaveTranslationTable(const QString &fileName)
{
    // A translation shipped with the program is saved as the user's own.
    QString file = OwnCopyOf(fileName);
    QString name = baseName(file);
    // "None" stands for no localization, so no file may bear that name in any case. The question
    // is repeated until another name is given; a cancelled one ends the saving before anything is
    // written.
    while (name.toUpper() == QLatin1String("NONE")) {
        InfoMsg(QStringLiteral("The name \"") + name + QStringLiteral("\" is reserved"));
        if (!InputTextDefault(QStringLiteral("Saving translation"), QStringLiteral("Filename;"), name))
            return false;
        name = baseName(name);
        if (name.toUpper() == QLatin1String("NONE"))
            continue;
        // No reload here: reading the new name's file would replace the very texts that are about
        // to be saved.
        NewTranslation(name, false, false);
        // The renamed file stays in the folder of the first one; only its name follows the
        // settings.
        file = QFileInfo(file).absolutePath() + u'/' + ProgramSettings.LocalizationName + QStringLiteral(".tra");
    }
    if (!IsPlainFileName(name)) {
        ErrorMsg(QStringLiteral("Invalid file name: ") + name);
        return false;
    }
    try {
        QDir().mkpath(GetTranslationDirectory());
        // A write-protected file is overwritten only if its protection can be removed; otherwise
        // the method returns false without a message of its own.
        if (QFileInfo::exists(file) && IsReadOnlyFile(file) && !RemoveReadOnly(file))
            return false;
        TIniFile ini(file);
        const TTranslationTable &t = TranslationTable();
        // The key comes from the English column and the value from the translation, so empty
        // entries are written too and remain in the file to be filled in.
        for (int i = 0; i < TranslationEntries; ++i)
            ini.WriteString(TranslationSection, TranslationKey(i),
                            QString::fromUtf8(Utf8Cut(t.Translation[size_t(i)], 255)));
        WriteFontToIni(ini, t.InterfaceFont, FontSection, FontPrefix);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save translation table to ") + file, &e);
        return false;
    }
}

const std::vector<TTranslatedControl> &TranslatedControls()
{
    // Each entry names a window, the object name of a control in it and the index of its text:
    // "ContentsBtn" of the element window takes entry 9, "Contents". The names are compared with
    // the widgets' object names at run time, so a renamed widget is silently passed over.
    static const std::vector<TTranslatedControl> controls = {
        {"ElWind", "ContentsBtn", 9}, {"ElWind", "SearchBtn", 10}, {"ElWind", "HistoryBtn", 13},
        {"ElWind", "AddNew", 20},     {"ElWind", "CancelShowAnswer", 26}, {"Contents", "View", 34},
        {"Contents", "Learn", 19},    {"Contents", "Add", 35},    {"Contents", "Insert", 37},
        {"Contents", "Delete", 38},
    };
    return controls;
}

namespace {

QWidget *startupWindow(const char *name)
{
    // Only these two windows are known. A row of TranslatedControls for another window has no
    // effect until the window is added here.
    const TStartupWindows &w = StartupWindows();
    if (qstrcmp(name, "ElWind") == 0)
        return w.ElWind;
    if (qstrcmp(name, "Contents") == 0)
        return w.Contents;
    return nullptr;
}

void setControlText(QWidget *control, const QString &text)
{
    // Buttons and labels are the only kinds handled; a control of another class keeps its text.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
}

// A menu entry's caption, its key hint after the tab kept.
void setMenuCaption(QAction *item, const QString &caption)
{
    if (!item)
        return;
    const QString text = item->text();
    const qsizetype tab = text.indexOf(u'\t');
    // From the tab onwards the old text is kept: "&Open", tab, "Ctrl+O" with the caption "Open
    // file" becomes "Open file", tab, "Ctrl+O".
    item->setText(tab < 0 ? caption : caption + text.mid(tab));
}

// The small labels take the size and their parent's font otherwise (their
// weight and colour follow the element data, which sets them per element).
void setSmallFont(QWidget *control, int size)
{
    if (!control)
        return;
    QFont font = control->parentWidget() ? control->parentWidget()->font() : control->font();
    // Qt requires a point size above 0; SmallInterfaceFontSize gives at least 7.
    font.setPointSize(size);
    control->setFont(font);
}

} // namespace

void UpdateTranslatedInterface()
{
    try {
        const TTranslationTable &t = TranslationTable();
        const QFont interfaceFont = FontToQFont(t.InterfaceFont);
        // Any of the windows may be absent, at startup or at the end, so each part below tests its
        // own window and the others are still updated.
        TQVMain *main = StartupWindows().QVMain;
        if (main)
            if (QToolBar *compose = main->Toolbar(QStringLiteral("Compose")))
                compose->setWindowTitle(TranslatedText(15));
        for (const TTranslatedControl &c : TranslatedControls())
            if (QWidget *window = startupWindow(c.Window))
                if (auto *control = window->findChild<QWidget *>(QLatin1String(c.Control)))
                    setControlText(control, TranslatedText(c.Index));
        if (QWidget *elWind = StartupWindows().ElWind) {
            QFont font = interfaceFont;
            font.setPointSize(t.InterfaceFont.Size + 2);
            // Has to come before the small labels: setSmallFont starts from the parent's font, so
            // it would otherwise pick up the old one.
            elWind->setFont(font);
            const int small = SmallInterfaceFontSize(t.InterfaceFont.Size);
            const auto child = [elWind](const char *name) { return elWind->findChild<QWidget *>(QLatin1String(name)); };
            if (main)
                setSmallFont(main->AlarmBar, small);
            for (const char *name :
                 {"LearnbarTabs", "PriorityPercent", "PriorityPosition", "NextRepLabel", "IntervalLabel", "RepsLabel"})
                setSmallFont(child(name), small);
        }
        if (main && main->TheMainMenu()) {
            const TMainMenu *menu = main->TheMainMenu();
            const struct {
                const char *Item;
                int Index;
            } captions[] = {{"MIFile", 0},     {"MINew", 1},   {"MIOpen", 2},         {"MILevel", 4}, {"MIBeginner", 5},
                            {"MIBasic", 6},    {"MIMiddle", 7}, {"MIProfessional", 8}, {"MIExit", 3}};
            for (const auto &c : captions) {
                QAction *item = menu->Item(QLatin1String(c.Item));
                // A name may belong to a submenu rather than a plain item; its caption then sits
                // on the submenu's own action. If neither exists, setMenuCaption gets null and
                // does nothing.
                if (!item)
                    if (QMenu *sub = menu->Menu(QLatin1String(c.Item)))
                        item = sub->menuAction();
                setMenuCaption(item, TranslatedText(c.Index));
            }
        }
        if (QWidget *contents = StartupWindows().Contents) {
            // The tree words its caption itself, whatever the interface's
            // language: a caption of another form would replace it at every
            // change of words and come back at the next rebuild.
            if (auto *tree = qobject_cast<TContents *>(contents))
                tree->SetCaption();
            if (auto *bar = contents->findChild<QWidget *>(QStringLiteral("BottomBar")))
                bar->setFont(interfaceFont);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error updating interface translation"), &e);
    }
}

// ---- The main window's translation commands ----

void TQVMain::ReadTranslationTable(const QString &fileName, bool create)
{
    ::ReadTranslationTable(fileName, create);
}

// The leading :: in the body is needed: without it the call would find this method again and never
// end.
void TQVMain::UpdateTranslatedInterface()
{
    ::UpdateTranslatedInterface();
}

QString TQVMain::CustomInterfaceText(int index) const
{
    // Gives the entry as it is stored, possibly empty; unlike TranslatedText it does not fall back
    // to English.
    return index >= 0 && index < TranslationEntries ? TranslationTable().Translation[size_t(index)] : QString();
}

QString TQVMain::BuiltInInterfaceText(int index) const
{
    return index >= 0 && index < TranslationEntries ? TranslationTable().English[size_t(index)] : QString();
}

void TQVMain::ShowLocalizationDlg()
{
    TLocalizationDlg dialog(this);
    ShowModal(&dialog);
}

void TQVMain::MITranslationImportClick()
{
    TDatabase *db = FDatabase.get();
    if (!db || !db->Opened())
        return;
    QString name = db->SystemTranslation;
    if (!InputTextDefault(QStringLiteral("Translation Language"), QStringLiteral("Filename:"), name)
        || name.toUpper() == QLatin1String("NONE"))
        return;
    if (!IsPlainFileName(name)) {
        ErrorMsg(QStringLiteral("Invalid file name: ") + name);
        return;
    }
    const QString folder = db->DatabasePath() + QStringLiteral("/translat");
    bool deleteOld = false;
    // The ".ptr" file is taken as the sign that a registry of this name exists. Yes keeps its
    // files for merging, No asks again before they may be deleted, and Cancel leaves with nothing
    // changed.
    if (FileExistsFast(ResolvePathCase(folder + u'/' + name + QStringLiteral(".ptr")))) {
        const int merge = AskYesNoCancel(QStringLiteral("Registry ") + name + QStringLiteral(" already exists")
                                         + QStringLiteral("\r\nDo you want to merge the new data with the old registry"));
        if (merge == mrCancel)
            return;
        if (merge == mrNo) {
            if (AskYesNo(QStringLiteral("Do you want to delete original ") + name + QStringLiteral(" registry")) != mrYes)
                return;
            deleteOld = true;
        }
    }
    // The open registry is freed before its files may be deleted below. The exchange clears the
    // member first, so it does not point to a freed object in the meantime.
    delete std::exchange(db->TranslationRegistry, nullptr);
    if (deleteOld) {
        // Only the registry's own files: the name and one extension.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        // For the name "POLISH" this takes "POLISH.ptr" but leaves "POLISH.old.ptr", whose base
        // name is "POLISH.old".
        for (const QFileInfo &file : files)
            if (file.completeBaseName() == name)
                DeleteFileSafe(file.filePath());
    }
    db->SystemTranslation = name;
    db->CreateTranslationRegistry();
    // Without a settings file the new name holds only in the open collection's object.
    if (db->INIFile) {
        TFont font;
        db->SetTranslationFont(font);
        db->INIFile->WriteString(QStringLiteral("Language"), QStringLiteral("System Translation"), name);
        db->INIFile->WriteString(QStringLiteral("Language"), QStringLiteral("Translation Font"), font.Name);
        db->INIFile->WriteInteger(QStringLiteral("Language"), QStringLiteral("Translation Font Charset"), font.Charset);
    }
    QString start = folder;
    const QString chosen = GetTextFile(start);
    // If no file is chosen, only the import is left out; the registry created above and the stored
    // name remain.
    if (!chosen.isEmpty())
        ImportTranslationFile(chosen);
}
