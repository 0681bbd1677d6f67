/*
 * Walks through the text of a component by moving the element window's selection from word to
 * word, and stops at a modal dialog for each word the checker rejects. The checker comes from an
 * installed factory or, without one, from Hunspell with the configured dictionary. The dialog
 * hands its outcome back in two parts: the result code given to done() and the replacement in
 * NewWord. One dialog and one progress box serve the whole check, so the dialog's fields are reset
 * before each use.
 */
#include "components/editors/SpellCheck.h"

#include "components/ComponentData.h"
#include "core/dialogs/ProgressBox.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <hunspell/hunspell.hxx>

namespace {

// Converts between Qt strings and the byte encoding the dictionary declares, since Hunspell takes
// and returns plain bytes.
class THunspellChecker : public TSpellChecker {
public:
    THunspellChecker(const QString &aff, const QString &dic)
        : FSpeller(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData())
    {
        const QByteArray encoding = QByteArray::fromStdString(FSpeller.get_dict_encoding());
        FEncoder = QStringEncoder(encoding.constData());
        FDecoder = QStringDecoder(encoding.constData());
        // Qt may have no converter for the declared name. Both directions then switch to Latin-1
        // together, so that words and suggestions use the same encoding.
        if (!FEncoder.isValid()) {
            FEncoder = QStringEncoder(QStringEncoder::Latin1);
            FDecoder = QStringDecoder(QStringDecoder::Latin1);
        }
    }
    bool Misspelt(const QString &word) override { return !FSpeller.spell(encode(word)); }
    QStringList Suggestions(const QString &word) override
    {
        QStringList list;
        for (const std::string &s : FSpeller.suggest(encode(word)))
            list << FDecoder.decode(QByteArray::fromStdString(s));
        return list;
    }

private:
    std::string encode(const QString &word)
    {
        // encode() returns a proxy that converts only when assigned, so the QByteArray type is
        // spelled out here; auto would keep the proxy.
        const QByteArray bytes = FEncoder.encode(word);
        return bytes.toStdString();
    }
    Hunspell FSpeller;
    QStringEncoder FEncoder;
    QStringDecoder FDecoder;
};

TSpellCheckerFactory &factory()
{
    // A local static is built on first use, so a factory can be installed even during the start-up
    // of other static objects.
    static TSpellCheckerFactory f;
    return f;
}

std::unique_ptr<TSpellChecker> newChecker(QString &error)
{
    // An installed factory decides alone: the dictionary setting is then not even read.
    if (factory())
        return factory()(error);
    return NewHunspellChecker(SpellingDictionary(), error);
}

} // namespace

