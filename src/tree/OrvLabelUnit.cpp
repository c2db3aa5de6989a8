// LabelUnit: one text or picture of an object and the settings a host gives it; a picture unit
// takes its material and cell from the manager's picture library, a text unit is drawn by the
// renderer.
#include "OrvLabel/OrvLabelUnit.h"

#include "OrvLabel/OrvLabelManager.h"
#include "OrvLabel/OrvLabelObject.h"
#include "OrvLabel/OrvLabelSet.h"
#include "common/TextLayout.h"
#include "common/TextMarkup.h"
#include "common/Utf16.h"
#include "tree/LabelTreeListener.h"
#include "tree/PictureLibrary.h"

#include "Orv/Exception.h"
#include "Orv/Material.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <uuid/uuid.h>

namespace Orv {

// Holds the text or picture of one unit and tells the renderer when what it drew is out of date.
// Setters that alter the drawn pixels end in requestRedraw, which voids the unit's picture, while
// those for placement only call unitsChanged on the parent object. Values are checked before
// members change, so a rejected setting leaves the unit as it was. Words and font name are kept as
// UTF-8 and also as UTF-16 arrays that the unit owns. The text layout is allocated only when a
// setting first needs it.
uint32 LabelUnit::msLabelUnitCount = 0;

LabelUnit::LabelUnit(const String& name, LabelObject* parent) : mName(name), mParentObject(parent) {
    ++msLabelUnitCount;
}

LabelUnit::~LabelUnit() {
    delete[] mUnicodeWords;
    delete[] mUnicodeFontName;
    delete mTextLayout;
    --msLabelUnitCount;
    // Found through the parent object and its set, so a unit has to be destroyed before either of
    // them.
    LabelManager& manager = owner();
    manager.notifyUnitDel(this);
    // Goes back to the library only after the listener has been told that the unit's picture is
    // void.
    if (mMaterial)
        manager.pictures().drop(std::move(mMaterial));
}

LabelManager& LabelUnit::owner() const {
    // Every use assumes that the set has its manager, which createLabelSet assigns right after
    // making the set.
    return *mParentObject->getParentSet()->mManager;
}

unsigned int LabelUnit::getWidth() const {
    const LabelTreeListener* listener = owner().mTreeListener;
    // Without a renderer there is no size to report, so the answer is 0.
    return listener ? listener->unitWidth(*this) : 0;
}

unsigned int LabelUnit::getHeight() const {
    const LabelTreeListener* listener = owner().mTreeListener;
    return listener ? listener->unitHeight(*this) : 0;
}

bool LabelUnit::create(const String& words, const String& fontName, float size,
                       unsigned long color) {
    // Comes first, so that a bad size throws before anything is allocated.
    checkFontSize(mName, size, "LabelObject::createLabelUnitByString");
    // Meant for a fresh unit: the arrays are assigned without freeing earlier ones, as setWords
    // and setFontName do.
    mUnicodeWords = char2Unicode(words);
    mUnicodeFontName = char2Unicode(fontName);
    mWords = words;
    mFontName = fontName;
    mFontSize = size;
    mColor = color;
    mUnitType = UT_TEXT;
    mParentObject->unitsChanged();
    return true;
}

bool LabelUnit::create(const String& imagePath, unsigned int index, bool useSize,
                       unsigned int width, unsigned int height) {
    mUnitType = UT_PICTURE;
    mParentObject->unitsChanged();
    // On false the unit stays without a material, and the object that is creating it destroys it.
    return genFileMaterial(imagePath, index, useSize, width, height);
}

bool LabelUnit::genFileMaterial(const String& imagePath, unsigned int index, bool useSize,
                                unsigned int width, unsigned int height) {
    PictureLibrary& pictures = owner().pictures();
    PictureCell cell;
    // Without useSize the cell is sought at the unit's present size as the renderer reports it. A
    // failure returns before anything has changed, so the unit goes on showing its former image.
    if (!pictures.findCell(imagePath, index, useSize ? width : getWidth(),
                           useSize ? height : getHeight(), cell))
        return false;
    mParentObject->unitsChanged();
    // The listener has to see the cell before its material is moved out below.
    if (LabelTreeListener* listener = owner().mTreeListener)
        listener->pictureChosen(*this, cell);
    // Another cell of the same material keeps the reference already held, so nothing is dropped.
    if (mMaterial != cell.material) {
        // The new material is in place before the old one is handed back, so mMaterial does not
        // refer to one that the library has been told to drop.
        MaterialPtr previous = std::exchange(mMaterial, std::move(cell.material));
        if (previous)
            pictures.drop(std::move(previous));
    }
    mImagePath = imagePath;
    return true;
}

void LabelUnit::setImagePath(const String& imagePath, unsigned int index, bool useSize,
                             unsigned int width, unsigned int height) {
    // A text unit draws from its render-buffer cell; an image has no place in it.
    if (mUnitType != UT_PICTURE)
        return;
    // The result is not passed on: if the image has no cell, the former one stays.
    genFileMaterial(imagePath, index, useSize, width, height);
}

// The caller owns the array and frees it with delete[]. It can be null, which setMarkup checks
// for.
uint16* LabelUnit::char2Unicode(const String& text) {
    // The copy ends at its first NUL: an embedded one is drawn as U+FFFD, so that what is drawn
    // is what getWords returns.
    if (text.find('\0') == String::npos)
        return utf8ToUtf16(text);
    String shown;
    // Each NUL becomes three bytes, two more than before, so eight spare bytes cover four of them
    // without growing the string.
    shown.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\0')
            shown += "\xEF\xBF\xBD";
        else
            shown += c;
    }
    return utf8ToUtf16(shown);
}

