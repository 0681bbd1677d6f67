#pragma once
// Help is a set of pages of the online help wiki, opened in the user's
// browser: a control's help context number gives a help key, the key a page
// name, and the page name its address under the wiki's address (a program
// setting).
#include <QString>

class TCustomIniFile;

// The help wiki's address: an https address whose path ends in "/wiki/".
inline const QString DefaultHelpWiki = QStringLiteral("https://help.quorvalen.org/wiki/");
QString HelpWikiAddress();
// Takes [Web] "Help wiki" from the settings; a value that is not an https
// address ending in "/wiki/" keeps the default.
void ReadHelpWikiAddress(const TCustomIniFile &ini);
void SetHelpWikiAddress(const QString &address);

// The help key of a help context number ("index" for any number without one).
QString HelpKey(int context);
// The page name of a key: the table's page for a known key, the key itself
// otherwise, then lower-cased with a capital first letter ("qod" gives
// "Question_of_the_day", "index" gives "Index").
QString HelpPage(const QString &key);
// The address of a key's page (its name as it stands) and of a page title
// (blanks as "_"); characters other than letters, digits and "_-.~()" are
// escaped.
QString HelpTopicAddress(const QString &key);
QString HelpPageAddress(const QString &title);
// Open them in the user's browser.
void OpenHelpTopic(const QString &key);
void OpenHelpPage(const QString &title);
