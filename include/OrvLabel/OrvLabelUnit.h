#pragma once
#include "Orv/ColourValue.h"
#include "Orv/Vector2.h"
#include "Orv/Vector3.h"

namespace Orv {

class LabelManager;
class LabelObject;
struct TextLayout;

/// One label hung on an object: a line of text drawn into a cell of the shared render buffer, or
/// one cell of an image file. Sizes and offsets are in label pixels (a texel of the render buffer
/// or a pixel of the image). Made and owned by its object.
class ORV_EXPORT LabelUnit {
public:
    /// Which point of the quad sits at the object's position. The underlying type is fixed, so
    /// every int is a valid value; those outside the list leave the last factors in force.
    enum LabelUnitOrigin : int {
        LUO_TOP_LEFT = 0,      ///< the quad hangs right of and below the position
        LUO_TOP_CENTER = 1,    ///< below the position, centred across it
        LUO_TOP_RIGHT = 2,     ///< left of and below the position
        LUO_MIDDLE_LEFT = 3,   ///< right of the position, centred on it vertically
        LUO_CENTER = 4,        ///< centred on the position (the default)
        LUO_MIDDLE_RIGHT = 5,  ///< left of the position, centred on it vertically
        LUO_BOTTOM_LEFT = 6,   ///< right of and above the position
        LUO_BOTTOM_CENTER = 7, ///< above the position, centred across it
        LUO_BOTTOM_RIGHT = 8,  ///< left of and above the position
    };

    /// Where the lines of a text unit sit across its block.
    enum LabelTextAlign : int {
        LTA_START = 0,  ///< at the start of each paragraph's direction: left, or right for
                        ///< right-to-left text (the default)
        LTA_CENTER = 1, ///< centred
        LTA_END = 2,    ///< at the end of each paragraph's direction
        LTA_LEFT = 3,   ///< at the left (paragraphs whose direction differs from the first
                        ///< paragraph's go to the right)
        LTA_RIGHT = 4,  ///< at the right (the same exception)
    };

