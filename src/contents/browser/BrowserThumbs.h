#pragma once
// The page geometry of the browser's thumbnail view.

// Thumbnails per row and rows per page (the last row may show in part), the
// cell size, and whether every element fits on the page without scrolling.
struct TThumbGrid {
    int Cols = 1, Rows = 1, W = 0, H = 0;
    bool Fits = false;
    // The scroll bar's steps when the elements do not fit.
    int SmallChange() const { return Cols; }
    int LargeChange() const;
};

// Starts from as many 400-pixel columns as the page width holds, then takes
// larger thumbnails while fewer elements than the page's full rows remain, or
// smaller ones (grown) while more remain and a cell is at least 400 pixels
// wide. ratio is height / width of the element window's component area.
// False in Ok after a failure (reported as "Cannot determine thumbnail
// number").
TThumbGrid ComputeThumbGrid(int pageWidth, int pageHeight, double ratio, int count);
