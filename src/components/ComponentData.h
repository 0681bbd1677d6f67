#pragma once
// The components of one element (or template) in memory: a directory of 100
// slots, one fixed-size record per component, and the element-wide
// parameters. The records hold the layout, the display flags and the registry
// positions of the members that carry the content; the content itself lives
// in the registries.
//
// Every record begins with the same 9-byte head, little-endian and packed:
//   0 X, 2 Y, 4 W, 6 H (signed 16-bit; 1/10000 of the element window's
//   component area when the element is Scaleable, else pixels), 8 DisplayAt
// and goes on by type (sizes: text 34, spell 34, image 25, sound 48, video 31,
// shapes 27, script and binary 63, RTF 29, HTML 28, OLE 29; the unused codes
// 8, 9 and 15 have none). The fields of each type are read and written at
// their offsets through one table (ComponentRecords.cpp); bytes that no field
// names are reserved and kept as stored.
//
// The payload of an element's frame in info/compon.dat:
//   element i32, component count u8, parameter size u16 (43 when written),
//   the 43 parameter bytes, then per component: type u8, record size u16 and
//   the record.
// It is rewritten in place while it fits the element's MaxComponentSize and
// appended at the end of the store otherwise.
//
// Usership: an element is a user of every member its components show and of
// its background picture while its components are stored. RegisterObjects and
// UnRegisterObjects move those uses; loading and saving never do. Replacing a
// component's member (SetTextItem, SetImageItem ...) moves the use of the
// owner from the old member to the new one.
#include "core/Fonts.h"
#include "core/ServiceTypes.h"
#include "database/elements/ElementEnums.h"
#include "registries/RegistryTypes.h"

#include <QByteArray>
#include <QStringList>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QFile;
class QIODevice;
class TDatabase;
class TElementWindowServices;
class TRegistry;

inline constexpr int MaxComponents = 100;
inline constexpr int ElementParametersSize = 43;
inline constexpr int ComponentHeadSize = 9;
// The stored rectangle values stay within this range either side of 0.
inline constexpr int MaxComponentCoordinate = 30000;

// The display states of the element window; bit n of a display-at mask (and
// of a sound's play-at mask) stands for state n.
enum TDisplayState : uint8_t {
    stEdit,
    stDrag,
    stDisplay,
    stUnused1,
    stUnused2,
    stQuestion,
    stGrading,
    stNextRepetition
};
using TShowTime = uint8_t;
inline constexpr TShowTime ShownAlways = 0xFF;

enum TStretch : uint8_t { stNormal, stFill, stProportional };
enum TMergeMode : uint8_t { mmMergeTemplate, mmApplyTemplate, mmCopyToSource, mmUpdateTemplate, mmImposeTemplate };
enum TExtrasFlag : uint8_t { exDeleteTemplateExtras, exSkipSourceExtras, exCheckSourceExtras, exCheckTemplateExtras };
using TExtrasSet = uint8_t;
enum TCreateType : uint8_t { ctCascade, ctSqueezeR, ctSqueezeB, ctTile, ctAsIs, ctAsk };
enum TMCT : uint8_t { mctNone, mctWrong, mctCorrect };
enum TBackgroundStyle : uint8_t { bsTile, bsCenter, bsTopLeft, bsStretch };
enum TPlayerPanel : uint8_t { plUndefined, plNone, plExtract, plRecorder, plSlider };
enum TClipboardFormat : uint8_t { fNone, fText, fImage, fSound, fElement, fYouTube };
// The platform's text alignment (the records store 0 left, 1 centred, 2 right).
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
// The platform's brush styles of shape fills.
enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// The built-in templates.
enum TTemplate : uint8_t {
    tmpNone,
    tmpRTFItem,
    tmpClassic,
    tmpPictureItem,
    tmpOcclusion,
    tmpRTFTopic,
    tmpTask,
    tmpMCT,
    tmpSound,
    tmpSpell,
    tmpPronunc,
    tmpWeb,
    tmpPictureTopic,
    tmpWebItem,
    tmpYouTube,
    tmpSoundTopic,
    tmpVideoTopic
};

// The standard name of a built-in template ("Article", "Item" ...); empty for
// tmpNone and any value beyond the last.
QString PredefinedTemplateName(int Template);

// Raised while a template operation builds new components.
extern bool TemplateOperationRunning;

