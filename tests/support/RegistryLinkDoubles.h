#pragma once
// The asking windows' parts of registry link requests as they are when no
// window takes the answer: every operation does nothing and answers 0, false
// or null. Tests' recording doubles derive from it and override what they
// observe.
#include "registries/window/RegistryLinks.h"

class TNullRegistryLinkCallers : public TRegistryLinkCallers {
public:
    int ShownElement(QObject *) override { return 0; }
    void GoToElement(QObject *, int) override {}
    void NewTemplate(QObject *, int, int) override {}
    void NewRegistryLink(QObject *, int, TRegistryType, int) override {}
    void NewSelectionLink(QObject *, TRegistryType, int) override {}
    void NewBackgroundLink(QObject *, int, int) override {}
    void InsertLink(QObject *, int, const QString &) override {}
    void InsertHTMLImage(QObject *, int, int) override {}
    void MoveElementToConceptGroup(QObject *, int) override {}
    void TransferBrowserToCategory(QObject *, int) override {}
    void SelectNewTasklist(int) override {}
    void SelectDefaultConcept(int) override {}
    void ChangeTasklist(int) override {}
    void ChangeConcept(int) override {}
    void TransferTasklist(QObject *, int) override {}
    void ChangeCategory(QObject *, int) override {}
    bool ChangeTemplate(QObject *, int, TCallerType) override { return false; }
    void SetImportTemplate(QObject *, int, const QString &, int) override {}
    QObject *ElementWindow() override { return nullptr; }
    void SetReferenceNo(QObject *, int) override {}
    bool AppendElementExt(QObject *) override { return false; }
    int GetComponentToInsert(QObject *, TComponentType, bool, double, const QString &) override { return 0; }
    void BringToFront(QObject *) override {}
    void BeginNeuralLearning(QObject *) override {}
    int SaveAsTemplate(QObject *) override { return 0; }
    int CreateConceptBranch(bool) override { return 0; }
};
