#include "components/ComponentData.h"

#include "core/HtmlText.h"
#include "core/Messages.h"
#include "database/ComponentStore.h"
#include "database/Database.h"
#include "platform/ByteOrder.h"
#include "registries/Registry.h"

namespace {

constexpr uint16_t ComponentRecordSize = 10;

} // namespace

bool IsTextComponent(TComponentType type)
{
    return type == ctText || type == ctRTF || type == ctHTM;
}

TRegistryType RegistryTypeOfComponent(TComponentType type)
{
    switch (type) {
    case ctImage: return rtImage;
    case ctSound: return rtSound;
    case ctVideo: return rtVideo;
    case ctScript: return rtScript;
    case ctBinary: return rtBinary;
    case ctOLE: return rtOLE;
    case ctText:
    case ctSpell:
    case ctRTF:
    case ctHTM: return rtText;
    default: return rtNone;
    }
}

TComponentData::TComponentData(TDatabase *db) : FDb(db)
{
    SetDefaultElementParameters();
}

void TComponentData::SetParentElement(int element)
{
    if (element != FParentElement)
        FRegistered = false;
    FParentElement = element;
}

TRegistry *TComponentData::RegistryOf(TComponentType type) const
{
    const TRegistryType rtype = RegistryTypeOfComponent(type);
    return FDb && rtype != rtNone ? FDb->RegistryFromRType(rtype) : nullptr;
}

TRegistry *TComponentData::TextRegistry() const
{
    return FDb ? FDb->TextRegistry : nullptr;
}

void TComponentData::Use(const TComponent &c, bool add) const
{
    // A template (owner 0) counts as a use without a listed user.
    if (FParentElement < 0)
        return;
    const auto use = [&](TRegistry *registry, int position) {
        if (!registry || position <= 0 || registry->IsDeleted(position))
            return;
        if (add)
            registry->AddPositionUser(position, FParentElement);
        else
            registry->RemovePositionUser(position, FParentElement);
    };
    use(RegistryOf(c.Type), c.Item);
    if (!IsTextComponent(c.Type))
        use(TextRegistry(), c.TextItem);
}

// ---- Loading and saving ----

bool TComponentData::Load(int element)
{
    DisposeData();
    if (!FDb || element < 1 || element > FDb->ItemInfoSize())
        return false;
    TItemInfo record;
    FDb->GetItemInfo(element, record);
    SetParentElement(element);
    int32_t offset = record.ComponentPtr;
    if (offset < 0 || record.EStatus == esDeleted)
        return false;
    if (LoadComponentData(element, QString(), offset))
        return true;
    // What the pointer reaches is not this element's data: the element's
    // next save goes to a place of its own rather than over it.
    record.ComponentPtr = -1;
    record.MaxComponentSize = 0;
    FDb->SetItemInfo(element, record);
    SetParentElement(element);
    return false;
}

void TComponentData::Save(int element)
{
    if (!FModified || !FDb)
        return;
    TItemInfo record;
    FDb->GetItemInfo(element, record);
    uint16_t slot = record.MaxComponentSize;
    int32_t offset = record.ComponentPtr;
    if (!SaveComponentData(element, QString(), slot, offset))
        return;
    record.ComponentPtr = offset;
    record.MaxComponentSize = slot;
    FDb->SetItemInfo(element, record);
    FModified = false;
}