void LabelUnit::genGuid(String& guid) {
    uuid_t id;
    uuid_generate_random(id);
    // The identifier's bytes are in network order: time_low, time_mid, time_hi, clock, node.
    auto bigEndian = [&id](int first, int count) {
        // Built from the highest byte down, so the result does not depend on the machine's byte
        // order: bytes 12 34 56 78 in hex give 0x12345678.
        unsigned long value = 0;
        for (int i = first; i < first + count; ++i)
            value = value << 8 | id[i];
        return value;
    };
    const unsigned long timeLow = bigEndian(0, 4);
    const auto timeMid = static_cast<unsigned int>(bigEndian(4, 2));
    const auto timeHigh = static_cast<unsigned int>(bigEndian(6, 2));
    // Two braces, 32 digits, four hyphens and the closing NUL make 39.
    char text[39];
    // The third group is printed in lower case and the others in upper case, so a comparison with
    // such text from elsewhere should ignore case.
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", timeLow,
                  timeMid, timeHigh, id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
    guid = text;
}

// For changes to the pixels themselves. notifyUnitDel voids the drawn picture only; the unit
// stays.
void LabelUnit::requestRedraw() {
    mParentObject->unitsChanged();
    owner().notifyUnitDel(this);
}

void LabelUnit::setScale(const Vector3& scale) {
    mScale = scale;
    // Scale, like offset, origin and visibility below, changes how the unit is placed and not its
    // pixels, so the drawn picture is kept.
    mParentObject->unitsChanged();
}

void LabelUnit::setScale(float x, float y, float z) {
    setScale(Vector3(x, y, z));
}

void LabelUnit::setOffset(const Vector2& offset) {
    mOffset = offset;
    mParentObject->unitsChanged();
}

void LabelUnit::setOffset(float x, float y) {
    setOffset(Vector2(x, y));
}

void LabelUnit::setEnableOffset(bool enable) {
    mEnableOffset = enable;
    mParentObject->unitsChanged();
}

void LabelUnit::setOriginType(LabelUnitOrigin origin) {
    mOriginType = origin;
    mParentObject->unitsChanged();
}

void LabelUnit::setVisible(bool visible) {
    mVisible = visible;
    mParentObject->unitsChanged();
}

void LabelUnit::setFixedScreenSize(bool fixed) {
    mFixedScreenSize = fixed;
    mParentObject->unitsChanged();
}

void LabelUnit::setWords(const String& words) {
    mWords = words;
    // Plain words replace marked-up ones: the old spans belong to the old text and would style the
    // wrong characters. Alignment, spacing and the other layout settings stay.
    mMarkup.clear();
    if (mTextLayout)
        mTextLayout->spans.clear();
    delete[] mUnicodeWords;
    mUnicodeWords = char2Unicode(words);
    if (LabelTreeListener* listener = owner().mTreeListener)
        listener->unitWordsChanged(*this);
    requestRedraw();
}

void LabelUnit::setFontName(const String& fontName) {
    mFontName = fontName;
    delete[] mUnicodeFontName;
    mUnicodeFontName = char2Unicode(fontName);
    requestRedraw();
}

void LabelUnit::setColor(unsigned long color) {
    mColor = color;
    // The packed colour carries no alpha, so a translucent colour set earlier has to be made
    // opaque again.
    mColorAlpha = 255;
    requestRedraw();
}

void LabelUnit::setColor(const ColourValue& colour) {
    // colourBytes writes the alpha only after all four components have passed, so a colour it
    // rejects leaves both members unchanged.
    mColor = colourBytes(colour, mColorAlpha, mName, "LabelUnit::setColor");
    requestRedraw();
}