// A set of component types (bit n = type n).
class TComponentTypeSet {
public:
    constexpr TComponentTypeSet() = default;
    constexpr TComponentTypeSet(std::initializer_list<TComponentType> types)
    {
        for (TComponentType t : types)
            FBits |= uint16_t(1u << t);
    }
    constexpr bool Contains(int t) const { return t >= 0 && t < 16 && (FBits >> t) & 1; }

private:
    uint16_t FBits = 0;
};

// The named fields of component records; which types have which field, and
// where, is the one table of ComponentRecords.cpp.
enum class TComponentField : uint8_t {
    X,
    Y,
    W,
    H,
    DisplayAt,
    Hyperlink,
    TextItem,
    Alignment,
    Color,
    FontItem,
    ClickPlay,
    MCT,
    Transparent,
    CaseSensitive,
    TrimX0,
    TrimY0,
    TrimW0,
    TrimH0,
    ImageItem,
    Stretch,
    SoundItem,
    StartPos,
    EndPos,
    Continuous,
    PlayAt,
    PlayerPanel,
    FullScreen,
    VideoItem,
    BrushStyle,
    ScriptItem,
    PlayButtonText,
    StopButtonText,
    ReadOnly,
    FullHTML,
    StyleItem,
    OLEItem,
    // The byte that a new sound (30) or video (21) record gets as 1.
    CreationMark,
    Count
};

// The record size of a component type; 0 for the unused codes and beyond.
uint16_t ComponentRecordSize(int type);
// The offset of a field in the records of a type; -1 when the type has none.
int ComponentFieldOffset(int type, TComponentField field);
// "Text", "Spell", "Image", "Sound", "Video", "Shape" (5 to 7), "Script",
// "Binary", "RTF", "HTML", "OLE"; empty for other codes.
QString ComponentTypeName(int type);
// Plain text, RTF and HTML: the kinds whose member is shown as a text.
bool IsTextComponent(TComponentType type);
// Stored alignment codes to the platform's alignment and back: 1 and 2 swap
// places, every other value is left-justified (0).
TAlignment ConvertAlignment(int code);
uint8_t ConvertAlignmentBack(TAlignment alignment);

// The element-wide parameters: 43 bytes, stored byte for byte.
//   0 ElementColor (TColor; -1 default), 4 AutoPlay, 5 Extras, 6 Background
//   (image member; 0 none), 10 BackgroundStyle, 11-22 reserved, 23 Scaleable,
//   24 ReadPointStart (i32), 28 ReadPointLength (u16), 30 ReadPointComponent,
//   31-34 reserved, 35 ReadPointScrollTop (i32), 39-42 reserved
class TElementParameters {
public:
    TElementParameters() { SetDefaults(); }
    // All zero, then ElementColor -1, AutoPlay and Scaleable set.
    void SetDefaults();

    TColor ElementColor() const { return i32(0); }
    void SetElementColor(TColor c) { setI32(0, c); }
    bool AutoPlay() const { return Bytes[4] != 0; }
    void SetAutoPlay(bool on) { Bytes[4] = on; }
    TExtrasSet Extras() const { return Bytes[5]; }
    void SetExtras(TExtrasSet extras) { Bytes[5] = extras; }
    int32_t Background() const { return i32(6); }
    void SetBackground(int32_t position) { setI32(6, position); }
    TBackgroundStyle BackgroundStyle() const { return TBackgroundStyle(Bytes[10]); }
    void SetBackgroundStyle(TBackgroundStyle style) { Bytes[10] = style; }
    bool Scaleable() const { return Bytes[23] != 0; }
    void SetScaleable(bool on) { Bytes[23] = on; }
    int32_t ReadPointStart() const { return i32(24); }
    void SetReadPointStart(int32_t start) { setI32(24, start); }
    uint16_t ReadPointLength() const { return uint16_t(Bytes[28] | Bytes[29] << 8); }
    void SetReadPointLength(uint16_t length);
    uint8_t ReadPointComponent() const { return Bytes[30]; }
    void SetReadPointComponent(uint8_t n) { Bytes[30] = n; }
    int32_t ReadPointScrollTop() const { return i32(35); }
    void SetReadPointScrollTop(int32_t top) { setI32(35, top); }