bool TComponentData::LoadComponentData(int element, const QString &FileName, int32_t &Offset)
{
    DisposeData();
    TComponentBuffer buffer(ComponentBufferCapacity, element);
    const uint16_t length = buffer.LoadBufferFromFile(FileName.isEmpty() ? ComponentFileName() : FileName, Offset);
    if (Offset == -1) {
        ErrorMsg(QStringLiteral("Wrong component data pointer at element #") + QString::number(element));
        FModified = true;
        return false;
    }
    if (length == 0)
        return false;
    const auto fail = [&](const QString &what) {
        ErrorMsg(QStringLiteral("Wrong component data at element #") + QString::number(element) + QStringLiteral("\r\n")
                 + what);
        FComponents.clear();
        return false;
    };
    const QByteArray header = buffer.ReadFromBuffer(7);
    const int32_t owner = GetLE<int32_t>(header.constData());
    const int count = uint8_t(header[4]);
    const uint16_t paramSize = GetLE<uint16_t>(header.constData() + 5);
    if (element != 0 && owner != element)
        return fail(QStringLiteral("Data of element #") + QString::number(owner));
    if (count > MaxComponents)
        return fail(QStringLiteral("Components: ") + QString::number(count));
    if (paramSize > ElementParametersSize)
        return fail(QStringLiteral("Parameter size: ") + QString::number(paramSize));
    int used = 7 + paramSize;
    ElementParameters = buffer.ReadFromBuffer(paramSize);
    ElementParameters.resize(ElementParametersSize, '\0');
    for (int i = 0; i < count; ++i) {
        if (used + 3 > length)
            return fail(QStringLiteral("Component #") + QString::number(i + 1));
        const QByteArray head = buffer.ReadFromBuffer(3);
        const uint8_t type = uint8_t(head[0]);
        const uint16_t size = GetLE<uint16_t>(head.constData() + 1);
        used += 3 + size;
        if (type >= ctNone || size < ComponentRecordSize || used > length)
            return fail(QStringLiteral("Component #") + QString::number(i + 1));
        const QByteArray bytes = buffer.ReadFromBuffer(size);
        TComponent c;
        c.Type = TComponentType(type);
        c.Item = GetLE<int32_t>(bytes.constData());
        c.TextItem = GetLE<int32_t>(bytes.constData() + 4);
        c.MCT = TMCT(std::min<uint8_t>(uint8_t(bytes[8]), mctCorrect));
        c.Answer = bytes[9] != 0;
        FComponents.append(c);
    }
    FParentElement = element != 0 ? element : owner;
    // An element's own stored data is registered for it; a template's is not.
    FRegistered = element != 0 && FileName.isEmpty();
    FModified = false;
    return true;
}

bool TComponentData::SaveComponentData(int element, const QString &FileName, uint16_t &SlotSize, int32_t &Offset)
{
    try {
        TComponentBuffer buffer(ComponentBufferCapacity, element);
        QByteArray header(7, '\0');
        PutLE<int32_t>(header.data(), element);
        header[4] = char(uint8_t(FComponents.size()));
        PutLE<uint16_t>(header.data() + 5, ElementParametersSize);
        buffer.WriteToBuffer(header);
        QByteArray params = ElementParameters;
        params.resize(ElementParametersSize, '\0');
        buffer.WriteToBuffer(params);
        for (const TComponent &c : FComponents) {
            QByteArray bytes(3 + ComponentRecordSize, '\0');
            bytes[0] = char(c.Type);
            PutLE<uint16_t>(bytes.data() + 1, ComponentRecordSize);
            PutLE<int32_t>(bytes.data() + 3, c.Item);
            PutLE<int32_t>(bytes.data() + 7, c.TextItem);
            bytes[11] = char(c.MCT);
            bytes[12] = char(c.Answer ? 1 : 0);
            buffer.WriteToBuffer(bytes);
        }
        const int32_t at = buffer.Size() > SlotSize ? -1 : Offset;
        const int32_t stored = buffer.SaveBufferAs(FileName, at, SlotSize);
        if (stored < 0)
            throw std::runtime_error("no offset");
        Offset = stored;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save data to component buffer"), &e);
        return false;
    }
}

void TComponentData::DisposeData()
{
    FComponents.clear();
    SetDefaultElementParameters();
    FRegistered = false;
    FModified = false;
}

void TComponentData::SetDefaultElementParameters()
{
    ElementParameters = QByteArray(ElementParametersSize, '\0');
}

// ---- Components ----

TComponentType TComponentData::GetType(int n) const
{
    return n >= 1 && n <= DComponentNo() ? FComponents[n - 1].Type : ctNone;
}

int TComponentData::GetComponentItem(int n) const
{
    return n >= 1 && n <= DComponentNo() ? FComponents[n - 1].Item : 0;
}

int TComponentData::GetTextItem(int n) const
{
    if (n < 1 || n > DComponentNo())
        return 0;
    const TComponent &c = FComponents[n - 1];
    return IsTextComponent(c.Type) ? c.Item : c.TextItem;
}

QString TComponentData::GetText(int n) const
{
    int position = GetTextItem(n);
    TRegistry *texts = TextRegistry();
    return texts && position > 0 ? texts->GetName(position) : QString();
}

int64_t TComponentData::GetFileSizes(TComponentTypeSet types) const
{
    int64_t total = 0;
    for (int n = 1; n <= DComponentNo(); ++n)
        if (types.Contains(GetType(n)) && IsTextComponent(GetType(n)))
            total += GetText(n).toUtf8().size();
    return total;
}

