#pragma once
// The image registry: pictures in the file space, their format byte giving
// the file's extension (0 BMP, 1 GIF, 2 JPG, 3 ICO, 4 WMF, 5 PNG, 6 TIF). A
// member's slot data is the position of its image reference in the reference
// registry (0: none), whose own slot data points back; the text member that
// holds the reference's link keeps the image's position as its slot data, so
// that a second import of the same address finds the picture. An image's
// reference is renamed with it and has the same users.
#include "registries/references/ReferenceFormat.h"
#include "registries/Registry.h"

class TImage;

class TImageRegistry : public TRegistry {
public:
    explicit TImageRegistry(TDatabase *owner = nullptr);

    // Shows member Posit in the image control with the zoom margins X, Y, W,
    // H (left, top, right, bottom; all 0: the whole picture) and a hint
    // describing its file. Posit follows its redirection; a deleted member
    // makes it 0. A missing file clears the picture; a file whose content
    // shows another format corrects the member's format.
    void SetImage(TImage *Image, int &Posit, bool ModifyPosit);
    void SetZoomImage(TImage *Image, int &Posit, bool ModifyPosit, double X, double Y, double W, double H);
    void SetImageExt(TImage *Image, int &Posit, bool ModifyPosit, double X, double Y, double W, double H);
    // Imports a picture downloaded from ImageURL (the thumbnail ThumbURL, on
    // the page PageURL) with an image reference; an address imported before
    // gives its member. The position, 0 on failure.
    int ImportFromTheWeb(const QString &FileName, const QString &ImageURL, const QString &ThumbURL,
                         const QString &PageURL);
    QString UpgradeImageName(int position, const QString &OldName) override;
    int RenameMember(int position, QString name, bool unique) override;
    void RemovePositionUser(int &position, int element) override;
    void AddPositionUser(int &position, int element) override;

private:
    // Stores the image reference and marks the text of its link.
    void AddReferenceOf(const TReference &reference);
    // The image reference of a member (0: none).
    int ReferenceOf(int position);
};