    std::array<uint8_t, ElementParametersSize> Bytes{};
    bool operator==(const TElementParameters &) const = default;

private:
    int32_t i32(int at) const;
    void setI32(int at, int32_t value);
};

// One slot of the directory.
struct TComponentDataRecord {
    TComponentType TheType = ctNone;
    // The component's record, exactly Size bytes; empty for a free slot.
    QByteArray Record;
    uint16_t Size = 0;
    // The display state the element window last gave the component.
    TDisplayState TheState = stDisplay;
    // The element window has loaded the content into its shown object.
    bool ObjectLoaded = false;
    // The element window shows the component in a font other than its
    // font member.
    bool Extrinsic = false;
    // The component's number in the data it came from.
    uint8_t SourceCompNo = 0;
    // A template's component that received no content in the last merge, and
    // one appended from the source.
    bool TemplateExtra = false;
    bool SourceExtra = false;
};

class TComponentData {
public:
    // Empty data (no components, default parameters, not modified) of the
    // collection object db. The owner calls DisposeData before freeing it.
    explicit TComponentData(TDatabase *db);
    virtual ~TComponentData() = default;
    TComponentData(const TComponentData &) = delete;
    TComponentData &operator=(const TComponentData &) = delete;

    // ---- Fields ----
    int ParentElement() const { return FParentElement; }
    // A new owner: uses registered for the old one stay the old one's.
    void SetParentElement(int element);
    TDatabase *ParentDatabase() const { return FDb; }
    // Hands the set to another collection object (one opened on the same
    // collection while the first is closed); later reads and saves go there.
    void SetParentDatabase(TDatabase *db) { FDb = db; }
    // The element window that shows the data, or none (then the program's
    // element window gives the component area).
    TElementWindowServices *ParentElWind = nullptr;
    int DComponentNo() const { return FCount; }
    bool Modified() const { return FModified; }
    void SetModified(bool ModifyStatus) { FModified = ModifyStatus; }
    // The data's members count the owner among their users: after the load of
    // the element's own record or RegisterObjects, until UnRegisterObjects,
    // DisposeData or a new owner.
    bool Registered() const { return FRegistered; }
    TElementParameters ElementParameters;

    // ---- Directory ----
    // Slot n (1 to 100); a range error outside.
    const TComponentDataRecord &Directory(int n) const;
    // A zero-filled record of the type's size in slot n; the data count one
    // component more. The size (0, and nothing allocated, for the unused
    // codes). "Error allocating component" for a slot in use.
    uint16_t AllocateComponent(int n, TComponentType type);
    // AllocateComponent and the creation values; false at 100 components.
    bool CreateNewComponent(int n, TComponentType type);
    // A copy of the type's record size of bytes of Data as component
    // DComponentNo + 1; the new number. The caller keeps the count below 100.
    int AddComponent(TComponentType type, const QByteArray &Data);
    // The creation values of the component's type.
    void SetDefaults(int n);
    // Frees the record of slot n and counts one component less; the other
    // slots stay where they are.
    void DisposeComponent(int n);
    // Disposes of the last component until none is left; the default
    // parameters.
    virtual void DisposeData();
    int CountTypeComponents(TComponentType type) const;
    // Renumbers the components: entry i takes the entry that was number
    // order[i - 1] (a permutation of 1 to DComponentNo). Records are not
    // copied; each moves with its entry.
    void ApplyOrder(const QVector<int> &order);
    // The first component of the type from start up to the last, then from 1
    // up to start - 1; 0 for none.
    int FindFirstTypedCompNo(int start, TComponentType type) const;
    // "<Type> component #n" for a component, else "Component #n".
    QString ComponentStr(int n) const;

    // ---- Element parameters (the setters mark the data modified; the
    // defaults, which loading starts from, do not) ----
    void SetElementColor(TColor color);
    bool GetAutoPlay() const { return ElementParameters.AutoPlay(); }
    void SetAutoPlay(bool AutoPlay);
    // Clears the read point's component, start and length (the scroll
    // position stays).
    void ClearReadPoint();
    void SetDefaultElementParameters();