    /// Text (UTF-8; invalid bytes show as U+FFFD), font, colour, outline and background changes
    /// give the unit's cell back; it is drawn anew in the next pass that draws it.
    void setWords(const String& words);
    /// The text as given; empty for picture units.
    const String& getWords() const { return mWords; }
    /// An installed family name (compared as fontconfig does: case and spaces ignored), or a
    /// family followed by weight, style and stretch words ("DejaVu Sans Condensed Bold"; see the
    /// README); a family that is not installed draws nothing. Glyphs the family lacks come from
    /// fallbacks.
    void setFontName(const String& fontName);
    /// The family as given.
    const String& getFontName() const { return mFontName; }
    /// Red in the lowest byte, then green, then blue (0x0000FF is red, 0xFFE040 sky blue); the
    /// top byte is not used: text is opaque.
    void setColor(unsigned long color);
    /// The fill colour from components of 0 to 1, with its alpha: ColourValue(0.25f, 0.88f, 1)
    /// is sky blue, ColourValue(1, 1, 1, 0.5f) half-transparent white. A component that is not
    /// finite or lies outside [0, 1] throws Exception (ERR_INVALIDPARAMS) naming it, and leaves
    /// the unit as it was. The byte form makes the fill opaque again.
    void setColor(const ColourValue& colour);
    /// The largest em size of a text unit, label pixels: a render page's side.
    static constexpr float kMaxFontSize = 1024.0f;
    /// The em size of a text unit's glyphs in label pixels, under the rule of the text factory:
    /// finite, above 0 and at most kMaxFontSize; another size throws Exception
    /// (ERR_INVALIDPARAMS) naming it and leaves the unit as it was. The text is drawn at the size
    /// times the pixel ratio (in LSM_SCREEN_PIXELS), held to 1 to 128 texels, and cut to its
    /// cell. Like a change of words, every call gives the unit's cell back.
    void setFontSize(float size);
    /// The em size in label pixels, as the factory or setFontSize took it (20 for a picture
    /// unit).
    float getFontSize() const { return mFontSize; }
    /// The outline around a text unit's glyphs: colour as setColor's, width in label pixels from
    /// 0 (none) to 8. A black outline of 1 pixel at first. A width that is not finite or lies
    /// outside [0, 8] throws Exception (ERR_INVALIDPARAMS) and leaves the unit as it was.
    void setOutline(unsigned long colour, float widthPx);
    /// The same with a colour of components (see setColor()), whose alpha the outline takes;
    /// the byte form makes it opaque again.
    void setOutline(const ColourValue& colour, float widthPx);
    /// The outline's colour, as setOutline took it.
    unsigned long getOutlineColour() const { return mOutlineColour; }
    /// The outline's width in label pixels; 0 for none.
    float getOutlineWidth() const { return mOutlineWidth; }
    /// A box behind a text unit's text, in the colour given (as setColor's), reaching
    /// `paddingPx` label pixels beyond the text and its outline, its corners rounded with
    /// `cornerRadiusPx` (at most half the box's shorter side). None at first. Negative or
    /// non-finite values throw Exception (ERR_INVALIDPARAMS) and leave the unit as it was.
    void setBackground(unsigned long colour, float paddingPx, float cornerRadiusPx);
    /// The same with a colour of components (see setColor()), whose alpha the box takes; the
    /// byte form makes it opaque again.
    void setBackground(const ColourValue& colour, float paddingPx, float cornerRadiusPx);
    /// Whether setBackground gave the unit a box.
    bool hasBackground() const { return mHasBackground; }
    /// The box's colour, as setBackground took it.
    unsigned long getBackgroundColour() const { return mBackgroundColour; }
    /// The box's reach beyond the text, in label pixels.
    float getBackgroundPadding() const { return mBackgroundPadding; }
    /// The box's corner radius as given, in label pixels (drawn at most half its shorter side).
    float getBackgroundCornerRadius() const { return mBackgroundCornerRadius; }
    /// In the packed cell mode, lines wrap at word boundaries to fit this many label pixels;
    /// 0 (the default) wraps nothing. Negative and NaN count as 0, widths beyond a page as the
    /// page's. A change gives the unit's picture back; the fixed mode ignores the width.
    void setWrapWidth(float px);
    /// Label pixels; 0 for no wrapping.
    float getWrapWidth() const { return mWrapWidth; }
    /// Words given as markup: `<b>`, `<i>`, `<u>` (underline), `<s>` (strike-through), `<sup>`,
    /// `<sub>` and `<span>` with weight ("bold", 100 to 1000, ...), style ("italic"), font (a
    /// family), size (a factor of the unit's size, 0.25 to 4, or "70%"), color ("#RRGGBB" or
    /// "#RRGGBBAA"), underline and strikethrough ("true"/"false"); the entities `&lt;` `&gt;`
    /// `&amp;` `&quot;` `&apos;` and `&#N;` (see the README). The words drawn are the text
    /// without its tags, and getWords returns them. Malformed markup throws Exception
    /// (ERR_INVALIDPARAMS) naming the byte where it goes wrong and why, and leaves the unit as it
    /// was. Words given any other way (the factories, setWords) are drawn as they are, never
    /// read as markup.
    void setMarkup(const String& markup);
    /// The markup last given, while the words come from it; empty after setWords.
    const String& getMarkup() const { return mMarkup; }
    /// Aligns the lines of a text unit: start (at first), centre, end, left or right. With
    /// `justify`, every line but a paragraph's last is stretched to the block's width and the
    /// last ones take `align`. A value outside the list throws Exception (ERR_INVALIDPARAMS)
    /// and leaves the unit as it was.
    void setTextAlign(LabelTextAlign align, bool justify = false);
    /// LTA_START at first.
    LabelTextAlign getTextAlign() const;
    /// Whether lines are justified; false at first.
    bool isJustified() const;
    /// Distance between baselines as a factor of the font's line height; 1 (at first) is the
    /// font's own. A value that is not finite or lies outside [0.5, 4] throws Exception
    /// (ERR_INVALIDPARAMS) and leaves the unit as it was.
    void setLineSpacing(float factor);
    /// 1 at first.
    float getLineSpacing() const;
    /// At most `lines` lines (columns in vertical text) are drawn; when the text goes on, the
    /// last one ends in an ellipsis. 0 (at first) for no limit.
    void setMaxLines(unsigned int lines);
    /// 0 for no limit.
    unsigned int getMaxLines() const;
    /// Vertical writing for Chinese, Japanese and Korean: lines top to bottom, following one
    /// another right to left; ideographs upright, Latin letters turned a quarter clockwise.
    /// The quad turns with the block (it is taller than wide). Off at first.
    void setVerticalText(bool vertical);
    /// False at first.
    bool isVerticalText() const;