unsigned long LabelUnit::colourBytes(const ColourValue& colour, uint8& alpha, const String& unit,
                                     const char* source) {
    const std::pair<const char*, float> components[] = {
        {"red", colour.r}, {"green", colour.g}, {"blue", colour.b}, {"alpha", colour.a}};
    uint32 bytes[4];
    for (int i = 0; i < 4; ++i) {
        const auto [what, value] = components[i];
        // Written as a negated range so that NaN, which fails every comparison, is rejected too.
        if (!(value >= 0.0f && value <= 1.0f))
            ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                       "label unit '" + unit + "': colour " + what + " " + std::to_string(value) +
                           " is not a finite value from 0 to 1",
                       source);
        // Rounded to the nearest step: 0.5 gives 127.5 and so 128, where a plain cast would give
        // 127.
        bytes[i] = static_cast<uint32>(std::lround(value * 255.0f));
    }
    alpha = static_cast<uint8>(bytes[3]);
    // Red takes the lowest byte, then green, then blue; alpha goes out separately. Red 1, green
    // 0.5 and blue 0 give 255 + 128 * 256 = 33023, or 0x0080FF.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16;
}

void LabelUnit::setFontSize(float size) {
    checkFontSize(mName, size, "LabelUnit::setFontSize");
    mFontSize = size;
    requestRedraw();
}

void LabelUnit::checkFontSize(const String& unitName, float size, const char* source) {
    // NaN fails the first comparison and positive infinity the second.
    if (size > 0.0f && size <= kMaxFontSize)
        return;
    char value[32];
    // %g keeps a tiny negative size legible: -1e-07 would come out of std::to_string as -0.000000.
    std::snprintf(value, sizeof value, "%g", double(size));
    ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
               "label unit '" + unitName + "': font size " + value +
                   " is not a finite value above 0 and at most " +
                   std::to_string(int(kMaxFontSize)),
               source);
}

namespace {

/// Throws unless `value` is finite and within [0, `most`].
void checkLength(const String& unit, const char* what, float value, float most,
                 const char* source) {
    if (!(value >= 0.0f && value <= most))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "label unit '" + unit + "': " + what + " " + std::to_string(value) +
                       " is not a finite value from 0 to " + std::to_string(most),
                   source);
}

} // namespace

void LabelUnit::setOpacity(float opacity) {
    checkLength(mName, "opacity", opacity, 1.0f, "LabelUnit::setOpacity");
    // Only stored: neither unitsChanged nor a redraw follows, unlike in the other setters here.
    mOpacity = opacity;
}

void LabelUnit::setOutline(unsigned long colour, float widthPx) {
    checkLength(mName, "outline width", widthPx, 8.0f, "LabelUnit::setOutline");
    mOutlineColour = colour;
    mOutlineWidth = widthPx;
    mOutlineAlpha = 255;
    requestRedraw();
}

void LabelUnit::setOutline(const ColourValue& colour, float widthPx) {
    uint8 alpha;
    const unsigned long bytes = colourBytes(colour, alpha, mName, "LabelUnit::setOutline");
    setOutline(bytes, widthPx);
    // Has to follow the call above, which resets the alpha to 255. If the width is out of range
    // that call throws, and colour, width and alpha all keep their former values.
    mOutlineAlpha = alpha;
}

void LabelUnit::setBackground(unsigned long colour, float paddingPx, float cornerRadiusPx) {
    // The largest float as the limit leaves every finite length from 0 up and still rejects
    // infinity.
    const float most = std::numeric_limits<float>::max();
    checkLength(mName, "padding", paddingPx, most, "LabelUnit::setBackground");
    // Both lengths are checked before the first member changes, so a bad radius does not leave a
    // half-set background.
    checkLength(mName, "corner radius", cornerRadiusPx, most, "LabelUnit::setBackground");
    mHasBackground = true;
    mBackgroundColour = colour;
    mBackgroundPadding = paddingPx;
    mBackgroundCornerRadius = cornerRadiusPx;
    mBackgroundAlpha = 255;
    requestRedraw();
}

void LabelUnit::setBackground(const ColourValue& colour, float paddingPx, float cornerRadiusPx) {
    uint8 alpha;
    const unsigned long bytes = colourBytes(colour, alpha, mName, "LabelUnit::setBackground");
    setBackground(bytes, paddingPx, cornerRadiusPx);
    // Set last, since the packed overload has just made the background opaque.
    mBackgroundAlpha = alpha;
}