    // ---- Display state and masks ----
    TDisplayState GetState(int n) const { return Directory(n).TheState; }
    void SetState(int n, TDisplayState state);
    bool IsObjectLoaded(int n) const { return Directory(n).ObjectLoaded; }
    void SetObjectLoaded(int n, bool loaded);
    bool IsExtrinsic(int n) const { return Directory(n).Extrinsic; }
    void SetExtrinsic(int n, bool extrinsic);
    bool TemplateExtra(int n) const { return Directory(n).TemplateExtra; }
    bool SourceExtra(int n) const { return Directory(n).SourceExtra; }
    int SourceCompNo(int n) const { return Directory(n).SourceCompNo; }
    TShowTime GetShowTime(int n) const;
    void SetShowTime(int n, TShowTime ShowTime);
    TShowTime GetPlayTime(int n) const;
    void SetPlayTime(int n, TShowTime PlayTime);
    // Shown at stQuestion, stGrading and stNextRepetition.
    void MakeQuestion(int n);
    // Hidden at stQuestion, shown at stGrading and stNextRepetition.
    void MakeAnswer(int n);
    bool IsQuestion(int n) const;
    bool IsAnswer(int n) const;
    // Whether the mask shows the component in its current state.
    bool ShouldShow(int n) const;

    // ---- Field accessors ----
    // A type without the field gives the neutral value, and its setter
    // changes no byte. Setters mark the data modified; those marked "changed
    // only" write and mark only a value that differs.
    TComponentType GetType(int n) const;
    // The record (nullptr for a free slot).
    const char *GetPointer(int n) const;
    TColor GetColor(int n) const;
    void SetColor(int n, TColor color);
    bool GetTransparent(int n) const;
    void SetTransparent(int n, bool transparent);
    TAlignment GetAlignment(int n) const;
    void SetAlignment(int n, TAlignment alignment);
    int GetFontItem(int n) const;
    // Changed only; true when it changed. No usership moves.
    bool SetFontItem(int n, int Posit);
    // Changed only.
    int GetHyperlink(int n) const;
    void SetHyperlink(int n, int ElementNo);
    // The component that a click on n plays (0: none).
    int GetClickPlay(int n) const;
    void SetClickPlay(int n, int value);
    TMCT GetMCT(int n) const;
    void SetMCT(int n, TMCT MCT);
    // Changed only.
    TStretch GetStretch(int n) const;
    void SetStretch(int n, TStretch stretch);
    void GetTrim(int n, int &X0, int &Y0, int &W0, int &H0) const;
    void SetTrim(int n, int X0, int Y0, int W0, int H0);
    // Changed only.
    bool GetCaseSensitive(int n) const;
    void SetCaseSensitive(int n, bool caseSensitive);
    // A type without the fields leaves the variables as they are.
    void GetPlayerPositions(int n, int &StartPos, int &EndPos) const;
    void SetPlayerPositions(int n, int StartPos, int EndPos);
    // Changed only.
    bool GetContinuous(int n) const;
    void SetContinuous(int n, bool continuous);
    // Changed only.
    TPlayerPanel GetPlayerPanel(int n) const;
    void SetPlayerPanel(int n, TPlayerPanel panel);
    bool GetFullScreen(int n) const;
    void SetFullScreen(int n, bool fullScreen);
    bool GetReadOnly(int n) const;
    void SetReadOnly(int n, bool readOnly);
    bool GetFullHTML(int n) const;
    void SetFullHTML(int n, bool fullHTML);
    // Changed only; true when it changed. No usership moves.
    int GetStyleItem(int n) const;
    bool SetStyleItem(int n, int Posit);
    TBrushStyle GetBrush(int n) const;
    void SetBrush(int n, TBrushStyle style);
    // At most 20 characters, stored in the ANSI code page.
    QString GetPlayButtonText(int n) const;
    QString GetStopButtonText(int n) const;
    void SetPlayButtonText(int n, const QString &text);
    void SetStopButtonText(int n, const QString &text);
    int GetImageItem(int n) const;
    int GetSoundItem(int n) const;
    int GetVideoItem(int n) const;
    int GetOLEItem(int n) const;
    int GetScriptItem(int n) const;
    int GetProgramItem(int n) const;
    // The caption's text member of a sound component.
    int GetSoundTextItem(int n) const;
    // The text member of a text, spell, RTF or HTML component, or a sound's
    // caption; 0 for the others.
    int GetTextItem(int n) const;
    // The main member: the text of the text kinds, the image, sound, video,
    // OLE object, script or program of those; 0 for shapes.
    int GetComponentItem(int n) const;

