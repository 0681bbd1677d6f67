#pragma once
// The import modes of the web import dialog: the checked documents become
// link elements, one link list, local pages with or without their pictures,
// one page of pictures, or live pages. Every page is made by the element
// window at the dialog's import target, gets a priority drawn within the
// dialog's range and is due tomorrow.
#include "exchange/web/BrowserDocuments.h"

#include <QString>
#include <functional>

class TWebDlg;
class TElWind;

// Pages of the online encyclopedia, the video site and the program's own
// sites are filled by the site page import: given the element just made for
// the page, the document, its title and its type. Unset, the site page
// import (SitePages.h) fills it; tests set their own.
using TSitePageImport = std::function<void(int element, TBrowserDocument *document, const QString &title,
                                           TImportableType type)>;
inline TSitePageImport SitePageImport;

// Runs the mode (0 to 6) on the dialog's checked documents.
void RunWebImportMode(TWebDlg &dialog, int mode);

// A new topic holding the HTML in an HTML component, laid out by the
// template kind, at the import target, with a priority drawn within the
// dialog's range; 0 on failure ("Error importing web page").
int AddImportedPage(TElWind &window, const QString &html, int templateKind);

// Modes 0 (links) and 6 (live pages).
void ImportLinksOfChecked(TWebDlg &dialog, bool live);
// Mode 1: one topic listing the checked documents.
void ImportLinkList(TWebDlg &dialog);
// Modes 2 (text), 3 (text and pictures) and 4 (pictures).
void ImportCheckedPages(TWebDlg &dialog, bool text, bool pictures);
// Mode 5: the pictures of every checked document on one page (a new one, or
// the element shown).
void ImportPageOfImages(TWebDlg &dialog, bool newElement);