void LabelUnit::setWrapWidth(float px) {
    // Zero, negative and NaN widths all become 0, so the comparison below sees them as one setting
    // and asks for no needless redraw.
    const float width = px > 0.0f ? px : 0.0f;
    if (width == mWrapWidth)
        return;
    mWrapWidth = width;
    requestRedraw();
}

void LabelUnit::setMarkup(const String& markup) {
    // Parsed as the words would be drawn: invalid bytes and NULs are U+FFFD already.
    std::unique_ptr<uint16[]> shown(char2Unicode(markup));
    if (!shown)
        throw std::bad_alloc();
    ParsedMarkup parsed = parseTextMarkup(utf16ToUtf8(shown.get()));
    if (!parsed.ok)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "label unit '" + mName + "': markup at byte " +
                       std::to_string(parsed.errorByte) + ": " + parsed.reason,
                   "LabelUnit::setMarkup");
    // The words, and the layout after them, are allocated before any member changes: a parse error
    // or failed allocation up to there leaves the old text and its spans together.
    uint16* words = utf8ToUtf16(parsed.text);
    if (!words)
        throw std::bad_alloc();
    TextLayout& layout = textLayout();
    // Spans and text come from the same parse and are replaced together, as the spans apply to
    // that text alone.
    layout.spans = std::move(parsed.spans);
    delete[] mUnicodeWords;
    mUnicodeWords = words;
    // getWords gets the text without its tags; mMarkup keeps the source as the host gave it.
    mWords = std::move(parsed.text);
    mMarkup = markup;
    requestRedraw();
}

TextLayout& LabelUnit::textLayout() {
    // Most settings of a plain unit need no layout, so it is made by the first setter that does.
    // The getters below answer with defaults instead of making one.
    if (!mTextLayout)
        mTextLayout = new TextLayout;
    return *mTextLayout;
}

void LabelUnit::setTextAlign(LabelTextAlign align, bool justify) {
    // An enum can hold a value outside its names after a cast, so the range is checked.
    if (align < LTA_START || align > LTA_RIGHT)
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "label unit '" + mName + "': text alignment " + std::to_string(int(align)) +
                       " is none of LTA_START to LTA_RIGHT (0 to 4)",
                   "LabelUnit::setTextAlign");
    TextLayout& layout = textLayout();
    // The cast relies on TextAlign listing its values in the same order as LabelTextAlign; a
    // change to one has to be made in both.
    layout.align = static_cast<TextAlign>(align);
    layout.justify = justify;
    requestRedraw();
}

LabelUnit::LabelTextAlign LabelUnit::getTextAlign() const {
    return mTextLayout ? static_cast<LabelTextAlign>(mTextLayout->align) : LTA_START;
}

bool LabelUnit::isJustified() const {
    return mTextLayout && mTextLayout->justify;
}

void LabelUnit::setLineSpacing(float factor) {
    // Tested before textLayout() is called, so a rejected factor, NaN included, does not allocate
    // a layout.
    if (!(factor >= 0.5f && factor <= 4.0f))
        ORV_EXCEPT(Exception::ERR_INVALIDPARAMS,
                   "label unit '" + mName + "': line spacing " + std::to_string(factor) +
                       " is not a finite factor from 0.5 to 4",
                   "LabelUnit::setLineSpacing");
    textLayout().lineSpacing = factor;
    requestRedraw();
}

float LabelUnit::getLineSpacing() const {
    // Has to equal the default in TextLayout: otherwise an unrelated setter that makes the layout
    // would change the answer.
    return mTextLayout ? mTextLayout->lineSpacing : 1.0f;
}

void LabelUnit::setMaxLines(unsigned int lines) {
    textLayout().maxLines = lines;
    requestRedraw();
}

unsigned int LabelUnit::getMaxLines() const {
    return mTextLayout ? mTextLayout->maxLines : 0;
}

void LabelUnit::setVerticalText(bool vertical) {
    textLayout().vertical = vertical;
    requestRedraw();
}

bool LabelUnit::isVerticalText() const {
    return mTextLayout && mTextLayout->vertical;
}

const String& LabelUnit::getMaterialName() const {
    // Static because a reference is returned, which must outlive the call for a unit without a
    // material.
    static const String noName;
    return mMaterial ? mMaterial->getName() : noName;
}

void LabelUnit::setMaterialName(const String&) {}

const LightList& LabelUnit::getLights() const {
    // One empty list shared by all units: no lights apply to a label.
    static const LightList lights;
    return lights;
}

void LabelUnit::release() {
    // Destroys this unit, so the caller must not use its pointer afterwards.
    mParentObject->removeLabelUnit(this);
}

} // namespace Orv