    // ---- Storing ----
    // Writes the components as element ElementNo's when they are modified.
    virtual void Save(int ElementNo);
    // Reads element ElementNo's components; false when it has none or its
    // record could not be found. A record that points at data that are not
    // the element's is made to point at none.
    virtual bool Load(int ElementNo);
    // One frame of these data written to Filename (empty: the collection's
    // component store) at At, or appended when it outgrew MaxPrevSize; At and
    // MaxPrevSize come back as stored. False after a report.
    bool SaveComponentData(int ElementNo, const QString &Filename, int32_t &At, uint16_t &MaxPrevSize);
    // Reads the frame at At (element 0 for a template); At is -1 afterwards
    // when no frame of this element was found there. False when nothing was
    // loaded.
    virtual bool LoadComponentData(int ElementNo, const QString &Filename, int32_t &At);
    // Writes the data (when modified) as the record of template member Posit.
    void SaveAsTemplate(int Posit);

    // ---- Registry links ----
    // The owner becomes a user of the background picture and of the members
    // of every component, in order; UnRegisterObjects undoes it.
    virtual void RegisterObjects();
    virtual void UnRegisterObjects();
    // UnRegisterObjects for the members whose users list the owner only: a
    // member the owner no longer uses (its component was relinked before the
    // data were stored) keeps its other users' uses.
    void UnRegisterHeldObjects();
    // The same for component n (a range error outside 1 to 100). A position
    // that a registry corrects (a redirection, a deleted member) is written
    // back into the record.
    void RegisterComponentObjects(int n);
    void UnRegisterComponentObjects(int n);
    // Replace the member of a component, moving the owner's use; false when
    // Posit is the current member or the type has no such member.
    bool SetTextItem(int n, int Posit);
    bool SetImageItem(int n, int Posit);
    bool SetSoundItem(int n, int Posit);
    bool SetVideoItem(int n, int Posit);
    bool SetScriptItem(int n, int Posit);
    bool SetProgramItem(int n, int Posit);
    bool SetOLEItem(int n, int Posit);
    // The setter of the registry type RType (rtFont: SetFontItem).
    bool SetComponentItem(int n, int Posit, int RType);
    // The registry of the component's main member; none for shapes.
    TRegistry *GetPrimaryRegistry(int n) const;
    TRegistryType RTypeFromCompNo(int n) const;
    // The one-line name of the main member; unless original, cut to 180
    // characters with runs of spaces collapsed.
    QString GetRegisteredName(int n, bool original = false) const;
    // The format byte of the main member; 0 without one.
    int GetFormat(int n) const;
    // The components whose main member is Posit, and the title once more for
    // a text that is the element's title.
    int ObjectUseCount(int RType, int Posit) const;
    // Whether the owner is a user of every member of its components (and the
    // lexicon holds their texts); stops at the first component that fails.
    bool VerifyRegistration();
    // Exchange the text members (or fonts) of two components; no usership
    // moves.
    void SwapTextItems(int C1, int C2);
    void SwapFontItems(int C1, int C2);
    // Every main member becomes 0 (fonts, styles, layout and flags stay); the
    // caller unregisters first.
    void RemoveContent();
    // Unregisters, disposes of component n and moves the later ones down.
    void DeleteComponent(int n);
    // Deletes the components of the type that show no member.
    void DeleteEmptyTypeComponents(TComponentType type);

    // ---- Coordinates and placement ----
    // The rectangle in pixels of the component area.
    void GetCors(int n, int &X, int &Y, int &W, int &H) const;
    // Stores a rectangle given in pixels; true when Y, W or H changed.
    bool SetCors(int n, int X, int Y, int W, int H);
    // One value of GetCors through ParentElWind only; 0 without it.
    int GetX(int n) const;
    int GetY(int n) const;
    int GetW(int n) const;
    int GetH(int n) const;
    // A new component of the type as number DComponentNo + 1, placed as
    // CreateType says; false at 100 components.
    bool AddComponentExt(TComponentType type, double Fraction, TCreateType CreateType);
    // CompCount times 25 pixels right and 15 down.
    void CascadeComponent(int n, int CompCount);
    // Every component shrunk toward the left (Right) or top edge by Fraction.
    void SqueezeFraction(double Fraction, bool Right);
    // SqueezeFraction, then the last component in the freed strip.
    void SqueezeInNewComponent(double Fraction, int ScrollBoxW, int ScrollBoxH, bool Right);
    // The pixel rectangle bounding the marked components (entry n - 1 marks
    // component n); all 0 when it is empty.
    void GetComponentArea(const QList<bool> &Components, int &X0, int &Y0, int &W0, int &H0) const;
    // The number of components of the types, and their bounding rectangle.
    int GetComponentTypeArea(TComponentTypeSet types, int &X0, int &Y0, int &W0, int &H0) const;
    // The marked components in a grid over their bounding rectangle, filled
    // row by row; the number arranged (0 when the user cancels).
    int TileComponents(const QList<bool> &Components, bool Assistance);
    int TileTypeComponents(TComponentType type, bool Assistance);

