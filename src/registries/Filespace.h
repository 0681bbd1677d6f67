#pragma once
// The file space of a collection: numbered slots of member files under the
// elements folder of its secondary location.
#include <QString>
#include <cstdint>

class TDatabase;

class TFilespace {
public:
    explicit TFilespace(TDatabase *owner) : FOwner(owner) {}
    // The collection folder and the folder that holds the elements folder,
    // each without a trailing "/".
    QString PrimarySpace;
    QString SecondarySpace;
    // Allocated slots (copied from and to the collection header).
    int32_t AllocatedSlots = 0;
    // Prepares the file space after all collection files are open.
    void InitializeFilespace() {}
    // The repair's pass over the file space: adds its progress to done; true
    // when the user stopped it.
    bool VerifyFilespace(double &done) { return false; }
    TDatabase *Owner() const { return FOwner; }

private:
    TDatabase *FOwner;
};