int TComponentData::CountTypeComponents(TComponentType type) const
{
    int count = 0;
    for (const TComponent &c : FComponents)
        count += c.Type == type ? 1 : 0;
    return count;
}

int TComponentData::FindFirstTypedCompNo(int start, TComponentType type) const
{
    for (int n = std::max(start, 1); n <= DComponentNo(); ++n)
        if (FComponents[n - 1].Type == type)
            return n;
    return 0;
}

int TComponentData::FindFirstQTextComponent() const
{
    for (int n = 1; n <= DComponentNo(); ++n)
        if (IsTextComponent(FComponents[n - 1].Type) && !FComponents[n - 1].Answer)
            return n;
    return 0;
}

bool TComponentData::AddComponentExt(TComponentType type, double fraction, TCreateType create)
{
    if (DComponentNo() >= MaxComponents || type >= ctNone)
        return false;
    TComponent c;
    c.Type = type;
    FComponents.append(c);
    FModified = true;
    return true;
}

bool TComponentData::SetComponentItem(int n, int position, int RType)
{
    if (n < 1 || n > DComponentNo())
        return false;
    TComponent &c = FComponents[n - 1];
    if (RType != RegistryTypeOfComponent(c.Type))
        return false;
    if (FRegistered)
        Use(TComponent{c.Type, c.Item, 0, mctNone, false}, false);
    c.Item = position;
    if (FRegistered)
        Use(TComponent{c.Type, c.Item, 0, mctNone, false}, true);
    FModified = true;
    return true;
}

void TComponentData::MakeAnswer(int n)
{
    if (n >= 1 && n <= DComponentNo()) {
        FComponents[n - 1].Answer = true;
        FModified = true;
    }
}

void TComponentData::SetText(int n, const QString &text)
{
    TRegistry *texts = TextRegistry();
    if (n < 1 || n > DComponentNo() || !texts)
        return;
    TComponent &c = FComponents[n - 1];
    int32_t &slot = IsTextComponent(c.Type) ? c.Item : c.TextItem;
    int old = slot;
    int found = 0;
    if (!text.isEmpty() && !texts->FindPosition(text, found)) {
        int index = 0;
        texts->FindIndexExt(text, index);
        found = texts->AddNewMember(index, text, 0);
    }
    if (FRegistered && FParentElement > 0) {
        if (old > 0 && !texts->IsDeleted(old))
            texts->RemovePositionUser(old, FParentElement);
        if (found > 0)
            texts->AddPositionUser(found, FParentElement);
    }
    slot = found;
    FModified = true;
}

void TComponentData::SetMCT(int n, TMCT role)
{
    if (n >= 1 && n <= DComponentNo()) {
        FComponents[n - 1].MCT = role;
        FModified = true;
    }
}

// ---- Registry uses ----

void TComponentData::RegisterObjects()
{
    for (const TComponent &c : FComponents)
        Use(c, true);
    FRegistered = true;
}

void TComponentData::UnRegisterObjects()
{
    for (const TComponent &c : FComponents)
        Use(c, false);
    FRegistered = false;
}

// ---- Question and answer ----

void TComponentData::ComponentsToQA(QString &Q, QString &A, bool AllowHTML) const
{
    Q.clear();
    A.clear();
    int q = 0, a = 0;
    for (int n = 1; n <= DComponentNo(); ++n) {
        if (!IsTextComponent(GetType(n)))
            continue;
        if (FComponents[n - 1].Answer) {
            if (a == 0)
                a = n;
        } else if (q == 0) {
            q = n;
        }
    }
    Q = q ? GetText(q) : QString();
    A = a ? GetText(a) : QString();
    if (!AllowHTML) {
        Q = HTMLToPlainText(Q);
        A = HTMLToPlainText(A);
    }
}

void TComponentData::SetQA(const QString &Q, const QString &A)
{
    int q = 0, a = 0;
    if (!IsQATemplate(q, a)) {
        q = FindFirstQTextComponent();
        a = 0;
    }
    if (q)
        SetText(q, Q);
    if (a)
        SetText(a, A);
}

// ---- Layouts ----

bool TComponentData::IsQATemplate(int &QComponent, int &AComponent) const
{
    QComponent = 0;
    AComponent = 0;
    for (int n = 1; n <= DComponentNo(); ++n) {
        if (!IsTextComponent(GetType(n)))
            continue;
        if (FComponents[n - 1].Answer) {
            if (!AComponent)
                AComponent = n;
        } else if (!QComponent) {
            QComponent = n;
        }
    }
    return QComponent && AComponent;
}