    // ---- Texts, questions and answers (templates/ComponentTexts.cpp) ----
    // The text of component n's text member (empty for none). A redirected
    // member is followed to its end and the component relinked to it.
    QString GetText(int n);
    // Stores the text as an HTML text of the text registry and links the
    // member to component n.
    void SetText(int n, const QString &HTMLText);
    // Characters of the text members' names and bytes of the image, sound
    // and video files of components of these types.
    int64_t GetFileSizes(TComponentTypeSet types);
    // The first text, spell, sound, RTF or HTML component that is a question
    // (answer); the answer falls back to the first spell or sound component.
    int FindFirstQTextComponent() const;
    int FindFirstATextComponent() const;
    // The component that shows the element's title; 0 for none.
    int GetTitleComponent();
    // The question and the answer texts (HTML without the reference block
    // when AllowHTML, else plain text) and their components.
    void ComponentsToQAExt(QString &Q, QString &A, bool AllowHTML, int &QCompNo, int &ACompNo);
    void ComponentsToQA(QString &Q, QString &A, bool AllowHTML);
    void SetQA(const QString &Q, const QString &A);
    // Every text-kind component's plain text, each ended by CR LF, a line of
    // 30 "_" between two of them.
    void ComponentsToTexts(QString &txt);
    void ComponentsToTXT(QStringList &MyStrings, bool AllTexts, bool ExportIDs, bool AllowHTML);
    // The text of a text-kind component as plain text, and as HTML.
    QString GetComponentPlainText(int n);
    QString GetComponentHTMLText(int n);
    // The element as a piece of HTML, and one component of it.
    QString ElementToHTML();
    QString ComponentToHTML(int n);

    // ---- Text form (templates/TransferText.cpp) ----
    // The element lines, "ComponentNo=" and one "Begin Component #n" ...
    // "End Component #n" block per component.
    void ComponentsToTransferText(QStringList &MyStrings);
    void ElementParametersToText(QStringList &List);
    // The key lines of component n.
    void ComponentToTransferText(int n, QStringList &List);
    // Builds the components from the text form at the head of List,
    // consuming its lines, and registers the owner as their user.
    void LoadFromList(QStringList &List);
    // The components of a template file (.TPL); member files are taken only
    // from the file's folder.
    void LoadFromTemplateFile(QFile &TextFile);
    // The template file: the text form in UTF-8, blocks indented.
    void WriteToTextFile(QIODevice &TextFile);
    // The element block of the transfer text around the components.
    void Element2Text(QStringList &MyStrings, bool WithComponents, bool WithHistory);
    // An element number of a hyperlink in the text being read.
    int ExtractHyperlink(const QString &Value) const;

