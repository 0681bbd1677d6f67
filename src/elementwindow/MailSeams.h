#pragma once
// What the element window's mail and web commands need of windows that come
// with later work: the web search with the search tools of bin/search.ini,
// and the image download dialog. Each does the least (nothing searched,
// nothing downloaded) until its window is built.
#include <QString>

class TWeb;

// Searches the web for the text with a search tool the user picks
// (exchange/web/SearchTools.cpp).
void WebSearchSelection(const QString &Text);
// The image download dialog on the page of HTML component CompNo
// (exchange/web/ImageDownload.cpp).
void ShowImageDownload(TWeb *Web, int CompNo, const QString &FileName);