void TComponentData::ReplaceComponents(const QList<TComponent> &layout)
{
    if (FRegistered)
        for (const TComponent &c : FComponents)
            Use(c, false);
    FComponents = layout;
    FModified = true;
}

void TComponentData::SetWebItemTemplate()
{
    ReplaceComponents({TComponent{ctHTM, 0, 0, mctNone, false}, TComponent{ctHTM, 0, 0, mctNone, true}});
}

void TComponentData::SetWebItemSoundTemplate(int sounds)
{
    QList<TComponent> layout{TComponent{ctHTM, 0, 0, mctNone, false}, TComponent{ctHTM, 0, 0, mctNone, true}};
    for (int i = 0; i < sounds; ++i)
        layout.append(TComponent{ctSound, 0, 0, mctNone, false});
    ReplaceComponents(layout);
}

void TComponentData::SetMCTTemplate(int answers)
{
    QList<TComponent> layout{TComponent{ctHTM, 0, 0, mctNone, false}};
    for (int i = 0; i < answers; ++i)
        layout.append(TComponent{ctHTM, 0, 0, mctWrong, false});
    ReplaceComponents(layout);
}

bool TComponentData::IsMCTTemplate(int &QComponent, int &Answers) const
{
    QComponent = 0;
    Answers = 0;
    for (int n = 1; n <= DComponentNo(); ++n) {
        if (FComponents[n - 1].MCT != mctNone)
            ++Answers;
        else if (!QComponent && IsTextComponent(GetType(n)))
            QComponent = n;
    }
    return Answers > 0;
}

void TComponentData::SetTopicTemplate()
{
    ReplaceComponents({TComponent{ctHTM, 0, 0, mctNone, false}});
}

// ---- Copies ----

void TComponentData::CopyData(const TComponentData &other, bool WithConceptAndTask)
{
    FComponents = other.FComponents;
    ElementParameters = other.ElementParameters;
    FParentElement = other.FParentElement;
    FRegistered = false;
    FModified = true;
}

void TComponentData::ImportContent(const TComponentData &other, TMergeMode mode)
{
    QList<bool> taken(other.DComponentNo(), false);
    for (TComponent &mine : FComponents) {
        for (int k = 0; k < other.DComponentNo(); ++k) {
            const TComponent &theirs = other.FComponents[k];
            if (!taken[k] && theirs.Type == mine.Type && theirs.Answer == mine.Answer) {
                taken[k] = true;
                if (theirs.Item)
                    mine.Item = theirs.Item;
                if (theirs.TextItem)
                    mine.TextItem = theirs.TextItem;
                if (theirs.MCT != mctNone)
                    mine.MCT = theirs.MCT;
                break;
            }
        }
    }
    for (int k = 0; k < other.DComponentNo() && DComponentNo() < MaxComponents; ++k)
        if (!taken[k])
            FComponents.append(other.FComponents[k]);
    ElementParameters = other.ElementParameters;
    FModified = true;
}

void TComponentData::AddComponents(const TComponentData &other)
{
    for (const TComponent &c : other.FComponents) {
        if (DComponentNo() >= MaxComponents)
            break;
        FComponents.append(c);
        if (FRegistered)
            Use(c, true);
    }
    FModified = true;
}

bool TemplateOperationRunning = false;

namespace {
TComponentDataMaker &installedMaker()
{
    static TComponentDataMaker installed;
    return installed;
}
} // namespace

QString PredefinedTemplateName(int Template)
{
    static const char *const names[] = {"",
                                        "RTF Item",
                                        "Classic",
                                        "Item Picture",
                                        "Occlusion",
                                        "RTF Article",
                                        "Task",
                                        "Multiple Choice",
                                        "Sound item",
                                        "Spelling",
                                        "Pronunciation",
                                        "Article",
                                        "Article Picture",
                                        "Item",
                                        "YouTube",
                                        "Sound",
                                        "Video"};
    if (Template < 0 || Template >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[Template]);
}

TComponentDataMaker SetComponentDataMaker(TComponentDataMaker maker)
{
    TComponentDataMaker previous = std::move(installedMaker());
    installedMaker() = std::move(maker);
    return previous;
}

std::unique_ptr<TComponentData> NewComponentData(TDatabase *owner)
{
    if (installedMaker())
        return installedMaker()(owner);
    return std::make_unique<TComponentData>(owner);
}