    // ---- Layouts and copies (templates/TemplateLayouts.cpp) ----
    bool IsQATemplateExt(bool DoSound, bool DoImages, int &QuestionComponent, int &AnswerComponent,
                         int &WaveComponent, int &BitmapComponent, bool &SpellAnswer) const;
    bool IsQATemplate(int &QComponent, int &AComponent) const;
    bool IsMCTTemplate(int &QComponent, int &Answers) const;
    // Builds built-in template T in place of the present components
    // (tmpNone does nothing).
    void SetPredefined(int T);
    // The builders of the built-in layouts: each empties the data first.
    void SetRTFItemTemplate();
    void SetClassicTemplate();
    void SetPictureItemTemplate();
    void SetOcclusionTemplate();
    void SetRTFTopicTemplate();
    void SetTaskTemplate();
    void SetMCTTemplate(int answers);
    void SetSoundTemplate();
    void SetSpellTemplate();
    void SetPronunciationTemplate();
    void SetTopicTemplate();
    void SetPictureTopicTemplate();
    void SetWebItemTemplate();
    void SetYouTubeTemplate();
    void SetSoundTopicTemplate();
    void SetVideoTopicTemplate();
    // Two HTML components and 0 to 2 sounds.
    void SetWebItemSoundTemplate(int sounds);
    void SetDefaultTemplate(TElementType EType);
    virtual void CopyData(const TComponentData &other, bool WithConceptAndTask);
    // Merges the content of FromData (the element) into this data (the
    // template's layout) as the merge mode's switches say.
    virtual void ImportContent(const TComponentData &FromData, TMergeMode mode);
    virtual void AddComponents(const TComponentData &other);
    // Clears the extras and the merge marks (with OnlyOnZeroComponents: only
    // on data without components).
    virtual void ClearTemplateExtras(bool OnlyOnZeroComponents);
    // Replaces component i by a copy of FromData's component j.
    void CopyComponent(const TComponentData &FromData, int j, int i);

private:
    TComponentDataRecord &slot(int n);
    // The value of a field of component n; neutral for a type without it.
    int32_t field(int n, TComponentField f, int32_t neutral) const;
    // Writes a field; false for a type without it.
    bool putField(int n, TComponentField f, int32_t value);
    // Writes a field (when the type has it) and marks the data modified.
    void setField(int n, TComponentField f, int32_t value);
    // Writes a field that differs and marks the data modified; true then.
    bool changeField(int n, TComponentField f, int32_t value);
    // Exchanges a field of two components that both have it; true when the
    // values differed.
    bool swapField(int C1, int C2, TComponentField f);
    QString buttonText(int n, TComponentField f) const;
    void setButtonText(int n, TComponentField f, const QString &text);
    // Moves the owner's use from the member in field f to Posit in the
    // registry of rtype; false when Posit is the current member.
    bool replaceMember(int n, TComponentField f, TRegistryType rtype, int Posit);
    // Adds or removes the owner's uses of component n's members, or of the
    // background and every component's members.
    void moveComponentUses(int n, bool add);
    void moveAllUses(bool add);
    TRegistry *registry(TRegistryType rtype) const;
    // The component area that GetCors and SetCors work in.
    void areaSize(const TElementWindowServices *window, int &width, int &height) const;
    void pixelsToStored(int &X, int &Y, int &W, int &H) const;
    void storedToPixels(const TElementWindowServices *window, int &X, int &Y, int &W, int &H) const;
    void getCorsThrough(const TElementWindowServices *window, int n, int &X, int &Y, int &W, int &H) const;
    // X, Y, W and H through ParentElWind; zeros without it.
    std::array<int, 4> ownWindowCors(int n) const;
    void clearSlot(int n);
    // Disposes of every component, last first; every slot is free after.
    void disposeComponents();
    void copySlot(const TComponentDataRecord &from, int n);
    // A new component of the type as number DComponentNo + 1 at a rectangle
    // in percent of the component area; its number.
    int addPercentComponent(TComponentType type, int X, int Y, int W, int H);
    // Empties the data for a built-in layout (dropping the owner's uses while
    // the data are registered).
    void startLayout();
    void endLayout();
    void importComponentContent(const TComponentData &FromData, int j, int i, uint32_t flags);
    bool readComponentFromList(QStringList &List, int n, bool KeepSlot);
    void applyComponentKey(int n, const QString &key, const QString &value, struct TTextImportRecord &text,
                           struct TFontImport &font, struct TMemberFiles &files);
    int importComponentText(const struct TTextImportRecord &text, bool KeepSlot);
    int importComponentFont(const struct TFontImport &font);
    void textKeysToText(int n, QStringList &List);

    TDatabase *FDb;
    int FParentElement = 0;
    int FCount = 0;
    std::array<TComponentDataRecord, MaxComponents> FDirectory;
    bool FModified = false;
    bool FRegistered = false;
};

// Makes the component sets of a collection; installing an empty maker brings
// the plain set back. Returns the maker installed before.
using TComponentDataMaker = std::function<std::unique_ptr<TComponentData>(TDatabase *owner)>;
TComponentDataMaker SetComponentDataMaker(TComponentDataMaker maker);
std::unique_ptr<TComponentData> NewComponentData(TDatabase *owner);