    /// Multiplies the quad per world axis (after the origin, before the offset).
    void setScale(const Vector3& scale);
    /// The same from components.
    void setScale(float x, float y, float z);
    /// (1, 1, 1) at first.
    const Vector3& getScale() const { return mScale; }
    /// Label pixels along the billboard's right and up axes; applied only when enabled.
    void setOffset(const Vector2& offset);
    /// The same from components.
    void setOffset(float x, float y);
    /// (1, 1) at first.
    const Vector2& getOffset() const { return mOffset; }
    /// Whether the offset moves the quad; the picking box still reaches the anchor.
    void setEnableOffset(bool enable);
    /// False at first.
    bool isEnableOffset() const { return mEnableOffset; }
    /// Which point of the quad sits at the object's position.
    void setOriginType(LabelUnitOrigin origin);
    /// LUO_CENTER at first.
    LabelUnitOrigin getOriginType() const { return mOriginType; }
    /// Scales the alpha of the whole unit, text or picture: 1 (at first) is as drawn, 0 invisible.
    /// A value that is not finite or lies outside [0, 1] throws Exception (ERR_INVALIDPARAMS)
    /// and leaves the unit as it was.
    void setOpacity(float opacity);
    /// The unit's opacity, 0 to 1.
    float getOpacity() const { return mOpacity; }
    /// A hidden unit is not drawn; it keeps its cell and its last quad box, where picking still
    /// finds it.
    void setVisible(bool visible);
    /// True at first (the spelling is the API's).
    bool isVisble() const { return mVisible; }
    /// In LSM_DISTANCE, whether the quad keeps its size on screen (true at first): its label
    /// pixels are 0.001 x the camera distance world units. False makes a label pixel one world
    /// unit along the set's billboard axes, so that the label shrinks and grows with distance
    /// like the scene around it. LSM_SCREEN_PIXELS keeps every label's screen size.
    void setFixedScreenSize(bool fixed);
    /// See setFixedScreenSize().
    bool isFixedScreenSize() const { return mFixedScreenSize; }

    /// Quad width in label pixels: the drawn text's (up to 128), or one image cell's.
    unsigned int getWidth() const;
    /// Quad height in label pixels: the drawn text's (up to 30), or one image cell's.
    unsigned int getHeight() const;
    /// The image file shown; empty for text units.
    const String& getImagePath() const { return mImagePath; }
    /// The picture's material, shared by every unit showing that file and kept by the material
    /// manager after the unit goes; null for text units.
    const MaterialPtr& getMaterial() const { return mMaterial; }
    /// The picture material's name, which its texture has too: the path the file's first unit
    /// was made with (a later spelling of the same file shares them); empty for text units.
    const String& getMaterialName() const;
    /// Has no effect.
    void setMaterialName(const String& name);
    /// One list shared by every unit, always empty.
    const LightList& getLights() const;
    /// Shows another image, or another cell of it; on failure the unit stays as it was.
    void setImagePath(const String& imagePath, unsigned int index = 0, bool useSize = false,
                      unsigned int width = 0, unsigned int height = 0);

    /// The unit's name, unique on its object.
    const String& getName() const { return mName; }
    /// The object that owns the unit; never null.
    LabelObject* getParentObject() const { return mParentObject; }
    /// The object removes and destroys this unit; it is gone when release returns.
    void release();

