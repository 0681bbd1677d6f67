#pragma once
// The spelling check of one component: word by word, each word asked of a
// spelling checker (hunspell with the dictionary of the program setting
// [Spelling] "Dictionary", en_US by default); a misspelt word is offered
// with the checker's suggestions in the spelling dialog, where the user
// changes it, ignores it or stops.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

class TSpellChecker {
public:
    virtual ~TSpellChecker() = default;
    virtual bool Misspelt(const QString &word) = 0;
    virtual QStringList Suggestions(const QString &word) = 0;
};

// Hunspell over the dictionary of that name (its .aff and .dic files in the
// system's hunspell folders); null with the reason in error when it cannot
// be loaded.
std::unique_ptr<TSpellChecker> NewHunspellChecker(const QString &dictionary, QString &error);
// The dictionary of the program setting.
QString SpellingDictionary();

// How a check gets its checker (tests install their own); returns the one
// installed before. An empty factory restores hunspell.
using TSpellCheckerFactory = std::function<std::unique_ptr<TSpellChecker>(QString &error)>;
TSpellCheckerFactory SetSpellCheckerFactory(TSpellCheckerFactory factory);

// The results of the spelling dialog.
enum TSpellResult : int { srChange = 1, srCancel = 2, srIgnore = 5 };

class TSpellDlg : public QDialog {
public:
    explicit TSpellDlg(QWidget *parent);
    QLineEdit *ErrorEdit, *ReplaceEdit;
    QListWidget *lbSuggestions;
    QPushButton *Ignore, *Change, *Cancel;
    QString NewWord;

    void lbSuggestionsClick();
    void ChangeClick();
    void IgnoreClick();
};

// Checks component CompNo of the element window.
void SpellCheckComponent(int CompNo);