std::unique_ptr<TSpellChecker> NewHunspellChecker(const QString &dictionary, QString &error)
{
    // The first folder holding both files wins. For "en_US" that means en_US.aff and en_US.dic
    // side by side; one of them alone does not count.
    for (const QString &folder : {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
                                  QStringLiteral("/usr/local/share/hunspell")}) {
        const QString base = folder + u'/' + dictionary;
        if (QFileInfo::exists(base + QStringLiteral(".aff")) && QFileInfo::exists(base + QStringLiteral(".dic")))
            return std::make_unique<THunspellChecker>(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
    }
    error = QStringLiteral("No dictionary \"") + dictionary + QStringLiteral("\" found");
    return nullptr;
}

QString SpellingDictionary()
{
    TCustomIniFile *ini = Services().MainWindow().INIFile();
    const QString name = ini ? ini->ReadString(QStringLiteral("Spelling"), QStringLiteral("Dictionary"), QString())
                             : QString();
    // A dictionary name is a plain file name: anything else takes the default.
    if (name.isEmpty() || name.contains(u'/') || name.contains(QStringLiteral("..")))
        return QStringLiteral("en_US");
    return name;
}

TSpellCheckerFactory SetSpellCheckerFactory(TSpellCheckerFactory f)
{
    // Handing back the previous factory lets the caller put it back later.
    return std::exchange(factory(), std::move(f));
}

// ---- The dialog ----

TSpellDlg::TSpellDlg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SpellDlg"));
    setWindowTitle(QStringLiteral("Spelling"));
    auto *grid = new QGridLayout(this);
    ErrorEdit = new QLineEdit(this);
    ErrorEdit->setObjectName(QStringLiteral("ErrorEdit"));
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    lbSuggestions = new QListWidget(this);
    lbSuggestions->setObjectName(QStringLiteral("lbSuggestions"));
    Ignore = new QPushButton(QStringLiteral("&Ignore"), this);
    Ignore->setObjectName(QStringLiteral("Ignore"));
    Change = new QPushButton(QStringLiteral("&Change"), this);
    Change->setObjectName(QStringLiteral("Change"));
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    grid->addWidget(new QLabel(QStringLiteral("Not in dictionary:"), this), 0, 0);
    grid->addWidget(ErrorEdit, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:"), this), 2, 0);
    grid->addWidget(ReplaceEdit, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:"), this), 4, 0);
    grid->addWidget(lbSuggestions, 5, 0, 3, 1);
    grid->addWidget(Change, 1, 1);
    grid->addWidget(Ignore, 2, 1);
    grid->addWidget(Cancel, 3, 1);
    connect(lbSuggestions, &QListWidget::currentRowChanged, this, [this] { lbSuggestionsClick(); });
    // ChangeClick has to come before done(), because the check reads NewWord as soon as the modal
    // call returns.
    connect(Change, &QPushButton::clicked, this, [this] {
        ChangeClick();
        done(srChange);
    });
    connect(Ignore, &QPushButton::clicked, this, [this] {
        IgnoreClick();
        done(srIgnore);
    });
    connect(Cancel, &QPushButton::clicked, this, [this] { done(srCancel); });
}

void TSpellDlg::lbSuggestionsClick()
{
    // There is no current item when the list is empty or has just been cleared; the replacement is
    // then emptied too.
    QListWidgetItem *item = lbSuggestions->currentItem();
    ReplaceEdit->setText(item ? item->text() : QString());
}

void TSpellDlg::ChangeClick()
{
    NewWord = ReplaceEdit->text();
}

void TSpellDlg::IgnoreClick()
{
    NewWord.clear();
}

// ---- The check ----

void SpellCheckComponent(int CompNo)
{
    TElementWindowServices &window = Services().ElementWindow();
    TSpellDlg dialog(window.DialogOwner());
    const int L = window.GetTextLength(CompNo);
    auto box = std::make_unique<TProgressBox>(window.DialogOwner());
    box->Show(QStringLiteral("Spell-checking"), L);
    box->Msg(QStringLiteral("Connecting to the spelling checker"));
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QString error;
    std::unique_ptr<TSpellChecker> checker = newChecker(error);
    if (!checker) {
        const std::runtime_error e(error.toStdString());
        ErrorMsgExc(QStringLiteral("Cannot connect to the spelling checker"), &e);
        return;
    }
    window.SetTextSelection(CompNo, 0, 0);
    // S is the start and N the length of the current word. Starting S at -1 lets a word at
    // position 0 count as progress on the first pass.
    int S = -1, N = 0;
    int result = 0;
    for (;;) {
        box->ShowDone(std::max(S, 0));
        if (box->Break())
            break;
        const int P = S;
        // Searches on from the end of the previous word: one found at 4 with length 3 puts the
        // caret at 7. The first pass gives -1 + 0, raised to 0.
        window.SetTextSelection(CompNo, std::max(S + N, 0), 0);
        window.SelectFirstWord(CompNo);
        window.GetTextSelection(CompNo, S, N);
        const QString W = window.GetSelectedText(CompNo);
        // The check always advances.
        if (S <= P)
            S = P + 1;
        // S grows by at least one on each pass, even when the window selects nothing new, so this
        // end is reached. An empty text has L = 0 and stops on the first pass.
        if (S >= L)
            break;
        if (W.isEmpty())
            continue;
        box->Msg(W);
        if (!checker->Misspelt(W))
            continue;
        const QStringList suggestions = checker->Suggestions(W);
        // Clears what the previous word left behind, so that an old replacement cannot be applied
        // to this word.
        dialog.NewWord.clear();
        dialog.ReplaceEdit->clear();
        dialog.ErrorEdit->setText(W);
        dialog.lbSuggestions->clear();
        dialog.lbSuggestions->addItems(suggestions);
        dialog.lbSuggestions->setCurrentRow(suggestions.isEmpty() ? -1 : 0);
        // Called directly because setting the row emits no signal when the current row does not
        // change.
        dialog.lbSuggestionsClick();
        // The box is hidden while the dialog is open, as both are set to stay on top.
        box->hide();
        result = ShowModal(&dialog);
        box->show();
        if (result == srChange) {
            // An empty replacement leaves the word as it stands instead of deleting it.
            if (!dialog.NewWord.isEmpty())
                window.ReplaceSelection(CompNo, dialog.NewWord);
        } else if (result == srCancel) {
            break;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    checker.reset();
    window.SetTextSelection(CompNo, 0, 0);
    // The box goes before the closing message, which its stay-on-top window could otherwise cover.
    box.reset();
    QApplication::restoreOverrideCursor();
    if (result != srCancel)
        InfoMsg(QStringLiteral("Spelling check complete"));
    window.SetComponentState(CompNo, stDisplay);
}