    /// Live label units.
    static unsigned int getCount() { return msLabelUnitCount; }
    /// A new random 128-bit identifier, formatted as {XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX} (38
    /// characters, the third group in lower case): a name for a set, object or unit that no
    /// other name the host makes this way will meet.
    static void genGuid(String& guid);

protected:
    /// \cond internal
    friend class LabelObject;
    friend class LabelRenderer;
    friend class LabelPlacement;
    friend struct LabelTreeAccess;
    friend struct LabelBlocks;
    friend struct LabelTestAccess;
    friend struct TextAnchors;

    /// What a unit shows. The underlying type is fixed, so every int32 is a valid value; the
    /// renderer draws nothing for the others.
    enum UnitType : int32 {
        UT_TEXT = 0,    ///< a line of text in a render-buffer cell
        UT_PICTURE = 1, ///< a cell of an image file
    };

    LabelUnit(const String& name, LabelObject* parent);
    /// A copy would have no render state behind it and would share the original's buffers.
    LabelUnit(const LabelUnit&) = delete;
    LabelUnit& operator=(const LabelUnit&) = delete;
    virtual ~LabelUnit();

    /// Makes this a text unit; always true.
    bool create(const String& words, const String& fontName, float size, unsigned long color);
    /// Makes this a picture unit; false when the image cannot be used.
    bool create(const String& imagePath, unsigned int index, bool useSize, unsigned int width,
                unsigned int height);
    /// Finds or builds the image's material and takes the cell's size and texture rectangle.
    bool genFileMaterial(const String& imagePath, unsigned int index, bool useSize,
                         unsigned int width, unsigned int height);
    /// A null-terminated UTF-16 copy of UTF-8 text (invalid bytes and embedded NULs become
    /// U+FFFD), owned by the caller (delete[]); null when no memory could be had.
    static uint16* char2Unicode(const String& text);
    /// The bytes of a colour of components (red low) and its alpha (0 to 255); throws naming the
    /// unit and the component when one is not finite or lies outside [0, 1].
    static unsigned long colourBytes(const ColourValue& colour, uint8& alpha, const String& unit,
                                     const char* source);
    /// Tells whoever listens to the tree that the picture is void.
    void requestRedraw();
    /// The unit's layout choices, made at their defaults on first use.
    TextLayout& textLayout();
    /// The manager that owns the unit's set.
    LabelManager& owner() const;
    /// Throws Exception (ERR_INVALIDPARAMS, from `source`) unless `size` is a valid em size.
    static void checkFontSize(const String& unitName, float size, const char* source);

    bool mFixedScreenSize = true;
    String mName;
    bool mEnableOffset = false;
    Vector2 mOffset{1, 1};
    Vector3 mScale{1, 1, 1};
    bool mVisible = true;
    LabelObject* mParentObject;      ///< not owned, never null
    MaterialPtr mMaterial;           ///< picture units only
    uint16* mUnicodeWords = nullptr; ///< owned UTF-16 copy of mWords
    String mWords;
    uint16* mUnicodeFontName = nullptr; ///< owned UTF-16 copy of mFontName
    String mFontName;
    String mImagePath;
    float mFontSize = 20.0f; ///< em size, label pixels
    unsigned long mColor = 0xFFFFFFFF;
    uint8 mColorAlpha = 255; ///< of the fill, outline and box: 0 clear to 255 opaque
    uint8 mOutlineAlpha = 255;
    uint8 mBackgroundAlpha = 255;
    float mOpacity = 1.0f;
    unsigned long mOutlineColour = 0;
    float mOutlineWidth = 1.0f; ///< label pixels
    bool mHasBackground = false;
    unsigned long mBackgroundColour = 0;
    float mBackgroundPadding = 0.0f;      ///< label pixels
    float mBackgroundCornerRadius = 0.0f; ///< label pixels

    float mWrapWidth = 0; ///< label pixels; 0 for no wrapping
    /// Owned; null while the unit has the default layout. Parsed spans and layout choices.
    TextLayout* mTextLayout = nullptr;
    String mMarkup; ///< the markup the words came from; empty for none
    UnitType mUnitType = UT_TEXT;
    LabelUnitOrigin mOriginType = LUO_CENTER;

    static uint32 msLabelUnitCount;
    /// \endcond
};

} // namespace Orv
