#pragma once
// The translation editor: the window that shows a component's text beside
// its translation. Until the window exists there is nothing to hide.

// Hides the window when it is shown (storing its edits first).
void HideTranslationEditor();
